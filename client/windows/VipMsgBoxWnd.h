// The membership upgrade prompt: a text and one button that leads to the
// payment page.
#pragma once

#include <windows.h>

#include <string>

#include "ui/core/WindowManager.h"
#include "ui/core/WindowWnd.h"

class CVipMsgBoxWnd : public VexaUI::CWindowWnd, public VexaUI::INotifyUI {
public:
    explicit CVipMsgBoxWnd(const wchar_t* text);
    ~CVipMsgBoxWnd();

    LPCWSTR GetWndClassName() const override;
    UINT GetWndClassStyle() const override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnNotify(VexaUI::TNotifyMsg& msg) override;

private:
    void OnWindowInit();

    VexaUI::CWindowManagerUI manager_;
    std::wstring text_;
};

// Shows the prompt owned by owner and waits: 1 when ok_btn was pressed
// (the caller opens the payment page), 0 when the prompt was closed or did
// not open (a window of the account, AccountWindows.h).
int ShowVipMsgBox(HWND owner, const wchar_t* text);
