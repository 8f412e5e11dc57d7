// The tile layout: a grid of equal cells, filled by rows or by columns.
#include "ui/controls/TileLayout.h"

#include <cwchar>

#include "ui/controls/LayoutSizing.h"
#include "ui/core/ValueParsing.h"

namespace VexaUI {

// Places children in a grid of equal cells and reports the size of the grid to the scroll bars.
// Without a fixed row count it fills row by row and only visible, non-floating children take
// cells; with one it fills column by column and each child keeps the cell of its index. Both ways
// first settle the counts and gaps, then place the children shifted by the scroll position, and
// update the bars last. The setters only store a value and request a layout, so children move at
// the next arrangement.
CTileLayoutUI::CTileLayoutUI()
    : m_szItem{80, 80}, m_nColumns(1), m_nRows(0), m_nColumnsFixed(0), m_nRowsFixed(0), m_iChildVPadding(0)
{
}

LPCWSTR CTileLayoutUI::GetTypeName() const
{
    return L"TileLayout";
}

void* CTileLayoutUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"TileLayout") == 0) return this;
    return CContainerUI::QueryByName(pstrName);
}

bool CTileLayoutUI::HasRoomForAnother() const
{
    // In 64 bits: two large counts must not wrap into a small limit.
    const long long cells = (long long)m_nColumnsFixed * m_nRowsFixed;
    // A product below 1 means that at least one count is 0, that is, left open, and sets no limit.
    // With 3 columns and 2 rows the seventh child is refused.
    return cells < 1 || m_items.GetSize() < cells;
}

bool CTileLayoutUI::Add(CControlUI* pControl)
{
    if (!pControl || !HasRoomForAnother()) return false;
    // The container's add, named so that it does not come back through AddAt.
    return CContainerUI::AddAt(pControl, GetCount());
}

bool CTileLayoutUI::AddAt(CControlUI* pControl, int iIndex)
{
    if (!pControl || !HasRoomForAnother()) return false;
    return CContainerUI::AddAt(pControl, iIndex);
}

void CTileLayoutUI::SetItemSize(SIZE szItem)
{
    if (m_szItem.cx == szItem.cx && m_szItem.cy == szItem.cy) return;
    m_szItem = szItem;
    RequestLayout();
}

void CTileLayoutUI::SetColumns(int nCols)
{
    if (nCols < 0) return;
    m_nColumnsFixed = nCols;
    RequestLayout();
}

void CTileLayoutUI::SetRows(int nRows)
{
    if (nRows < 0) return;
    m_nRowsFixed = nRows;
    RequestLayout();
}

void CTileLayoutUI::SetChildVPadding(int iPadding)
{
    m_iChildVPadding = iPadding < 0 ? 0 : iPadding;
    RequestLayout();
}

void CTileLayoutUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName) return;
    if (!pstrValue) pstrValue = L"";
    if (wcscmp(pstrName, L"itemsize") == 0) {
        long size[2] = {0, 0};
        ParseNumberList(pstrValue, size, 2);
        SetItemSize(SIZE{int(size[0]), int(size[1])});
    } else if (wcscmp(pstrName, L"columns") == 0) {
        SetColumns(_wtoi(pstrValue));
    } else if (wcscmp(pstrName, L"rows") == 0) {
        SetRows(_wtoi(pstrValue));
    } else if (wcscmp(pstrName, L"childvpadding") == 0) {
        SetChildVPadding(_wtoi(pstrValue));
    } else {
        CContainerUI::SetAttribute(pstrName, pstrValue);
    }
}

