// The connection control of the home page: the checks before a connect,
// the four looks of the start button with its ring and the connected clock,
// and the handlers the connect, watch and disconnection workers post to.
// Whether the client is connected is IsConnected(), never the look.
#include <cwchar>
#include <string>

#include "client/services/account/ServiceRecords.h"
#include "client/services/account/SignInWorkers.h"
#include "client/services/tunnel/ConnectWorker.h"
#include "client/services/tunnel/SystemProxy.h"
#include "client/services/tunnel/TunnelWatch.h"
#include "client/windows/ConnectClock.h"
#include "client/windows/ControlLookup.h"
#include "client/windows/MainWnd.h"
#include "client/windows/MsgBoxWnd.h"
#include "client/windows/StartRing.h"
#include "client/windows/VipMsgBoxWnd.h"
#include "ui/controls/Button.h"
#include "ui/core/Control.h"
#include "ui/core/Delegate.h"

using namespace VexaUI;

namespace {

const UINT TIMER_CONNECT_CLOCK = 4099;
const UINT TIMER_START_ANIMATION = 4100;
const UINT kClockPeriodMs = 993;
const UINT kRingWaitingMs = 40;
const UINT kRingFinishingMs = 1;
const int kFullRing = 360;

const DWORD kGrey = 0xFFACACAC;
const DWORD kStatusGrey = 0xFF646464;
const DWORD kAccent = 0xFF005FB8;
const DWORD kStartingBlue = 0xFF7EB9EF;

const wchar_t kStarting[] = L"starting";
const wchar_t kStopping[] = L"stopping";

// Text and colours of the button; the disabled colour follows, so a
// disabled look shows the colour it names.
void SetButtonText(CButtonUI* button, const wchar_t* text, DWORD colour, DWORD hotColour) {
  button->SetText(text);
  button->SetTextColor(colour);
  button->SetDisabledTextColor(colour);
  button->SetHotTextColor(hotColour);
}

void SetLabel(CControlUI* control, const wchar_t* text, DWORD colour) {
  if (!control) return;
  control->SetText(text);
  if (CLabelUI* label = AsLabel(control)) label->SetTextColor(colour);
}

bool UserDataIs(const CControlUI* control, const wchar_t* value) {
  return control && control->GetUserData() == value;
}

}  // namespace

void CMainWnd::HookStartButton() {
  CControlUI* button = Find(L"start_btn");
  if (!button) return;
  button->PostPaintHandlers += CDelegateStatic(&CMainWnd::PaintStartArc);
  manager_.AddAfterPaint(button);
  if (CControlUI* root = manager_.GetRoot()) root->Invalidate();
}

bool CMainWnd::PaintStartArc(void* param) {
  auto* button = static_cast<CControlUI*>(param);
  if (!button || button->GetTag() == 0 || !button->IsVisible()) return true;
  CWindowManagerUI* manager = button->GetManager();
  if (!manager) return true;
  DWORD colour;
  if (UserDataIs(button, kStarting))
    colour = kAccent;
  else if (UserDataIs(button, kStopping))
    colour = kGrey;
  else
    return true;
  DrawStartRing(manager->GetOffscreenDC(), button->GetPos(), colour, static_cast<int>(button->GetTag()));
  return true;
}

