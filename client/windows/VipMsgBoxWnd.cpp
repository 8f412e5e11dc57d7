/*
 * A prompt that hands its messages to the shared message-box handling with itself as listener; the
 * layout's notifications come back through OnNotify, which fills in the text at "windowinit" and
 * turns button clicks into the result given to Close.
 */
#include "client/windows/VipMsgBoxWnd.h"

#include "client/windows/AccountWindows.h"
#include "client/windows/SmallDialog.h"
#include "ui/core/Control.h"

using namespace VexaUI;

// A null text becomes an empty one, because std::wstring must not be built from a null pointer.
CVipMsgBoxWnd::CVipMsgBoxWnd(const wchar_t* text) : text_(text ? text : L"") {}

CVipMsgBoxWnd::~CVipMsgBoxWnd() = default;

LPCWSTR CVipMsgBoxWnd::GetWndClassName() const
{
    return L"CVipMsgBoxWnd";
}

UINT CVipMsgBoxWnd::GetWndClassStyle() const
{
    return CS_DBLCLKS;
}

LRESULT CVipMsgBoxWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return HandleMessageBoxMessage(*this, manager_, L"vip.xml", this, uMsg, wParam, lParam);
}

void CVipMsgBoxWnd::OnWindowInit()
{
    CenterWindow();
    // The text waits in text_ until the layout's controls can be looked up; without a tip_lab the
    // prompt simply shows none.
    if (CControlUI* tip = manager_.FindControlByName(L"tip_lab")) tip->SetText(text_.c_str());
}

void CVipMsgBoxWnd::OnNotify(TNotifyMsg& msg)
{
    if (msg.sType == L"windowinit") {
        OnWindowInit();
        return;
    }
    if (msg.sType != L"click" || !msg.pSender) return;
    const CUIString name = msg.pSender->GetName();
    if (name == L"close_btn")
        Close(0);
    else if (name == L"ok_btn")
        Close(1);
}

int ShowVipMsgBox(HWND owner, const wchar_t* text)
{
    CVipMsgBoxWnd prompt(text);
    // Its button opens the pay page with the account's token.
    return RunAccountWindow(prompt, owner, L"Vexa VPN", 0x16C00000, 388, 204, false);
}
