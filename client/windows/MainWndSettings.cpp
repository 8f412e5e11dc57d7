// The settings page's two switches: the routing mode (global_mode, used
// from the next connection) and starting with Windows (open_boot_system and
// the machine's Run value), both kept in configuration.ini.
#include <string>

#include "client/services/account/ServiceRecords.h"
#include "client/services/system/AutoStart.h"
#include "client/services/system/SettingsFile.h"
#include "client/windows/MainWnd.h"
#include "ui/controls/Option.h"
#include "ui/core/Control.h"

using namespace VexaUI;

namespace {

const wchar_t kAutoStartValue[] = L"Vexa VPN";
// The program's path is read into a buffer of this many characters.
const DWORD kModulePathChars = 512;

// A failed write is not reported: the switch shows what was chosen.
void WriteSetting(const wchar_t* key, bool on)
{
    WritePrivateProfileStringW(L"config", key, on ? L"1" : L"0", SettingsFilePath().c_str());
}

// The running program quoted, as the Run value holds it: the install path
// has spaces. False when the path did not fit the buffer, since a cut path
// would start some other program.
bool AutoStartCommand(std::wstring& command)
{
    wchar_t path[kModulePathChars] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, kModulePathChars);
    if (length == 0 || length >= kModulePathChars) return false;
    command = L"\"" + std::wstring(path, length) + L"\"";
    return true;
}

// "on" and enabled, or "off" and disabled.
void ShowSwitchStatus(CControlUI* status, bool on)
{
    if (!status) return;
    status->SetText(on ? L"on" : L"off");
    status->SetEnabled(on);
}

}  // namespace

void CMainWnd::OnRoutingSwitch()
{
    COptionUI* option = FindOption(L"proxy_mode_opt");
    if (!option) return;
    const bool global = option->IsSelected();
    WriteSetting(L"global_mode", global);
    ShowSwitchStatus(Find(L"proxy_mode_opt_status"), global);
}

void CMainWnd::OnAutoStartSwitch()
{
    COptionUI* option = FindOption(L"boot_system_opt");
    if (!option) return;
    bool on = option->IsSelected();
    std::wstring command;
    // Switched off, the value goes whatever program it names.
    const bool changed = on ? AutoStartCommand(command) && SetAutoStart(kAutoStartValue, command)
                            : RemoveAutoStart(kAutoStartValue, L"");
    if (!changed) {
        // The Run value is as it was, and so is the switch.
        on = !on;
        option->Select(on, false);
    }
    ShowSwitchStatus(Find(L"boot_system_opt_status"), on);
    WriteSetting(L"open_boot_system", on);
}