void CMainWnd::ShowLook(ConnectionLook look) {
  CButtonUI* button = AsButton(Find(L"start_btn"));
  CControlUI* status = Find(L"connect_status_lab");
  CControlUI* privacy = Find(L"connect_private_tip_lab");
  CControlUI* clock = Find(L"connect_time");
  switch (look) {
    case ConnectionLook::Disconnected:
      if (button) {
        manager_.StopAllTimers(button);
        button->SetTag(0);
        button->SetUserData(L"");
        button->SetBkImage(L"img/turn.png");
        // A failed connect's disconnection still running keeps it disabled.
        button->SetEnabled(!backgroundDisconnect_);
        SetButtonText(button, L"点击连接", kGrey, kGrey);
      }
      SetLabel(status, L"已断开", kStatusGrey);
      if (privacy) privacy->SetText(L"您的网络连接不是私密的");
      if (clock) {
        manager_.StopAllTimers(clock);
        clock->SetText(L"00:00:00");
        clock->SetTag(0);
      }
      break;
    case ConnectionLook::Starting:
      SetLabel(status, L"正在检查连接", kStatusGrey);
      if (privacy) privacy->SetText(L"正在保护您的连接");
      if (button) {
        button->SetEnabled(false);
        SetButtonText(button, L"正在启动", kStartingBlue, kStartingBlue);
        button->SetTag(1);
        button->SetUserData(kStarting);
        manager_.StartTimer(button, TIMER_START_ANIMATION, kRingWaitingMs);
      }
      break;
    case ConnectionLook::Connected:
      if (button) {
        manager_.StopAllTimers(button);
        button->SetTag(0);
        button->SetBkImage(L"img/turn_on.png");
        button->SetEnabled(true);
        button->SetUserData(L"");
        SetButtonText(button, L"连接成功", kAccent, kGrey);
      }
      SetLabel(status, L"已连接", kAccent);
      if (privacy) privacy->SetText(L"您的网络连接是私密的");
      if (clock) {
        clockStart_ = ConnectClockTicks();
        manager_.StartTimer(clock, TIMER_CONNECT_CLOCK, kClockPeriodMs);
        clock->SetText(L"00:00:00");
        clock->SetTag(0);
      }
      break;
    case ConnectionLook::Stopping:
      SetLabel(status, L"正在断开连接", kStatusGrey);
      if (privacy) privacy->SetText(L"正在断开私密连接");
      if (button) {
        button->SetEnabled(false);
        SetButtonText(button, L"正在停止", kGrey, kGrey);
        button->SetTag(1);
        button->SetUserData(kStopping);
        manager_.StartTimer(button, TIMER_START_ANIMATION, kRingWaitingMs);
      }
      break;
  }
}

void CMainWnd::OnStartClicked() {
  // Nothing may overlap a connect or a disconnection still under way, nor
  // an exit or a logout.
  if (ConnectionBusy() || exitRunning_ || logoutRunning_) return;
  if (IsConnected())
    StartDisconnect();
  else
    Connect();
}

void CMainWnd::ShowUpgradePrompt(const wchar_t* text) {
  if (ShowVipMsgBox(m_hWnd, text) == 1) OpenPayPage();
}

void CMainWnd::Connect() {
  if (ConnectionBusy()) return;
  const UserInfo user = CopyUserInfo();
  if (LeadingInteger(user.userNumber) < 1) {
    ShowMessageBox(m_hWnd, L"Vexa VPN", L"用户信息缺失，无法加速！请稍后重试", kMessageBoxOneButton, L"确定", L"取消");
    return;
  }
  const NodeInfoList paidLines = GetVipNodeList();
  if (paidLines.empty()) {
    ShowMessageBox(m_hWnd, L"Vexa VPN", L"正在获取线路，请稍后再试", kMessageBoxOneButton, L"确定", L"取消");
    return;
  }
  const int lineId = static_cast<int>(reinterpret_cast<intptr_t>(ChosenLineParam()));
  bool paid = false;
  for (const NodeInfo& line : paidLines) {
    if (line.country_id == lineId) {
      paid = true;
      break;
    }
  }
  if (paid) {
    const UserInfo fresh = CopyUserInfo();
    if (fresh.userType == "free") {
      ShowUpgradePrompt(fresh.expire != 0 ? L"请升级高级会员，解锁高速无限制线路" : L"您的使用时间已过期，请升级高级会员");
      return;
    }
    if (fresh.expire == 0) {
      ShowUpgradePrompt(L"您的使用时间已过期，请续订高级会员");
      return;
    }
  } else if (user.expire == 0) {
    ShowUpgradePrompt(L"您的使用时间已过期，请升级高级会员");
    return;
  }
  ShowLook(ConnectionLook::Starting);
  StartConnectWorker();
}

