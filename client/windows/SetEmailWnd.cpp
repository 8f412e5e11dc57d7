#include "client/windows/SetEmailWnd.h"

#include "client/services/account/AccountWorkers.h"
#include "client/windows/AccountWindows.h"
#include "client/windows/EmailAddressCheck.h"

CSetEmailWnd::CSetEmailWnd()
{
    SetEmailWndInstance = this;
}

CSetEmailWnd::~CSetEmailWnd()
{
    workers_.TerminateAll();
    // Results that arrived after the dialog ended are freed by its port.
    ClearInstancePointer(SetEmailWndInstance);
}

LPCWSTR CSetEmailWnd::GetWndClassName() const
{
    return L"CSetEmailWnd";
}

void CSetEmailWnd::Submit()
{
    const std::wstring address = TextOf(L"email_edit");
    if (address.empty()) return;
    if (!IsAcceptedEmailAddress(address)) {
        ShowTip(false, L"错误的邮箱");
        return;
    }
    StartRequest(&BindEmailWorker, std::unique_ptr<EmailChange>(new EmailChange{signIn_, address}));
}

void CSetEmailWnd::CloseWithOk(int /*code*/, std::wstring* /*message*/)
{
    Close(1);
}

void CSetEmailWnd::OnBindEmailFailed(int code, std::wstring* message)
{
    OnRequestFailed(code, message);
}

int RunSetEmailWindow(HWND owner)
{
    CSetEmailWnd dialog;
    // The layout gives the size; "windowinit" centres the dialog.
    return RunAccountWindow(dialog, owner, L"设置邮箱", 0x96C80000, 0, 0, true);
}
