// The main window as a native window: construction and destruction, the
// message table, hit-testing, system commands, the rounded region, the tray
// icon's messages and menu, and every path that ends the program.
#include "client/windows/MainWnd.h"

#include <windowsx.h>

#include <vector>

#include "client/services/account/ServiceRecords.h"
#include "client/services/common/MsgDispatch.h"
#include "client/services/tunnel/SystemProxy.h"
#include "client/windows/AccountWindows.h"
#include "client/windows/MsgBoxWnd.h"
#include "ui/controls/Option.h"
#include "ui/core/Control.h"

using namespace VexaUI;

namespace {

struct OwnedWindowWalk {
    HWND owner;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectOwned(HWND window, LPARAM param)
{
    auto* walk = reinterpret_cast<OwnedWindowWalk*>(param);
    for (HWND owner = GetWindow(window, GW_OWNER); owner; owner = GetWindow(owner, GW_OWNER)) {
        if (owner == walk->owner) {
            walk->found.push_back(window);
            break;
        }
    }
    return TRUE;
}

// The shown windows of this thread that owner owns, directly or through
// another: its boxes, its dialogs and theirs, the tray menu.
std::vector<HWND> ShownOwnedWindows(HWND owner)
{
    OwnedWindowWalk walk{owner, {}};
    EnumThreadWindows(GetCurrentThreadId(), &CollectOwned, reinterpret_cast<LPARAM>(&walk));
    std::vector<HWND> shown;
    for (HWND window : walk.found)
        if (IsWindowVisible(window)) shown.push_back(window);
    return shown;
}

bool IsMenuWindow(HWND window)
{
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    return lstrcmpW(name, L"#32768") == 0;
}

}  // namespace

CMainWnd::CMainWnd()
{
    MainWndInstance = this;
    SetAccountWindowGate(this);
}

CMainWnd::~CMainWnd()
{
    // The workers stop first: a connect that is still running must not set the
    // proxy again after it was cleared here.
    workers_.TerminateAll();
    DisableConnectionProxy();
    ClearInstancePointer(MainWndInstance);
    SetAccountWindowGate(nullptr);
    trayIcon_.DestroyIcons();
}

LPCWSTR CMainWnd::GetWndClassName() const
{
    return L"CMainWnd";
}

UINT CMainWnd::GetWndClassStyle() const
{
    return CS_DBLCLKS;
}

CControlUI* CMainWnd::CreateCustomControl(LPCWSTR /*pstrClass*/)
{
    return nullptr;
}

LRESULT CMainWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    bool handled = true;
    LRESULT result = 0;
    switch (uMsg) {
    case WM_CREATE:
        result = OnCreate();
        break;
    case WM_SIZE:
        result = OnSize(wParam, lParam, handled);
        break;
    case WM_NCCALCSIZE:
        // The whole window is client area.
        break;
    case WM_NCHITTEST:
        result = OnNcHitTest(lParam);
        break;
    case WM_NCLBUTTONDBLCLK:
        // No maximise by double-clicking the caption band.
        break;
    case WM_KEYDOWN:
    case WM_TIMER:
        MarkUnhandled(handled);
        break;
    case WM_SYSCOMMAND:
        result = OnSysCommand(wParam, lParam, handled);
        break;
    case WM_WINDOWPOSCHANGING:
        // A closing window stays hidden whoever shows it: a second start of
        // the program restores the window it finds.
        if (connection_.phase == ConnectionPhase::Closing)
            reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~static_cast<UINT>(SWP_SHOWWINDOW);
        MarkUnhandled(handled);
        break;
    case WM_QUERYENDSESSION:
        // The session may end; what it takes happens only once it does.
        result = TRUE;
        break;
    case WM_ENDSESSION:
        // After this the system ends the process at any moment: the tunnel
        // and the proxy go now.
        if (wParam) OnSessionEnding();
        break;
    case UM_RUN_TASKS:
    case UM_RUN_TASKS_2:
    case UM_RUN_TASKS_3:
    case UM_RUN_TASKS_4:
        RunQueuedTasks();
        break;
    case UM_TRAY_NOTIFY:
        OnTrayMessage(lParam);
        break;
    case WM_CANCELMODE:
        // The default processing closes an open menu. A cancel that finds this
        // window still in the foreground does not take the tray menu away: it
        // is a focus change that has already been undone (Wine delivers the
        // focus-out of a closed box or of the hidden window after it).
        if (!trayMenuOpen_ || GetForegroundWindow() != m_hWnd) handled = false;
        break;
    default:
        if (uMsg == trayIcon_.TaskbarCreatedMessage()) trayIcon_.Readd();
        handled = false;
    }
    if (handled) return result;
    if (manager_.HandleWindowMessage(uMsg, wParam, lParam, result)) return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

LRESULT CMainWnd::OnCreate()
{
    LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    style &= ~static_cast<LONG_PTR>(WS_CAPTION | WS_THICKFRAME);
    style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, style);
    manager_.AttachWindow(m_hWnd);
    CDialogBuilder builder;
    CControlUI* root = builder.Create(L"main.xml", nullptr, this, &manager_);
    if (root) {
        manager_.AttachRoot(root);
        manager_.AddListener(this);
    }
    return 0;
}

