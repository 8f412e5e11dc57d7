// The main window's notification table as a signed-in user meets it: each
// page tab and page button, the window buttons, the copy buttons with their
// 5 s rest, the links (what the shell was asked to open, recorded by the
// probe instead of opened, and the access token they carry), the routing
// switch beside the tray menu's choice, and starting with Windows (the
// machine's Run value and configuration.ini, at start-up and by the switch).
#include <aclapi.h>

#include <functional>
#include <string>
#include <vector>

#include "SignInScenario.h"

namespace clienttest {
namespace {

const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kRunValue[] = L"Vexa VPN";
const wchar_t kOurCommand[] = L"\"C:\\Program Files\\Vexa VPN\\Vexa VPN.exe\"";
const wchar_t kOtherCommand[] = L"\"C:\\Program Files\\Other\\other.exe\" --tray";
const wchar_t kSupportAddress[] = L"support@vexavpn.com";
const UINT kTrayMessage = 2034;
const UINT kTrayId = 1000;
// Characters a query value must escape, in every token the service issues.
const char kTokenSuffix[] = "+/=&% x";

// Shown and placed: a control comes up visible before the window's next
// layout places it; until then it sits at (0, 0), where clicks and hit tests
// at its centre miss it.
bool Shown(const vexatest::ControlState& s)
{
    return s.found && s.visible && s.pos.right > s.pos.left;
}

// The token as a query value: everything but letters, digits and "-._~"
// as %XX of its UTF-8 bytes.
std::wstring QueryValue(const std::string& text)
{
    std::wstring out;
    for (unsigned char c : text) {
        if (isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<wchar_t>(c);
        } else {
            wchar_t hex[4] = {};
            swprintf(hex, 4, L"%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::wstring Widen(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

class ClientPagesTest : public ClientFixture {
protected:
    void TearDown() override
    {
        SetRunValue(nullptr);
        ClientFixture::TearDown();
    }

    // The client's Run value; false when there is none.
    static bool RunValue(std::wstring& out)
    {
        out.clear();
        wchar_t data[1024] = {};
        DWORD bytes = sizeof(data) - sizeof(wchar_t);
        DWORD type = 0;
        if (RegGetValueW(HKEY_LOCAL_MACHINE, kRunKey, kRunValue, RRF_RT_ANY, &type, data, &bytes) != ERROR_SUCCESS)
            return false;
        EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
        out = data;
        return true;
    }
    // Writes (or with null deletes) the Run value as another program would.
    static void SetRunValue(const wchar_t* command)
    {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr));
        if (command)
            RegSetValueExW(key, kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command),
                           static_cast<DWORD>((wcslen(command) + 1) * sizeof(wchar_t)));
        else
            RegDeleteValueW(key, kRunValue);
        RegCloseKey(key);
    }
    // Lets nobody write under the Run key (as for a user without the rights
    // the client asks for), or gives the rights back.
    static void DenyRunKeyWrites(bool deny)
    {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, READ_CONTROL | WRITE_DAC, &key));
        static PSECURITY_DESCRIPTOR saved = nullptr;
        if (deny) {
            PACL oldDacl = nullptr;
            ASSERT_EQ(ERROR_SUCCESS, GetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                                     &oldDacl, nullptr, &saved));
            EXPLICIT_ACCESSW denyAll = {};
            denyAll.grfAccessPermissions = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | DELETE;
            denyAll.grfAccessMode = DENY_ACCESS;
            denyAll.grfInheritance = NO_INHERITANCE;
            denyAll.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
            denyAll.Trustee.ptstrName = const_cast<wchar_t*>(L"EVERYONE");
            PACL newDacl = nullptr;
            ASSERT_EQ(ERROR_SUCCESS, SetEntriesInAclW(1, &denyAll, oldDacl, &newDacl));
            EXPECT_EQ(ERROR_SUCCESS, SetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                                     newDacl, nullptr));
            LocalFree(newDacl);
        } else if (saved) {
            BOOL present = FALSE, defaulted = FALSE;
            PACL dacl = nullptr;
            GetSecurityDescriptorDacl(saved, &present, &dacl, &defaulted);
            EXPECT_EQ(ERROR_SUCCESS, SetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                                     dacl, nullptr));
            LocalFree(saved);
            saved = nullptr;
        }
        RegCloseKey(key);
    }

    std::string Setting(const wchar_t* key)
    {
        wchar_t value[16] = {};
        GetPrivateProfileStringW(L"config", key, L"", value, 16, Installed(L"configuration.ini").c_str());
        return std::string(value, value + wcslen(value));
    }

    void Show(const wchar_t* tab, const wchar_t* page)
    {
        ASSERT_TRUE(driver.Click(window, tab)) << testing::PrintToString(std::wstring(tab));
        ASSERT_TRUE(driver.WaitForControl(window, page, &Shown)) << testing::PrintToString(std::wstring(page));
    }

    // The switch's option, its status label and its setting (not read
    // without a key).
    void ExpectSwitch(const wchar_t* option, bool on, const wchar_t* key)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(option)));
        EXPECT_EQ(on, driver.Query(window, option).selected);
        const vexatest::ControlState status = driver.Query(window, std::wstring(option) + L"_status");
        EXPECT_EQ(on ? L"on" : L"off", status.text);
        EXPECT_EQ(on, status.enabled);
        if (key) {
            EXPECT_EQ(on ? "1" : "0", Setting(key));
        }
    }

    // Clicks the control and waits until the window has handled the click:
    // a page shown after it means the messages before were handled too.
    void ClickAndSettle(const wchar_t* control, const wchar_t* tab, const wchar_t* page)
    {
        ASSERT_TRUE(driver.Click(window, control));
        Show(tab, page);
    }

    void ClickSwitch(const wchar_t* option, bool expectSelected)
    {
        ASSERT_TRUE(driver.Click(window, option));
        ASSERT_TRUE(vexatest::PumpUntil([&] { return driver.Query(window, option).selected == expectSelected; }));
    }

    HWND window = nullptr;
};

