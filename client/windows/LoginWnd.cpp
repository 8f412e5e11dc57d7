#include "client/windows/LoginWnd.h"

#include <memory>

#include "client/services/account/AccountWorkers.h"
#include "client/services/account/SignInResults.h"
#include "client/services/account/SignInWorkers.h"
#include "client/services/common/MsgDispatch.h"
#include "client/windows/ClientSettings.h"
#include "client/windows/SmallDialog.h"
#include "client/windows/WorkerNotStarted.h"
#include "ui/core/Control.h"

using namespace VexaUI;

namespace {

// The last reminder sent: the program's, not the dialog's, so closing and
// opening the dialog does not start the 30 s again.
DWORD g_lastReminderTick = 0;

// Takes a posted text over: the caller owns the copy, the heap string goes.
std::wstring TakeText(std::wstring* message)
{
    std::unique_ptr<std::wstring> owned(message);
    return owned ? *owned : std::wstring();
}

}  // namespace

CLoginWnd::CLoginWnd()
{
    LoginWndInstance = this;
}

CLoginWnd::~CLoginWnd()
{
    // A worker still running is detached: it posts nothing from here on.
    workers_.TerminateAll();
    ClearInstancePointer(LoginWndInstance);
    // Results that arrived after the dialog ended are dropped with their texts.
    UiTask task;
    while (PopTask(task)) {
        if (task.handler != static_cast<UiTaskHandler>(&CLoginWndPort::CloseWithOk)) delete task.message;
    }
}

LPCWSTR CLoginWnd::GetWndClassName() const
{
    return L"CLoginWnd";
}

UINT CLoginWnd::GetWndClassStyle() const
{
    return CS_GLOBALCLASS | CS_DBLCLKS;
}

LRESULT CLoginWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleSmallWindowFrame(*this, manager_, uMsg, wParam, lParam, result)) return result;
    bool handled = true;
    switch (uMsg) {
    case WM_CREATE:
        CreateSmallWindow(m_hWnd, manager_, L"login.xml", this);
        break;
    case WM_KEYDOWN:
        handled = OnKeyDown(wParam);
        break;
    case UM_RUN_TASKS:
    case UM_RUN_TASKS_2:
    case UM_RUN_TASKS_3:
    case UM_RUN_TASKS_4:
        DrainTasks();
        break;
    default:
        handled = false;
    }
    if (handled) return result;
    if (manager_.HandleWindowMessage(uMsg, wParam, lParam, result)) return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CLoginWnd::OnWindowInit()
{
    CenterWindow();
    msgLab_ = Find(L"msg_lab");
    const std::wstring account = ReadClientValue(L"account");
    if (account.empty()) return;
    if (CControlUI* edit = Find(L"account_edit")) edit->SetText(account.c_str());
    const std::wstring password = ReadClientValue(L"pwd");
    if (password.empty()) return;
    if (CControlUI* edit = Find(L"pwd_edit")) edit->SetText(password.c_str());
    // The focus goes to the button now, while it is still enabled: the sign-in
    // disables it, and the Tab order that a focus deferred to the next paint
    // follows would pass it over (to close_btn). The window keeps the
    // keyboard focus; no first Tab stop is chosen any more.
    if (CControlUI* login = Find(L"login_btn")) {
        manager_.FocusOnNextPaint(nullptr);
        login->SetFocus();
    }
    // A stored pair signs in without the user's help.
    AccountLogin();
}

void CLoginWnd::OnNotify(TNotifyMsg& msg)
{
    if (msg.sType == L"windowinit") {
        OnWindowInit();
        return;
    }
    if (!msg.pSender) return;
    if (msg.sType == L"timer") {
        OnSmallDialogTimer(manager_, msgLab_, msg);
        return;
    }
    if (msg.sType != L"click") return;
    const CUIString name = msg.pSender->GetName();
    if (name == L"close_btn")
        Close(0);
    else if (name == L"login_btn")
        AccountLogin();
    else if (name == L"device_login_btn")
        DeviceLogin();
    else if (name == L"forget_pwd")
        ForgotPassword();
}

bool CLoginWnd::OnKeyDown(WPARAM key)
{
    if (key != VK_RETURN) return false;
    CControlUI* focus = manager_.GetFocus();
    if (!focus) return false;
    // From here the key is consumed, whatever has the focus.
    const CUIString name = focus->GetName();
    if (name == L"account_edit" || name == L"pwd_edit" || name == L"invitecode_edit" || name == L"login_btn")
        AccountLogin();
    else if (name == L"device_login_btn")
        DeviceLogin();
    return true;
}