LRESULT CMainWnd::OnSize(WPARAM /*wParam*/, LPARAM /*lParam*/, bool& handled)
{
    const SIZE corner = manager_.GetRoundCorner();
    if (!IsIconic(m_hWnd) && (corner.cx != 0 || corner.cy != 0)) {
        RECT rc = {};
        GetWindowRect(m_hWnd, &rc);
        OffsetRect(&rc, -rc.left, -rc.top);
        rc.right++;
        rc.bottom++;
        HRGN region = CreateRoundRectRgn(rc.left, rc.top, rc.right, rc.bottom, corner.cx, corner.cy);
        // The window owns the region from here on.
        SetWindowRgn(m_hWnd, region, TRUE);
    }
    handled = false;
    return 0;
}

LRESULT CMainWnd::OnNcHitTest(LPARAM lParam)
{
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(m_hWnd, &pt);
    RECT client = {};
    GetClientRect(m_hWnd, &client);
    const RECT caption = manager_.GetCaptionRect();
    if (pt.x < client.left + caption.left || pt.x >= client.right - caption.right || pt.y < caption.top ||
        pt.y >= caption.bottom)
        return HTCLIENT;
    CControlUI* control = manager_.FindControlAt(pt);
    return IsInertControl(control) ? HTCAPTION : HTCLIENT;
}

LRESULT CMainWnd::OnSysCommand(WPARAM wParam, LPARAM lParam, bool& handled)
{
    // The low four bits are the system's own.
    switch (wParam & 0xFFF0) {
    case SC_CLOSE: {
        CControlUI* loading = Find(L"loading_page");
        if (loading && loading->IsVisible()) {
            // Still starting: closing ends the program. The default processing
            // sends a second close, which destroys the window.
            Close(0);
            return CWindowWnd::HandleMessage(WM_SYSCOMMAND, wParam, lParam);
        }
        Show(false, true);
        return 0;
    }
    case SC_MINIMIZE:
        ShowWindow(m_hWnd, SW_MINIMIZE);
        return 0;
    case SC_MAXIMIZE:
    case SC_KEYMENU:
        return 0;
    default:
        handled = true;
        return CWindowWnd::HandleMessage(WM_SYSCOMMAND, wParam, lParam);
    }
}

void CMainWnd::OnTrayMessage(LPARAM lParam)
{
    switch (LOWORD(lParam)) {
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        Show(true, true);
        BringWindowToTop(m_hWnd);
        SetForegroundWindow(m_hWnd);
        break;
    case WM_RBUTTONDOWN:
        ShowTrayMenu();
        break;
    default:
        break;
    }
}

void CMainWnd::ShowTrayMenu()
{
    // One menu at a time: a click on the icon reaches the window inside the
    // open menu's loop.
    if (trayMenuOpen_) return;
    const unsigned signIn = SignInGeneration();
    COptionUI* mode = FindOption(L"proxy_mode_opt");
    const bool global = mode && mode->IsSelected();
    POINT pt = {};
    GetCursorPos(&pt);
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    AppendMenuW(menu, MF_STRING | (global ? MF_CHECKED : 0), TRAY_CMD_GLOBAL_PROXY, L"全局代理");
    AppendMenuW(menu, MF_STRING | (global ? 0 : MF_CHECKED), TRAY_CMD_SMART_PROXY, L"智能代理");
    AppendMenuW(menu, MF_STRING, TRAY_CMD_SHOW, L"显示主窗口");
    AppendMenuW(menu, MF_STRING, TRAY_CMD_EXIT, L"退出程序");
    SetForegroundWindow(m_hWnd);
    trayMenuOpen_ = true;
    const UINT command = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, pt.x, pt.y, 0, m_hWnd, nullptr));
    trayMenuOpen_ = false;
    // The menu closes properly at the next click elsewhere only once a message
    // has reached the window after it.
    ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
    DestroyMenu(menu);
    if (loginAfterMenu_) {
        // A sign-out inside the menu's loop ended it; its login window runs
        // now, outside that loop, unless the window decided to close under a
        // box over the menu meanwhile.
        loginAfterMenu_ = false;
        RunLoginAfterSignOut();
        return;
    }
    // A choice from the menu of a sign-in that has ended, or of a window that
    // is closing, does nothing.
    if (!StillActsFor(signIn)) return;
    switch (command) {
    case TRAY_CMD_SHOW:
        Show(true, true);
        break;
    case TRAY_CMD_EXIT:
        ConfirmExit(0, nullptr);
        break;
    case TRAY_CMD_SMART_PROXY:
    case TRAY_CMD_GLOBAL_PROXY:
        // Looked up again: the exit path of a nested box may have changed it.
        if (COptionUI* option = FindOption(L"proxy_mode_opt")) option->Select(command == TRAY_CMD_GLOBAL_PROXY, true);
        break;
    default:
        break;
    }
}