TEST_F(ClientPagesTest, EveryPageLinkAndCopyButtonActsAsItsRowSays)
{
    ASSERT_TRUE(ServeFixture(svc, "/ads/banner.png", L"ad_banner.png"));
    Json::Value ad;
    ad["ad"]["adImg"] = ServiceUrl(svc, "/ads/banner.png");
    ad["ad"]["adimgUrl"] = "https://vexa.test/promo?id=7";
    ASSERT_TRUE(vexatest::ApiSetup(svc, Compact(ad)));
    ASSERT_TRUE(vexatest::ApiSetup(svc, R"({"token_suffix": "+/=&% x", "status": {
      "userCancel": "1", "termsUrl": "https://vexa.test/terms?", "payUrl": "https://pay.vexa.test/pay?plan=year",
      "serviceUrl": "https://vexa.test/service", "privacyUrl": "file:///C:/windows/notepad.exe",
      "mainUrl": "HTTPS://vexa.test/", "lossUrl": "ftp://vexa.test/lost",
      "notice": "本周六凌晨维护", "noticeUrl": "https://vexa.test/notice"}})"));
    ASSERT_TRUE(StartClient());
    window = MainWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(WaitForMainPage(window));
    EXPECT_TRUE(ShellCalls().empty()) << "opened something at start-up";

    const Json::Value state = vexatest::ApiCall(svc, "api_state");
    ASSERT_EQ(1u, state["tokens"].size());
    const std::string token = state["tokens"][0].asString();
    ASSERT_NE(std::string::npos, token.find(kTokenSuffix));
    const std::wstring verify = L"verify=" + QueryValue(token);
    const std::wstring userNumber = Widen(state["users"][0]["userNumber"].asString());

    // Links: the control clicked (on the page shown first) and what the shell
    // was asked to open; empty when nothing may be opened. Every row is
    // followed by the official web site's button, so a refused link shows as
    // that one alone.
    const std::wstring website = L"HTTPS://vexa.test/";
    const struct {
        const wchar_t* page;
        const wchar_t* click;
        std::wstring opened;
    } links[] = {
        // The URL ends in "?": the token follows directly.
        {L"set_opt", L"go_tos", L"https://vexa.test/terms?" + verify},
        // A URL with a query: "&" first.
        {L"home_opt", L"buy_btn", L"https://pay.vexa.test/pay?plan=year&" + verify},
        {L"home_opt", L"expire_tip", L"https://pay.vexa.test/pay?plan=year&" + verify},
        {L"home_opt", L"ads_btn", L"https://vexa.test/promo?id=7&" + verify},
        // No "?": one is added.
        {L"my_opt", L"contact_service", L"https://vexa.test/service?" + verify},
        {L"lost_opt", L"go_contact_service", L"https://vexa.test/service?" + verify},
        // Not a web page: nothing is started, token or not.
        {L"set_opt", L"go_privacy_policy", L""},
        {L"lost_opt", L"forever_url", L""},
        // The official web site goes without the token, as it is.
        {L"lost_opt", L"go_official_website", website},
    };
    for (const auto& row : links) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.click)));
        const size_t before = ShellCalls().size();
        ASSERT_TRUE(driver.Click(window, row.page));
        ASSERT_TRUE(driver.WaitForControl(window, row.click, &Shown));
        ASSERT_TRUE(driver.Click(window, row.click));
        Show(L"lost_opt", L"lost_page");
        ASSERT_TRUE(driver.Click(window, L"go_official_website"));
        std::vector<ShellCall> calls;
        const size_t expected = before + (row.opened.empty() ? 1 : 2);
        ASSERT_TRUE(vexatest::PumpUntil([&] {
            calls = ShellCalls();
            return calls.size() >= expected;
        }));
        ASSERT_EQ(expected, calls.size());
        EXPECT_EQ(website, calls.back().file);
        const ShellCall& call = calls[before];
        if (!row.opened.empty()) {
            EXPECT_EQ(row.opened, call.file);
        }
        EXPECT_EQ(L"open", call.verb);
        EXPECT_EQ(L"", call.parameters);
        EXPECT_EQ(L"", call.directory);
        EXPECT_EQ(SW_SHOWNORMAL, call.show);
    }

    // The copy buttons rest for 5 s after a copy: a window timer of that
    // period, which the test build holds (holdtimers) so that a slow machine
    // cannot end a rest before the test has looked at it, and fires once the
    // test has.
    const auto Rests = [&] {
        int n = 0;
        for (const auto& t : driver.Ask(window, L"timers"))
            if (t.first.rfind(L"timer", 0) == 0 && t.second.substr(t.second.find_last_of(L',') + 1) == L"5000") ++n;
        return n;
    };
    ASSERT_EQ(L"1", driver.Ask(window, L"holdtimers\n5000")[L"ok"]);
    Show(L"home_opt", L"home_page");
    ASSERT_TRUE(driver.Click(window, L"copy_accountid_btn"));
    ASSERT_TRUE(driver.WaitForControl(window, L"copy_accountid_btn",
                                      [](const vexatest::ControlState& s) { return !s.enabled; }));
    EXPECT_EQ(userNumber, vexatest::ClientDriver::ClipboardText());
    EXPECT_EQ(1, Rests()) << "one rest of 5000 ms";
    // Meanwhile a second click copies nothing. (The system's clipboard sync
    // may still hold the clipboard for a moment after the copy.)
    ASSERT_TRUE(vexatest::PumpUntil([] { return OpenClipboard(nullptr) != FALSE; }));
    EmptyClipboard();
    CloseClipboard();
    ClickAndSettle(L"copy_accountid_btn", L"my_opt", L"my_page");
    EXPECT_EQ(L"", vexatest::ClientDriver::ClipboardText());
    EXPECT_FALSE(driver.Query(window, L"copy_accountid_btn").enabled);
    EXPECT_EQ(L"1", driver.Ask(window, L"firetimer\n5000")[L"fired"]);
    EXPECT_TRUE(vexatest::PumpUntil([&] { return driver.Query(window, L"copy_accountid_btn").enabled; }))
        << "the account button stayed disabled";
    EXPECT_EQ(0, Rests());

    Show(L"lost_opt", L"lost_page");
    ASSERT_TRUE(driver.Click(window, L"go_connect_email"));
    ASSERT_TRUE(driver.WaitForControl(window, L"copy_successed_tip", &Shown));
    EXPECT_FALSE(driver.Query(window, L"go_connect_email").visible);
    EXPECT_EQ(kSupportAddress, vexatest::ClientDriver::ClipboardText());
    EXPECT_EQ(kSupportAddress, driver.Query(window, L"connect_email_lab").text);
    EXPECT_EQ(1, Rests()) << "one rest of 5000 ms";
    EXPECT_EQ(L"1", driver.Ask(window, L"firetimer\n5000")[L"fired"]);
    EXPECT_TRUE(vexatest::PumpUntil([&] { return driver.Query(window, L"go_connect_email").visible; }))
        << "the address button stayed hidden";
    EXPECT_FALSE(driver.Query(window, L"copy_successed_tip").visible);
    EXPECT_EQ(0, Rests());
    ASSERT_EQ(L"1", driver.Ask(window, L"holdtimers\n0")[L"ok"]);

    // Pages: the control clicked and the page it shows (maintab's index in
    // the comment).
    const struct {
        const wchar_t* click;
        const wchar_t* page;
    } pages[] = {
        {L"my_opt", L"my_page"},                  // 1
        {L"go_device_list_btn", L"device_page"},  // 6
        {L"return_my_page", L"my_page"},          // 1
        {L"msgcenter_opt", L"msgcenter_page"},    // 2
        {L"lost_opt", L"lost_page"},              // 3
        {L"set_opt", L"set_page"},                // 4
        {L"home_opt", L"home_page"},              // 0
        {L"go_select_line", L"line_page"},        // 5
        {L"return_home_page", L"home_page"},      // 0
    };
    const wchar_t* const allPages[] = {L"home_page", L"my_page",   L"msgcenter_page", L"lost_page",
                                       L"set_page",  L"line_page", L"device_page"};
    for (const auto& row : pages) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.click)));
        Show(row.click, row.page);
        for (const wchar_t* page : allPages)
            EXPECT_EQ(lstrcmpW(page, row.page) == 0, driver.Query(window, page).visible);
        Snapshot(std::wstring(L"page-") + row.page);
    }

    // The notice's link in the message centre: a click on its second line.
    Show(L"msgcenter_opt", L"msgcenter_page");
    const vexatest::ControlState notice = driver.Query(window, L"msg_center_text");
    ASSERT_TRUE(notice.visible);
    EXPECT_EQ(L"https://vexa.test/notice", notice.userdata);
    const size_t before = ShellCalls().size();
    const LPARAM onLink = MAKELPARAM(notice.pos.left + 40, notice.pos.top + 30);
    PostMessageW(window, WM_MOUSEMOVE, 0, onLink);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, onLink);
    PostMessageW(window, WM_LBUTTONUP, 0, onLink);
    std::vector<ShellCall> calls;
    EXPECT_TRUE(vexatest::PumpUntil([&] {
        calls = ShellCalls();
        return calls.size() > before;
    }));
    if (calls.size() > before) {
        EXPECT_EQ(L"https://vexa.test/notice?" + verify, calls[before].file);
    }

    // Window buttons: close hides to the tray, whose click shows it again;
    // minimise minimises.
    ASSERT_TRUE(driver.Click(window, L"close_btn"));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsWindowVisible(window); }));
    EXPECT_TRUE(Running());
    ASSERT_TRUE(PostMessageW(window, kTrayMessage, kTrayId, WM_LBUTTONUP));
    EXPECT_TRUE(vexatest::PumpUntil([&] { return IsWindowVisible(window) != FALSE; }));
    ASSERT_TRUE(driver.Click(window, L"min_btn"));
    EXPECT_TRUE(vexatest::PumpUntil([&] { return IsIconic(window) != FALSE; }));
    ShowWindow(window, SW_RESTORE);
    ASSERT_TRUE(vexatest::PumpUntil([&] { return !IsIconic(window); }));
}

