// The date picker window: creation over the field, the keys that clear or
// cancel, and the close that hands the date back.
#include "ui/controls/DateTimeWnd.h"

#include <commctrl.h>

#include "ui/controls/DateTime.h"
#include "ui/controls/NativeChildWindow.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

CDateTimeWnd::CDateTimeWnd() : m_pOwner(nullptr), m_bCreating(false), m_bClosing(false) {}

LPCWSTR CDateTimeWnd::GetWndClassName() const
{
    return L"DateTimeWnd";
}

LPCWSTR CDateTimeWnd::GetBaseWndClassName() const
{
    return DATETIMEPICK_CLASSW;
}

CWindowManagerUI* CDateTimeWnd::Manager() const
{
    return m_pOwner ? m_pOwner->GetManager() : nullptr;
}

RECT CDateTimeWnd::CalcVisibleRect() const
{
    if (!m_pOwner) return RECT{0, 0, 0, 0};
    return ClipToAncestors(*m_pOwner, m_pOwner->GetPos());
}

void CDateTimeWnd::Init(CDateTimeUI* pOwner)
{
    m_pOwner = pOwner;
    pOwner->m_nDTUpdateFlag = DateTimeEditing;
    CWindowManagerUI* manager = Manager();
    if (!manager) return;
    if (!m_hWnd) {
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_DATE_CLASSES};
        ::InitCommonControlsEx(&icc);
        // A window destroyed while it is being created must not delete this
        // object under the creation call (OnWindowGone waits for it).
        m_bCreating = true;
        const HWND hWnd = Create(manager->GetWindowHandle(), nullptr, WS_CHILD, 0, CalcVisibleRect());
        m_bCreating = false;
        if (!hWnd || !::IsWindow(hWnd)) {
            m_hWnd = nullptr;
            return;
        }
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(manager->GetFontInfo(pOwner->GetFont())->hFont), TRUE);
    }
    // An emptied field starts again at today's date.
    if (pOwner->GetText().IsEmpty()) ::GetLocalTime(&pOwner->m_sysTime);
    SendMessage(DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&pOwner->m_sysTime));
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    ::SetFocus(m_hWnd);
}

void CDateTimeWnd::CloseForOwner()
{
    CWindowManagerUI* manager = Manager();
    if (manager && m_hWnd) manager->RemoveNativeWindow(m_hWnd);
    m_pOwner = nullptr;
    m_bClosing = true;
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);  // OnWindowGone deletes this object
    else
        delete this;
}

void CDateTimeWnd::OnWindowGone(HWND hWnd)
{
    CWindowManagerUI* manager = Manager();
    if (manager) manager->RemoveNativeWindow(hWnd);
    if (m_bCreating) return;
    if (m_pOwner) m_pOwner->m_pWindow = nullptr;
    delete this;
}

LRESULT CDateTimeWnd::OnKillFocus(WPARAM wParam, LPARAM lParam)
{
    const LRESULT lRes = ::DefWindowProcW(m_hWnd, WM_KILLFOCUS, wParam, lParam);
    if (m_bClosing || !m_pOwner) return lRes;
    m_bClosing = true;
    CDateTimeUI* owner = m_pOwner;
    if (owner->m_nDTUpdateFlag == DateTimeEditing) {
        SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&owner->m_sysTime));
        owner->m_nDTUpdateFlag = DateTimeShowDate;
        owner->UpdateText();
    }
    // The close deletes this object: nothing of it is touched afterwards.
    CloseOnLostFocus(m_hWnd, Manager(), wParam, lParam);
    return lRes;
}

LRESULT CDateTimeWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CWindowManagerUI* manager = Manager();
    switch (uMsg) {
    case WM_CREATE:
        if (manager) manager->AddNativeWindow(m_pOwner, m_hWnd);
        break;
    case WM_KILLFOCUS:
        return OnKillFocus(wParam, lParam);
    case WM_CLOSE:
        m_bClosing = true;
        break;
    case WM_KEYUP:
        if (wParam == VK_DELETE || wParam == VK_BACK || wParam == VK_ESCAPE) {
            const LRESULT lRes = ::DefWindowProcW(m_hWnd, uMsg, wParam, lParam);
            if (m_pOwner) {
                m_pOwner->m_nDTUpdateFlag = wParam == VK_ESCAPE ? DateTimeCancelled : DateTimeCleared;
                m_pOwner->UpdateText();
            }
            PostMessage(WM_CLOSE);
            return lRes;
        }
        break;
    case WM_PAINT:
        // Its area is printed into a layered window again.
        if (manager && manager->IsLayered()) manager->AddNativeWindow(m_pOwner, m_hWnd);
        break;
    default:
        break;
    }
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

}  // namespace VexaUI
