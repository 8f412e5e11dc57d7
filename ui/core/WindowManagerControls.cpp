// The control tree of a manager: attaching the root, binding subtrees, the
// name table, forgetting and deferred destruction, and the lists controls
// register with (mouse-leave listeners, native windows, option groups).
#include "ui/core/WindowManager.h"

#include "ui/core/Control.h"

namespace VexaUI {

// Replaces the control tree. A null pControl still takes the old tree down and sets the layout
// flags, but the result is then false because there is nothing to bind.
bool CWindowManagerUI::AttachRoot(CControlUI* pControl)
{
    // Done first, while the old tree still exists, because the control losing the focus is sent an
    // event and a notification.
    SetFocusControl(nullptr, true);
    m_pEventKey = nullptr;
    m_pEventHover = nullptr;
    m_pEventClick = nullptr;
    m_pLastToolTip = nullptr;
    if (m_pRoot) {
        DestroyQueuedControls();
        FreeQueuedNotifications();
        // The old tree's names must go before the new tree registers its own. The old root is
        // destroyed only later, and ForgetControl then compares pointers, so it does not remove a
        // new control that took over a name.
        m_mNameHash.RemoveAll();
        m_aPostPaintControls.Empty();
        m_aNativeWindow.Empty();
        m_aNativeWindowControl.Empty();
        CControlUI* oldRoot = m_pRoot;
        m_pRoot = nullptr;
        // Attaching the current root again must not queue it for destruction, as it stays in use.
        if (oldRoot != pControl) DestroyLater(oldRoot);
    }
    m_pRoot = pControl;
    m_bUpdateNeeded = true;
    m_bFirstLayout = true;
    m_bFocusNeeded = true;
    return BindControlTree(pControl, nullptr);
}

// Hands the subtree to this manager and then enters its names. Without a pParent the control keeps
// the parent it already has.
bool CWindowManagerUI::BindControlTree(CControlUI* pControl, CControlUI* pParent)
{
    if (!pControl) return false;
    pControl->SetManager(this, pParent ? pParent : pControl->GetParent(), true);
    // The visitor returns null for each control, so the search never stops early and works as a
    // plain walk over the subtree. No Find flags are passed, so hidden and disabled controls are
    // not filtered out.
    pControl->FindControl(RegisterNameVisitor, this, 0);
    return true;
}

CControlUI* CWindowManagerUI::RegisterNameVisitor(CControlUI* pThis, void* pData)
{
    auto* manager = static_cast<CWindowManagerUI*>(pData);
    const CUIString name = pThis->GetName();
    // Unlike RenameControl, this does not check whether another control already holds the name.
    if (!name.IsEmpty()) manager->m_mNameHash.Set(name.GetData(), pThis);
    return nullptr;
}

// Changes the name of a control and its table entry together. It refuses a control of another
// manager, an empty name, and a name that a different control holds.
bool CWindowManagerUI::RenameControl(CControlUI* pControl, LPCWSTR pstrName)
{
    if (!pControl || pControl->GetManager() != this || !pstrName || !*pstrName) return false;
    const CUIString oldName = pControl->GetName();
    if (oldName == pstrName) return true;
    CControlUI* holder = static_cast<CControlUI*>(m_mNameHash.Find(pstrName, false));
    if (holder && holder != pControl) return false;
    // The entry under the old name may belong to another control with the same name, so it is
    // removed only if it points to this one.
    if (!oldName.IsEmpty() && m_mNameHash.Find(oldName.GetData(), false) == pControl)
        m_mNameHash.Remove(oldName.GetData());
    if (!holder && !m_mNameHash.Insert(pstrName, pControl)) return false;
    pControl->SetName(pstrName);
    return true;
}

CControlUI* CWindowManagerUI::FindControlByName(LPCWSTR pstrName) const
{
    if (!pstrName) return nullptr;
    return static_cast<CControlUI*>(m_mNameHash.Find(pstrName, false));
}

// Climbs the parents to the topmost control and compares it with the root. A control in a detached
// subtree therefore fails even if its manager is still this one.
bool CWindowManagerUI::IsInTree(const CControlUI* pControl) const
{
    if (!pControl || !m_pRoot) return false;
    const CControlUI* top = pControl;
    while (top->GetParent()) top = top->GetParent();
    return top == m_pRoot && pControl->GetManager() == this;
}

// Removes the manager's references to a control that is going away. The focus is simply cleared,
// with no kill-focus event, so no handler runs on the dying control.
void CWindowManagerUI::ForgetControl(CControlUI* pControl)
{
    if (!pControl) return;
    if (m_pEventKey == pControl) m_pEventKey = nullptr;
    if (m_pEventHover == pControl) m_pEventHover = nullptr;
    if (m_pEventClick == pControl) m_pEventClick = nullptr;
    if (m_pFocus == pControl) m_pFocus = nullptr;
    // The root destroyed by its owner leaves no dangling root behind.
    if (m_pRoot == pControl) m_pRoot = nullptr;
    StopAllTimers(pControl);
    const CUIString name = pControl->GetName();
    if (!name.IsEmpty() && m_mNameHash.Find(name.GetData(), false) == pControl) m_mNameHash.Remove(name.GetData());
    for (int i = 0; i < m_aAsyncNotify.GetSize(); ++i) {
        auto* msg = static_cast<TNotifyMsg*>(m_aAsyncNotify[i]);
        // The queued message stays in the queue without a sender, so code that delivers it must
        // expect null here.
        if (msg->pSender == pControl) msg->pSender = nullptr;
    }
    // Lists walked later would otherwise hand out a dead pointer.
    int index = m_aNeedMouseLeaveNeeded.Find(pControl);
    if (index >= 0) m_aNeedMouseLeaveNeeded.Remove(index);
    index = m_aPostPaintControls.Find(pControl);
    if (index >= 0) m_aPostPaintControls.Remove(index);
    // One control may own several native windows, hence the loop. The two arrays are parallel and
    // must lose the same index: with entries at 1 and 3, the first pass removes 1 and the second
    // finds the other at 2.
    while ((index = m_aNativeWindowControl.Find(pControl)) >= 0) {
        m_aNativeWindowControl.Remove(index);
        m_aNativeWindow.Remove(index);
    }
    index = m_aDelayedCleanup.Find(pControl);
    if (index >= 0) m_aDelayedCleanup.Remove(index);
}

void CWindowManagerUI::DestroyLater(CControlUI* pControl)
{
    if (!pControl) return;
    pControl->SetManager(this, nullptr, false);
    // A control queued twice would be destroyed twice, so a repeated call adds nothing.
    if (m_aDelayedCleanup.Find(pControl) < 0) m_aDelayedCleanup.Add(pControl);
    PostAsyncNotify();
}

void CWindowManagerUI::DestroyQueuedControls()
{
    // Each destruction takes the control out of the queue (ForgetControl).
    while (!m_aDelayedCleanup.IsEmpty()) {
        auto* control = static_cast<CControlUI*>(m_aDelayedCleanup[0]);
        // Removed before Destroy runs, so the queue no longer holds it if that call changes the
        // queue. Taking index 0 afresh each time also picks up controls queued meanwhile.
        m_aDelayedCleanup.Remove(0);
        control->Destroy();
    }
}

bool CWindowManagerUI::AddListener(INotifyUI* pNotifier)
{
    if (!pNotifier) return false;
    return m_aNotifiers.Add(pNotifier);
}

bool CWindowManagerUI::AddMouseLeaveListener(CControlUI* pControl)
{
    if (!pControl || m_aNeedMouseLeaveNeeded.Find(pControl) >= 0) return false;
    return m_aNeedMouseLeaveNeeded.Add(pControl);
}

bool CWindowManagerUI::RemoveMouseLeaveListener(CControlUI* pControl)
{
    const int index = m_aNeedMouseLeaveNeeded.Find(pControl);
    if (index < 0) return false;
    return m_aNeedMouseLeaveNeeded.Remove(index);
}

bool CWindowManagerUI::AddNativeWindow(CControlUI* pControl, HWND hChildWnd)
{
    if (!pControl || !hChildWnd) return false;
    RECT rc = GetNativeWindowRect(hChildWnd);
    // Runs before the duplicate check, so adding a known window again returns false but still
    // repaints its area.
    Invalidate(rc);
    if (m_aNativeWindow.Find(hChildWnd) >= 0) return false;
    if (!m_aNativeWindow.Add(hChildWnd)) return false;
    if (!m_aNativeWindowControl.Add(pControl)) {
        // Takes back the entry just added, so that both arrays keep the same length and index i
        // still pairs a window with its control.
        m_aNativeWindow.Remove(m_aNativeWindow.GetSize() - 1);
        return false;
    }
    return true;
}

bool CWindowManagerUI::RemoveNativeWindow(HWND hChildWnd)
{
    const int index = m_aNativeWindow.Find(hChildWnd);
    if (index < 0) return false;
    m_aNativeWindow.Remove(index);
    m_aNativeWindowControl.Remove(index);
    return true;
}

// The result is in client coordinates of the paint window. The rectangle is converted as two
// points, left with top and right with bottom.
RECT CWindowManagerUI::GetNativeWindowRect(HWND hChildWnd) const
{
    RECT rc = {0, 0, 0, 0};
    ::GetWindowRect(hChildWnd, &rc);
    ::ScreenToClient(m_hWndPaint, reinterpret_cast<POINT*>(&rc.left));
    ::ScreenToClient(m_hWndPaint, reinterpret_cast<POINT*>(&rc.right));
    return rc;
}

// The table owns one list per group name, created with the group's first control. A control
// already in the group is refused with false.
bool CWindowManagerUI::AddOptionGroup(LPCWSTR pStrGroupName, CControlUI* pControl)
{
    if (!pStrGroupName || !pControl) return false;
    auto* group = static_cast<CUIPtrArray*>(m_mOptionGroup.Find(pStrGroupName));
    if (group) return group->Find(pControl) < 0 && group->Add(pControl);
    group = new CUIPtrArray(6);
    group->Add(pControl);
    if (!m_mOptionGroup.Insert(pStrGroupName, group)) {
        delete group;
        return false;
    }
    return true;
}

CUIPtrArray* CWindowManagerUI::GetOptionGroup(LPCWSTR pStrGroupName) const
{
    if (!pStrGroupName) return nullptr;
    return static_cast<CUIPtrArray*>(m_mOptionGroup.Find(pStrGroupName));
}

void CWindowManagerUI::RemoveOptionGroup(LPCWSTR pStrGroupName, CControlUI* pControl)
{
    CUIPtrArray* group = GetOptionGroup(pStrGroupName);
    if (!group) return;
    const int index = group->Find(pControl);
    if (index < 0) return;
    group->Remove(index);
    // An empty group is not kept: its list is freed and the name removed. A pointer obtained from
    // GetOptionGroup is then no longer valid.
    if (group->IsEmpty()) {
        delete group;
        m_mOptionGroup.Remove(pStrGroupName);
    }
}

void CWindowManagerUI::RemoveAllOptionGroups()
{
    for (int i = 0; i < m_mOptionGroup.GetSize(); ++i) {
        const wchar_t* key = m_mOptionGroup.GetAt(i);
        // Frees the lists only, not the controls in them. The keys are needed to reach the lists,
        // so the table is emptied afterwards.
        if (key) delete static_cast<CUIPtrArray*>(m_mOptionGroup.Find(key, false));
    }
    m_mOptionGroup.RemoveAll();
}

}  // namespace VexaUI
