// Container scrolling: the two owned scroll bars, the positions and the line,
// page and end steps that move the children, the deferred scroll to the
// bottom, and the bars' update after a layout pass.
#include "ui/controls/Container.h"

#include "ui/core/IntegerClamp.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

namespace {

// |d| of a 64-bit difference, as a 32-bit range.
int RangeOf(long long d)
{
    // A negative d gets here only in a guarded nested pass, because the callers otherwise hide the
    // bar first. Content of 300 in an extent of 400 gives d = -100 and a range of 100.
    return ClampToInt(d < 0 ? -d : d);
}

}  // namespace

SIZE CContainerUI::GetScrollPos() const
{
    SIZE pos = {0, 0};
    if (IsBarShown(m_pHorizontalScrollBar)) pos.cx = m_pHorizontalScrollBar->GetScrollPos();
    if (IsBarShown(m_pVerticalScrollBar)) pos.cy = m_pVerticalScrollBar->GetScrollPos();
    return pos;
}

SIZE CContainerUI::GetScrollRange() const
{
    SIZE range = {0, 0};
    if (IsBarShown(m_pHorizontalScrollBar)) range.cx = m_pHorizontalScrollBar->GetScrollRange();
    if (IsBarShown(m_pVerticalScrollBar)) range.cy = m_pVerticalScrollBar->GetScrollRange();
    return range;
}

// Both bars are set first and read back, so the children move by the distance the bars really
// travelled, not by the distance asked for. If a bar at 40 is asked for 100 and settles at 60, dy
// is 20 and the children move up by 20.
void CContainerUI::SetScrollPos(SIZE szPos, bool bMsg)
{
    int dx = 0;
    int dy = 0;
    if (IsBarShown(m_pVerticalScrollBar)) {
        const int old = m_pVerticalScrollBar->GetScrollPos();
        m_pVerticalScrollBar->SetScrollPos(szPos.cy, bMsg);
        dy = m_pVerticalScrollBar->GetScrollPos() - old;
    }
    if (IsBarShown(m_pHorizontalScrollBar)) {
        const int old = m_pHorizontalScrollBar->GetScrollPos();
        m_pHorizontalScrollBar->SetScrollPos(szPos.cx, bMsg);
        dx = m_pHorizontalScrollBar->GetScrollPos() - old;
    }
    // A request that leaves both bars where they were costs no child moves and no repaint.
    if (dx == 0 && dy == 0) return;
    // Scrolling moves the children; it never lays them out again. Floating
    // children keep their place.
    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto* control = static_cast<CControlUI*>(m_items[i]);
        if (!control->IsVisible() || control->IsFloat()) continue;
        // Content moves against the scroll direction, hence the minus signs. The false leaves
        // repainting to the single Invalidate after the loop.
        control->Move(-dx, -dy, false);
    }
    Invalidate();
}

// The later choices override the earlier ones: 8 without a manager, the default font's height plus
// 8 with one, and the bar's own unit when that exceeds 1. A font height of 16 gives 24; a unit of
// 30 then gives 30, while a unit of 1 is ignored.
int CContainerUI::VerticalLineStep()
{
    int step = 8;
    if (m_pManager) step = m_pManager->GetDefaultFontRecord()->tm.tmHeight + 8;
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->GetScrollUnit() > 1) step = m_pVerticalScrollBar->GetScrollUnit();
    return step;
}

int CContainerUI::HorizontalLineStep() const
{
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->GetScrollUnit() > 1)
        return m_pHorizontalScrollBar->GetScrollUnit();
    return 8;
}

void CContainerUI::LineUp()
{
    const SIZE pos = GetScrollPos();
    // The subtraction is done in 64 bits so it cannot overflow before the clamp to int. No lower
    // limit is applied here: position 10 less a step of 24 asks the bar for -14.
    SetScrollPos(SIZE{pos.cx, ClampToInt((long long)pos.cy - VerticalLineStep())}, true);
}

void CContainerUI::LineDown()
{
    const SIZE pos = GetScrollPos();
    SetScrollPos(SIZE{pos.cx, ClampToInt((long long)pos.cy + VerticalLineStep())}, true);
}

