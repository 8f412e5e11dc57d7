#include "uninstaller/MainWnd.h"

#include <windowsx.h>

#include <cwchar>

#include "client/services/common/ProcessUtil.h"
#include "ui/core/Control.h"
#include "ui/core/DialogBuilder.h"
#include "uninstaller/UninstallWorker.h"

CMainWnd* UninstallWndInstance = nullptr;

const wchar_t kUninstallTitle[] = L"Vexa VPN-Uninstall";
const wchar_t kUninstallNotStarted[] = L"卸载未能开始，没有删除任何文件，请稍后重试。";

namespace {

const UINT kIconResource = 101;
const wchar_t kClientExe[] = L"Vexa VPN.exe";
// How long the closing window lets a stopped removal finish the deletion it
// is in; whatever still runs then ends with the process.
const DWORD kWorkerEndWaitMs = 5000;

}  // namespace

CMainWnd::CMainWnd()
{
    UninstallWndInstance = this;
}

CMainWnd::~CMainWnd()
{
    // The worker checks for the stop between deletions and, once stopped,
    // touches nothing of the window; the wait only lets the deletion under
    // way end cleanly. It waits for the thread itself, which also ends when
    // the worker was stopped before its procedure began.
    m_threads.TerminateAll();
    m_threads.WaitForStoppedThreads(kWorkerEndWaitMs);
    UninstallWndInstance = nullptr;
}

LPCWSTR CMainWnd::GetWndClassName() const
{
    return L"CMainWnd";
}

UINT CMainWnd::GetWndClassStyle() const
{
    return CS_DBLCLKS;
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
        OnSize();
        handled = false;
        break;
    case WM_NCCALCSIZE:
        break;
    case WM_NCHITTEST:
        result = OnNcHitTest(lParam);
        break;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            // Alt+F4 only hides: the removal goes on and the window still
            // closes itself at the end.
            Show(false);
        } else if ((wParam & 0xFFF0) != SC_KEYMENU) {
            result = CWindowWnd::HandleMessage(uMsg, wParam, lParam);
        }
        break;
    case WM_TIMER:
        if (wParam == TIMER_UNINSTALL_PROGRESS)
            m_progress.OnTimer(m_hWnd);
        else
            handled = false;
        break;
    case UM_RESUME_PROGRESS:
        m_progress.OnResume(m_hWnd);
        break;
    case UM_UNINSTALL_DONE:
        HideAndClose();
        break;
    default:
        handled = false;
        break;
    }
    if (handled) return result;
    if (m_manager.HandleWindowMessage(uMsg, wParam, lParam, result)) return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

LRESULT CMainWnd::OnCreate()
{
    LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    style &= ~LONG_PTR(WS_CAPTION | WS_THICKFRAME);
    style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style);
    m_manager.AttachWindow(m_hWnd);
    VexaUI::CDialogBuilder builder;
    VexaUI::CControlUI* root = builder.Create(L"main.xml", nullptr, nullptr, &m_manager);
    m_manager.AttachRoot(root);
    m_manager.AddListener(this);
    return 0;
}

void CMainWnd::OnSize()
{
    const SIZE corner = m_manager.GetRoundCorner();
    if (::IsIconic(m_hWnd) || (corner.cx == 0 && corner.cy == 0)) return;
    RECT rc = {};
    ::GetWindowRect(m_hWnd, &rc);
    ::OffsetRect(&rc, -rc.left, -rc.top);
    rc.right++;
    rc.bottom++;
    HRGN region = ::CreateRoundRectRgn(0, 0, rc.right, rc.bottom, corner.cx, corner.cy);
    ::SetWindowRgn(m_hWnd, region, TRUE);
}

LRESULT CMainWnd::OnNcHitTest(LPARAM lParam)
{
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::ScreenToClient(m_hWnd, &pt);
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    const RECT& caption = m_manager.GetCaptionRect();
    const int bottom = caption.bottom == -1 ? client.bottom : caption.bottom;
    if (pt.x < client.left + caption.left || pt.x >= client.right - caption.right || pt.y < caption.top ||
        pt.y >= bottom)
        return HTCLIENT;
    VexaUI::CControlUI* control = m_manager.FindControlAt(pt);
    if (!control) return HTCLIENT;
    const wchar_t* type = control->GetTypeName();
    if (wcscmp(type, L"Button") == 0 || wcscmp(type, L"Option") == 0 || wcscmp(type, L"Combo") == 0) return HTCLIENT;
    return HTCAPTION;
}

void CMainWnd::OnNotify(VexaUI::TNotifyMsg& msg)
{
    if (msg.sType == L"windowinit") {
        BeginUninstall();
    } else if (msg.sType == L"click" && msg.pSender && msg.pSender->GetName() == L"close_btn") {
        HideAndClose();
    }
}

void CMainWnd::BeginUninstall()
{
    SetIcon(kIconResource);
    const bool running = FindProcessIdByName(kClientExe, false) != kNoProcessId;
    const wchar_t* question = running ? L"Vexa VPN正在运行中，您确定完全删除吗？" : L"您确定完全删除Vexa VPN吗？";
    if (::MessageBoxW(m_hWnd, question, kUninstallTitle, MB_OKCANCEL) == IDCANCEL) ::ExitProcess(0);
    if (running) StopClient();

    if (VexaUI::CControlUI* root = m_manager.FindControlByName(L"main_ver")) root->SetVisible(true);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    m_progress.Begin(m_hWnd, m_manager.FindControlByName(L"pro_unins_lab"),
                     m_manager.FindControlByName(L"unins_percent_lab"));
    if (m_threads.StartThread(UninstallWorker, static_cast<void*>(m_hWnd)) != 0) return;
    // Without the worker the bar would wait at 55 % for ever: stop it before
    // the box lets a tick through, say so and end; nothing was removed.
    m_progress.Cancel(m_hWnd);
    ::MessageBoxW(m_hWnd, kUninstallNotStarted, kUninstallTitle, MB_OK | MB_ICONERROR);
    HideAndClose();
}

void CMainWnd::HideAndClose()
{
    Show(false);
    Close(0);
}
