// The one-axis arithmetic of a layout's drag separator: the vertical layout
// drags its top or bottom edge, the horizontal layout its left or right edge.
#pragma once

#include <windows.h>

namespace VexaUI {

class CControlUI;

// Bit of a layout's drag state: the separator is being dragged.
const UINT SeparatorDragging = 0x40;

// The layout's extent on the drag axis: top and bottom, or left and right.
struct TSeparatorSpan {
    int nearEdge;
    int farEdge;
};

// Moves the edge that carries a separator of size iSepSize (the far edge for
// 0 and above, the near edge below 0) by the mouse step iDelta that ended at
// iPoint, keeping the extent within [iMin, iMax]. False, with the span
// unchanged, when the move is ignored: the mouse went further away from the
// edge while it was outside the strip, or the extent already sat at the
// limit that the move would pass.
bool DragSeparatorSpan(int iSepSize, int iPoint, int iDelta, int iMin, int iMax, TSeparatorSpan& span);

// The input flags of a layout with a separator: the cursor is asked for
// while it is enabled and has one.
UINT SeparatorInputFlags(const CControlUI& layout, int iSepSize);

}  // namespace VexaUI
