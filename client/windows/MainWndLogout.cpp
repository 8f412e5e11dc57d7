// The ways back to the login window: switching the account, a sign-in the
// service no longer accepts, and the logout itself. Each waits while a
// connection is being made or taken down, so that a late result of that
// work can never connect a user who has signed out, and only one logout
// runs at a time.
#include <memory>
#include <string>

#include "client/services/account/ServiceRecords.h"
#include "client/services/api/ApiRequest.h"
#include "client/services/tunnel/TunnelWatch.h"
#include "client/windows/ClientSettings.h"
#include "client/windows/LoginWnd.h"
#include "client/windows/MainWnd.h"
#include "client/windows/MsgBoxWnd.h"
#include "ui/controls/Button.h"
#include "ui/controls/Label.h"
#include "ui/core/Control.h"

using namespace VexaUI;

namespace {

const DWORD kGreyText = 0xFFACACAC;
const DWORD kStatusText = 0xFF646464;

void SetLabelColor(CControlUI* control, DWORD color) {
  if (auto* label = control ? static_cast<CLabelUI*>(control->QueryByName(L"Label")) : nullptr)
    label->SetTextColor(color);
}

}  // namespace

bool CMainWnd::ConnectionBusy() const {
  if (ownDisconnectRunning_ || disconnecting_ || backgroundDisconnect_) return true;
  // The start button holds "starting" or "stopping" until the connection
  // has settled one way or the other.
  CControlUI* start = Find(L"start_btn");
  return start && !start->GetUserData().IsEmpty();
}

void CMainWnd::WaitForConnection(WaitingAction action, std::wstring* message) {
  std::unique_ptr<std::wstring> owned(message);
  if (action < waitingAction_) return;
  delete waitingMessage_;
  waitingMessage_ = owned.release();
  waitingAction_ = action;
  if (CControlUI* host = Find(L"main_page")) manager_.StartTimer(host, TIMER_CONNECTION_WAIT, kConnectionWaitMs);
}

void CMainWnd::OnConnectionWaitTimer() {
  if (ConnectionBusy()) return;
  if (CControlUI* host = Find(L"main_page")) manager_.StopTimer(host, TIMER_CONNECTION_WAIT);
  const WaitingAction action = waitingAction_;
  std::wstring* message = waitingMessage_;
  waitingAction_ = WaitingAction::None;
  waitingMessage_ = nullptr;
  switch (action) {
    case WaitingAction::Exit:
      delete message;
      ConfirmExit(0, nullptr);
      break;
    case WaitingAction::ForceLogout:
      ForceLogout(400, message);
      break;
    case WaitingAction::SwitchAccount:
      delete message;
      SwitchAccount();
      break;
    case WaitingAction::None:
      delete message;
      break;
  }
}

void CMainWnd::SwitchAccount() {
  if (logoutRunning_ || exitRunning_) return;
  if (ConnectionBusy()) {
    WaitForConnection(WaitingAction::SwitchAccount);
    return;
  }
  if (IsConnected()) {
    if (ShowMessageBox(m_hWnd, L"Vexa VPN", L"退出登录将停止加速，确定退出吗？", kMessageBoxTwoButtons, L"确定",
                       L"取消") != kMessageBoxFirst)
      return;
    // The answer took a while: another logout may have begun meanwhile.
    if (logoutRunning_ || exitRunning_ || ConnectionBusy()) return;
    logoutRunning_ = true;
    ownDisconnectRunning_ = true;
    workers_.StartThread(&DisconnectWorkerLogout, ChosenLineParam());
    return;
  }
  if (ReadClientValue(L"account").empty() || ReadClientValue(L"pwd").empty()) {
    // A guest signs in again only by the device's own authorisation.
    if (ShowMessageBox(m_hWnd, L"切换账户", L"退出匿名账户之后，需要重新授权一键登录", kMessageBoxTwoButtons,
                       L"确定", L"取消") != kMessageBoxFirst)
      return;
    if (logoutRunning_ || exitRunning_ || ConnectionBusy()) return;
  }
  LogoutToLogin(0, nullptr);
}

void CMainWnd::ForceLogout(int /*code*/, std::wstring* message) {
  std::unique_ptr<std::wstring> owned(message);
  // One logout at a time: a second rejection says nothing new.
  if (logoutRunning_ || exitRunning_) return;
  if (ConnectionBusy()) {
    WaitForConnection(WaitingAction::ForceLogout, owned.release());
    return;
  }
  logoutRunning_ = true;
  ShowMessageBox(m_hWnd, L"Vexa VPN", owned ? owned->c_str() : L"", kMessageBoxOneButton, L"我知道了", L"取消");
  if (exitRunning_) return;
  if (IsConnected()) {
    ownDisconnectRunning_ = true;
    workers_.StartThread(&DisconnectWorkerLogout, ChosenLineParam());
    return;
  }
  LogoutToLogin(0, nullptr);
}

void CMainWnd::LogoutToLogin(int /*code*/, std::wstring* /*message*/) {
  ownDisconnectRunning_ = false;
  // An exit asked for while the logout's disconnection ran wins.
  if (waitingAction_ == WaitingAction::Exit || exitRunning_) {
    logoutRunning_ = false;
    OnConnectionWaitTimer();
    return;
  }
  logoutRunning_ = true;
  Logout();
  trayIcon_.Remove();
  ResetConnectionLook();
  ClearAccountRows();
  SelectPage(PAGE_HOME);
  const bool signedIn = RunLoginWindow(m_hWnd) == 1;
  logoutRunning_ = false;
  if (signedIn)
    ApplyUserInfo();
  else
    ConfirmExit(0, nullptr);
}

void CMainWnd::ResetConnectionLook() {
  if (CControlUI* start = Find(L"start_btn")) {
    manager_.StopAllTimers(start);
    start->SetTag(0);
    start->SetUserData(L"");
    start->SetBkImage(L"img/turn.png");
    start->SetEnabled(true);
    start->SetText(L"点击连接");
    SetLabelColor(start, kGreyText);
    if (auto* button = static_cast<CButtonUI*>(start->QueryByName(L"Button"))) button->SetHotTextColor(kGreyText);
  }
  if (CControlUI* status = Find(L"connect_status_lab")) {
    status->SetText(L"已断开");
    SetLabelColor(status, kStatusText);
  }
  SetText(L"connect_private_tip_lab", L"您的网络连接不是私密的");
  if (CControlUI* clock = Find(L"connect_time")) {
    clock->SetText(L"00:00:00");
    clock->SetTag(0);
    manager_.StopAllTimers(clock);
  }
}