TEST_F(ClientPagesTest, TheRoutingSwitchAndTheTrayMenuWriteTheSameSetting)
{
    ASSERT_TRUE(StartClient());
    window = MainWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(WaitForMainPage(window));
    // The line list's choice is written to the same file: first, so that the
    // file is compared with nothing else changing it.
    ASSERT_TRUE(vexatest::PumpUntil([&] { return !Setting(L"line").empty(); }));
    Show(L"set_opt", L"set_page");
    ExpectSwitch(L"proxy_mode_opt", false, nullptr);
    EXPECT_EQ("", Setting(L"global_mode")) << "the layout and the missing setting agree";

    ClickSwitch(L"proxy_mode_opt", true);
    ExpectSwitch(L"proxy_mode_opt", true, L"global_mode");
    const std::string byOption = vexatest::ReadFileBytes(Installed(L"configuration.ini"));
    ClickSwitch(L"proxy_mode_opt", false);
    ExpectSwitch(L"proxy_mode_opt", false, L"global_mode");

    // The tray menu's "全局代理" (its first item) while the switch is off.
    HWND menu = OpenTrayMenu(window, client.dwProcessId);
    ASSERT_NE(nullptr, menu);
    const std::vector<vexatest::MenuItem> items = driver.LastMenu(window);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(L"全局代理", items[0].text);
    ASSERT_TRUE(PickFromTrayMenu(window, menu, 0));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return driver.Query(window, L"proxy_mode_opt").selected; }));
    ExpectSwitch(L"proxy_mode_opt", true, L"global_mode");
    EXPECT_EQ(byOption, vexatest::ReadFileBytes(Installed(L"configuration.ini")));
}

