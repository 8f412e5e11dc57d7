// The separator drag shared by the horizontal and vertical layouts.
#include "ui/controls/LinearLayout.h"

#include <cwchar>

#include "ui/controls/LayoutSeparator.h"
#include "ui/core/Renderer.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

// Lets the user resize a layout by dragging its separator strip, along the axis chosen by
// m_bVertical. A button press in the strip starts the drag, moves go through DragSeparatorSpan
// into m_rcNewPos and the fixed size, and the release makes that rectangle the item's own and asks
// the parent to arrange. In immediate mode each accepted move does this at once; otherwise
// PaintOverlay shows a preview strip until the release.
CLinearLayoutUI::CLinearLayoutUI(bool bVertical)
    : m_iSepSize(0),
      m_uDragState(0),
      m_rcNewPos{0, 0, 0, 0},
      m_bVertical(bVertical),
      m_ptLastMouse{0, 0},
      m_bImmMode(false)
{
}

UINT CLinearLayoutUI::GetInputFlags()
{
    return SeparatorInputFlags(*this, m_iSepSize);
}

void CLinearLayoutUI::HandleEvent(TUIEvent& event)
{
    // Without a separator, all events go straight to the container.
    if (m_iSepSize != 0) {
        const bool dragging = (m_uDragState & SeparatorDragging) != 0;
        if (event.Type == UIEVENT_BUTTONDOWN && IsEnabled()) {
            const RECT strip = GetThumbRect(false);
            if (::PtInRect(&strip, event.ptMouse)) {
                m_uDragState |= SeparatorDragging;
                m_ptLastMouse = event.ptMouse;
                m_rcNewPos = m_rcItem;
                if (!m_bImmMode && m_pManager) m_pManager->AddAfterPaint(this);
                return;
            }
        } else if (event.Type == UIEVENT_BUTTONUP && dragging) {
            m_uDragState &= ~SeparatorDragging;
            m_rcItem = m_rcNewPos;
            if (!m_bImmMode && m_pManager) m_pManager->RemoveAfterPaint(this);
            RequestParentLayout();
            return;
        } else if (event.Type == UIEVENT_MOUSEMOVE && dragging) {
            const int point = m_bVertical ? event.ptMouse.y : event.ptMouse.x;
            const int delta = point - (m_bVertical ? m_ptLastMouse.y : m_ptLastMouse.x);
            // Updated even when the step is ignored below, so that the next delta covers only the
            // newest movement.
            m_ptLastMouse = event.ptMouse;
            // References into m_rcNewPos, so writing them back later changes the dragged rectangle
            // itself.
            LONG& nearEdge = m_bVertical ? m_rcNewPos.top : m_rcNewPos.left;
            LONG& farEdge = m_bVertical ? m_rcNewPos.bottom : m_rcNewPos.right;
            TSeparatorSpan span = {nearEdge, farEdge};
            const int minimum = m_bVertical ? GetMinHeight() : GetMinWidth();
            const int maximum = m_bVertical ? GetMaxHeight() : GetMaxWidth();
            if (!DragSeparatorSpan(m_iSepSize, point, delta, minimum, maximum, span)) return;
            // Taken before the edges change, so that the strip's old place is repainted too.
            CUIRect invalid = GetThumbRect(true);
            nearEdge = span.nearEdge;
            farEdge = span.farEdge;
            // Directly: the parent is asked to re-arrange below, or not at all
            // until the button is released.
            (m_bVertical ? m_cxyFixed.cy : m_cxyFixed.cx) = farEdge - nearEdge;
            if (m_bImmMode) {
                m_rcItem = m_rcNewPos;
                RequestParentLayout();
            } else {
                invalid.Join(GetThumbRect(true));
                // The union covers the old preview, the new one and the strip at its resting
                // place.
                invalid.Join(GetThumbRect(false));
                if (m_pManager) m_pManager->Invalidate(invalid);
            }
            return;
        } else if (event.Type == UIEVENT_SETCURSOR && IsEnabled()) {
            const RECT strip = GetThumbRect(false);
            if (::PtInRect(&strip, event.ptMouse)) {
                ::SetCursor(::LoadCursorW(nullptr, m_bVertical ? IDC_SIZENS : IDC_SIZEWE));
                return;
            }
        }
    }
    CContainerUI::HandleEvent(event);
}

void CLinearLayoutUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName) return;
    if (!pstrValue) pstrValue = L"";
    // Only the exact lower-case "true" turns the mode on; other values turn it off.
    if (wcscmp(pstrName, L"sepimm") == 0)
        SetSepImmMode(wcscmp(pstrValue, L"true") == 0);
    else
        CContainerUI::SetAttribute(pstrName, pstrValue);
}

bool CLinearLayoutUI::PaintOverlay(HDC hDC, const RECT& rcPaint)
{
    // The preview strip is filled only during a drag outside immediate mode, where m_rcItem still
    // has the old size.
    if ((m_uDragState & SeparatorDragging) != 0 && !m_bImmMode)
        CRenderer::FillColor(hDC, GetThumbRect(true), 0xAA000000);
    return CContainerUI::PaintOverlay(hDC, rcPaint);
}

void CLinearLayoutUI::SetSepImmMode(bool bImmediately)
{
    if (m_bImmMode == bImmediately) return;
    // A preview in progress ends; the rest of the drag resizes at once.
    if ((m_uDragState & SeparatorDragging) != 0 && !m_bImmMode && m_pManager) m_pManager->RemoveAfterPaint(this);
    // Switched only after the check above, which needs the old mode to know whether a preview was
    // registered.
    m_bImmMode = bImmediately;
}

}  // namespace VexaUI
