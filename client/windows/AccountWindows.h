// The windows open for the signed-in account: the password and e-mail
// dialogs and every box about the account (its logout questions, its
// rejected sign-in, its lines, devices, cancellation, membership and version
// check). A sign-out closes them before the login window opens, so nothing
// of an account stays open beside it, and nothing answered there acts for
// the next one. UI thread only.
#pragma once

#include <windows.h>

namespace VexaUI {
class CWindowWnd;
}

// Ties a window to the account signed in while the tie lives; declared
// after the window, so the tie goes first.
class AccountWindowTie {
public:
    explicit AccountWindowTie(VexaUI::CWindowWnd& window);
    ~AccountWindowTie();
    AccountWindowTie(const AccountWindowTie&) = delete;
    AccountWindowTie& operator=(const AccountWindowTie&) = delete;

private:
    VexaUI::CWindowWnd& window_;
};

// Closes every tied window as its close button would (modal result 0). A
// window whose modal loop runs under another box's is gone at once; its
// loop returns once the loops above it have.
void CloseAccountWindows();

// ShowMessageBox (MsgBoxWnd.h) for a box about the signed-in account.
int ShowAccountMessageBox(HWND owner, const wchar_t* caption, const wchar_t* text, int type, const wchar_t* firstText,
                          const wchar_t* secondText);
