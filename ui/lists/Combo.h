// The drop-down list: shows the selected item's text with a state image and
// a border, keeps its list items (laid out nowhere in its own window) and
// opens them in a popup window (CComboWnd) on a press, F4 or Activate. It is
// its items' list owner: it lends them its list appearance and keeps the
// selection, which the arrow keys and the wheel move.
#pragma once

#include <windows.h>

#include "ui/controls/Container.h"
#include "ui/lists/ListInterfaces.h"

namespace VexaUI {

class CComboWnd;

class CComboUI : public CContainerUI, public IListOwnerUI {
public:
    CComboUI();
    // An open drop-down is closed first: it gives the items back and
    // forgets this combo box before the items are destroyed with it.
    ~CComboUI() override;

    LPCWSTR GetTypeName() const override;
    // "IListOwner" -> the IListOwnerUI face, "Combo" -> this combo box,
    // other words -> the container.
    void* QueryByName(LPCWSTR pstrName) override;
    UINT GetInputFlags() override;
    // Opens the drop-down and notifies "dropdown"; true at once while it is
    // open; false when hidden, disabled, without a window or when the popup
    // window cannot be created.
    bool Activate() override;
    // The selected item's text; empty without a selection.
    CUIString GetText() const override;
    // The items get empty rectangles (no room, no hits here); then the
    // control base's arrangement.
    void Arrange(RECT rc, bool bNeedInvalidate = true) override;
    // The control base's move: the items are not moved.
    void Move(int dx, int dy, bool bNeedInvalidate = true) override;
    // A disabled combo box loses every state bit.
    void SetEnabled(bool bEnable = true) override;
    void HandleEvent(TUIEvent& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    // The fixed size; without a fixed height the default font's height + 8.
    CUISize MeasureSize(SIZE szAvailable) override;
    // Background, state image, selected text and border; never the items.
    bool Paint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;
    // The image of the first state set among disabled, pushed, hot and
    // focused; the normal image when that draws nothing or none is set.
    void PaintStateImage(HDC hDC) override;
    // The selected item's text inside the text padding; a selected child
    // that is no list item is painted there itself.
    void PaintText(HDC hDC) override;

    // --- IContainerUI: every change keeps the items' owner and indexes and
    // the selection in step ---
    bool SetItemIndex(CControlUI* pControl, int iNewIndex) override;
    bool MoveItems(CControlUI* pStartControl, int iCount, int iNewStartIndex) override;
    bool Add(CControlUI* pControl) override;
    bool AddAt(CControlUI* pControl, int iIndex) override;
    // A removed selection passes to the item that moved into its place (or
    // the nearest selectable one before it, else the first one) with
    // "itemselect". An item removed while the drop-down is open leaves its
    // body first.
    bool Remove(CControlUI* pControl, bool bDoNotDestroy = false) override;
    bool RemoveAt(int iIndex, bool bDoNotDestroy = false) override;
    // No selection afterwards, and no notification.
    void RemoveAll() override;

    // --- IListOwnerUI ---
    TListInfo* GetListAppearance() override;
    int GetCurSel() const override;
    // Closes an open drop-down first while close-on-select is on. True at
    // once for the current index. Otherwise the old item is deselected; an
    // enabled list item at the index (clamped to the last child) is selected,
    // focused while the drop-down is open or when asked, and announced with
    // "itemselect" (wParam new index, lParam old one). False for a negative
    // index, no children, or a missing, disabled or non-list child (the old
    // selection is cleared already then).
    bool SelectItem(int iIndex, bool bTakeFocus = false, bool bTriggerEvent = true) override;
    // HandleEvent.
    void OwnerHandleEvent(TUIEvent& event) override;
    // Items of a combo box never expand: false.
    bool ExpandItem(int iIndex, bool bExpand = true) override;
    // -1.
    int GetExpandedItem() const override;

    // --- The drop-down ---
    // The open popup, null while closed.
    CComboWnd* GetDropDown() const { return m_pWindow; }
    bool IsCloseOnSelect() const { return m_bCloseOnSelect; }
    void SetCloseOnSelect(bool bCloseOnSelect) { m_bCloseOnSelect = bCloseOnSelect; }
    // Width 0: as wide as the combo box; the height is the most it grows to.
    SIZE GetDropBoxSize() const { return m_szDropBox; }
    void SetDropBoxSize(SIZE szDropBox);
    LPCWSTR GetDropBoxAttributeList() const { return m_sDropBoxAttributes.GetData(); }
    void SetDropBoxAttributeList(LPCWSTR pstrList);
    RECT GetDropBorderSize() const { return m_rcDropBorderSize; }
    void SetDropBorderSize(RECT rc);
    DWORD GetDropBorderColor() const { return m_dwDropBorderColor; }
    void SetDropBorderColor(DWORD dwColor);
    DWORD GetDropBkColor() const { return m_dwDropBkColor; }
    void SetDropBkColor(DWORD dwColor);
    LPCWSTR GetDropVScrollBar() const { return m_sDropVScrollBar.GetData(); }
    LPCWSTR GetDropVScrollBarStyle() const { return m_sDropVScrollBarStyle.GetData(); }
    LPCWSTR GetDropHScrollBar() const { return m_sDropHScrollBar.GetData(); }
    LPCWSTR GetDropHScrollBarStyle() const { return m_sDropHScrollBarStyle.GetData(); }
    // State bits (ButtonState.h): focused, disabled, hot, pushed, captured.
    UINT GetButtonState() const { return m_uButtonState; }

    // --- The combo box's own look ---
    RECT GetTextPadding() const { return m_rcTextPadding; }
    void SetTextPadding(RECT rc);
    int GetFont() const { return m_iFont; }
    void SetFont(int index);
    DWORD GetTextColor() const { return m_dwTextColor; }
    // A colour given without alpha (and not 0) becomes opaque.
    void SetTextColor(DWORD dwTextColor);
    DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
    // Stored as given.
    void SetDisabledTextColor(DWORD dwTextColor);
    UINT GetTextStyle() const { return m_uTextStyle; }
    bool IsShowText() const { return m_bShowText; }
    void SetShowText(bool bShowText);
    // Kept for readers only: the combo box draws with DrawText.
    int GetTextRenderingHint() const { return m_iTextRenderingHint; }
    void SetTextRenderingHint(int iHint);
    bool IsMouseWheelEnabled() const { return m_bMouseWheel; }
    void SetMouseWheelEnabled(bool bEnabled) { m_bMouseWheel = bEnabled; }
    // The five state images. Nothing when the description is unchanged and
    // its image loaded; otherwise the record starts again and the combo box
    // repaints.
    LPCWSTR GetNormalImage() const { return m_diNormal.sDrawString.GetData(); }
    void SetNormalImage(LPCWSTR pStrImage);
    LPCWSTR GetHotImage() const { return m_diHot.sDrawString.GetData(); }
    void SetHotImage(LPCWSTR pStrImage);
    LPCWSTR GetPushedImage() const { return m_diPushed.sDrawString.GetData(); }
    void SetPushedImage(LPCWSTR pStrImage);
    LPCWSTR GetFocusedImage() const { return m_diFocused.sDrawString.GetData(); }
    void SetFocusedImage(LPCWSTR pStrImage);
    LPCWSTR GetDisabledImage() const { return m_diDisabled.sDrawString.GetData(); }
    void SetDisabledImage(LPCWSTR pStrImage);

    // --- The items' appearance (stored as given) ---
    void SetItemTextPadding(RECT rc);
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
    // Repaints only when the flag changes.
    void SetItemShowHtml(bool bShowHtml = true);

private:
    friend class CComboWnd;

    // SetIndex(k) on every list item k from first to last.
    void Renumber(int first, int last);
    // SelectItem with the drop-down kept open (keys and the wheel).
    void SelectKeepingOpen(int iIndex);
    // Called by the popup once its window is gone.
    void DropDownGone();
    void SetStateImage(TImageSpec& image, LPCWSTR pStrImage);
    void SetListImage(TImageSpec& image, LPCWSTR pStrImage);

    CComboWnd* m_pWindow;
    int m_iCurSel;
    bool m_bShowText;
    bool m_bCloseOnSelect;
    RECT m_rcTextPadding;
    CUIString m_sDropBoxAttributes;
    CUIString m_sDropVScrollBar;
    CUIString m_sDropVScrollBarStyle;
    CUIString m_sDropHScrollBar;
    CUIString m_sDropHScrollBarStyle;
    SIZE m_szDropBox;
    UINT m_uButtonState;
    int m_iFont;
    DWORD m_dwTextColor;
    DWORD m_dwDisabledTextColor;
    UINT m_uTextStyle;
    RECT m_rcDropBorderSize;
    DWORD m_dwDropBorderColor;
    DWORD m_dwDropBkColor;
    TImageSpec m_diNormal;
    TImageSpec m_diHot;
    TImageSpec m_diPushed;
    TImageSpec m_diFocused;
    TImageSpec m_diDisabled;
    TListInfo m_ListInfo;
    int m_iTextRenderingHint;
    bool m_bMouseWheel;
};

}  // namespace VexaUI