TEST_F(ClientPagesTest, StartingWithWindowsFollowsTheSettingAndTheSwitch)
{
    std::wstring value;
    // Start-up with the setting on and no Run value: the switch's selection
    // raises its notification, which writes the value, quoted.
    SetRunValue(nullptr);
    ASSERT_TRUE(
        WritePrivateProfileStringW(L"config", L"open_boot_system", L"1", Installed(L"configuration.ini").c_str()));
    ASSERT_TRUE(StartClient());
    window = MainWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(WaitForMainPage(window));
    ASSERT_TRUE(RunValue(value));
    EXPECT_EQ(kOurCommand, value);
    Show(L"set_opt", L"set_page");
    ExpectSwitch(L"boot_system_opt", true, L"open_boot_system");

    // Off: the value goes. On again over another program's value: ours
    // replaces it. Off while another program's path is stored: it goes too.
    ClickSwitch(L"boot_system_opt", false);
    ExpectSwitch(L"boot_system_opt", false, L"open_boot_system");
    EXPECT_FALSE(RunValue(value));
    SetRunValue(kOtherCommand);
    ClickSwitch(L"boot_system_opt", true);
    ExpectSwitch(L"boot_system_opt", true, L"open_boot_system");
    ASSERT_TRUE(RunValue(value));
    EXPECT_EQ(kOurCommand, value);
    SetRunValue(kOtherCommand);
    ClickSwitch(L"boot_system_opt", false);
    ExpectSwitch(L"boot_system_opt", false, L"open_boot_system");
    EXPECT_FALSE(RunValue(value));

    // The value cannot be written: the switch goes back and says so.
    DenyRunKeyWrites(true);
    ClickAndSettle(L"boot_system_opt", L"home_opt", L"home_page");
    DenyRunKeyWrites(false);
    Show(L"set_opt", L"set_page");
    ExpectSwitch(L"boot_system_opt", false, L"open_boot_system");
    EXPECT_FALSE(RunValue(value));
    // Nor deleted: it stays on.
    ClickSwitch(L"boot_system_opt", true);
    DenyRunKeyWrites(true);
    ClickAndSettle(L"boot_system_opt", L"home_opt", L"home_page");
    DenyRunKeyWrites(false);
    Show(L"set_opt", L"set_page");
    ExpectSwitch(L"boot_system_opt", true, L"open_boot_system");
    ASSERT_TRUE(RunValue(value));
    EXPECT_EQ(kOurCommand, value);

    // The next start with the setting off and the layout's switch off as
    // well: they agree, so nothing is written, not even another program's
    // value is touched.
    ASSERT_NO_FATAL_FAILURE(ExitFromTrayAndForgetProcess(window));
    SetRunValue(kOtherCommand);
    ASSERT_TRUE(
        WritePrivateProfileStringW(L"config", L"open_boot_system", L"0", Installed(L"configuration.ini").c_str()));
    const std::string settings = vexatest::ReadFileBytes(Installed(L"configuration.ini"));
    ASSERT_TRUE(StartClient());
    window = MainWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_TRUE(WaitForMainPage(window));
    Show(L"set_opt", L"set_page");
    ExpectSwitch(L"boot_system_opt", false, L"open_boot_system");
    ASSERT_TRUE(RunValue(value));
    EXPECT_EQ(kOtherCommand, value);
    EXPECT_EQ(settings, vexatest::ReadFileBytes(Installed(L"configuration.ini")));
}

}  // namespace
}  // namespace clienttest