void CContainerUI::PageUp()
{
    const SIZE pos = GetScrollPos();
    // A page is the height in which content shows: the control's height less the insets and a
    // shown horizontal bar. With a height of 300, insets of 10 and 10 and a bar of 16, it is 264.
    long long page = (long long)(m_rcItem.bottom - m_rcItem.top) - m_rcInset.top - m_rcInset.bottom;
    if (IsBarShown(m_pHorizontalScrollBar)) page -= m_pHorizontalScrollBar->GetFixedHeight();
    SetScrollPos(SIZE{pos.cx, ClampToInt(pos.cy - page)}, true);
}

void CContainerUI::PageDown()
{
    const SIZE pos = GetScrollPos();
    long long page = (long long)(m_rcItem.bottom - m_rcItem.top) - m_rcInset.top - m_rcInset.bottom;
    if (IsBarShown(m_pHorizontalScrollBar)) page -= m_pHorizontalScrollBar->GetFixedHeight();
    SetScrollPos(SIZE{pos.cx, ClampToInt(pos.cy + page)}, true);
}

void CContainerUI::ScrollToTop()
{
    // The horizontal position is handed back unchanged, so only the vertical one moves.
    SetScrollPos(SIZE{GetScrollPos().cx, 0}, true);
}

void CContainerUI::ScrollToBottom()
{
    // The range is known only after the layout pass that precedes the next
    // paint; PaintOverlay finishes the job.
    if (!m_pManager) return;
    // The flag stays set until PaintOverlay runs, so several calls before one paint end in a
    // single scroll. Without a manager it is never set, as no after-paint call could be requested.
    m_bScrollToEnd = true;
    m_pManager->AddAfterPaint(this);
}

void CContainerUI::LineLeft()
{
    const SIZE pos = GetScrollPos();
    SetScrollPos(SIZE{ClampToInt((long long)pos.cx - HorizontalLineStep()), pos.cy}, true);
}

void CContainerUI::LineRight()
{
    const SIZE pos = GetScrollPos();
    SetScrollPos(SIZE{ClampToInt((long long)pos.cx + HorizontalLineStep()), pos.cy}, true);
}

void CContainerUI::PageLeft()
{
    const SIZE pos = GetScrollPos();
    long long page = (long long)(m_rcItem.right - m_rcItem.left) - m_rcInset.left - m_rcInset.right;
    // The vertical bar takes its room from the width, so it shortens the horizontal page, as the
    // horizontal bar shortens the vertical one.
    if (IsBarShown(m_pVerticalScrollBar)) page -= m_pVerticalScrollBar->GetFixedWidth();
    SetScrollPos(SIZE{ClampToInt(pos.cx - page), pos.cy}, true);
}

void CContainerUI::PageRight()
{
    const SIZE pos = GetScrollPos();
    long long page = (long long)(m_rcItem.right - m_rcItem.left) - m_rcInset.left - m_rcInset.right;
    if (IsBarShown(m_pVerticalScrollBar)) page -= m_pVerticalScrollBar->GetFixedWidth();
    SetScrollPos(SIZE{ClampToInt(pos.cx + page), pos.cy}, true);
}

void CContainerUI::HomeLeft()
{
    SetScrollPos(SIZE{0, GetScrollPos().cy}, true);
}

void CContainerUI::EndRight()
{
    // This uses the range known now, unlike ScrollToBottom, which waits for the next layout.
    SetScrollPos(SIZE{GetScrollRange().cx, GetScrollPos().cy}, true);
}