void CMainWnd::HideWindowAndIcon()
{
    Show(false, true);
    trayIcon_.Remove();
    // Hiding a window leaves the windows it owns on screen and usable (under
    // the updater's error box among others): each goes now as its close
    // button would, and the menu ends.
    if (trayMenuOpen_) EndMenu();
    for (HWND owned : ShownOwnedWindows(m_hWnd)) {
        ::ShowWindow(owned, SW_HIDE);
        if (!IsMenuWindow(owned)) ::PostMessageW(owned, WM_CLOSE, kMessageBoxClosed, 0);
    }
}

void CMainWnd::HideAndClose()
{
    HideWindowAndIcon();
    Close(0);
}

void CMainWnd::RunQueuedTasks()
{
    // A window that has decided to close acts on no result any more: each
    // could open its box over a window the user has left. What stays queued
    // goes with the window.
    UiTask task;
    while (connection_.phase != ConnectionPhase::Closing && PopTask(task))
        if (task.handler) (this->*task.handler)(task.code, task.message);
}

bool CMainWnd::IsClosing() const
{
    return connection_.phase == ConnectionPhase::Closing;
}

bool CMainWnd::StillActsFor(unsigned signIn) const
{
    // A box may return after the window decided to close: its loop ran
    // beneath the one that decided it, or its answer was queued ahead of the
    // close. An exit or update confirmed while connected leaves too, once
    // its disconnection has started: the window closes when that reports.
    return signIn == SignInGeneration() && !IsLeaving(connection_);
}

bool CMainWnd::AccountWindowsMayOpen() const
{
    return !IsLeaving(connection_);
}

bool CMainWnd::ConfirmedForThisSignIn(const wchar_t* caption, const wchar_t* text, const wchar_t* yes,
                                      const wchar_t* no)
{
    const unsigned signIn = SignInGeneration();
    return ShowAccountMessageBox(m_hWnd, caption, text, kMessageBoxTwoButtons, yes, no) == kMessageBoxFirst &&
           StillActsFor(signIn);
}

void CMainWnd::ConfirmExit(int /*code*/, std::wstring* /*message*/)
{
    Dispatch(ConnectionEvent(ConnectionEventKind::ExitAsked));
}

void CMainWnd::ExitAfterDisconnect(int /*code*/, std::wstring* /*message*/)
{
    Dispatch(ConnectionEvent(ConnectionEventKind::DisconnectReported));
}

void CMainWnd::UpdateAfterDisconnect(int /*code*/, std::wstring* /*message*/)
{
    Dispatch(ConnectionEvent(ConnectionEventKind::DisconnectReported));
}

CControlUI* CMainWnd::Find(const wchar_t* name) const
{
    return manager_.FindControlByName(name);
}

COptionUI* CMainWnd::FindOption(const wchar_t* name) const
{
    CControlUI* control = Find(name);
    return control ? static_cast<COptionUI*>(control->QueryByName(L"Option")) : nullptr;
}

void CMainWnd::SetText(const wchar_t* name, const wchar_t* text)
{
    if (CControlUI* control = Find(name)) control->SetText(text);
}

void CMainWnd::PostSelf(OwnTask task, int code, std::wstring* message)
{
    // A handler of this class queued through the port's queue: the object the
    // queue belongs to is this window.
    PostTask(m_hWnd, static_cast<CMainWndPort::UiTaskHandler>(task), code, message);
}

void* CMainWnd::ChosenLineParam() const
{
    CControlUI* line = Find(L"line_name");
    return line ? reinterpret_cast<void*>(line->GetTag()) : nullptr;
}
