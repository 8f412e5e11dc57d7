// The native window base: registration, creation, routing, modal loop.
#include "ui/core/WindowWnd.h"

#include "ui/core/Control.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

namespace {

// Key for the object pointer of superclassed windows. ControlProc keeps it in a window property
// instead of GWLP_USERDATA, because a base class may use that slot for itself.
const wchar_t kObjectProperty[] = L"WndX";

// Adding 15 and clearing the low four bits moves up to the next multiple of 16 and leaves exact
// multiples alone: 20 gives 35 & ~15 = 32, and 32 gives 47 & ~15 = 32.
int RoundUpTo16(int v)
{
    return (v + 15) & ~15;
}

}  // namespace

// The saved procedure starts as DefWindowProcW, so HandleMessage has a valid target for a plain
// class too. RegisterSuperclass replaces it.
CWindowWnd::CWindowWnd()
    : m_hWnd(nullptr),
      m_OldWndProc(::DefWindowProcW),
      m_bSubclassed(false),
      m_nModalResult(0),
      m_hWndFocusAtCreate(nullptr)
{
}

LPCWSTR CWindowWnd::GetBaseWndClassName() const
{
    return nullptr;
}

UINT CWindowWnd::GetWndClassStyle() const
{
    return 0;
}

HWND CWindowWnd::Create(HWND hwndParent, LPCWSTR pstrName, DWORD dwStyle, DWORD dwExStyle, RECT rc, HMENU hMenu)
{
    return CreateAt(hwndParent, pstrName, dwStyle, dwExStyle, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                    hMenu);
}

// A class name from GetBaseWndClassName selects superclassing, null a plain class. Registration
// runs on each creation and must succeed before the window is made.
HWND CWindowWnd::CreateAt(HWND hwndParent, LPCWSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y, int cx,
                          int cy, HMENU hMenu)
{
    if (GetBaseWndClassName() != nullptr) {
        if (!RegisterSuperclass()) return nullptr;
    } else if (!RegisterWindowClass()) {
        return nullptr;
    }
    // Must be read before the creation call, which can already move the focus. FocusBeforeModal
    // falls back on it.
    m_hWndFocusAtCreate = ::GetFocus();
    // "this" travels as lpCreateParams and is picked up in WM_NCCREATE, so m_hWnd is set and
    // HandleMessage runs before this call returns.
    m_hWnd = ::CreateWindowExW(dwExStyle, GetWndClassName(), pstrName, dwStyle, x, y, cx, cy, hwndParent, hMenu,
                               CWindowManagerUI::GetInstance(), this);
    return m_hWnd;
}

bool CWindowWnd::RegisterWindowClass()
{
    WNDCLASSW wc = {};
    wc.style = GetWndClassStyle();
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hIcon = nullptr;
    wc.lpfnWndProc = CWindowWnd::WindowProc;
    wc.hInstance = CWindowManagerUI::GetInstance();
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = GetWndClassName();
    const ATOM atom = ::RegisterClassW(&wc);
    // An existing class counts as success: the second window of a class comes through here as
    // well.
    return atom != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Copies the base class's description and changes just the procedure, instance and name, so its
// style, cursor and extra bytes stay as the base procedure expects them. The system classes are
// searched first, then those of the program's instance.
bool CWindowWnd::RegisterSuperclass()
{
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    if (!::GetClassInfoExW(nullptr, GetBaseWndClassName(), &wc) &&
        !::GetClassInfoExW(CWindowManagerUI::GetInstance(), GetBaseWndClassName(), &wc))
        return false;
    // Must be saved before the next line overwrites it. The field belongs to the object, so it is
    // filled even when the class turns out to be registered already.
    m_OldWndProc = wc.lpfnWndProc;
    wc.lpfnWndProc = CWindowWnd::ControlProc;
    wc.hInstance = CWindowManagerUI::GetInstance();
    wc.lpszClassName = GetWndClassName();
    const ATOM atom = ::RegisterClassExW(&wc);
    return atom != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Binds window and object at WM_NCCREATE and unbinds them at WM_NCDESTROY. Messages that arrive
// while no object is bound, such as WM_GETMINMAXINFO before WM_NCCREATE, go to DefWindowProcW.
LRESULT CALLBACK CWindowWnd::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CWindowWnd* pThis = nullptr;
    if (uMsg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<LPCREATESTRUCTW>(lParam);
        pThis = static_cast<CWindowWnd*>(cs->lpCreateParams);
        pThis->m_hWnd = hWnd;
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pThis));
    } else {
        pThis = reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        // WM_NCDESTROY never reaches HandleMessage; a derived window does its last work in
        // OnWindowGone.
        if (uMsg == WM_NCDESTROY && pThis) {
            // Runs before Unsubclass, which resets m_OldWndProc to DefWindowProcW; the saved
            // procedure would otherwise miss its last message.
            const LRESULT lRes = ::CallWindowProcW(pThis->m_OldWndProc, hWnd, uMsg, wParam, lParam);
            ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
            // Has to come before m_hWnd is cleared, since Unsubclass does nothing without a live
            // handle.
            if (pThis->m_bSubclassed) pThis->Unsubclass();
            pThis->m_hWnd = nullptr;
            // Last use of pThis: the object may delete itself in here, so the result is already
            // held in a local.
            pThis->OnWindowGone(hWnd);
            return lRes;
        }
    }
    if (pThis) return pThis->HandleMessage(uMsg, wParam, lParam);
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// Counterpart of WindowProc for superclassed windows, with the same order of steps; the object is
// found through the window property.
LRESULT CALLBACK CWindowWnd::ControlProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CWindowWnd* pThis = nullptr;
    if (uMsg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<LPCREATESTRUCTW>(lParam);
        pThis = static_cast<CWindowWnd*>(cs->lpCreateParams);
        ::SetPropW(hWnd, kObjectProperty, pThis);
        pThis->m_hWnd = hWnd;
    } else {
        pThis = static_cast<CWindowWnd*>(::GetPropW(hWnd, kObjectProperty));
        if (uMsg == WM_NCDESTROY && pThis) {
            const LRESULT lRes = ::CallWindowProcW(pThis->m_OldWndProc, hWnd, uMsg, wParam, lParam);
            if (pThis->m_bSubclassed) pThis->Unsubclass();
            ::SetPropW(hWnd, kObjectProperty, nullptr);
            pThis->m_hWnd = nullptr;
            pThis->OnWindowGone(hWnd);
            return lRes;
        }
    }
    if (pThis) return pThis->HandleMessage(uMsg, wParam, lParam);
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// End of the route for messages a derived class passes on: DefWindowProcW for a plain class, the
// base class's own procedure for a superclass.
LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::CallWindowProcW(m_OldWndProc, m_hWnd, uMsg, wParam, lParam);
}