void CMainWnd::StartConnectWorker() {
  if (workers_.StartThread(&ConnectWorker, ChosenLineParam()) == 0) {
    // No thread, no result: back to where the user started.
    ShowLook(ConnectionLook::Disconnected);
  }
}

void CMainWnd::BeginStopping(WorkerProc disconnectWorker, void* param) {
  // A report about the program being stopped is stale from here on.
  coreHandle_ = 0;
  ShowLook(ConnectionLook::Stopping);
  disconnecting_ = workers_.StartThread(disconnectWorker, param) != 0;
}

void CMainWnd::StartDisconnect() {
  if (ConnectionBusy()) return;
  BeginStopping(&DisconnectWorkerStop, ChosenLineParam());
}

void CMainWnd::SwitchLine(int previousLineId) {
  // A disconnection already under way ends on the line now chosen.
  if (ConnectionBusy()) return;
  BeginStopping(&DisconnectWorkerSwitchLine, reinterpret_cast<void*>(static_cast<intptr_t>(previousLineId)));
}

void CMainWnd::OnConnected(int code, std::wstring* /*message*/) {
  if (CControlUI* button = Find(L"start_btn")) {
    manager_.StopAllTimers(button);
    manager_.StartTimer(button, TIMER_START_ANIMATION, kRingFinishingMs);
  }
  // The code carries the handle's low 32 bits; LONG_PTR takes it back
  // sign-extended, which restores every kernel handle.
  const LONG_PTR handle = reinterpret_cast<LONG_PTR>(ProcessHandleFromCode(code));
  const unsigned watcher = workers_.StartThread(&CoreWatchWorker, reinterpret_cast<HANDLE>(handle));
  if (watcher == 0) {
    // Nobody will wait on the handle, so it is closed here, once.
    CloseHandle(reinterpret_cast<HANDLE>(handle));
    coreHandle_ = 0;
  } else {
    coreHandle_ = handle;
  }
  SetCoreWatcherThreadId(watcher);
}

void CMainWnd::OnConnectFailed(int code, std::wstring* message) {
  if (GetCurrentConnection().connectid > 0) {
    DisableConnectionProxy();
    // The button stays disabled until this disconnection has reported back,
    // so a new connect never overlaps it.
    backgroundDisconnect_ = workers_.StartThread(&DisconnectWorkerAfterFailure, nullptr) != 0;
    if (!backgroundDisconnect_) SettleBackgroundDisconnect();
  }
  ShowLook(ConnectionLook::Disconnected);
  if (code == 400) {
    PostSelf(&CMainWnd::ForceLogout, 0, message);
    return;
  }
  const std::wstring text = message ? *message : std::wstring();
  delete message;
  ShowMessageBox(m_hWnd, L"Vexa VPN", text.c_str(), kMessageBoxOneButton, L"我知道了", L"取消");
}

void CMainWnd::OnBackgroundDisconnected(int /*code*/, std::wstring* /*message*/) {
  backgroundDisconnect_ = false;
  CControlUI* button = Find(L"start_btn");
  if (button && button->GetUserData().IsEmpty()) button->SetEnabled(true);
}

void CMainWnd::OnCoreExited(int code, std::wstring* message) {
  // The report is not shown.
  delete message;
  const LONG_PTR handle = reinterpret_cast<LONG_PTR>(ProcessHandleFromCode(code));
  // A report that arrives while stopping, after a newer program was
  // started, or when nothing is connected any more, is about a program that
  // is already being taken care of.
  // So is one that arrives while the window's own exit, logout or update
  // disconnection is taking the tunnel down already.
  if (!IsConnected() || UserDataIs(Find(L"start_btn"), kStopping) || handle == 0 || handle != coreHandle_ ||
      ownDisconnectRunning_)
    return;
  SetCoreWatcherThreadId(0);
  BeginStopping(&DisconnectWorkerCoreExited, ChosenLineParam());
}

