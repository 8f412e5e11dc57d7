// The list's item area: arrangement by the header's columns, scrolling that
// carries the header along and events handed to the list.
#include "ui/lists/ListBody.h"

#include "ui/controls/LayoutSizing.h"
#include "ui/lists/List.h"
#include "ui/lists/ListHeader.h"

namespace VexaUI {

// Stacks the rows, scrolls them and keeps the header's columns in step. Arrange measures the rows,
// places them shifted by the scroll positions and then hands the content size to the scroll bars.
// SetScrollPos lets the container scroll the rows, then moves the header items by the same
// horizontal distance and copies their places into the list's appearance record, from which
// Arrange takes the row width. Events are passed to the owning list, or to the control base when
// there is none.
CListBodyUI::CListBodyUI(CListUI* pOwner) : CListItemStackUI(pOwner), m_pOwner(pOwner) {}

void CListBodyUI::Arrange(RECT rc, bool bNeedInvalidate)
{
    CControlUI::Arrange(rc, bNeedInvalidate);

    const RECT area = ClientArea();
    const bool hbarShown = IsBarShown(m_pHorizontalScrollBar);
    const bool vbarShown = IsBarShown(m_pVerticalScrollBar);
    SIZE avail = {area.right - area.left, area.bottom - area.top};
    // Scrolled-out width counts as available: a client width of 300 with a scroll range of 200
    // gives 500.
    if (hbarShown) avail.cx += m_pHorizontalScrollBar->GetScrollRange();
    int gap = m_iChildPadding;
    TListInfo* info = m_pOwner ? m_pOwner->GetListAppearance() : nullptr;
    if (info) {
        // Makes room for the line under a row: padding 4 and a line of 1 put rows 5 apart.
        gap += info->iHLineSize;
        // Every item spans the columns together.
        if (info->nColumns > 0) avail.cx = info->rcColumn[info->nColumns - 1].right - info->rcColumn[0].left;
    }

    // What the items need.
    int neededWidth = 0;
    int neededHeight = 0;
    int counted = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto* child = static_cast<CControlUI*>(m_items[i]);
        if (!child->IsVisible() || child->IsFloat()) continue;
        SIZE size = child->MeasureSize(avail);
        size.cy = ClampExtent(size.cy, child->GetMinHeight(), child->GetMaxHeight());
        const RECT pad = child->GetPadding();
        neededHeight += size.cy + pad.top + pad.bottom;
        if (size.cx < 0) size.cx = 0;
        size.cx = ClampExtent(size.cx, child->GetMinWidth(), child->GetMaxWidth());
        if (size.cx > neededWidth) neededWidth = size.cx;
        ++counted;
    }
    neededHeight += (counted - 1) * gap;
    if (m_pOwner) {
        CListHeaderUI* header = m_pOwner->GetHeader();
        if (header && header->GetCount() > 0) {
            // With header columns the scrollable width is the header's, not the widest row's, so
            // that the bar covers the columns.
            neededWidth = header->MeasureSize(SIZE{area.right - area.left, area.bottom - area.top}).cx;
            if (neededWidth < 0) neededWidth = 0;
        }
    }

