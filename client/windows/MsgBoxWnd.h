// The client's message box: a caption, a text and one or two buttons with
// the caller's texts, run modally on the UI thread.
#pragma once

#include <windows.h>

#include <string>

#include "ui/core/WindowManager.h"
#include "ui/core/WindowWnd.h"

// Box types: one button (msgbox_ok) or two (msgbox_ok and msgbox_cancel);
// any other type shows only the close button.
enum MessageBoxType { kMessageBoxOneButton = 1, kMessageBoxTwoButtons = 2 };

// Modal results: 0 closed (close button, Escape, SC_CLOSE), 1 the first
// button, 2 the second.
enum MessageBoxResult { kMessageBoxClosed = 0, kMessageBoxFirst = 1, kMessageBoxSecond = 2 };

class CMsgBoxWnd : public VexaUI::CWindowWnd, public VexaUI::INotifyUI {
public:
    CMsgBoxWnd(const wchar_t* caption, const wchar_t* text, int type, const wchar_t* firstText,
               const wchar_t* secondText);
    ~CMsgBoxWnd();

    LPCWSTR GetWndClassName() const override;
    UINT GetWndClassStyle() const override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnNotify(VexaUI::TNotifyMsg& msg) override;

private:
    // The caption, the text and the buttons the caller asked for.
    void FillIn();

    VexaUI::CWindowManagerUI manager_;
    std::wstring caption_;
    std::wstring text_;
    int type_;
    std::wstring firstText_;
    std::wstring secondText_;
};

// Shows a box owned by owner and waits for the answer (0, 1 or 2). Callers
// pass a second text even for one button; it is then not shown.
int ShowMessageBox(HWND owner, const wchar_t* caption, const wchar_t* text, int type, const wchar_t* firstText,
                   const wchar_t* secondText);

// The same, tied to the signed-in account when aboutTheAccount is set
// (AccountWindows.h): a sign-out closes it, and it answers 0; while the
// account's windows are refused it does not open and answers 0.
int RunMessageBox(HWND owner, const wchar_t* caption, const wchar_t* text, int type, const wchar_t* firstText,
                  const wchar_t* secondText, bool aboutTheAccount);