void CContainerUI::EnableScrollBar(bool bEnableVertical, bool bEnableHorizontal)
{
    auto create = [this](bool horizontal) {
        auto* bar = new CScrollBarUI;
        bar->SetScrollRange(0);
        if (horizontal) bar->SetHorizontal(true);
        bar->SetOwner(this);
        // The bar gets this container as owner but a null parent, since it is not one of the child
        // items.
        bar->SetManager(m_pManager, nullptr, false);
        if (m_pManager) {
            LPCWSTR defaults = m_pManager->GetDefaultAttributes(horizontal ? L"HScrollBar" : L"VScrollBar");
            if (defaults) bar->ApplyAttributes(defaults);
        }
        return bar;
    };
    // Cleared before the bar goes, so nothing reached from its destruction
    // finds it through this container.
    auto destroy = [](CScrollBarUI*& bar) {
        CScrollBarUI* gone = bar;
        bar = nullptr;
        gone->Destroy();
    };

    // A bar already in the wanted state is left alone, so repeated calls neither replace it nor
    // lose its position. A layout is requested in either case.
    if (bEnableVertical && !m_pVerticalScrollBar)
        m_pVerticalScrollBar = create(false);
    else if (!bEnableVertical && m_pVerticalScrollBar)
        destroy(m_pVerticalScrollBar);
    if (bEnableHorizontal && !m_pHorizontalScrollBar)
        m_pHorizontalScrollBar = create(true);
    else if (!bEnableHorizontal && m_pHorizontalScrollBar)
        destroy(m_pHorizontalScrollBar);
    RequestLayout();
}

CScrollBarUI* CContainerUI::GetVerticalScrollBar() const
{
    return m_pVerticalScrollBar;
}

CScrollBarUI* CContainerUI::GetHorizontalScrollBar() const
{
    return m_pHorizontalScrollBar;
}

bool CContainerUI::PaintOverlay(HDC hDC, const RECT& rcPaint)
{
    if (m_bScrollToEnd) {
        SetScrollPos(SIZE{GetScrollPos().cx, GetScrollRange().cy}, true);
        // SetScrollPos may invalidate and so cause another paint. Clearing the flag and leaving
        // the after-paint list keeps that paint from scrolling to the end again.
        m_bScrollToEnd = false;
        if (m_pManager) m_pManager->RemoveAfterPaint(this);
    }
    return CControlUI::PaintOverlay(hDC, rcPaint);
}

void CContainerUI::RearrangeSelf(bool bNeedInvalidate)
{
    Arrange(IsFloat() ? GetRelativePos() : GetPos(), bNeedInvalidate);
}

