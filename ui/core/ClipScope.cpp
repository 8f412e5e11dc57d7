/*
 * Limits GDI drawing to a region and puts an earlier clip back when the scope object dies. The two
 * creating functions store the DC and both regions in the scope, and the two switching functions
 * only reselect one of them, so they need a scope that was filled first.
 */
#include "ui/core/ClipScope.h"

namespace VexaUI {

CClipScope::~CClipScope()
{
    // SelectClipRgn works with a copy of the region, so the handles stay ours and can be deleted
    // right afterwards.
    if (hDC) ::SelectClipRgn(hDC, hOldRgn);
    if (hOldRgn) ::DeleteObject(hOldRgn);
    if (hRgn) ::DeleteObject(hRgn);
}

void CClipScope::ClipToRect(HDC hDC, RECT rc, CClipScope& clip)
{
    RECT rcClip = {0, 0, 0, 0};
    ::GetClipBox(hDC, &rcClip);
    clip.hOldRgn = ::CreateRectRgnIndirect(&rcClip);
    clip.hRgn = ::CreateRectRgnIndirect(&rc);
    ::CombineRgn(clip.hRgn, clip.hRgn, clip.hOldRgn, RGN_AND);
    ::SelectClipRgn(hDC, clip.hRgn);
    clip.hDC = hDC;
    clip.rcItem = rc;
}

void CClipScope::ClipToRoundRect(HDC hDC, RECT rc, RECT rcItem, int width, int height, CClipScope& clip)
{
    RECT rcClip = {0, 0, 0, 0};
    ::GetClipBox(hDC, &rcClip);
    clip.hOldRgn = ::CreateRectRgnIndirect(&rcClip);
    clip.hRgn = ::CreateRectRgnIndirect(&rc);
    HRGN hRgnRound = ::CreateRoundRectRgn(rcItem.left, rcItem.top, rcItem.right + 1, rcItem.bottom + 1, width, height);
    ::CombineRgn(clip.hRgn, clip.hRgn, hRgnRound, RGN_AND);
    ::CombineRgn(clip.hRgn, clip.hRgn, clip.hOldRgn, RGN_AND);
    ::SelectClipRgn(hDC, clip.hRgn);
    clip.hDC = hDC;
    clip.rcItem = rc;
    ::DeleteObject(hRgnRound);
}

void CClipScope::UseOldClip(HDC hDC, CClipScope& clip)
{
    ::SelectClipRgn(hDC, clip.hOldRgn);
}

void CClipScope::UseNewClip(HDC hDC, CClipScope& clip)
{
    ::SelectClipRgn(hDC, clip.hRgn);
}

}  // namespace VexaUI
