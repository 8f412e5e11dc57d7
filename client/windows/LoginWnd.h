// The sign-in dialog: an account (an e-mail address) and password, or a
// guest sign-in of the device, and the password reminder. Its modal result
// is 1 when a sign-in succeeded and 0 when it was closed. An account
// sign-in stores the account and password, so the next opening signs in
// again by itself.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "client/services/common/WorkerThreads.h"
#include "client/services/system/WindowPorts.h"
#include "ui/core/WindowManager.h"
#include "ui/core/WindowWnd.h"

namespace VexaUI {
class CControlUI;
}

// A second password reminder within this time of the last one sent is
// ignored.
const DWORD kReminderIntervalMs = 30000;

class CLoginWnd : public VexaUI::CWindowWnd, public VexaUI::INotifyUI, public CLoginWndPort {
public:
    // Publishes the object in LoginWndInstance.
    CLoginWnd();
    // Detaches the running workers (they post nothing from now on), clears
    // LoginWndInstance and frees the texts of results that were still queued.
    ~CLoginWnd();

    LPCWSTR GetWndClassName() const override;
    UINT GetWndClassStyle() const override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnNotify(VexaUI::TNotifyMsg& msg) override;

    // --- The face the workers post to ---
    HWND GetHWND() const override { return m_hWnd; }
    CWindowMultiThreadManager& ThreadManager() override { return workers_; }
    // A sign-in succeeded: the dialog ends with 1.
    void CloseWithOk(int code, std::wstring* message) override;
    // The worker's text in red; both sign-in buttons usable again.
    void OnLoginFailed(int code, std::wstring* message) override;
    // The service's answer to a reminder, in the normal colour.
    void OnForgotPasswordSent(int code, std::wstring* message) override;
    void OnForgotPasswordFailed(int code, std::wstring* message) override;

    // Signs in with the typed account and password (stored first); nothing
    // when either is empty or a sign-in of this window runs.
    void AccountLogin();
    // Forgets the stored account and signs the device in as a guest; nothing
    // while a sign-in of this window runs.
    void DeviceLogin();
    // Asks for a password reminder, at most once per 30 s.
    void ForgotPassword();
    // Shows text on the tip line (red when error) for 7 s; an empty text
    // clears it at once.
    void ShowTip(bool error, const std::wstring& text);

private:
    void OnWindowInit();
    // Enter on a sign-in field or button signs in (nothing while a sign-in
    // runs); false when the key is left to the window manager.
    bool OnKeyDown(WPARAM key);
    // The one way a sign-in starts: nothing while one runs or when prepare
    // (which stores what the worker reads) says no; else the pressed button
    // shows "登录中...", both are disabled and the worker starts.
    void StartSignIn(WorkerProc worker, const wchar_t* pressed, const wchar_t* other,
                     const std::function<bool()>& prepare);
    VexaUI::CControlUI* Find(const wchar_t* name) const;
    void SetButton(const wchar_t* name, bool enabled, const wchar_t* text);

    VexaUI::CWindowManagerUI manager_;
    CWindowMultiThreadManager workers_;
    VexaUI::CControlUI* msgLab_ = nullptr;
    // A sign-in of this window runs: from its start until OnLoginFailed or
    // the close. The reminder is not a sign-in.
    bool signingIn_ = false;
};

// Runs the dialog owned by owner (title "登录") and returns its result: 1
// signed in, 0 closed.
int RunLoginWindow(HWND owner);