    // Placing, one below the other, shifted by the scroll positions.
    const int x = area.left - (hbarShown ? m_pHorizontalScrollBar->GetScrollPos() : 0);
    int y = area.top - (vbarShown ? m_pVerticalScrollBar->GetScrollPos() : 0);
    int room = avail.cy;
    int total = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto* child = static_cast<CControlUI*>(m_items[i]);
        if (!child->IsVisible()) continue;
        if (child->IsFloat()) {
            ArrangeFloating(i);
            continue;
        }
        const RECT pad = child->GetPadding();
        room -= pad.top;
        int limitWidth = avail.cx - pad.left - pad.right;
        if (limitWidth > LimitWidth(*child)) limitWidth = LimitWidth(*child);
        int limitHeight = room;
        if (limitHeight > LimitHeight(*child)) limitHeight = LimitHeight(*child);
        const SIZE size = child->MeasureSize(SIZE{limitWidth, limitHeight});
        const int height = ClampExtent(size.cy, child->GetMinHeight(), child->GetMaxHeight());
        // The measured width is not used: a row takes its maximum width, or for 0 the available
        // width less its side padding. The minimum is applied last and wins: 180 available with 5
        // on both sides gives 170, but a minimum of 200 gives 200.
        int width = child->GetMaxWidth();
        if (width == 0) width = avail.cx - pad.left - pad.right;
        if (width < 0) width = 0;
        if (width > limitWidth) width = limitWidth;
        if (width < child->GetMinWidth()) width = child->GetMinWidth();
        // The item's rectangle reaches over its bottom padding.
        const RECT placed = {x + pad.left, y + pad.top, x + pad.left + width, y + pad.top + height + pad.bottom};
        child->Arrange(placed, false);
        // y includes the scroll shift and the gaps, total neither. Three rows 20 high with gap 5,
        // scrolled by 30 from top 0, start at -30, -5 and 20, while total reaches 60 and gets its
        // two gaps after the loop.
        y += height + gap + pad.top + pad.bottom;
        total += height + pad.top + pad.bottom;
        room -= height + gap + pad.bottom;
    }
    total += (counted - 1) * gap;
    UpdateScrollBars(area, neededWidth, total);
}

void CListBodyUI::SetScrollPos(SIZE szPos, bool bMsg)
{
    const SIZE before = CContainerUI::GetScrollPos();
    CContainerUI::SetScrollPos(szPos, bMsg);
    // Comparing positions, instead of using szPos, moves the header by the distance really
    // scrolled.
    const SIZE after = CContainerUI::GetScrollPos();
    const int dx = after.cx - before.cx;
    if (dx == 0 || !m_pOwner) return;
    CListHeaderUI* header = m_pOwner->GetHeader();
    if (!header) return;
    // The header scrolls sideways with the items, and the columns with it.
    TListInfo* info = m_pOwner->GetListAppearance();
    const int count = header->GetCount();
    // The cap keeps the loop inside rcColumn: 70 header items give 64 columns.
    info->nColumns = count < LIST_MAX_COLUMNS ? count : LIST_MAX_COLUMNS;
    for (int i = 0; i < info->nColumns; ++i) {
        CControlUI* item = header->GetItemAt(i);
        if (!item->IsVisible() || item->IsFloat()) continue;
        // Scrolling from 40 to 100 gives dx 60 and moves the item 60 to the left. The repaint
        // waits for the one Invalidate after the loop.
        item->Move(-dx, 0, false);
        info->rcColumn[i] = item->GetPos();
    }
    header->Invalidate();
}

void CListBodyUI::HandleEvent(TUIEvent& event)
{
    if (!IsMouseEnabled() && event.Type >= UIEVENT_MOUSEMOVE && event.Type <= UIEVENT_SCROLLWHEEL) {
        if (m_pOwner)
            m_pOwner->HandleEvent(event);
        else
            CControlUI::HandleEvent(event);
        return;
    }
    if (!m_pOwner) {
        CControlUI::HandleEvent(event);
        return;
    }
    if (event.Type == UIEVENT_SCROLLWHEEL && IsBarUsable(m_pHorizontalScrollBar) &&
        ::PtInRect(&m_pHorizontalScrollBar->GetPos(), event.ptMouse)) {
        // Direction codes other than 0 and 1 leave the switch and reach the list as an ordinary
        // wheel event.
        switch (LOWORD(event.wParam)) {
        case 0:
            m_pOwner->LineLeft();
            return;
        case 1:
            m_pOwner->LineRight();
            return;
        default:
            break;
        }
    }
    m_pOwner->HandleEvent(event);
}

}  // namespace VexaUI
