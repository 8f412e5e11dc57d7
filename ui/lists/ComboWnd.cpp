// The combo box's popup: placement, taking the items over and giving them
// back, the keys, the wheel and the clicks that close it.
#include "ui/lists/ComboWnd.h"

#include <cwchar>

#include "ui/lists/Combo.h"
#include "ui/lists/ComboBody.h"

namespace VexaUI {

namespace {

CControlUI* ForgetVisitor(CControlUI* pControl, void* pData)
{
    static_cast<CWindowManagerUI*>(pData)->ForgetControl(pControl);
    return nullptr;
}

bool IsScrollBar(CControlUI* pControl)
{
    LPCWSTR type = pControl ? pControl->GetTypeName() : nullptr;
    return type && wcscmp(type, L"ScrollBar") == 0;
}

}  // namespace

CComboWnd::CComboWnd()
    : m_pOwner(nullptr),
      m_pBody(nullptr),
      m_iOldSel(-1),
      m_bScrollBarPress(false),
      m_bItemsBack(false),
      m_nDepth(0),
      m_bGone(false)
{
}

LPCWSTR CComboWnd::GetWndClassName() const
{
    return L"ComboWnd";
}

bool CComboWnd::PlacePopup(CComboUI* pOwner)
{
    m_pOwner = pOwner;
    m_pBody = nullptr;
    m_iOldSel = pOwner->GetCurSel();
    m_bScrollBarPress = false;

    const RECT rcOwner = pOwner->GetPos();
    const SIZE szDrop = pOwner->GetDropBoxSize();
    const int right = szDrop.cx > 0 ? rcOwner.left + szDrop.cx : rcOwner.right;
    RECT rc = {rcOwner.left, rcOwner.bottom, right, rcOwner.bottom + szDrop.cy};
    const SIZE szAvailable = {rc.right - rc.left, rc.bottom - rc.top};
    int cyItems = 0;
    for (int i = 0; i < pOwner->GetCount(); ++i) {
        CControlUI* item = pOwner->GetItemAt(i);
        if (item->IsVisible()) cyItems += item->MeasureSize(szAvailable).cy;
    }
    const int cy = cyItems < szDrop.cy ? cyItems : szDrop.cy;
    rc.bottom = rc.top + cy;

    const HWND hWndOwner = pOwner->GetManager()->GetWindowHandle();
    ::MapWindowPoints(hWndOwner, HWND_DESKTOP, reinterpret_cast<POINT*>(&rc), 2);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(hWndOwner, MONITOR_DEFAULTTONEAREST), &monitor);
    if (rc.bottom > monitor.rcWork.bottom) {
        // Above the combo box; not moved when it passes the top.
        rc = RECT{rcOwner.left, rcOwner.top - cy, right, rcOwner.top};
        ::MapWindowPoints(hWndOwner, HWND_DESKTOP, reinterpret_cast<POINT*>(&rc), 2);
    }

    // A window that fails inside its creation is gone before Create returns:
    // this object must outlive that call.
    ++m_nDepth;
    const HWND hWnd = Create(hWndOwner, nullptr, WS_POPUP, WS_EX_TOOLWINDOW, rc);
    --m_nDepth;
    if (!hWnd || m_bGone) {
        if (m_pOwner) m_pOwner->DropDownGone();
        delete this;
        return false;
    }
    ::ShowWindow(hWnd, SW_SHOW);
    return true;
}

