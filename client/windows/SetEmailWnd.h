// The e-mail dialog of the account page: binds an address to the account
// or changes it. Its modal result is 1 when the service took the address
// (stored in the user's record by then), 0 when it was closed or the
// sign-in is no longer valid.
#pragma once

#include <windows.h>

#include <string>

#include "client/services/system/WindowPorts.h"
#include "client/windows/AccountDialog.h"

class CSetEmailWnd : public CAccountDialog<CSetEmailWndPort> {
public:
    // Publishes the object in SetEmailWndInstance.
    CSetEmailWnd();
    // Stops the running request (it posts nothing from then on), clears
    // SetEmailWndInstance and frees the texts of results still queued.
    ~CSetEmailWnd();

    LPCWSTR GetWndClassName() const override;

    // The service took the address: the dialog ends with 1.
    void CloseWithOk(int code, std::wstring* message) override;
    void OnBindEmailFailed(int code, std::wstring* message) override;

protected:
    const wchar_t* LayoutName() const override { return L"setemail.xml"; }
    // Sends the typed address; an empty one does nothing, one that fails the
    // check gets the tip "错误的邮箱" in the normal colour.
    void Submit() override;
};

// Runs the dialog owned by owner (title "设置邮箱"); its result, 0 when it
// did not open (a window of the account, AccountWindows.h).
int RunSetEmailWindow(HWND owner);
