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
// waiting exit, logout or account switch runs.
const UINT TIMER_CONNECTION_WAIT = 4102;
const UINT kConnectionWaitMs = 200;

// --- Notifications, pages, settings and the account page ---
// On copy_accountid_btn or copy_successed_tip: the copy's feedback ends.
const UINT TIMER_COPY_FEEDBACK = 4101;
const UINT kCopyFeedbackMs = 5000;

class CMainWnd : public VexaUI::CWindowWnd,
                 public VexaUI::INotifyUI,
                 public VexaUI::IDialogBuilderCallback,
                 public CMainWndPort {
 public:
  // Publishes the object in MainWndInstance.
  CMainWnd();
  // Stops every worker, restores direct Internet access, clears
  // MainWndInstance, then the members go.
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

  // --- Start-up, sign-in and the way back to the login window ---
  // Deferred until a connection being made or taken down has settled; a
  // later one of higher rank replaces a waiting one of lower rank.
  enum class WaitingAction { None, SwitchAccount, ForceLogout, Exit };

  void OnWindowInit();
  // Runs the login window over this one: 1 applies the user, anything else
  // ends the program.
  void SignInWithLoginWindow();
  void ApplyUserInfo();
  void EnterMainView();
  void ShowAccountText(const std::wstring& text);
  void ShowMembership(const std::string& userType, int expire);
  void ShowAdvertisement(const std::wstring& imagePath, const std::wstring& link);
  void ShowNotice(const std::string& notice, const std::string& noticeUrl);
  // The look of a user that is not connected, for the next sign-in.
  void ResetConnectionLook();
  // From go_switch_user: asks what must be asked, then LogoutToLogin.
  void SwitchAccount();
  // A connection is being made or taken down: the start button says so, a
  // disconnection of the start button, a line switch, an unexpected end, an
  // exit, a logout or an update runs, or a failed connect's clean-up has not
  // reported back.
  bool ConnectionBusy() const;
  // Keeps the action (and its message) until ConnectionBusy is over.
  void WaitForConnection(WaitingAction action, std::wstring* message = nullptr);
  // The waiting timer's tick: runs the waiting action once nothing is busy.
  void OnConnectionWaitTimer();

  // --- Version check and updater ---
  // The click on check_version: a status request at most once per 60 s.
  void CheckVersion();
  // Copies update.exe into the update folder and starts the copy with the
  // new version's description; false (after telling the user) when it
  // cannot be started.
  bool LaunchUpdater();
  void SetCheckVersionBusy(bool busy);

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
  // Hides the window, removes the tray icon and closes the window.
  void HideAndClose();
  // The tag of line_name: the chosen line's id, 0 without one.
  void* ChosenLineParam() const;

  // --- Lines, devices and the connection (the line and device pages, the
  // start button, its ring and the connected clock) ---
 public:
  // The click on start_btn: disconnects when connected, else connects.
  void OnStartClicked();
  // Connects on the chosen line after the membership checks; nothing while a
  // connect or disconnection is under way.
  void Connect();
  void StartDisconnect();
  // The user confirmed another line while connected.
  void SwitchLine(int previousLineId);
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
  enum class ConnectionLook { Disconnected, Starting, Connected, Stopping };
  void ShowLook(ConnectionLook look);
  void StartConnectWorker();
  // The shared body of StartDisconnect, SwitchLine and OnCoreExited.
  void BeginStopping(WorkerProc disconnectWorker, void* param);
  // The membership prompt; its first button opens the pay page.
  void ShowUpgradePrompt(const wchar_t* text);

  VexaUI::CWindowManagerUI manager_;
  TrayIcon trayIcon_;
  CWindowMultiThreadManager workers_;
  VexaUI::CTabLayoutUI* mainTab_ = nullptr;
  VexaUI::COptionUI* defaultLineItem_ = nullptr;

  // Lines, devices and the connection.
  // The process handle code of the tunnel program being watched, sign-
  // extended through LONG_PTR; 0 while none is watched.
  LONG_PTR coreHandle_ = 0;
  // A disconnection started by the start button, a line switch or the end
  // of the tunnel program has not reported back.
  bool disconnecting_ = false;
  // A failed connect's background disconnection has not reported back.
  bool backgroundDisconnect_ = false;
  // Where the connected clock started (ConnectClockTicks).
  ULONGLONG clockStart_ = 0;
  // --- Start-up, sign-in and the way back to the login window ---
  // A logout (its box, its disconnection, its login window) is under way:
  // further forced logouts are dropped.
  bool logoutRunning_ = false;
  // A disconnection started by an exit, a logout or an update runs.
  bool ownDisconnectRunning_ = false;
  // The exit's disconnection runs: nothing else may start.
  bool exitRunning_ = false;
  // The user has confirmed the exit: it is not asked again and the
  // tunnel's own end is not reported to someone who is leaving.
  bool exitConfirmed_ = false;
  WaitingAction waitingAction_ = WaitingAction::None;
  std::wstring* waitingMessage_ = nullptr;
};
