// The item area of a list: stacks the items, gives each the width of the
// header's columns, scrolls them (keeping the header's columns aligned with
// its horizontal scroll) and hands every event to the list; the item stack
// paints the items that meet the paint area, with a line under each one.
#pragma once

#include <windows.h>

#include "ui/lists/ListItemStack.h"

namespace VexaUI {

class CListUI;

class CListBodyUI : public CListItemStackUI {
public:
    // pOwner may be null: then the body is a plain vertical stack.
    explicit CListBodyUI(CListUI* pOwner);

    void Arrange(RECT rc, bool bNeedInvalidate = true) override;
    // Keys and the wheel go to the list; a wheel over the horizontal bar
    // scrolls sideways.
    void HandleEvent(TUIEvent& event) override;
    // Moves the items, and the header items with a horizontal change.
    void SetScrollPos(SIZE szPos, bool bMsg = true) override;

protected:
    CListUI* m_pOwner;
};

}  // namespace VexaUI