void CWindowWnd::OnWindowGone(HWND /*hWnd*/) {}

// Walks from the control up to the root and stops at the first one with any input flag set. No
// control at all gives false, so empty space does not count as inert.
bool CWindowWnd::IsInertControl(CControlUI* pControl)
{
    if (!pControl) return false;
    for (CControlUI* control = pControl; control; control = control->GetParent())
        if (control->GetInputFlags() != 0) return false;
    return true;
}

void CWindowWnd::Show(bool bShow, bool bTakeFocus)
{
    if (!::IsWindow(m_hWnd)) return;
    ::ShowWindow(m_hWnd, !bShow ? SW_HIDE : (bTakeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE));
}

int CWindowWnd::ShowModal()
{
    if (!::IsWindow(m_hWnd)) return m_nModalResult;
    // Owner and focus are read before the window is shown, because showing it activates it and
    // moves the focus.
    HWND hWndOwner = ::GetWindow(m_hWnd, GW_OWNER);
    HWND hWndFocus = FocusBeforeModal();
    ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    return RunModalLoop(hWndOwner, hWndFocus);
}

// With bShow false the loop still runs, on a hidden window, until something closes it.
int CWindowWnd::ShowModalEx(bool bShow, bool bTakeFocus)
{
    if (!::IsWindow(m_hWnd)) return m_nModalResult;
    HWND hWndOwner = ::GetWindow(m_hWnd, GW_OWNER);
    HWND hWndFocus = FocusBeforeModal();
    Show(bShow, bTakeFocus);
    return RunModalLoop(hWndOwner, hWndFocus);
}

HWND CWindowWnd::FocusBeforeModal() const
{
    HWND hWndFocus = ::GetFocus();
    // A focus inside this window is no use for giving back, as the window will be gone by then.
    if (hWndFocus == m_hWnd || ::IsChild(m_hWnd, hWndFocus)) hWndFocus = m_hWndFocusAtCreate;
    return hWndFocus;
}

