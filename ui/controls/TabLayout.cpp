// The tab layout: one visible page and "tabselect".
#include "ui/controls/TabLayout.h"

#include <cwchar>

#include "ui/controls/LayoutSizing.h"
#include "ui/core/DestroyWatch.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

// Keeps a set of pages of which one, held by index, is visible. Adding, inserting and removing a
// page by pointer adjust that index as the child list shifts, and visibility flags carry the
// choice to the layout step. Selecting first stores the new index, then shows and hides the pages
// and moves the focus, and asks for a layout afterwards, so the new page gets its rectangle in a
// later arrangement. Listeners can run in the middle of a selection, so the object checks that it
// still exists before touching its members again.
CTabLayoutUI::CTabLayoutUI() : m_iCurSel(-1) {}

LPCWSTR CTabLayoutUI::GetTypeName() const
{
    return L"TabLayout";
}

void* CTabLayoutUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"TabLayout") == 0) return this;
    return CContainerUI::QueryByName(pstrName);
}

bool CTabLayoutUI::Add(CControlUI* pControl)
{
    // The container's add, named so that it does not come back through AddAt.
    if (!CContainerUI::AddAt(pControl, GetCount())) return false;
    // A page that arrives hidden does not become current, so the index can stay -1 while children
    // exist; the next visible page added then takes the place.
    if (m_iCurSel == -1 && pControl->IsVisible())
        m_iCurSel = GetItemIndex(pControl);
    else
        pControl->SetVisible(false);
    return true;
}

bool CTabLayoutUI::AddAt(CControlUI* pControl, int iIndex)
{
    if (!CContainerUI::AddAt(pControl, iIndex)) return false;
    if (m_iCurSel == -1 && pControl->IsVisible()) {
        m_iCurSel = iIndex;
    } else {
        pControl->SetVisible(false);
        // With page 2 current, an insert at 1 or 2 pushes it to 3, while an insert at 3 leaves it
        // at 2. An index of -1 is below any valid position and stays.
        if (m_iCurSel >= iIndex) ++m_iCurSel;
    }
    return true;
}

bool CTabLayoutUI::Remove(CControlUI* pControl, bool bDoNotDestroy)
{
    if (!pControl) return false;
    // The index is looked up before the removal, because afterwards the control is no longer in
    // the list and may be destroyed.
    const int index = GetItemIndex(pControl);
    if (!CContainerUI::Remove(pControl, bDoNotDestroy)) return false;
    if (m_iCurSel == index) {
        if (GetCount() > 0) {
            m_iCurSel = 0;
            GetItemAt(0)->SetVisible(true);
        } else {
            m_iCurSel = -1;
        }
        RequestParentLayout();
    } else if (m_iCurSel > index) {
        --m_iCurSel;
    }
    return true;
}

void CTabLayoutUI::RemoveAll()
{
    m_iCurSel = -1;
    CContainerUI::RemoveAll();
    RequestParentLayout();
}

int CTabLayoutUI::GetCurSel() const
{
    return m_iCurSel;
}

bool CTabLayoutUI::SelectItem(int iIndex, bool bNotify)
{
    if (iIndex < 0 || iIndex >= GetCount()) return false;
    if (iIndex == m_iCurSel) return true;
    const int old = m_iCurSel;
    // Stored before the focus moves, so a listener that calls GetCurSel during the loop already
    // gets the new page.
    m_iCurSel = iIndex;
    // The focus changes below tell the window's listeners ("killfocus",
    // "setfocus"), and one of them may destroy this layout.
    CDestroyWatch watch(this);
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* page = GetItemAt(i);
        if (i == iIndex) {
            page->SetVisible(true);
            page->SetFocus();
        } else {
            page->SetVisible(false);
        }
        // Tested after each page, since the next turn reads the child list again. The result is
        // still true because the selection itself had been made.
        if (watch.Destroyed()) return true;
    }
    RequestParentLayout();
    Invalidate();
    if (m_pManager) {
        m_pManager->SetNextTabControl(true);
        if (watch.Destroyed()) return true;
        // The notification comes last and no member is read after it, so a listener may destroy
        // the layout here. The old index is -1 when no page was current.
        if (bNotify) m_pManager->RaiseNotification(this, L"tabselect", WPARAM(iIndex), LPARAM(old));
    }
    return true;
}

void CTabLayoutUI::Arrange(RECT rc, bool bNeedInvalidate)
{
    ResetScrollRangesForSize(rc);
    CControlUI::Arrange(rc, bNeedInvalidate);

    RECT area = m_rcItem;
    area.left += m_rcInset.left;
    area.top += m_rcInset.top;
    area.right -= m_rcInset.right;
    area.bottom -= m_rcInset.bottom;
    for (int i = 0; i < m_items.GetSize(); ++i) {
        auto* child = static_cast<CControlUI*>(m_items[i]);
        if (!child->IsVisible()) continue;
        if (child->IsFloat()) {
            ArrangeFloating(i);
            continue;
        }
        if (i != m_iCurSel) continue;
        const RECT pad = child->GetPadding();
        // Only the child at the current index gets this far, so narrowing the shared area affects
        // no other child.
        area.left += pad.left;
        area.top += pad.top;
        area.right -= pad.right;
        area.bottom -= pad.bottom;
        const int w = area.right - area.left;
        const int h = area.bottom - area.top;
        SIZE m = child->MeasureSize(SIZE{w, h});
        // A measured 0 means "take what there is": an area 100 wide with padding 5 on both sides
        // gives 90, before the width limits apply. When insets and padding exceed the area, the
        // negative rest counts as 0.
        if (m.cx == 0) m.cx = w < 0 ? 0 : w;
        m.cx = ClampExtent(m.cx, child->GetMinWidth(), child->GetMaxWidth());
        if (m.cy == 0) m.cy = h < 0 ? 0 : h;
        m.cy = ClampExtent(m.cy, child->GetMinHeight(), child->GetMaxHeight());
        child->Arrange(RECT{area.left, area.top, area.left + m.cx, area.top + m.cy}, false);
    }
}

void CTabLayoutUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (pstrName && wcscmp(pstrName, L"selectedid") == 0) {
        // "tabselect" and the focus change reach the listeners first.
        CDestroyWatch watch(this);
        SelectItem(_wtoi(pstrValue ? pstrValue : L""), true);
        if (watch.Destroyed()) return;
    }
    CContainerUI::SetAttribute(pstrName, pstrValue);
}

}  // namespace VexaUI