void CMainWnd::OnDisconnected(int /*code*/, std::wstring* /*message*/) {
  disconnecting_ = false;
  if (CControlUI* button = Find(L"start_btn")) {
    manager_.StopAllTimers(button);
    manager_.StartTimer(button, TIMER_START_ANIMATION, kRingFinishingMs);
  }
}

void CMainWnd::ShowErrorBox(int code, std::wstring* message) {
  OnDisconnected(code, nullptr);
  const std::wstring text = message ? *message : std::wstring();
  delete message;
  if (exitConfirmed_) return;
  ShowMessageBox(m_hWnd, L"Vexa VPN", text.c_str(), kMessageBoxOneButton, L"我知道了", L"取消");
}

void CMainWnd::Reconnect(int /*code*/, std::wstring* /*message*/) {
  disconnecting_ = false;
  if (CButtonUI* button = AsButton(Find(L"start_btn"))) {
    manager_.StopAllTimers(button);
    button->SetTag(0);
    button->SetUserData(L"");
    button->SetBkImage(L"img/turn.png");
    button->SetEnabled(true);
    button->SetText(L"点击连接");
  }
  if (CControlUI* clock = Find(L"connect_time")) {
    manager_.StopAllTimers(clock);
    clock->SetText(L"00:00:00");
    clock->SetTag(0);
  }
  ShowLook(ConnectionLook::Starting);
  StartConnectWorker();
}

void CMainWnd::OnStartButtonTimer(WPARAM timerId) {
  if (timerId != TIMER_START_ANIMATION) return;
  CControlUI* button = Find(L"start_btn");
  if (!button) return;
  const bool starting = UserDataIs(button, kStarting);
  const bool stopping = UserDataIs(button, kStopping);
  if (!starting && !stopping) return;
  const UINT_PTR angle = button->GetTag() + 1;
  if (angle < static_cast<UINT_PTR>(kFullRing)) {
    button->SetTag(angle);
    button->RequestLayout();
    return;
  }
  // The look changes only once a full ring has been drawn and the workers
  // agree: connected for the start; for the stop, not connected and the
  // disconnection has reported back.
  if (starting && IsConnected()) {
    ShowLook(ConnectionLook::Connected);
  } else if (stopping && !IsConnected() && !disconnecting_) {
    ShowLook(ConnectionLook::Disconnected);
  } else {
    button->SetTag(kFullRing - 1);
  }
}

void CMainWnd::OnConnectClockTimer(WPARAM timerId) {
  if (timerId != TIMER_CONNECT_CLOCK) return;
  CControlUI* clock = Find(L"connect_time");
  if (!clock) return;
  // From the start tick, so late or merged timer ticks never make it drift.
  const ULONGLONG now = ConnectClockTicks();
  const long long seconds = now > clockStart_ ? static_cast<long long>((now - clockStart_) / 1000) : 0;
  clock->SetTag(static_cast<UINT_PTR>(seconds));
  wchar_t text[32] = {};
  std::swprintf(text, 32, L"%lld:%02d:%02d", seconds / 3600, static_cast<int>(seconds / 60 % 60),
                static_cast<int>(seconds % 60));
  clock->SetText(text);
}

void CMainWnd::OnStartButtonHover(bool entered) {
  CButtonUI* button = AsButton(Find(L"start_btn"));
  // Only the connected look answers the mouse.
  if (!button || !IsConnected() || !button->GetUserData().IsEmpty() || !button->IsEnabled()) return;
  if (entered)
    SetButtonText(button, L"点击断开", kGrey, kGrey);
  else
    SetButtonText(button, L"连接成功", kAccent, kGrey);
}
