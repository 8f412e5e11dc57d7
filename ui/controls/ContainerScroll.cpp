// Container scrolling without scroll bars: a container has no bar until the
// scroll-bar control exists, so positions and ranges are 0 and only the
// deferred scroll to the bottom has state of its own.
#include "ui/controls/Container.h"

#include "ui/core/WindowManager.h"

namespace VexaUI {

SIZE CContainerUI::GetScrollPos() const
{
    return SIZE{0, 0};
}

SIZE CContainerUI::GetScrollRange() const
{
    return SIZE{0, 0};
}

void CContainerUI::SetScrollPos(SIZE /*szPos*/, bool /*bMsg*/)
{
    // Without a bar the position stays 0: nothing moves.
}

void CContainerUI::LineUp()
{
    SetScrollPos(GetScrollPos(), true);
}

void CContainerUI::LineDown()
{
    SetScrollPos(GetScrollPos(), true);
}

void CContainerUI::PageUp()
{
    SetScrollPos(GetScrollPos(), true);
}

void CContainerUI::PageDown()
{
    SetScrollPos(GetScrollPos(), true);
}

void CContainerUI::ScrollToTop()
{
    SetScrollPos(SIZE{GetScrollPos().cx, 0}, true);
}

void CContainerUI::ScrollToBottom()
{
    if (!m_pManager) return;
    m_bScrollToEnd = true;
    m_pManager->AddAfterPaint(this);
}

void CContainerUI::LineLeft()
{
    SetScrollPos(GetScrollPos(), true);
}

void CContainerUI::LineRight()
{
    SetScrollPos(GetScrollPos(), true);
}

void CContainerUI::PageLeft()
{
    SetScrollPos(GetScrollPos(), true);
}

void CContainerUI::PageRight()
{
    SetScrollPos(GetScrollPos(), true);
}

void CContainerUI::HomeLeft()
{
    SetScrollPos(SIZE{0, GetScrollPos().cy}, true);
}

void CContainerUI::EndRight()
{
    SetScrollPos(SIZE{GetScrollRange().cx, GetScrollPos().cy}, true);
}

void CContainerUI::EnableScrollBar(bool /*bEnableVertical*/, bool /*bEnableHorizontal*/)
{
    RequestLayout();
}

CControlUI* CContainerUI::GetVerticalScrollBar() const
{
    return m_pVerticalScrollBar;
}

CControlUI* CContainerUI::GetHorizontalScrollBar() const
{
    return m_pHorizontalScrollBar;
}

void CContainerUI::UpdateScrollBars(RECT /*rcClient*/, int /*cxRequired*/, int /*cyRequired*/)
{
}

bool CContainerUI::PaintOverlay(HDC hDC, const RECT& rcPaint)
{
    if (m_bScrollToEnd) {
        SetScrollPos(SIZE{GetScrollPos().cx, GetScrollRange().cy}, true);
        m_bScrollToEnd = false;
        if (m_pManager) m_pManager->RemoveAfterPaint(this);
    }
    return CControlUI::PaintOverlay(hDC, rcPaint);
}

}  // namespace VexaUI
