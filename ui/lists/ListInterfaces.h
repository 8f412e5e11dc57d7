// The interfaces between lists, combo boxes and tree views and their items.
// A list item answers QueryByName(L"IListItem") with its IListItemUI; an
// owner answers L"IListOwner" with its IListOwnerUI, and a list also L"IList"
// with its IListUI (the same face: IListUI's only base is IListOwnerUI, so
// both words may be cast from the one pointer).
#pragma once

#include <windows.h>

#include "ui/core/Control.h"
#include "ui/lists/ListInfo.h"

namespace VexaUI {

class CListBodyUI;
class CListHeaderUI;

// The owner of list items: a list or a combo box.
class IListOwnerUI {
public:
    // The appearance every item reads at each measure and paint.
    virtual TListInfo* GetListAppearance() = 0;
    // The selected item, -1 for none.
    virtual int GetCurSel() const = 0;
    // Selects one item (-1 clears the selection); false when the index names
    // no selectable item.
    virtual bool SelectItem(int iIndex, bool bTakeFocus = false, bool bTriggerEvent = true) = 0;
    // An item hands on an event it does not handle itself (keys, the wheel).
    virtual void OwnerHandleEvent(TUIEvent& event) = 0;
    // Expands or collapses one item.
    virtual bool ExpandItem(int iIndex, bool bExpand = true) = 0;
    // The expanded item, -1 for none.
    virtual int GetExpandedItem() const = 0;

protected:
    ~IListOwnerUI() = default;
};

// An optional source of the column texts of text elements.
class IListTextProviderUI {
public:
    // The text of one cell; null counts as empty.
    virtual LPCWSTR GetItemText(CControlUI* pList, int iItem, int iSubItem) = 0;

protected:
    ~IListTextProviderUI() = default;
};

// The face of a list control.
class IListUI : public IListOwnerUI {
public:
    virtual CListHeaderUI* GetHeader() const = 0;
    // The item area.
    virtual CListBodyUI* GetList() const = 0;
    virtual IListTextProviderUI* GetTextProvider() const = 0;
    // Stored only: the list neither owns nor calls it.
    virtual void SetTextProvider(IListTextProviderUI* pProvider) = 0;

protected:
    ~IListUI() = default;
};

// Every item of a list, combo box or tree view.
class IListItemUI {
public:
    // Position among the owner's items.
    virtual int GetIndex() const = 0;
    // Set by the owner whenever positions change.
    virtual void SetIndex(int iIndex) = 0;
    // Position among the visible items at the body's last paint (alternate rows).
    virtual int GetPaintIndex() const = 0;
    virtual void SetPaintIndex(int iIndex) = 0;
    virtual IListOwnerUI* GetOwner() = 0;
    // Asks the control for L"IListOwner" and keeps the answer; a null control
    // leaves the owner as it was.
    virtual void SetOwner(CControlUI* pOwner) = 0;
    virtual bool IsSelected() const = 0;
    virtual bool Select(bool bSelect = true, bool bTriggerEvent = true) = 0;
    virtual bool IsExpanded() const = 0;
    virtual bool Expand(bool bExpand = true) = 0;
    // Paints the item's text into the rectangle.
    virtual void DrawItemText(HDC hDC, const RECT& rcItem) = 0;

protected:
    ~IListItemUI() = default;
};

}  // namespace VexaUI
