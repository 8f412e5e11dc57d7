// The account page's actions: the password and e-mail dialogs, whose
// success updates the page's texts, and cancelling the account.
#include <memory>
#include <string>

#include "client/services/account/AccountWorkers.h"
#include "client/services/account/ServiceRecords.h"
#include "client/services/account/SignInResults.h"
#include "client/services/common/TextUtil.h"
#include "client/windows/AccountWindows.h"
#include "client/windows/MainWnd.h"
#include "client/windows/MsgBoxWnd.h"
#include "client/windows/SetEmailWnd.h"
#include "client/windows/SetPwdWnd.h"

void CMainWnd::OpenPasswordDialog()
{
    // A dialog that closed with success under a box that led to the next
    // sign-in, or to the window's close, tells nobody.
    const unsigned signIn = SignInGeneration();
    if (RunSetPwdWindow(m_hWnd) != 1 || !StillActsFor(signIn)) return;
    SetText(L"set_pwd_title", L"修改密码");
    SetText(L"set_pwd_tip", L"您可通过旧密码来重新设置新的密码");
    ShowAccountMessageBox(m_hWnd, L"设置成功", L"密码设置成功！", kMessageBoxOneButton, L"好的", L"取消");
}

void CMainWnd::OpenEmailDialog()
{
    const unsigned signIn = SignInGeneration();
    if (RunSetEmailWindow(m_hWnd) != 1 || !StillActsFor(signIn)) return;
    SetText(L"set_email_title", L"修改邮箱");
    // The worker stored the address before the dialog closed.
    SetText(L"set_email_tip", Utf8ToWide(CopyUserInfo().email).c_str());
    ShowAccountMessageBox(m_hWnd, L"设置成功", L"邮箱设置成功！", kMessageBoxOneButton, L"好的", L"取消");
}

void CMainWnd::ConfirmCancelAccount()
{
    // The answer is for the account signed in when the box opened, not for one
    // that signed in while it was open, nor for a window on its way out.
    if (!ConfirmedForThisSignIn(L"确定注销吗？", L"注销后此账号将被删除，您确定注销吗？", L"确定", L"取消")) return;
    if (workers_.StartThread(&CancelAccountWorker, SignInParam(SignInGeneration())) == 0) ShowNotStartedBox();
}

void CMainWnd::OnAccountCancelled(int /*code*/, std::wstring* /*message*/)
{
    // A sign-out (and maybe the next sign-in) under the box has already ended
    // the cancelled account; the next one is not signed out for it.
    const unsigned signIn = SignInGeneration();
    ShowAccountMessageBox(m_hWnd, L"已申请注销", L"已成功申请注销，您的账号将被删除", kMessageBoxOneButton, L"确定",
                          L"取消");
    if (SignInGeneration() != signIn) return;
    // Asks its own questions before the login window.
    SwitchAccount();
}

void CMainWnd::OnAccountCancelFailed(int code, std::wstring* message)
{
    if (code == 400) {
        // The forced sign-out owns the message from here on. This handler
        // runs only for the sign-in its result was for: the one now.
        PostForcedLogout(SignInGeneration(), message);
        return;
    }
    std::unique_ptr<std::wstring> text(message);
    ShowAccountMessageBox(m_hWnd, L"Vexa VPN", text ? text->c_str() : L"", kMessageBoxOneButton, L"我知道了", L"取消");
}
