// What the account page's two dialogs (password and e-mail) share: a small
// modal dialog built from its layout, dragged by its caption band, with a
// tip line, a submit button and a close button, that sends one request
// through a worker and posts results to itself through Port (the dialog's
// face for the workers). A dialog acts for the sign-in it was opened under:
// its requests carry it, their results run only while it lasts, and a
// sign-out closes the dialog (AccountWindows.h).
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "client/services/account/ServiceRecords.h"
#include "client/services/common/WorkerThreads.h"
#include "ui/core/WindowManager.h"
#include "ui/core/WindowWnd.h"

namespace VexaUI {
class CControlUI;
}

template <class Port>
class CAccountDialog : public VexaUI::CWindowWnd, public VexaUI::INotifyUI, public Port {
public:
    CAccountDialog() = default;
    CAccountDialog(const CAccountDialog&) = delete;
    CAccountDialog& operator=(const CAccountDialog&) = delete;

    // CS_GLOBALCLASS | CS_DBLCLKS, as the login window.
    UINT GetWndClassStyle() const override;
    // The frame's messages (no non-client area, the caption hit test, the
    // close command), the posted results, the rest to the window manager.
    // There is no Enter-to-submit: keys reach the manager unchanged.
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // "windowinit", the close and submit buttons and the tip's timer; an
    // edit's "return" is ignored.
    void OnNotify(VexaUI::TNotifyMsg& msg) override;

    HWND GetHWND() const override { return m_hWnd; }
    CWindowMultiThreadManager& ThreadManager() override { return workers_; }

protected:
    // The layout file in the skin archive.
    virtual const wchar_t* LayoutName() const = 0;
    // After the dialog was centred and its tip line found.
    virtual void OnDialogInit() {}
    virtual void Submit() = 0;

    VexaUI::CControlUI* Find(const wchar_t* name) const { return manager_.FindControlByName(name); }
    // The edit's text, empty when there is no such control.
    std::wstring TextOf(const wchar_t* name) const;
    // Shows text on the tip line for 7 s, red for an error; an empty text
    // clears the line at once.
    void ShowTip(bool error, const std::wstring& text);
    // Disabled with "提交中..." while a request runs; enabled with "提交".
    void SetSubmitBusy(bool busy);
    // Starts the request's worker with its parameter and shows it running;
    // false (nothing started, the parameter freed) when the thread could not
    // be started.
    template <class T>
    bool StartRequest(WorkerProc worker, std::unique_ptr<T> param)
    {
        if (workers_.StartThread(worker, std::move(param)) == 0) return false;
        SetSubmitBusy(true);
        return true;
    }
    // A failed request: its text in red and the submit button back. Code
    // 400 hands the text to the main window's forced sign-out of the
    // dialog's sign-in and ends the dialog with 0; otherwise the text is
    // freed.
    void OnRequestFailed(int code, std::wstring* message);

    // The sign-in the dialog acts for, taken when the user opened it.
    const unsigned signIn_ = SignInGeneration();

    VexaUI::CWindowManagerUI manager_;
    CWindowMultiThreadManager workers_;
    VexaUI::CControlUI* msgLab_ = nullptr;
};
