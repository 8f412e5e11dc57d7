// From the first "windowinit" to the main page: the status request, the
// guest sign-in of the device, entering the main view and setting up the
// main page. The version check, the login window, the account texts and the
// lists join these steps with their windows and pages.
#include <string>

#include "client/services/account/AccountWorkers.h"
#include "client/services/account/NodeList.h"
#include "client/services/account/ServiceRecords.h"
#include "client/services/account/SignInWorkers.h"
#include "client/services/api/ApiRequest.h"
#include "client/services/api/StatusWorkers.h"
#include "client/services/common/FileUtil.h"
#include "client/services/common/Registry.h"
#include "client/services/common/TextUtil.h"
#include "client/services/tunnel/SystemProxy.h"
#include "client/windows/MainWnd.h"
#include "client/windows/MsgBoxWnd.h"
#include "client/windows/resource.h"
#include "ui/controls/Option.h"
#include "ui/controls/TabLayout.h"
#include "ui/core/Control.h"

using namespace VexaUI;

namespace {

const int kMainViewWidth = 708;
const int kMainViewHeight = 568;

std::wstring ReadClientValue(const wchar_t* name) {
  std::wstring value;
  ReadRegistryValue(HKEY_CURRENT_USER, kClientRegistryKey, name, REG_SZ, value);
  return value;
}

// REG_SZ without the terminating zero, as the client's values are kept.
void WriteClientValue(const wchar_t* name, const std::wstring& value) {
  WriteRegistryValue(HKEY_CURRENT_USER, kClientRegistryKey, name, REG_SZ, value.c_str(),
                     static_cast<DWORD>(value.size() * sizeof(wchar_t)));
}

int ReadSetting(const wchar_t* key) {
  return static_cast<int>(
      GetPrivateProfileIntW(L"config", key, 0, (ProgramDirectory + L"configuration.ini").c_str()));
}

}  // namespace

void CMainWnd::OnWindowInit() {
  SetIcon(IDI_WINDOW_ICON);
  SetForegroundWindow(m_hWnd);
  BringWindowToTop(m_hWnd);
  DisableConnectionProxy();
  CreateDirectoryRecursive(ProgramDirectory + L"cache");
  if (ProgramDirectory.find(L"\\Favorites\\") != std::wstring::npos) {
    ShowMessageBox(m_hWnd, L"Vexa VPN", L"Cannot run in favorites！", kMessageBoxOneButton, L"确定", L"取消");
    PostSelf(&CMainWnd::ConfirmExit);
    return;
  }
  const std::wstring lastId = ReadClientValue(L"lastid");
  SetText(L"anonymityID_lab", lastId.c_str());
  wchar_t account[256] = {};
  swprintf(account, 256, L"Account ID：%ls", lastId.c_str());
  SetText(L"accountid_lab", account);
  workers_.StartThread(&StatusWorker, nullptr);
}

void CMainWnd::OnStatusOk(int /*code*/, std::wstring* /*message*/) {
  // The message slot carries the global StatusInfo: nothing to free.
  if (ReadClientValue(L"account").empty()) {
    SetText(L"loading_tip", L"正在进行游客登录");
    workers_.StartThread(&AutoLoginWorker, nullptr);
  }
  // A stored account signs in through the login window.
}

void CMainWnd::OnStatusFailed(int code, std::wstring* message) {
  const std::wstring text = message ? *message : std::wstring();
  delete message;
  SetText(L"loading_tip", text.c_str());
  if (code == 1) {
    if (ShowMessageBox(m_hWnd, L"Vexa VPN", text.c_str(), kMessageBoxOneButton, L"打开网址", L"取消") ==
        kMessageBoxFirst) {
      const std::wstring site = ReadClientValue(L"officialwebsite");
      if (!site.empty()) ShellExecuteW(nullptr, L"open", site.c_str(), L"", L"", SW_SHOWNORMAL);
    }
  } else {
    ShowMessageBox(m_hWnd, L"Vexa VPN", text.c_str(), kMessageBoxOneButton, L"确定", L"取消");
  }
  ConfirmExit(0, nullptr);
}

void CMainWnd::OnAutoLoginOk(int /*code*/, std::wstring* /*message*/) { ApplyUserInfo(); }

void CMainWnd::OnAutoLoginFailed(int /*code*/, std::wstring* message) {
  DeleteRegistryValue(HKEY_CURRENT_USER, kClientRegistryKey, L"pwd");
  const std::wstring text = message ? *message : std::wstring();
  delete message;
  SetText(L"loading_tip", text.c_str());
  // The login window is offered next.
}

void CMainWnd::ApplyUserInfo() {
  const UserInfo user = CopyUserInfo();
  EnterMainView();
  WriteClientValue(L"lastid", Utf8ToWide(user.userNumber));
  WriteClientValue(L"token", Utf8ToWide(user.accessToken));
  workers_.StartThread(&NodeListWorker, nullptr);
  workers_.StartThread(&DeviceListWorker, nullptr);
}

void CMainWnd::EnterMainView() {
  trayIcon_.Add(L"Vexa VPN", m_hWnd);
  RECT work = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  SetWindowPos(m_hWnd, nullptr, (work.right - work.left - kMainViewWidth) / 2,
               (work.bottom - work.top - kMainViewHeight) / 2, kMainViewWidth, kMainViewHeight, SWP_NOZORDER);
  PostSelf(&CMainWnd::SetupMainPage);
}

void CMainWnd::SetupMainPage(int /*code*/, std::wstring* /*message*/) {
  if (CControlUI* loading = Find(L"loading_page")) loading->SetVisible(false);
  if (CControlUI* main = Find(L"main_page")) main->SetVisible(true);
  CControlUI* tab = Find(L"maintab");
  mainTab_ = tab ? static_cast<CTabLayoutUI*>(tab->QueryByName(L"TabLayout")) : nullptr;
  SetText(L"version_lab", Utf8ToWide(kClientVersion).c_str());

  const struct {
    const wchar_t* option;
    const wchar_t* status;
    const wchar_t* key;
  } switches[] = {
      {L"boot_system_opt", L"boot_system_opt_status", L"open_boot_system"},
      {L"proxy_mode_opt", L"proxy_mode_opt_status", L"global_mode"},
  };
  for (const auto& s : switches) {
    const bool on = ReadSetting(s.key) == 1;
    if (CControlUI* status = Find(s.status)) {
      status->SetText(on ? L"on" : L"off");
      status->SetEnabled(on);
    }
    // Notifies only on a change, which writes the setting back.
    if (COptionUI* option = FindOption(s.option)) option->Select(on, true);
  }
  HookStartButton();
}

void CMainWnd::LaunchUpdater() {}
