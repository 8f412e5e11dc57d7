// The item area of a list: stacks the items, gives each the width of the
// header's columns, scrolls them (keeping the header's columns aligned with
// its horizontal scroll), hands every event to the list and paints only the
// items that meet the paint area, with an optional line under each one.
#pragma once

#include <windows.h>

#include "ui/controls/VerticalLayout.h"

namespace VexaUI {

class CListUI;

class CListBodyUI : public CVerticalLayoutUI {
public:
    // pOwner may be null: then the body is a plain vertical stack.
    explicit CListBodyUI(CListUI* pOwner);

    void Arrange(RECT rc, bool bNeedInvalidate = true) override;
    // Keys and the wheel go to the list; a wheel over the horizontal bar
    // scrolls sideways.
    void HandleEvent(TUIEvent& event) override;
    // Gives every visible list item its paint index (hidden items and other
    // controls do not count) and draws the lines under the items.
    bool Paint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;
    // Moves the items, and the header items with a horizontal change.
    void SetScrollPos(SIZE szPos, bool bMsg = true) override;

protected:
    CListUI* m_pOwner;
};

}  // namespace VexaUI
