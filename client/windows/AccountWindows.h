// The windows open for the signed-in account: the password and e-mail
// dialogs and every box about the account (its logout questions, its
// rejected sign-in, its lines, devices, cancellation, membership and version
// check). A sign-out closes them before the login window opens, so nothing
// of an account stays open beside it, and nothing answered there acts for
// the next one. None opens while the gate refuses it: a window on its way
// out asks nothing more about the account. UI thread only.
#pragma once

#include <windows.h>

namespace VexaUI {
class CWindowWnd;
}

// Decides whether a window of the account may open now.
class AccountWindowGate {
public:
    virtual bool AccountWindowsMayOpen() const = 0;

protected:
    ~AccountWindowGate() = default;
};

// The gate every window of the account asks before it opens (the main
// window); null lets every one open.
void SetAccountWindowGate(const AccountWindowGate* gate);

// Creates window with owner, title, style and size, ties it to the account
// and runs it modally (shown; the focus taken when takeFocus). Its modal
// result; 0 with no window at all when the gate refuses it or it cannot be
// created. This is the only way a window of the account opens.
int RunAccountWindow(VexaUI::CWindowWnd& window, HWND owner, const wchar_t* title, DWORD style, int cx, int cy,
                     bool takeFocus);

// Closes every tied window as its close button would (modal result 0). A
// window whose modal loop runs under another box's is gone at once; its
// loop returns once the loops above it have.
void CloseAccountWindows();

// ShowMessageBox (MsgBoxWnd.h) for a box about the signed-in account.
int ShowAccountMessageBox(HWND owner, const wchar_t* caption, const wchar_t* text, int type, const wchar_t* firstText,
                          const wchar_t* secondText);
