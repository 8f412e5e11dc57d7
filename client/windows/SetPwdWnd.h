// The password dialog of the account page: sets a first password, or
// changes it when the user has one (then the old password is asked for
// too). Its modal result is 1 when the service took the new password, 0
// when it was closed or the sign-in is no longer valid.
#pragma once

#include <windows.h>

#include <string>

#include "client/services/system/WindowPorts.h"
#include "client/windows/AccountDialog.h"

class CSetPwdWnd : public CAccountDialog<CSetPwdWndPort> {
public:
    // Publishes the object in SetPwdWndInstance.
    CSetPwdWnd();
    // Stops the running request (it posts nothing from then on), clears
    // SetPwdWndInstance and frees what results were still queued.
    ~CSetPwdWnd();

    LPCWSTR GetWndClassName() const override;

    // The service took the password: ends with 1.
    void OnPasswordChanged(int code, std::wstring* message) override;
    void OnPasswordChangeFailed(int code, std::wstring* message) override;

protected:
    const wchar_t* LayoutName() const override { return L"setpwd.xml"; }
    // "设置密码" without the old-password row (the dialog shortened by it),
    // or "修改密码" with it.
    void OnDialogInit() override;
    // Sends the new password (typed twice alike) with the old one when its
    // row is shown; incomplete input does nothing.
    void Submit() override;
};

// Runs the dialog owned by owner (title "设置密码"); its result, 0 when it
// did not open (a window of the account, AccountWindows.h).
int RunSetPwdWindow(HWND owner);