void CTileLayoutUI::Arrange(RECT rc, bool bNeedInvalidate)
{
    ResetScrollRangesForSize(rc);
    CControlUI::Arrange(rc, bNeedInvalidate);

    const RECT area = ClientArea();
    if (m_items.IsEmpty()) {
        UpdateScrollBars(area, 0, 0);
        return;
    }
    // Hidden or absent bars answer 0, so this applies only to visible bars.
    const SIZE range = GetScrollRange();
    // The visible size plus the scroll range is the whole scrollable extent: 300 visible with a
    // range of 100 gives 400. The arrangements use it to spread cells over content that is wider
    // or higher than the view.
    const SIZE avail = {area.right - area.left + range.cx, area.bottom - area.top + range.cy};
    // Only filling by rows needs the count of visible children; by columns, the index alone
    // decides the cell.
    if (m_nRowsFixed < 1) {
        int visibleCount = 0;
        for (int i = 0; i < m_items.GetSize(); ++i) {
            auto* child = static_cast<CControlUI*>(m_items[i]);
            if (child->IsVisible() && !child->IsFloat()) ++visibleCount;
        }
        ArrangeByRows(area, avail, visibleCount);
    } else {
        ArrangeByColumns(area, avail);
    }
}

void CTileLayoutUI::ArrangeByRows(const RECT& area, SIZE avail, int visibleCount)
{
    const int width = area.right - area.left;
    const int iw = m_szItem.cx;
    const int ih = m_szItem.cy;
    const int cp = m_iChildPadding;
    int gapX = cp;
    int neededWidth;
    if (m_nColumnsFixed == 0) {
        if (width < iw) {
            m_nColumns = 1;
            neededWidth = iw;
        } else {
            // The padding added to the width stands for the gap that the last column does not
            // need: width 300, cells of 80 and padding 10 give 310 / 90 = 3 columns. The width is
            // at least one cell here, so the result is at least 1, as the divisions below require.
            // With padding 0 there are also 3 columns, and the 60 left over become two gaps of 30.
            m_nColumns = iw + cp > 0 ? (width + cp) / (iw + cp) : 1;
            neededWidth = width;
            // Without a gap of their own the columns spread over the width.
            if (m_nColumns < 2)
                gapX = 0;
            else if (gapX < 1)
                gapX = (width - m_nColumns * iw) / (m_nColumns - 1);
            if (gapX < 0) gapX = 0;
        }
    } else {
        m_nColumns = m_nColumnsFixed;
        if (m_nColumns < 2) {
            gapX = 0;
        } else if (gapX < 1) {
            // While the bar is shown, columns that fit the view are spread over the view,
            // otherwise over the whole extent. With a view of 300 and an extent of 400, five
            // columns of 70 need 350 and get gaps of 50 / 4 = 12.
            const int spread = IsBarShown(m_pHorizontalScrollBar) && width >= m_nColumns * iw ? width : avail.cx;
            gapX = (spread - m_nColumns * iw) / (m_nColumns - 1);
        }
        if (gapX < 0) gapX = 0;
        // Only occupied columns count towards the width: two children in a grid of four columns,
        // 80 wide with a gap of 10, need 170.
        const int k = visibleCount < m_nColumns ? visibleCount : m_nColumns;
        neededWidth = k * iw + (k - 1) * gapX;
    }
    // With every child hidden this still counts one row.
    m_nRows = (visibleCount - 1) / m_nColumns + 1;
    // Gaps lie only between rows, so 3 rows of 80 with padding 5 need 250.
    const int neededHeight = m_nRows * ih + (m_nRows - 1) * m_iChildVPadding;

    const SIZE pos = GetScrollPos();
    // Counts the children given a cell, not the list index, so hidden and floating ones leave no
    // hole. In 3 columns, the child placed when this is 4 lands in row 1, column 1, both counted
    // from 0.
    int placed = 0;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto* child = static_cast<CControlUI*>(m_items[i]);
        if (!child->IsVisible()) continue;
        if (child->IsFloat()) {
            ArrangeFloating(i);
            continue;
        }
        const int row = placed / m_nColumns;
        const int column = placed % m_nColumns;
        const int vp = m_iChildVPadding;
        PlaceInCell(child, area.left + (iw + gapX) * column - pos.cx, area.top + (ih + vp) * row - pos.cy);
        ++placed;
    }
    UpdateScrollBars(area, neededWidth, neededHeight);
}

