// The base of the simple list items: index, paint index, selection, owner,
// activation ("itemactivate"), the Enter key and the double click, and the
// owner's state-dependent background.
#pragma once

#include <windows.h>

#include "ui/core/Control.h"
#include "ui/lists/ListInterfaces.h"

namespace VexaUI {

class CListElementUI : public CControlUI, public IListItemUI {
public:
    CListElementUI();

    LPCWSTR GetTypeName() const override;
    // The IListItemUI face for "IListItem", this element for "ListElement",
    // else the control base's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    UINT GetInputFlags() override;
    // Raises "itemactivate" when the element is visible and enabled.
    bool Activate() override;
    // Hiding a selected element unselects it and clears the owner's selection.
    void SetVisible(bool bVisible = true) override;
    // A disabled element is no longer hot.
    void SetEnabled(bool bEnable = true) override;
    // Double click and Enter activate; the rest goes to the owner's
    // navigation (or the control base without an owner).
    void HandleEvent(TUIEvent& event) override;
    // "selected"; other names go to the control base.
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;

    // --- IListItemUI ---
    int GetIndex() const override;
    void SetIndex(int iIndex) override;
    int GetPaintIndex() const override;
    void SetPaintIndex(int iIndex) override;
    IListOwnerUI* GetOwner() override;
    void SetOwner(CControlUI* pOwner) override;
    bool IsSelected() const override;
    // False while disabled. Selecting tells the owner (which then selects
    // this index); deselecting does not.
    bool Select(bool bSelect = true, bool bTriggerEvent = true) override;
    // Simple elements never expand.
    bool IsExpanded() const override;
    bool Expand(bool bExpand = true) override;

    UINT GetButtonState() const { return m_uButtonState; }
    // The owner's background for the element's state into rcItem.
    void PaintItemBackground(HDC hDC, const RECT& rcItem);

protected:
    int m_iIndex;
    int m_iPaintIndex;
    bool m_bSelected;
    UINT m_uButtonState;
    IListOwnerUI* m_pOwner;
};

}  // namespace VexaUI
