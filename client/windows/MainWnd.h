// The client's main window: a borderless, rounded popup built from
// main.xml that shows the loading page while the client starts and signs
// in, then the main page; it lives in the notification area when hidden and
// holds every worker the client runs.
#pragma once

#include <windows.h>

#include <string>

#include "client/services/account/ServiceRecords.h"
#include "client/services/system/WindowPorts.h"
#include "client/services/common/WorkerThreads.h"
#include "client/services/tunnel/ConnectAttempt.h"
#include "client/windows/AccountWindows.h"
#include "client/windows/ConnectionState.h"
#include "client/windows/TrayIcon.h"
#include "ui/core/DialogBuilder.h"
#include "ui/core/WindowManager.h"
#include "ui/core/WindowWnd.h"

namespace VexaUI {
class CControlUI;
class COptionUI;
class CTabLayoutUI;
}  // namespace VexaUI

// Commands of the tray menu.
enum TrayCommand : UINT {
    TRAY_CMD_EXIT = 100,
    TRAY_CMD_SHOW = 101,
    TRAY_CMD_SMART_PROXY = 102,
    TRAY_CMD_GLOBAL_PROXY = 103,
};

// Pages of maintab.
enum MainPage : int {
    PAGE_HOME = 0,
    PAGE_MY_ACCOUNT = 1,
    PAGE_MESSAGE_CENTER = 2,
    PAGE_LOST_CONTACT = 3,
    PAGE_SETTINGS = 4,
    PAGE_LINE_SELECT = 5,
    PAGE_DEVICE_LIST = 6,
};

// --- Start-up, sign-in and the way back to the login window ---
// The timer (on main_page) that waits for a connection to settle before a
// waiting exit, logout, account switch or update runs.
const UINT TIMER_CONNECTION_WAIT = 4102;
const UINT kConnectionWaitMs = 200;

// --- Notifications, pages, settings and the account page ---
// On copy_accountid_btn or copy_successed_tip: the copy's feedback ends.
const UINT TIMER_COPY_FEEDBACK = 4101;
const UINT kCopyFeedbackMs = 5000;

