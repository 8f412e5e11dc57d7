// A container that shows one child at a time: its children are pages, the
// current page fills the client area and the others are hidden.
#pragma once

#include <windows.h>

#include "ui/controls/Container.h"

namespace VexaUI {

class CTabLayoutUI : public CContainerUI {
public:
    CTabLayoutUI();

    LPCWSTR GetTypeName() const override;
    // This object for "TabLayout", else the container's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    // Only the current page is placed (and floating children); the scroll
    // bars are left alone.
    void Arrange(RECT rc, bool bNeedInvalidate = true) override;
    // "selectedid" selects a page (with "tabselect"); every name, that one
    // included, then goes to the container.
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;

    // The first visible page added becomes the current one; later pages are
    // hidden.
    bool Add(CControlUI* pControl) override;
    // As Add; the current page index follows a page inserted before it.
    bool AddAt(CControlUI* pControl, int iIndex) override;
    // Removing the current page shows the first page (no notification);
    // removing one before it keeps the same page current. Removal by index
    // goes past this and leaves the current index as it was.
    bool Remove(CControlUI* pControl, bool bDoNotDestroy = false) override;
    void RemoveAll() override;

    // The current page index, -1 when there is none.
    int GetCurSel() const;
    // Shows page iIndex, hides the others, moves the focus into it and, with
    // bNotify, raises "tabselect" (wParam the new index, lParam the old one).
    // False for an index outside the pages; true without any effect for the
    // current page.
    bool SelectItem(int iIndex, bool bNotify = true);

private:
    int m_iCurSel;
};

}  // namespace VexaUI