void CComboWnd::OnCreate()
{
    m_pm.SetUseSharedResources(true);
    m_pm.AttachWindow(m_hWnd);
    m_pBody = new CComboBodyUI(m_pOwner);
    m_pBody->SetManager(&m_pm, nullptr, true);
    CWindowManagerUI* ownerManager = m_pOwner->GetManager();
    if (LPCWSTR defaults = ownerManager->GetDefaultAttributes(L"VerticalLayout")) m_pBody->ApplyAttributes(defaults);
    m_pBody->SetBkColor(m_pOwner->GetDropBkColor());
    m_pBody->SetBorderColor(m_pOwner->GetDropBorderColor());
    const RECT border = m_pOwner->GetDropBorderSize();
    m_pBody->SetBorderSizes(border.left, border.top, border.right, border.bottom);
    m_pBody->SetInset(border);
    // The items belong to the combo box: the body only shows them.
    m_pBody->SetAutoDestroy(false);
    m_pBody->EnableScrollBar(true, false);
    m_pBody->ApplyAttributes(m_pOwner->GetDropBoxAttributeList());
    for (int i = 0; i < m_pOwner->GetCount(); ++i) m_pBody->Add(m_pOwner->GetItemAt(i));
    m_pm.AttachRoot(m_pBody);
    m_pm.AddListener(this);
    // Always set: only "true" keeps (or makes) a bar.
    m_pBody->SetAttribute(L"vscrollbar", m_pOwner->GetDropVScrollBar());
    m_pBody->SetAttribute(L"hscrollbar", m_pOwner->GetDropHScrollBar());
    m_pBody->SetAttribute(L"vscrollbarstyle", m_pOwner->GetDropVScrollBarStyle());
    m_pBody->SetAttribute(L"hscrollbarstyle", m_pOwner->GetDropHScrollBarStyle());
    if (CScrollBarUI* bar = m_pBody->GetVerticalScrollBar())
        if (LPCWSTR defaults = ownerManager->GetDefaultAttributes(L"VScrollBar")) bar->ApplyAttributes(defaults);
    if (CScrollBarUI* bar = m_pBody->GetHorizontalScrollBar())
        if (LPCWSTR defaults = ownerManager->GetDefaultAttributes(L"HScrollBar")) bar->ApplyAttributes(defaults);
}

void CComboWnd::GiveItemsBack(bool bFocus)
{
    if (!m_pOwner || m_bItemsBack) return;
    m_bItemsBack = true;
    CComboUI* owner = m_pOwner;
    owner->SetManager(owner->GetManager(), owner->GetParent(), false);
    owner->Arrange(owner->IsFloat() ? owner->GetRelativePos() : owner->GetPos(), false);
    if (bFocus) owner->SetFocus();
}

void CComboWnd::ReleaseItems()
{
    if (!m_pBody) return;
    // The popup's manager may still point at an item (focus, hover, press)
    // that the combo box destroys later.
    for (int i = 0; i < m_pBody->GetCount(); ++i) m_pBody->GetItemAt(i)->FindControl(ForgetVisitor, &m_pm, 0);
    m_pBody->RemoveAll();
}

void CComboWnd::ReturnItem(CControlUI* pControl)
{
    // The item's clicks were passed on to the combo box's manager, whose
    // queue may still name it: bound there again, the item is forgotten
    // there when the combo box destroys it.
    if (m_pOwner) pControl->SetManager(m_pOwner->GetManager(), m_pOwner, false);
}

void CComboWnd::DropItem(CControlUI* pControl)
{
    if (!m_pBody || m_pBody->GetItemIndex(pControl) < 0) return;
    pControl->FindControl(ForgetVisitor, &m_pm, 0);
    m_pBody->Remove(pControl, true);
    ReturnItem(pControl);
}

void CComboWnd::DropAllItems()
{
    if (!m_pBody) return;
    CUIPtrArray items;
    for (int i = 0; i < m_pBody->GetCount(); ++i) items.Add(m_pBody->GetItemAt(i));
    ReleaseItems();
    for (int i = 0; i < items.GetSize(); ++i) ReturnItem(static_cast<CControlUI*>(items[i]));
}

void CComboWnd::CloseForOwner()
{
    GiveItemsBack(false);
    ReleaseItems();
    m_pOwner = nullptr;
    if (m_hWnd) {
        ::DestroyWindow(m_hWnd);
        return;
    }
    m_bGone = true;
    if (m_nDepth == 0) delete this;
}

CControlUI* CComboWnd::ControlUnderCursor()
{
    POINT pt = {0, 0};
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    return m_pm.FindControlAt(pt);
}

void CComboWnd::ScrollItemIntoView(int iIndex)
{
    if (!m_pOwner || !m_pBody || m_pOwner->GetCurSel() < 0) return;
    CControlUI* item = m_pBody->GetItemAt(iIndex);
    if (!item) return;
    const RECT rcItem = item->GetPos();
    RECT rcList = m_pBody->GetPos();
    CScrollBarUI* hbar = m_pBody->GetHorizontalScrollBar();
    if (hbar && hbar->IsVisible()) rcList.bottom -= hbar->GetFixedHeight();
    if (rcItem.top >= rcList.top && rcItem.bottom < rcList.bottom) return;
    int dy = 0;
    if (rcItem.top < rcList.top) dy = rcItem.top - rcList.top;
    if (rcItem.bottom > rcList.bottom) dy = rcItem.bottom - rcList.bottom;
    ScrollBody(0, dy, true);
}