class CMainWnd : public VexaUI::CWindowWnd,
                 public VexaUI::INotifyUI,
                 public VexaUI::IDialogBuilderCallback,
                 public CMainWndPort,
                 public AccountWindowGate {
public:
    // Publishes the object in MainWndInstance and as the account windows'
    // gate.
    CMainWnd();
    // Stops every worker, restores direct Internet access, clears
    // MainWndInstance and the gate, then the members go.
    ~CMainWnd();

    // --- The native window ---
    LPCWSTR GetWndClassName() const override;
    UINT GetWndClassStyle() const override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // WM_SIZE: gives the window its rounded region. Leaves the message to the
    // manager and the base as well.
    virtual LRESULT OnSize(WPARAM wParam, LPARAM lParam, bool& handled);

    // --- Faces for the layout builder and the controls ---
    VexaUI::CControlUI* CreateCustomControl(LPCWSTR pstrClass) override;
    void OnNotify(VexaUI::TNotifyMsg& msg) override;

    // --- The face the workers post to ---
    HWND GetHWND() const override { return m_hWnd; }
    CWindowMultiThreadManager& ThreadManager() override { return workers_; }

    // The program's exit: hides the window, removes the tray icon and closes
    // the window; while connected it asks first and disconnects (the window
    // stays until ExitAfterDisconnect). Code and message are not read.
    void ConfirmExit(int code, std::wstring* message);
    // WM_ENDSESSION: the session ends now and the process with it; the tunnel
    // and the proxy go first, on this thread, then the window closes (the
    // process may outlive the session's end). A window closing already (its
    // last box still open) closes at once.
    void OnSessionEnding();

    void OnStatusOk(int code, std::wstring* message) override;
    void OnStatusFailed(int code, std::wstring* message) override;
    void OnUpdateCheckOk(int code, std::wstring* message) override;
    void OnUpdateCheckFailed(int code, std::wstring* message) override;
    void OnAutoLoginOk(int code, std::wstring* message) override;
    void OnAutoLoginFailed(int code, std::wstring* message) override;
    void OnAccountCancelled(int code, std::wstring* message) override;
    void OnAccountCancelFailed(int code, std::wstring* message) override;
    void OnDeviceListOk(int code, std::wstring* message) override;
    void OnDeviceListFailed(int code, std::wstring* message) override;
    void OnDeviceRemoved(int code, std::wstring* message) override;
    void OnDeviceRemoveFailed(int code, std::wstring* message) override;
    void ForceLogout(int code, std::wstring* message) override;
    void OnNodeListOk(int code, std::wstring* message) override;
    void OnNodeListFailed(int code, std::wstring* message) override;
    void OnConnected(int code, std::wstring* message) override;
    void OnConnectFailed(int code, std::wstring* message) override;
    void Reconnect(int code, std::wstring* message) override;
    void OnCoreExited(int code, std::wstring* message) override;
    void OnDisconnected(int code, std::wstring* message) override;
    void LogoutToLogin(int code, std::wstring* message) override;
    void ShowErrorBox(int code, std::wstring* message) override;
    void ExitAfterDisconnect(int code, std::wstring* message) override;
    void UpdateAfterDisconnect(int code, std::wstring* message) override;
    void OnBackgroundDisconnected(int code, std::wstring* message) override;

    // Posted to the window's own queue after the main view was entered.
    void SetupMainPage(int code, std::wstring* message);

private:
    typedef void (CMainWnd::*OwnTask)(int code, std::wstring* message);

    LRESULT OnCreate();
    LRESULT OnNcHitTest(LPARAM lParam);
    LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam, bool& handled);
    void OnTrayMessage(LPARAM lParam);
    void ShowTrayMenu();
    void MarkUnhandled(bool& handled) { handled = false; }

    // --- The connection and session state (ConnectionState.h) ---
    // Every handler of the connection, the exit, the logouts and the update
    // goes through here: the step's worker starts first (or the refused step
    // applies), then the state moves on, then its effects run.
    void Dispatch(const ConnectionEvent& event);
    // False when the worker's thread could not be started.
    bool StartConnectionWorker(ConnectionWorker worker, const ConnectionEvent& event);
    void ApplyConnectionEffects(const ConnectionEffects& effects, const ConnectionEvent& event);
    void RunConnectionAction(const ConnectionEffects& effects);
    // A box of the step; its answer goes back through Dispatch.
    void ShowConnectionBox(ConnectionBox box, const std::wstring& text);
    // The tunnel of a session that ends: no worker, bounded, nothing written
    // afterwards.
    void EndTunnelForSessionEnd();
    // A tunnel nobody watches or takes down: its program and the proxy go
    // now, on this thread and bounded; the service's connection is closed in
    // the background, without the window waiting for it.
    void EndTunnelAtOnce();
    // Gives up the connect that has not answered: its worker stops (and
    // undoes its own program and proxy on its thread), its results still
    // queued are dropped, and its connection at the service is closed by
    // whoever learns of it.
    void GiveUpConnect();

    // --- Start-up, sign-in and the way back to the login window ---
    void OnWindowInit();
    // Runs the login window over this one: a sign-in applies the user,
    // anything else ends the program.
    void SignInWithLoginWindow();
    // Runs the login window over this one: true when a user signed in there.
    // A window that has decided to close runs none (the loop of a box or of
    // the tray's menu may return after that decision) and takes up no
    // sign-in made as it closed.
    bool SignInAtLoginWindow();
    void ApplyUserInfo();
    void EnterMainView();
    void ShowAccountText(const std::wstring& text);
    void ShowMembership(const std::string& userType, int expire);
    void ShowAdvertisement(const std::wstring& imagePath, const std::wstring& link);
    void ShowNotice(const std::string& notice, const std::string& noticeUrl);
    // From go_switch_user: asks what must be asked, then returns to the login
    // window.
    void SwitchAccount();
    // Signs out and runs the login window over this one; inside the tray
    // menu's loop the menu ends first and the login window opens once that
    // loop has returned.
    void ReturnToLogin();
    // The login window of a sign-out; its answer goes back through Dispatch.
    void RunLoginAfterSignOut();
    // The waiting timer's tick: runs what waits once the connection has
    // settled and no box of the window is open.
    void OnConnectionWaitTimer();

    // --- Version check and updater ---
    // The click on check_version: a status request at most once per 60 s.
    void CheckVersion();
    // Copies update.exe into the update folder and starts the copy with the
    // new version's description; false (after telling the user) when it
    // cannot be started.
    bool LaunchUpdater();
    void SetCheckVersionBusy(bool busy);
    // A worker's thread could not be started: nothing changed, the user is
    // told.
    void ShowNotStartedBox();
    // The same, queued behind what is queued already (the main page first).
    void ShowNotStartedLater(int code, std::wstring* message);

    // --- Notifications, pages, settings and the account page ---
    void OnClick(VexaUI::TNotifyMsg& msg, const VexaUI::CUIString& name);
    void OnSelectChanged(VexaUI::TNotifyMsg& msg, const VexaUI::CUIString& name);
    void OnTimerNotify(VexaUI::TNotifyMsg& msg, const VexaUI::CUIString& name);
    // Shows the page and lays maintab out again (the return buttons).
    void ReturnToPage(int page);
    // A web page of the service with the access token added; nothing for an
    // empty url or one that is not http or https.
    void OpenUrlWithToken(const std::wstring& url);
    // The status record's pay page, with the token.
    void OpenPayPage();
    // The sender's user data as a link: nothing when empty.
    void OpenUserDataLink(VexaUI::CControlUI* sender, bool withToken);
    // The account text (the e-mail, else the user number) to the clipboard;
    // the button rests for 5 s.
    void CopyAccountText();
    // The support address to the clipboard; "copied" shows for 5 s.
    void CopySupportAddress();
    // proxy_mode_opt: global_mode and the status label follow the option.
    void OnRoutingSwitch();
    // boot_system_opt: the Run value, open_boot_system and the status label
    // follow the option; when the Run value cannot be changed the option goes
    // back.
    void OnAutoStartSwitch();
    void OpenPasswordDialog();
    void OpenEmailDialog();
    // Asks, then starts CancelAccountWorker.
    void ConfirmCancelAccount();

    // The control of that name in main.xml, or null.
    VexaUI::CControlUI* Find(const wchar_t* name) const;
    VexaUI::COptionUI* FindOption(const wchar_t* name) const;
    void SetText(const wchar_t* name, const wchar_t* text);
    void SelectPage(int page);
    // Queues one of the window's own handlers behind what is queued already.
    void PostSelf(OwnTask task, int code = 0, std::wstring* message = nullptr);
    // Hides the window, removes the tray icon and closes what the window
    // owns: its boxes and dialogs (answered as closed) and the tray menu.
    void HideWindowAndIcon();
    // Hides the window, removes the tray icon and closes the window.
    void HideAndClose();
    // UM_RUN_TASKS: the workers' results in order, none once the window is
    // closing.
    void RunQueuedTasks();
    // The window has decided to close: nothing starts any more.
    bool IsClosing() const;
    // What a box, dialog or menu opened for that sign-in answers still
    // applies: the window is at that sign-in and is not leaving (closing, or
    // taking the tunnel down for a confirmed exit or update).
    bool StillActsFor(unsigned signIn) const;
    // No window of the account opens once the window is leaving: a click,
    // a line chosen or a result that would open one does nothing, as the
    // window is gone within seconds.
    bool AccountWindowsMayOpen() const override;
    // A two-button question about the account signed in now: true only when
    // its first button answered it and that answer still applies
    // (StillActsFor), so no caller acts on an answer the sign-in or the
    // window has outlived.
    bool ConfirmedForThisSignIn(const wchar_t* caption, const wchar_t* text, const wchar_t* yes, const wchar_t* no);
    // The tag of line_name: the chosen line's id, 0 without one.
    void* ChosenLineParam() const;

    // A line as the home page shows it.
    struct ShownLine {
        int id = 0;
        std::wstring name;
        std::wstring flag;
    };

    // --- Lines, devices and the connection (the line and device pages, the
    // start button, its ring and the connected clock) ---