// The object must outlive its window here: the loop condition and the return read members after
// WM_NCDESTROY, so a class shown modal must not delete itself in OnWindowGone.
int CWindowWnd::RunModalLoop(HWND hWndOwner, HWND hWndFocus)
{
    // As the system's dialog boxes do, a box gives its owner back the state it
    // found: an owner disabled already (by another box still open) stays so,
    // so input never reaches a window under an open box.
    const bool ownerWasEnabled = hWndOwner && ::IsWindowEnabled(hWndOwner);
    if (ownerWasEnabled) ::EnableWindow(hWndOwner, FALSE);
    // Either window may be gone by now (a box whose owner is destroyed goes
    // with it): a handle of a window that is gone is left alone.
    auto giveBack = [&] {
        if (ownerWasEnabled && ::IsWindow(hWndOwner)) ::EnableWindow(hWndOwner, TRUE);
        // SetFocus(null) would take the keyboard focus from every window.
        HWND hWndTo = ::IsWindow(hWndFocus) ? hWndFocus : hWndOwner;
        if (::IsWindow(hWndTo)) ::SetFocus(hWndTo);
    };
    MSG msg = {};
    bool quit = false;
    while (::IsWindow(m_hWnd)) {
        // The answer first: a result queued before it would otherwise run in
        // this loop, between the user's click and the code after the box, and
        // could open a box over one the user has answered already.
        const bool answered =
            m_bClosePosted && ::PeekMessageW(&msg, m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE | PM_NOYIELD) != FALSE;
        // Cleared even when the peek found nothing, since another loop may have taken the message;
        // the filtered peek is then not repeated on every turn.
        m_bClosePosted = false;
        const BOOL got = answered ? TRUE : ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            quit = true;
            break;
        }
        // GetMessageW failed and msg holds nothing to dispatch; the loop condition is tested
        // again.
        if (got == -1) continue;
        // Before the window goes, so that the owner (or the box beneath)
        // takes the activation.
        if (msg.message == WM_CLOSE && msg.hwnd == m_hWnd) {
            // The message's wParam replaces the stored result, so a WM_CLOSE posted by other means
            // with wParam 0 yields 0.
            m_nModalResult = int(msg.wParam);
            giveBack();
        }
        if (!CWindowManagerUI::TranslateThreadMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    // Covers the ways out that skip the branch above: WM_QUIT, or a window destroyed without a
    // queued WM_CLOSE.
    giveBack();
    // The WM_QUIT was consumed here, so it is posted again with its exit code for the loop
    // outside.
    if (quit) ::PostQuitMessage(int(msg.wParam));
    return m_nModalResult;
}

void CWindowWnd::Close(int nRet)
{
    if (!::IsWindow(m_hWnd)) return;
    // Stored as well as posted, so GetModalResult has it at once, without waiting for the message.
    m_nModalResult = nRet;
    m_bClosePosted = ::PostMessageW(m_hWnd, WM_CLOSE, WPARAM(nRet), 0) != FALSE;
}

void CWindowWnd::CenterWindow()
{
    RECT rcDlg = {0, 0, 0, 0};
    ::GetWindowRect(m_hWnd, &rcDlg);
    const int w = rcDlg.right - rcDlg.left;
    const int h = rcDlg.bottom - rcDlg.top;
    HWND hWndOwner = ::GetWindow(m_hWnd, GW_OWNER);
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    ::GetMonitorInfoW(::MonitorFromWindow(hWndOwner ? hWndOwner : m_hWnd, MONITOR_DEFAULTTONEAREST), &info);
    const RECT work = info.rcWork;
    RECT centre = work;
    // A minimised owner has no useful position on screen; the work area is the centre then.
    if (hWndOwner && !::IsIconic(hWndOwner)) ::GetWindowRect(hWndOwner, &centre);
    // With a work area of 0 to 1920, an owner from 1500 to 1900 and a width of 600, x is 1700 -
    // 300 = 1400; the right edge would be 2000, so x becomes 1920 - 600 = 1320.
    int x = (centre.left + centre.right) / 2 - w / 2;
    int y = (centre.top + centre.bottom) / 2 - h / 2;
    if (x < work.left)
        x = work.left;
    else if (x + w > work.right)
        x = work.right - w;
    if (y < work.top)
        y = work.top;
    else if (y + h > work.bottom)
        y = work.bottom - h;
    ::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Asks for sizes in steps of 16, so a small-icon metric of 20 loads a 32-pixel image.
void CWindowWnd::SetIcon(UINT nRes)
{
    HINSTANCE hInst = CWindowManagerUI::GetInstance();
    HICON hIcon = static_cast<HICON>(::LoadImageW(hInst, MAKEINTRESOURCEW(nRes), IMAGE_ICON,
                                                  RoundUpTo16(::GetSystemMetrics(SM_CXICON)),
                                                  RoundUpTo16(::GetSystemMetrics(SM_CYICON)), LR_DEFAULTCOLOR));
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hIcon));
    hIcon = static_cast<HICON>(::LoadImageW(hInst, MAKEINTRESOURCEW(nRes), IMAGE_ICON,
                                            RoundUpTo16(::GetSystemMetrics(SM_CXSMICON)),
                                            RoundUpTo16(::GetSystemMetrics(SM_CYSMICON)), LR_DEFAULTCOLOR));
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(hIcon));
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageW(m_hWnd, uMsg, wParam, lParam);
}

BOOL CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageW(m_hWnd, uMsg, wParam, lParam);
}

void CWindowWnd::Unsubclass()
{
    if (!::IsWindow(m_hWnd) || !m_bSubclassed) return;
    ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_OldWndProc));
    // Back to the default, so HandleMessage keeps a valid target; with the flag cleared, a second
    // call does nothing.
    m_OldWndProc = ::DefWindowProcW;
    m_bSubclassed = false;
}

}  // namespace VexaUI
