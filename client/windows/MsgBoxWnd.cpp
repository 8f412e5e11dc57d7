#include "client/windows/MsgBoxWnd.h"

#include "client/windows/AccountWindows.h"
#include "client/windows/SmallDialog.h"
#include "ui/core/Control.h"

using namespace VexaUI;

namespace {

std::wstring Copy(const wchar_t* text)
{
    return text ? std::wstring(text) : std::wstring();
}

void SetControlText(CWindowManagerUI& manager, const wchar_t* name, const std::wstring& text)
{
    if (CControlUI* control = manager.FindControlByName(name)) control->SetText(text.c_str());
}

void ShowButton(CWindowManagerUI& manager, const wchar_t* name, bool visible, const std::wstring& text)
{
    CControlUI* button = manager.FindControlByName(name);
    if (!button) return;
    button->SetVisible(visible);
    if (visible) button->SetText(text.c_str());
}

}  // namespace

CMsgBoxWnd::CMsgBoxWnd(const wchar_t* caption, const wchar_t* text, int type, const wchar_t* firstText,
                       const wchar_t* secondText)
    : caption_(Copy(caption)),
      text_(Copy(text)),
      type_(type),
      firstText_(Copy(firstText)),
      secondText_(Copy(secondText))
{
}

CMsgBoxWnd::~CMsgBoxWnd() = default;

LPCWSTR CMsgBoxWnd::GetWndClassName() const
{
    return L"CMsgBoxWnd";
}

UINT CMsgBoxWnd::GetWndClassStyle() const
{
    return CS_DBLCLKS;
}

LRESULT CMsgBoxWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = HandleMessageBoxMessage(*this, manager_, L"msgbox.xml", this, uMsg, wParam, lParam);
    // The texts and buttons go in as soon as the tree is built, so that the
    // first layout is the last one. Put in at "windowinit", after that layout,
    // they moved the first button once it had been placed and painted: a
    // click at the place shown meanwhile missed it.
    if (uMsg == WM_CREATE) FillIn();
    return result;
}

void CMsgBoxWnd::FillIn()
{
    SetControlText(manager_, L"msgbox_title", caption_);
    SetControlText(manager_, L"msgbox_text", text_);
    const bool first = type_ == kMessageBoxOneButton || type_ == kMessageBoxTwoButtons;
    ShowButton(manager_, L"msgbox_ok", first, firstText_);
    ShowButton(manager_, L"msgbox_cancel", type_ == kMessageBoxTwoButtons, secondText_);
}

void CMsgBoxWnd::OnNotify(TNotifyMsg& msg)
{
    if (msg.sType == L"windowinit") {
        CenterWindow();
        return;
    }
    if (msg.sType != L"click" || !msg.pSender) return;
    const CUIString name = msg.pSender->GetName();
    if (name == L"close_btn")
        Close(kMessageBoxClosed);
    else if (name == L"msgbox_ok")
        Close(kMessageBoxFirst);
    else if (name == L"msgbox_cancel")
        Close(kMessageBoxSecond);
}

int RunMessageBox(HWND owner, const wchar_t* caption, const wchar_t* text, int type, const wchar_t* firstText,
                  const wchar_t* secondText, bool aboutTheAccount)
{
    CMsgBoxWnd box(caption, text, type, firstText, secondText);
    // The layout's own size replaces the creation size; "windowinit" centres it.
    if (aboutTheAccount) return RunAccountWindow(box, owner, L"Vexa VPN", 0x16C00000, 1090, 644, false);
    box.CreateAt(owner, L"Vexa VPN", 0x16C00000, 0, 0, 0, 1090, 644);
    return box.ShowModalEx(true, false);
}

int ShowMessageBox(HWND owner, const wchar_t* caption, const wchar_t* text, int type, const wchar_t* firstText,
                   const wchar_t* secondText)
{
    return RunMessageBox(owner, caption, text, type, firstText, secondText, false);
}
