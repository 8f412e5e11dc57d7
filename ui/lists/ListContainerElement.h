// A list item that holds other controls: a row that as a whole is selected,
// activated and expanded like the simple elements, painted over the owner's
// state background, and reporting "itemexpand" and "itemcollapse".
#pragma once

#include <windows.h>

#include "ui/controls/Container.h"
#include "ui/lists/ListInterfaces.h"

namespace VexaUI {

class CListContainerElementUI : public CContainerUI, public IListItemUI {
public:
    CListContainerElementUI();

    LPCWSTR GetTypeName() const override;
    // The IListItemUI face for "IListItem", this element for
    // "ListContainerElement", else the container's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    UINT GetInputFlags() override;
    // Raises "itemactivate" when the element is visible and enabled.
    bool Activate() override;
    // The children follow; hiding a selected row unselects it and clears the
    // owner's selection.
    void SetVisible(bool bVisible = true) override;
    // A disabled row is no longer hot.
    void SetEnabled(bool bEnable = true) override;
    // Presses that the children do not take select the row ("itemclick"
    // first); double click and Enter activate; the rest goes to the owner.
    void HandleEvent(TUIEvent& event) override;
    // "selected", "expandable"; other names go to the container.
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    // The fixed size; without a fixed height the owner's item height (0
    // without an owner). The children play no part.
    CUISize MeasureSize(SIZE szAvailable) override;
    // The owner's state background, then the container's own painting.
    bool Paint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;

    // --- IListItemUI ---
    int GetIndex() const override;
    void SetIndex(int iIndex) override;
    int GetPaintIndex() const override;
    void SetPaintIndex(int iIndex) override;
    IListOwnerUI* GetOwner() override;
    void SetOwner(CControlUI* pOwner) override;
    bool IsSelected() const override;
    // False while disabled; selecting tells the owner.
    bool Select(bool bSelect = true, bool bTriggerEvent = true) override;
    bool IsExpanded() const override;
    // False without an owner. An expandable row asks the owner and announces
    // the change; the flag is stored before the owner answers.
    bool Expand(bool bExpand = true) override;
    // Nothing: the children draw the content.
    void DrawItemText(HDC hDC, const RECT& rcItem) override;

    bool IsExpandable() const { return m_bExpandable; }
    void SetExpandable(bool bExpandable);
    UINT GetButtonState() const { return m_uButtonState; }
    void PaintItemBackground(HDC hDC, const RECT& rcItem);

protected:
    int m_iIndex;
    int m_iPaintIndex;
    bool m_bSelected;
    bool m_bExpandable;
    bool m_bExpanded;
    UINT m_uButtonState;
    IListOwnerUI* m_pOwner;
};

}  // namespace VexaUI
