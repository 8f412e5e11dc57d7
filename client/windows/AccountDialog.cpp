/*
 * Takes a small modal dialog from its window messages to a submitted request and the handling of a
 * failed one. A message passes the shared frame handling first, then the creation and posted-task
 * cases, then the window manager, and the base window last. Control events arrive as
 * notifications, and "windowinit" looks up the tip line before the derived dialog's own set-up
 * runs, so that set-up can already show a tip.
 */
#include "client/windows/AccountDialog.h"

#include <memory>

#include "client/services/account/SignInResults.h"
#include "client/services/common/MsgDispatch.h"
#include "client/services/system/WindowPorts.h"
#include "client/windows/SmallDialog.h"
#include "ui/core/Control.h"

using namespace VexaUI;

template <class Port>
UINT CAccountDialog<Port>::GetWndClassStyle() const
{
    return CS_GLOBALCLASS | CS_DBLCLKS;
}

template <class Port>
LRESULT CAccountDialog<Port>::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleSmallWindowFrame(*this, manager_, uMsg, wParam, lParam, result)) return result;
    // The cases below leave result at 0, which for WM_CREATE lets the window creation go on.
    bool handled = true;
    switch (uMsg) {
    case WM_CREATE:
        CreateSmallWindow(m_hWnd, manager_, LayoutName(), this);
        break;
    case UM_RUN_TASKS:
    case UM_RUN_TASKS_2:
    case UM_RUN_TASKS_3:
    case UM_RUN_TASKS_4:
        this->DrainTasks();
        break;
    default:
        handled = false;
    }
    if (handled) return result;
    if (manager_.HandleWindowMessage(uMsg, wParam, lParam, result)) return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

template <class Port>
void CAccountDialog<Port>::OnNotify(TNotifyMsg& msg)
{
    if (msg.sType == L"windowinit") {
        CenterWindow();
        msgLab_ = Find(L"msg_lab");
        OnDialogInit();
        return;
    }
    if (!msg.pSender) return;
    if (msg.sType == L"timer") {
        OnSmallDialogTimer(manager_, msgLab_, msg);
        return;
    }
    if (msg.sType != L"click") return;
    const CUIString name = msg.pSender->GetName();
    if (name == L"close_btn")
        Close(0);
    else if (name == L"submit_btn")
        Submit();
}

template <class Port>
std::wstring CAccountDialog<Port>::TextOf(const wchar_t* name) const
{
    CControlUI* control = Find(name);
    return control ? std::wstring(control->GetText().GetData()) : std::wstring();
}

template <class Port>
void CAccountDialog<Port>::ShowTip(bool error, const std::wstring& text)
{
    ShowSmallDialogTip(manager_, msgLab_, error, text);
}

template <class Port>
void CAccountDialog<Port>::SetSubmitBusy(bool busy)
{
    CControlUI* submit = Find(L"submit_btn");
    if (!submit) return;
    submit->SetEnabled(!busy);
    submit->SetText(busy ? L"提交中..." : L"提交");
}

template <class Port>
void CAccountDialog<Port>::OnRequestFailed(int code, std::wstring* message)
{
    // Owned from here on, so the text is freed on every path that does not release it; a null
    // message becomes an empty tip.
    std::unique_ptr<std::wstring> text(message);
    ShowTip(true, text ? *text : std::wstring());
    SetSubmitBusy(false);
    if (code != 400) return;
    // The main window signs the user out and shows the text; the dialog ends.
    PostForcedLogout(signIn_, text.release());
    Close(0);
}

// The member bodies are visible only in this source file, so each port a dialog uses needs its
// instantiation here, or that dialog fails to link.
template class CAccountDialog<CSetPwdWndPort>;
template class CAccountDialog<CSetEmailWndPort>;