void CContainerUI::UpdateScrollBars(RECT rcClient, int cxRequired, int cyRequired)
{
    CScrollBarUI* vbar = m_pVerticalScrollBar;
    CScrollBarUI* hbar = m_pHorizontalScrollBar;
    // R is a working copy that follows the bars as they appear and go. The lambdas hold it by
    // reference, so width(), height() and the placing steps use its current edges.
    RECT R = rcClient;
    auto width = [&R]() { return (long long)R.right - R.left; };
    auto height = [&R]() { return (long long)R.bottom - R.top; };
    auto placeVertical = [&R, vbar]() {
        // The bar lies just outside the content area: with R.right at 184 and a width of 16 it
        // covers 184 to 200.
        vbar->Arrange(RECT{R.right, R.top, R.right + vbar->GetFixedWidth(), R.bottom}, false);
    };
    auto placeHorizontal = [&R, hbar]() {
        hbar->Arrange(RECT{R.left, R.bottom, R.right, R.bottom + hbar->GetFixedHeight()}, false);
    };
    // Showing a bar shrinks the area and lays the container out again; the
    // guard keeps that nested pass from hiding the bar at once.
    auto rearrangeGuarded = [this]() {
        m_bScrollProcess = true;
        RearrangeSelf(true);
        m_bScrollProcess = false;
    };

    if (!vbar && !hbar) return;

    // One bar alone: shown when the content outgrows its axis, hidden when
    // it fits again, its range kept to the overflow.
    auto updateLoneBar = [&](CScrollBarUI* bar, long long required, long long extent, auto place) {
        if (required > extent && !bar->IsVisible()) {
            bar->SetVisible(true);
            // The range is the overflow: content of 500 in an extent of 300 gives 200. It is set
            // before the nested layout, which then runs with the bar shown and at position 0.
            bar->SetScrollRange(ClampToInt(required - extent));
            bar->SetScrollPos(0, true);
            rearrangeGuarded();
            return;
        }
        if (!bar->IsVisible()) return;
        const long long d = required - extent;
        // Without the guard test, a nested pass whose content now fits could hide the bar, lay out
        // again at the larger size, show it again and so on.
        if (d <= 0 && !m_bScrollProcess) {
            bar->SetVisible(false);
            bar->SetScrollPos(0, true);
            bar->SetScrollRange(0);
            RearrangeSelf(true);
            return;
        }
        place();
        if (bar->GetScrollRange() != d) {
            const int p = bar->GetScrollPos();
            bar->SetScrollRange(RangeOf(d));
            if (bar->GetScrollRange() == 0) {
                bar->SetVisible(false);
                bar->SetScrollPos(0, true);
            }
            // A smaller range can pull the position back, for instance from 120 to 80, while the
            // children still stand at the old offset. Laying out again brings them into step.
            if (p > bar->GetScrollPos()) RearrangeSelf(false);
        }
    };
    if (vbar && !hbar) {
        updateLoneBar(vbar, cyRequired, height(), placeVertical);
        return;
    }
    if (hbar && !vbar) {
        updateLoneBar(hbar, cxRequired, width(), placeHorizontal);
        return;
    }

    // Both bars: the horizontal one first, since it changes the height left
    // for the content.
    bool hChanged = false;
    if (cxRequired > width()) {
        if (!hbar->IsVisible()) {
            hbar->SetVisible(true);
            hbar->SetScrollPos(0, true);
            // The new bar's height comes off before the vertical test. Content 290 high fits in
            // 300, but not in the 284 left beside a bar of 16, so it then needs the vertical bar
            // too.
            R.bottom -= hbar->GetFixedHeight();
        }
        placeHorizontal();
        if (hbar->GetScrollRange() != cxRequired - width()) {
            hbar->SetScrollRange(ClampToInt(cxRequired - width()));
            hChanged = true;
        }
    } else if (hbar->IsVisible()) {
        hbar->SetVisible(false);
        R.bottom += hbar->GetFixedHeight();
    }

    if (cyRequired > height() && !vbar->IsVisible()) {
        vbar->SetVisible(true);
        vbar->SetScrollRange(ClampToInt(cyRequired - height()));
        vbar->SetScrollPos(0, true);
        R.right -= vbar->GetFixedWidth();
        if (hbar->IsVisible()) {
            placeHorizontal();
            // The vertical bar has narrowed the area, so the horizontal overflow grows: content of
            // 500 in a width of 400 has a range of 100, and in 384 a range of 116.
            hbar->SetScrollRange(ClampToInt(cxRequired - width()));
        }
        rearrangeGuarded();
        return;
    }
    if (!vbar->IsVisible()) {
        // With no vertical bar, only a changed horizontal range calls for another layout. A pass
        // that finds the range already matching stops here.
        if (hChanged) RearrangeSelf(true);
        return;
    }
    const long long d = cyRequired - height();
    if (d <= 0 && !m_bScrollProcess) {
        vbar->SetVisible(false);
        vbar->SetScrollPos(0, true);
        vbar->SetScrollRange(0);
        // The freed width goes back to the content before the horizontal range is worked out
        // again, so that range shrinks by the bar's width.
        R.right += vbar->GetFixedWidth();
        if (hbar->IsVisible()) {
            placeHorizontal();
            hbar->SetScrollRange(ClampToInt(cxRequired - width()));
        }
        RearrangeSelf(true);
        return;
    }
    placeVertical();
    if (vbar->GetScrollRange() != d) {
        const int p = vbar->GetScrollPos();
        vbar->SetScrollRange(RangeOf(d));
        if (vbar->GetScrollRange() == 0) {
            vbar->SetVisible(false);
            vbar->SetScrollPos(0, true);
        }
        // Lays out again when the position was pulled back, or when the horizontal change noted
        // above is still waiting for its layout.
        if (p > vbar->GetScrollPos() || hChanged) RearrangeSelf(false);
    }
}

}  // namespace VexaUI
