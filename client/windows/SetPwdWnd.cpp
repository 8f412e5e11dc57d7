#include "client/windows/SetPwdWnd.h"

#include "client/services/account/AccountWorkers.h"
#include "client/services/account/ServiceRecords.h"
#include "client/windows/AccountWindows.h"
#include "ui/core/Control.h"

using namespace VexaUI;

CSetPwdWnd::CSetPwdWnd()
{
    SetPwdWndInstance = this;
}

CSetPwdWnd::~CSetPwdWnd()
{
    workers_.TerminateAll();
    // Results that arrived after the dialog ended are freed by its port.
    ClearInstancePointer(SetPwdWndInstance);
}

LPCWSTR CSetPwdWnd::GetWndClassName() const
{
    return L"CSetPwdWnd";
}

void CSetPwdWnd::OnDialogInit()
{
    const bool passwordSet = CopyUserInfo().passwordSet;
    if (CControlUI* title = Find(L"title_lab")) title->SetText(passwordSet ? L"修改密码" : L"设置密码");
    CControlUI* oldPassword = Find(L"pwd_edit");
    CControlUI* row = oldPassword ? oldPassword->GetParent() : nullptr;
    if (!row) return;
    row->SetVisible(passwordSet);
    CControlUI* newPassword = Find(L"pwd1_edit");
    if (passwordSet || !newPassword || !newPassword->GetParent()) return;
    // Without the row the dialog is shorter by the row and its gap, so that
    // no hole is left above the submit button.
    const int shrink = newPassword->GetParent()->GetPos().top - row->GetPos().top;
    RECT frame = {};
    GetWindowRect(m_hWnd, &frame);
    if (shrink <= 0 || shrink >= frame.bottom - frame.top) return;
    SetWindowPos(m_hWnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top - shrink,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();
}

void CSetPwdWnd::Submit()
{
    const std::wstring newPassword = TextOf(L"pwd1_edit");
    const std::wstring repeated = TextOf(L"pwd2_edit");
    // Incomplete or differing input: nothing happens, and no tip says why.
    if (newPassword.empty() || repeated.empty() || newPassword != repeated) return;
    std::wstring oldPassword;
    CControlUI* oldEdit = Find(L"pwd_edit");
    // Hidden (with its row) for a user who has no password yet.
    if (oldEdit && oldEdit->IsVisible()) {
        oldPassword = oldEdit->GetText().GetData();
        if (oldPassword.empty()) return;
    }
    StartRequest(&ChangePasswordWorker,
                 std::unique_ptr<PasswordChange>(new PasswordChange{signIn_, oldPassword, newPassword}));
}

void CSetPwdWnd::OnPasswordChanged(int /*code*/, std::wstring* /*message*/)
{
    Close(1);
}

void CSetPwdWnd::OnPasswordChangeFailed(int code, std::wstring* message)
{
    OnRequestFailed(code, message);
}

int RunSetPwdWindow(HWND owner)
{
    CSetPwdWnd dialog;
    // The layout gives the size; "windowinit" centres the dialog.
    return RunAccountWindow(dialog, owner, L"设置密码", 0x96C80000, 0, 0, true);
}