CControlUI* CLoginWnd::Find(const wchar_t* name) const
{
    return manager_.FindControlByName(name);
}

void CLoginWnd::SetButton(const wchar_t* name, bool enabled, const wchar_t* text)
{
    CControlUI* button = Find(name);
    if (!button) return;
    button->SetEnabled(enabled);
    if (text) button->SetText(text);
}

void CLoginWnd::AccountLogin()
{
    StartSignIn(&LoginWorker, L"login_btn", L"device_login_btn", [this] {
        CControlUI* accountEdit = Find(L"account_edit");
        CControlUI* passwordEdit = Find(L"pwd_edit");
        if (!accountEdit || !passwordEdit) return false;
        // Exactly as typed: the service decides what an account is.
        const std::wstring account = accountEdit->GetText().GetData();
        const std::wstring password = passwordEdit->GetText().GetData();
        if (account.empty() || password.empty()) return false;
        // The worker reads them back from the registry.
        WriteClientValue(L"account", account);
        WriteClientValue(L"pwd", password);
        return true;
    });
}

void CLoginWnd::DeviceLogin()
{
    StartSignIn(&AutoLoginWorkerForLogin, L"device_login_btn", L"login_btn", [] {
        DeleteClientValue(L"account");
        DeleteClientValue(L"pwd");
        return true;
    });
}

void CLoginWnd::StartSignIn(WorkerProc worker, const wchar_t* pressed, const wchar_t* other,
                            const std::function<bool()>& prepare)
{
    // One sign-in at a time, whatever asks for it (a click, Enter on any
    // control, the stored pair): the stored values stay the running one's.
    if (signingIn_ || !prepare()) return;
    SetButton(other, false, nullptr);
    SetButton(pressed, false, L"登录中...");
    signingIn_ = true;
    // Refused, the sign-in fails at once instead of showing "登录中..." for ever.
    if (workers_.StartThread(worker, SignInParam(SignInGeneration())) == 0)
        OnLoginFailed(0, new std::wstring(kWorkerNotStartedText));
}

void CLoginWnd::ForgotPassword()
{
    // Unsigned, so the limit holds across the tick count's wrap.
    if (GetTickCount() - g_lastReminderTick < kReminderIntervalMs) return;
    CControlUI* accountEdit = Find(L"account_edit");
    const std::wstring account = accountEdit ? accountEdit->GetText().GetData() : L"";
    if (account.empty()) {
        ShowTip(true, L"账户不能为空");
        return;
    }
    const DWORD previousTick = g_lastReminderTick;
    g_lastReminderTick = GetTickCount();
    if (workers_.StartThread(&ForgotPasswordWorker, std::make_unique<std::wstring>(account)) == 0) {
        // Nothing was sent: the reminder may be asked for again at once.
        g_lastReminderTick = previousTick;
        ShowTip(true, kWorkerNotStartedText);
    }
}

void CLoginWnd::ShowTip(bool error, const std::wstring& text)
{
    ShowSmallDialogTip(manager_, msgLab_, error, text);
}

void CLoginWnd::CloseWithOk(int /*code*/, std::wstring* /*message*/)
{
    Close(1);
}

void CLoginWnd::OnLoginFailed(int /*code*/, std::wstring* message)
{
    // An answer that the sign-in is no longer valid is shown like any other.
    signingIn_ = false;
    ShowTip(true, TakeText(message));
    SetButton(L"device_login_btn", true, L"匿名登录");
    SetButton(L"login_btn", true, L"账户登录");
}

void CLoginWnd::OnForgotPasswordSent(int /*code*/, std::wstring* message)
{
    ShowTip(false, TakeText(message));
}

void CLoginWnd::OnForgotPasswordFailed(int /*code*/, std::wstring* message)
{
    ShowTip(true, TakeText(message));
}

int RunLoginWindow(HWND owner)
{
    CLoginWnd login;
    // The layout gives the size; "windowinit" centres the dialog.
    if (!login.CreateAt(owner, L"登录", 0x96C80000, 0, 0, 0, 0, 0)) return 0;
    return login.ShowModalEx(true, true);
}
