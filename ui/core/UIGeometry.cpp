/*
 * Builds rectangles, sizes and resource names that go straight into Windows calls, as they derive
 * from or convert to the plain types.
 */
#include "ui/core/UIGeometry.h"

namespace VexaUI {

CUIRect::CUIRect()
{
    left = top = right = bottom = 0;
}

CUIRect::CUIRect(const RECT& src)
{
    left = src.left;
    top = src.top;
    right = src.right;
    bottom = src.bottom;
}

CUIRect::CUIRect(int iLeft, int iTop, int iRight, int iBottom)
{
    left = iLeft;
    top = iTop;
    right = iRight;
    bottom = iBottom;
}

// A default rectangle takes part with its zeros: joining 10,10,20,20 to it gives 0,0,20,20.
void CUIRect::Join(const RECT& rc)
{
    if (rc.left < left) left = rc.left;
    if (rc.top < top) top = rc.top;
    if (rc.right > right) right = rc.right;
    if (rc.bottom > bottom) bottom = rc.bottom;
}

void CUIRect::ResetOffset()
{
    ::OffsetRect(this, -left, -top);
}

void CUIRect::Offset(int cx, int cy)
{
    ::OffsetRect(this, cx, cy);
}

CUISize::CUISize(int x, int y)
{
    cx = x;
    cy = y;
}

// Keeps the pointer, not the text, which must outlive this object.
CUIResourceName::CUIResourceName(const wchar_t* name) : m_lpstr(name) {}

CUIResourceName::CUIResourceName(WORD id) : m_lpstr(MAKEINTRESOURCEW(id)) {}

}  // namespace VexaUI
