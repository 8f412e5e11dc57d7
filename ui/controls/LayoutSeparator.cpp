// The one-axis arithmetic of a layout's drag separator.
#include "ui/controls/LayoutSeparator.h"

#include "ui/core/Control.h"

namespace VexaUI {

// Moves one edge of a span by a mouse step and keeps the extent within its limits. The sign of the
// separator size picks the edge, and the two branches mirror each other. All work is done on a
// copy that is stored only at the end, so each early return leaves the caller's span untouched.
bool DragSeparatorSpan(int iSepSize, int iPoint, int iDelta, int iMin, int iMax, TSeparatorSpan& span)
{
    const int oldExtent = span.farEdge - span.nearEdge;
    TSeparatorSpan moved = span;
    if (iSepSize >= 0) {
        // Back toward the strip only once the mouse has come back to it.
        if (iDelta > 0 && iPoint < span.farEdge - iSepSize) return false;
        if (iDelta < 0 && iPoint > span.farEdge) return false;
        moved.farEdge += iDelta;
        // A step past the limit stops on it: 100 to 300 with a minimum of 50 and a step of -180
        // ends at 150, not 120.
        if (moved.farEdge - moved.nearEdge <= iMin) {
            if (oldExtent <= iMin) return false;
            moved.farEdge = moved.nearEdge + iMin;
        }
        if (moved.farEdge - moved.nearEdge >= iMax) {
            if (oldExtent >= iMax) return false;
            moved.farEdge = moved.nearEdge + iMax;
        }
    } else {
        if (iDelta > 0 && iPoint < span.nearEdge) return false;
        // The size is negative here, so subtracting it gives the strip's inner side: edge 100 and
        // size -5 give 105.
        if (iDelta < 0 && iPoint > span.nearEdge - iSepSize) return false;
        moved.nearEdge += iDelta;
        if (moved.farEdge - moved.nearEdge <= iMin) {
            if (oldExtent <= iMin) return false;
            moved.nearEdge = moved.farEdge - iMin;
        }
        if (moved.farEdge - moved.nearEdge >= iMax) {
            if (oldExtent >= iMax) return false;
            moved.nearEdge = moved.farEdge - iMax;
        }
    }
    span = moved;
    return true;
}

UINT SeparatorInputFlags(const CControlUI& layout, int iSepSize)
{
    return layout.IsEnabled() && iSepSize != 0 ? ControlFlagCursor : 0;
}

}  // namespace VexaUI