public:
    // The click on start_btn: disconnects when connected, else connects.
    void OnStartClicked();
    // The membership checks of a connect on the chosen line; when they pass,
    // the connect starts.
    void Connect();
    // The line was changed on the line page (confirmed while connected):
    // the connection state decides whether the tunnel follows.
    void SwitchLine(int lineId, int previousLineId);
    // Post-paint hook of start_btn: the ring over the button while starting
    // or stopping. Always true.
    static bool PaintStartArc(void* control);
    // Hooks PaintStartArc to start_btn; part of setting up the main page.
    void HookStartButton();
    // The start button's timers and hover notifications.
    void OnStartButtonTimer(WPARAM timerId);
    void OnConnectClockTimer(WPARAM timerId);
    void OnStartButtonHover(bool entered);
    // A line item's "selectchanged": takes the line, asks first while connected.
    void ChooseLine(VexaUI::COptionUI* item);
    void ConfirmRemoveDevice(VexaUI::CControlUI* button);
    // The signed-out account's lines and devices leave the pages.
    void ClearAccountRows();

private:
    // The start button's look with its labels and clock.
    void ShowLook(StartLook look);
    // The membership prompt; its first button opens the pay page.
    void ShowUpgradePrompt(const wchar_t* text);
    // The line into the settings and onto the home page.
    void ShowLine(const ShownLine& line);
    // A line switch that did not run: the line the tunnel uses goes back,
    // its card chosen again on the line page.
    void RestoreLineInUse();

    VexaUI::CWindowManagerUI manager_;
    TrayIcon trayIcon_;
    // True while the tray icon's menu is open.
    bool trayMenuOpen_ = false;
    // A sign-out ended the tray menu: the login window opens once the menu's
    // loop has returned.
    bool loginAfterMenu_ = false;
    CWindowMultiThreadManager workers_;
    VexaUI::CTabLayoutUI* mainTab_ = nullptr;
    VexaUI::COptionUI* defaultLineItem_ = nullptr;

    // Lines, devices and the connection.
    // The process handle code of the tunnel program being watched, sign-
    // extended through LONG_PTR; 0 while none is watched.
    LONG_PTR coreHandle_ = 0;
    // Where the connected clock started (ConnectClockTicks).
    ULONGLONG clockStart_ = 0;
    // The line the last connect was started on.
    ShownLine lineInUse_;
    // The thread id of the last connect worker started (it may have ended).
    unsigned connectWorker_ = 0;
    // The connect under way or whose tunnel is up, with the connection the
    // service granted it: every disconnection is handed it.
    ConnectAttemptRef attempt_;
    // The serial of the last connect started (0: none yet).
    unsigned connectSerial_ = 0;
    // The connection and session state; only Dispatch changes it.
    ConnectionState connection_;
};