void CComboWnd::ScrollBody(int dx, int dy, bool bNotify)
{
    if ((dx == 0 && dy == 0) || !m_pBody) return;
    SIZE pos = m_pBody->GetScrollPos();
    pos.cx += dx;
    pos.cy += dy;
    m_pBody->SetScrollPos(pos, bNotify);
}

LRESULT CComboWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    ++m_nDepth;
    const LRESULT lRes = Route(uMsg, wParam, lParam);
    if (--m_nDepth == 0 && m_bGone) delete this;
    return lRes;
}

LRESULT CComboWnd::Route(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_CREATE:
        OnCreate();
        return 0;
    case WM_KILLFOCUS: {
        if (reinterpret_cast<HWND>(wParam) == m_hWnd) break;
        // A popup's parent is its owner: only a child window of the popup
        // holding the focus keeps it open.
        HWND hWnd = ::GetFocus();
        while (hWnd && (hWnd = ::GetParent(hWnd)) != nullptr)
            if (hWnd == m_hWnd) break;
        if (hWnd == m_hWnd) break;
        PostMessage(WM_CLOSE);
        return 0;
    }
    case WM_CLOSE: {
        GiveItemsBack(true);
        LRESULT lRes = 0;
        const bool handled = m_pm.HandleWindowMessage(uMsg, wParam, lParam, lRes);
        // After the manager's own close, which still tells the hovered and
        // pressed items that the pointer left them.
        ReleaseItems();
        return handled ? lRes : CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }
    case WM_DESTROY:
        // Destroyed without a close (with its owner window, say): the items
        // must not stay bound to this window's manager, which goes with it.
        GiveItemsBack(false);
        ReleaseItems();
        break;
    case WM_KEYDOWN:
        if (!m_pOwner) break;
        if (wParam == VK_RETURN) {
            PostMessage(WM_KILLFOCUS);
            break;
        }
        if (wParam == VK_ESCAPE) {
            m_pOwner->SelectItem(m_iOldSel, true, true);
            ScrollItemIntoView(m_iOldSel);
            PostMessage(WM_KILLFOCUS);
            break;
        }
        {
            TUIEvent event = {};
            event.Type = UIEVENT_KEYDOWN;
            event.pSender = m_pOwner;
            event.dwTimestamp = ::GetTickCount();
            event.chKey = WORD(wParam);
            event.wParam = wParam;
            event.lParam = lParam;
            m_pOwner->HandleEvent(event);
            // A handler of the selection may have destroyed the combo box.
            if (m_pOwner) ScrollItemIntoView(m_pOwner->GetCurSel());
        }
        return 0;
    case WM_MOUSEWHEEL: {
        if (!m_pOwner) break;
        TUIEvent event = {};
        event.Type = UIEVENT_SCROLLWHEEL;
        event.wParam = GET_WHEEL_DELTA_WPARAM(wParam) < 0 ? 1 : 0;
        event.lParam = lParam;
        event.dwTimestamp = ::GetTickCount();
        m_pOwner->HandleEvent(event);
        if (m_pOwner) ScrollItemIntoView(m_pOwner->GetCurSel());
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (IsScrollBar(ControlUnderCursor())) m_bScrollBarPress = true;
        break;
    case WM_LBUTTONUP:
        if (m_bScrollBarPress) {
            m_bScrollBarPress = false;
        } else {
            CControlUI* control = ControlUnderCursor();
            if (control && !IsScrollBar(control)) PostMessage(WM_KILLFOCUS);
        }
        break;
    default:
        break;
    }
    LRESULT lRes = 0;
    if (m_pm.HandleWindowMessage(uMsg, wParam, lParam, lRes)) return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CComboWnd::OnNotify(TNotifyMsg& msg)
{
    if (!m_pOwner || !m_pOwner->GetManager()) return;
    const CUIString& type = msg.sType;
    if (type == L"itemclick" || type == L"itemactivate" || type == L"link" || type == L"click")
        m_pOwner->GetManager()->RaiseNotification(msg.pSender, type.GetData(), msg.wParam, msg.lParam, true, true);
}

void CComboWnd::OnWindowGone(HWND /*hWnd*/)
{
    if (m_pOwner) {
        CComboUI* owner = m_pOwner;
        m_pOwner = nullptr;
        owner->DropDownGone();
    }
    m_bGone = true;
    if (m_nDepth == 0) delete this;
}

}  // namespace VexaUI
