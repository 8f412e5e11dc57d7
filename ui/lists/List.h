// The list control: a header row on top and a scrolling item area below it.
// Items are added, moved and removed through the list's IContainerUI face
// and land in the item area (the body); header items go to the header. The
// list keeps the selection and the expanded item, moves the selection with
// the keyboard and the wheel, hands every scrolling operation to the body and
// lends its items one appearance record with the header's column rectangles.
#pragma once

#include <windows.h>

#include "ui/controls/VerticalLayout.h"
#include "ui/lists/ListInterfaces.h"

namespace VexaUI {

class CListBodyUI;
class CListHeaderUI;

class CListUI : public CVerticalLayoutUI, public IListUI {
public:
    // Creates the header (child 0) and the body (child 1).
    CListUI();
    ~CListUI() override;

    LPCWSTR GetTypeName() const override;
    // "List" -> this list; "IList" and "IListOwner" -> the IListUI face;
    // other words -> the vertical layout.
    void* QueryByName(LPCWSTR pstrName) override;
    UINT GetInputFlags() override;
    // Resets the body's scroll positions on a size change, takes the column
    // rectangles from the header items (shifted by the horizontal scroll,
    // zero-height when the header is hidden), lays header and body out, and
    // takes the columns again from the final placement.
    void Arrange(RECT rc, bool bNeedInvalidate = true) override;
    // The container's move, and a hidden header's too.
    void Move(int dx, int dy, bool bNeedInvalidate = true) override;
    // Keyboard navigation, the wheel (scrolling or, with "scrollselect",
    // selecting) and focus.
    void HandleEvent(TUIEvent& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;

    // The gap between items: the body's.
    int GetChildPadding() const override;
    void SetChildPadding(int iPadding) override;

    // --- IContainerUI: items of the body, header items of the header,
    // headers of the list itself ---
    CControlUI* GetItemAt(int iIndex) const override;
    int GetItemIndex(CControlUI* pControl) const override;
    bool SetItemIndex(CControlUI* pControl, int iNewIndex) override;
    bool MoveItems(CControlUI* pStartControl, int iCount, int iNewStartIndex) override;
    int GetCount() const override;
    // A header replaces the current one while that has no columns; an item
    // learns its owner and index. A control the list holds already (header,
    // header item, item or body) is refused: it would be deleted twice.
    bool Add(CControlUI* pControl) override;
    bool AddAt(CControlUI* pControl, int iIndex) override;
    // Refuses the current header: the list would go on using a deleted one.
    bool Remove(CControlUI* pControl, bool bDoNotDestroy = false) override;
    // Removes item iIndex; a removed selection passes to the item that
    // followed it (or the nearest selectable one before it).
    bool RemoveAt(int iIndex, bool bDoNotDestroy = false) override;
    // Every item; no selection and no expanded item afterwards.
    void RemoveAll() override;

    // --- IListUI ---
    TListInfo* GetListAppearance() override;
    int GetCurSel() const override;
    // True at once for the current index. Otherwise the old selection is
    // dropped; a visible, enabled item is selected, scrolled into view,
    // focused when asked and announced with "itemselect" (wParam new index,
    // lParam old one). Clearing (-1) announces nothing.
    bool SelectItem(int iIndex, bool bTakeFocus = false, bool bTriggerEvent = true) override;
    void OwnerHandleEvent(TUIEvent& event) override;
    // Collapses the expanded item first unless several may be expanded.
    bool ExpandItem(int iIndex, bool bExpand = true) override;
    int GetExpandedItem() const override;
    CListHeaderUI* GetHeader() const override;
    CListBodyUI* GetList() const override;
    IListTextProviderUI* GetTextProvider() const override;
    void SetTextProvider(IListTextProviderUI* pProvider) override;

    // Scrolls the body so that item iIndex lies in its client area; nothing
    // without a selection or when the index names no item.
    void EnsureVisible(int iIndex);
    void ScrollBy(int dx, int dy, bool bMsg = true);

    // --- Scrolling: all the body's ---
    SIZE GetScrollPos() const override;
    SIZE GetScrollRange() const override;
    void SetScrollPos(SIZE szPos, bool bMsg = true) override;
    void LineUp() override;
    void LineDown() override;
    void PageUp() override;
    void PageDown() override;
    void ScrollToTop() override;
    void ScrollToBottom() override;
    void LineLeft() override;
    void LineRight() override;
    void PageLeft() override;
    void PageRight() override;
    void HomeLeft() override;
    void EndRight() override;
    void EnableScrollBar(bool bEnableVertical = true, bool bEnableHorizontal = false) override;
    CScrollBarUI* GetVerticalScrollBar() const override;
    CScrollBarUI* GetHorizontalScrollBar() const override;

    // --- Appearance of the items ---
    bool IsScrollSelect() const { return m_bScrollSelect; }
    void SetScrollSelect(bool bScrollSelect);
    void SetItemTextPadding(int left, int top, int right, int bottom);
    void SetItemTextColor(DWORD dwTextColor);
    void SetItemBkColor(DWORD dwBkColor);
    void SetItemBkImage(LPCWSTR pStrImage);
    void SetAlternateBk(bool bAlternateBk);
    void SetSelectedItemTextColor(DWORD dwTextColor);
    void SetSelectedItemBkColor(DWORD dwBkColor);
    void SetSelectedItemImage(LPCWSTR pStrImage);
    void SetHotItemTextColor(DWORD dwTextColor);
    void SetHotItemBkColor(DWORD dwBkColor);
    void SetHotItemImage(LPCWSTR pStrImage);
    void SetDisabledItemTextColor(DWORD dwTextColor);
    void SetDisabledItemBkColor(DWORD dwBkColor);
    void SetDisabledItemImage(LPCWSTR pStrImage);
    void SetItemHLineSize(int iSize);
    void SetItemHLineColor(DWORD dwLineColor);
    void SetItemVLineSize(int iSize);
    void SetItemVLineColor(DWORD dwLineColor);
    // A layout request only when the flag changes.
    void SetItemShowHtml(bool bShowHtml = true);
    void SetMultiExpanding(bool bMultiExpandable);

protected:
    // Column count = min(header's child count, 64).
    void RefreshColumnCount();
    // The column rectangles from the header items between left and right;
    // arranges the header there first when bPlaceHeader is set.
    void TakeColumns(int left, int right, bool bPlaceHeader);
    // SetIndex(k) on every item k from first to last that is a list item.
    void Renumber(int first, int last);
    // Whether the control is one of the list's own children (header or
    // body), a header item of the current header or an item.
    bool Holds(CControlUI* pControl) const;
    void SetListImage(TImageSpec& image, LPCWSTR pStrImage);

    bool m_bScrollSelect;
    int m_iCurSel;
    int m_iExpandedItem;
    IListTextProviderUI* m_pTextProvider;
    CListBodyUI* m_pList;
    CListHeaderUI* m_pHeader;
    TListInfo m_ListInfo;
};

}  // namespace VexaUI
