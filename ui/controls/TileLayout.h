// A container that places its children in a grid of equal cells: row by row
// with as many columns as fit (scrolling vertically), or column by column
// when the number of rows is fixed.
#pragma once

#include <windows.h>

#include "ui/controls/Container.h"

namespace VexaUI {

class CTileLayoutUI : public CContainerUI {
public:
    CTileLayoutUI();

    LPCWSTR GetTypeName() const override;
    // This object for "TileLayout", else the container's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    // Every child gets a cell of the item size, whatever its own size; the
    // grid's size goes to the scroll bars.
    void Arrange(RECT rc, bool bNeedInvalidate = true) override;
    // "itemsize", "columns", "rows", "childvpadding"; other names go to the
    // container.
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;

    // False, adding nothing, when columns x rows is set and that many
    // children are already held (hidden ones count); otherwise the
    // container's add.
    bool Add(CControlUI* pControl) override;
    bool AddAt(CControlUI* pControl, int iIndex) override;

    SIZE GetItemSize() const { return m_szItem; }
    void SetItemSize(SIZE szItem);
    int GetColumns() const { return m_nColumnsFixed; }
    // 0: as many columns as fit; a negative count is ignored.
    void SetColumns(int nCols);
    int GetRows() const { return m_nRowsFixed; }
    // 0: as many rows as needed; 1 or more fills column by column. A
    // negative count is ignored.
    void SetRows(int nRows);
    int GetChildVPadding() const { return m_iChildVPadding; }
    // The gap between rows; a negative one becomes 0.
    void SetChildVPadding(int iPadding);

private:
    bool HasRoomForAnother() const;
    void ArrangeByRows(const RECT& area, SIZE avail, int visibleCount);
    void ArrangeByColumns(const RECT& area, SIZE avail);
    // Places a child in the cell whose top-left corner is (x, y).
    void PlaceInCell(CControlUI* pControl, int x, int y);

    SIZE m_szItem;
    int m_nColumns;  // in use, set by every arrangement
    int m_nRows;     // in use, set by every arrangement
    int m_nColumnsFixed;
    int m_nRowsFixed;
    int m_iChildVPadding;
};

}  // namespace VexaUI