void CTileLayoutUI::ArrangeByColumns(const RECT& area, SIZE avail)
{
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    const int iw = m_szItem.cx;
    const int ih = m_szItem.cy;
    const int cp = m_iChildPadding;
    m_nRows = m_nRowsFixed;
    int gapY = m_iChildVPadding;
    if (m_nRows < 2) {
        gapY = 0;
    } else if (gapY < 1) {
        // The same choice as for the columns of a row-filled grid, here for the height: 3 rows of
        // 80 spread over 300 get gaps of 60 / 2 = 30. The test for fewer than two rows above keeps
        // the divisor from being 0.
        const int spread = IsBarShown(m_pVerticalScrollBar) && height >= m_nRows * ih ? height : avail.cy;
        gapY = (spread - m_nRows * ih) / (m_nRows - 1);
    }
    if (gapY < 0) gapY = 0;
    // Every child keeps the cell of its index, so hidden ones count here.
    m_nColumns = m_nColumnsFixed == 0 ? (m_items.GetSize() - 1 + m_nRows) / m_nRows : m_nColumnsFixed;
    // Ten children in 3 rows make (9 + 3) / 3 = 4 columns, which need 350 at 80 wide with padding
    // 10. The set padding is used here and not the spread gap, because spreading only uses up
    // width that is already there.
    const int neededWidth = m_nColumns * iw + (m_nColumns - 1) * cp;
    const int neededHeight = height;
    int gapX = cp;
    if (m_nColumns < 2)
        gapX = 0;
    else if (gapX < 1)
        gapX = width < m_nColumns * iw ? 0 : (width - m_nColumns * iw) / (m_nColumns - 1);
    if (gapX < 0) gapX = 0;

    const SIZE pos = GetScrollPos();
    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto* child = static_cast<CControlUI*>(m_items[i]);
        if (!child->IsVisible()) continue;
        if (child->IsFloat()) {
            ArrangeFloating(i);
            continue;
        }
        // With 3 rows, index 4 goes to column 1, row 1. A hidden child is skipped but its index
        // still counts, so its cell stays empty and the others do not move up.
        const int column = i / m_nRows;
        const int row = i % m_nRows;
        PlaceInCell(child, area.left + (iw + gapX) * column - pos.cx, area.top + (ih + gapY) * row - pos.cy);
    }
    UpdateScrollBars(area, neededWidth, neededHeight);
}

void CTileLayoutUI::PlaceInCell(CControlUI* pControl, int x, int y)
{
    const int iw = m_szItem.cx;
    const int ih = m_szItem.cy;
    const RECT pad = pControl->GetPadding();
    // The maximum size caps the box, and padding wider than the cell gives 0 instead of a negative
    // size. The minimum size is not consulted, since the cell decides.
    int w = iw - pad.left - pad.right;
    if (w > pControl->GetMaxWidth()) w = pControl->GetMaxWidth();
    if (w < 0) w = 0;
    int h = ih - pad.top - pad.bottom;
    if (h > pControl->GetMaxHeight()) h = pControl->GetMaxHeight();
    if (h < 0) h = 0;

    // The box is the cell less the padding; the child takes that box less
    // the padding once more.
    RECT rc;
    // For a cell 80 wide with padding 5 on both sides, the box is 70. Centred, the child runs from
    // x + 10 to x + 70; aligned right, from x + 15 to x + 75; otherwise from x + 5 to x + 65.
    if (m_iChildAlign == DT_CENTER) {
        rc.left = x + (iw - w) / 2 + pad.left;
        rc.right = x + (iw - w) / 2 + w - pad.right;
    } else if (m_iChildAlign == DT_RIGHT) {
        rc.left = x + iw - w + pad.left;
        rc.right = x + iw - pad.right;
    } else {
        rc.left = x + pad.left;
        rc.right = x + w - pad.right;
    }
    // The vertical placement follows the same arithmetic with height, top and bottom,
    // independently of the horizontal one.
    if (m_iChildVAlign == DT_VCENTER) {
        rc.top = y + (ih - h) / 2 + pad.top;
        rc.bottom = y + (ih - h) / 2 + h - pad.bottom;
    } else if (m_iChildVAlign == DT_BOTTOM) {
        rc.top = y + ih - h + pad.top;
        rc.bottom = y + ih - pad.bottom;
    } else {
        rc.top = y + pad.top;
        rc.bottom = y + h - pad.bottom;
    }
    pControl->Arrange(rc, false);
}

}  // namespace VexaUI
