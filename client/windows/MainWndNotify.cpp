// The main window's notifications: window buttons, page tabs and the two
// switches. The connection, account, link and list notifications join this
// table with their pages.
#include <string>

#include "client/services/account/ServiceRecords.h"
#include "client/services/system/AutoStart.h"
#include "client/windows/MainWnd.h"
#include "client/windows/WebLinks.h"
#include "ui/controls/Option.h"
#include "ui/controls/TabLayout.h"
#include "ui/core/Control.h"

using namespace VexaUI;

namespace {

const wchar_t kSettingsFile[] = L"configuration.ini";
const wchar_t kAutoStartValue[] = L"Vexa VPN";

struct PageTab {
  const wchar_t* option;
  int page;
};

const PageTab kPageTabs[] = {
    {L"home_opt", PAGE_HOME},        {L"my_opt", PAGE_MY_ACCOUNT},   {L"msgcenter_opt", PAGE_MESSAGE_CENTER},
    {L"lost_opt", PAGE_LOST_CONTACT}, {L"set_opt", PAGE_SETTINGS},
};

void WriteSetting(const wchar_t* key, const wchar_t* value) {
  WritePrivateProfileStringW(L"config", key, value, (ProgramDirectory + kSettingsFile).c_str());
}

std::wstring RunningProgramPath() {
  wchar_t path[512] = {};
  GetModuleFileNameW(nullptr, path, 512);
  return path;
}

}  // namespace

void CMainWnd::SelectPage(int page) {
  CControlUI* control = Find(L"maintab");
  auto* tab = control ? static_cast<CTabLayoutUI*>(control->QueryByName(L"TabLayout")) : nullptr;
  if (tab) tab->SelectItem(page, true);
}

void CMainWnd::OnNotify(TNotifyMsg& msg) {
  if (msg.sType == L"windowinit") {
    OnWindowInit();
    return;
  }
  if (!msg.pSender) return;
  const CUIString name = msg.pSender->GetName();
  if (msg.sType == L"click") {
    if (name == L"loading_close_btn") {
      Close(0);
    } else if (name == L"close_btn") {
      Show(false, true);
    } else if (name == L"min_btn") {
      ShowWindow(m_hWnd, SW_MINIMIZE);
    } else if (name == L"go_switch_user") {
      SwitchAccount();
    } else if (name == L"check_version") {
      CheckVersion();
    }
    return;
  }
  if (msg.sType == L"link") {
    if (name == L"msg_center_text") OpenWebPageWithToken(msg.pSender->GetUserData().GetData());
    return;
  }
  if (msg.sType == L"timer") {
    if (name == L"main_page" && msg.wParam == TIMER_CONNECTION_WAIT) OnConnectionWaitTimer();
    return;
  }
  if (msg.sType != L"selectchanged") return;
  for (const PageTab& tab : kPageTabs) {
    if (name == tab.option) {
      SelectPage(tab.page);
      return;
    }
  }
  if (name == L"proxy_mode_opt") {
    COptionUI* option = FindOption(L"proxy_mode_opt");
    const bool global = option && option->IsSelected();
    WriteSetting(L"global_mode", global ? L"1" : L"0");
    if (CControlUI* status = Find(L"proxy_mode_opt_status")) {
      status->SetText(global ? L"on" : L"off");
      status->SetEnabled(global);
    }
  } else if (name == L"boot_system_opt") {
    COptionUI* option = FindOption(L"boot_system_opt");
    const bool on = option && option->IsSelected();
    if (CControlUI* status = Find(L"boot_system_opt_status")) {
      status->SetText(on ? L"on" : L"off");
      status->SetEnabled(on);
    }
    WriteSetting(L"open_boot_system", on ? L"1" : L"0");
    if (on)
      SetAutoStart(kAutoStartValue, RunningProgramPath());
    else
      RemoveAutoStart(kAutoStartValue, L"");
  }
}
