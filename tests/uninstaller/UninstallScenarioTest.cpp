// The uninstaller as a user runs it, under Wine with a real display: a
// prepared installation in the prefix, the program started from the install
// folder, its confirmation box answered, its progress watched until the
// window closes, and then what is left checked.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScenarioSupport.h"
#include "UninstallProbeProtocol.h"
#include "client/services/tunnel/SystemProxy.h"

namespace {

using namespace unins;

// The listed entries of the usual installation, relative to the client's folder.
const char kUsualList[] = R"([
  // written by the installer
  {"name": "Vexa VPN.exe"},
  {"name": "core.exe"},
  {"name": "libcurl.dll"},
  {"name": "res"},
  {"name": "configuration.ini"},
  {"name": "uninstall.exe"},
  {"name": "uninstall.dat"}
])";

class UninstallScenario : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(::FindWindowW(L"CMainWnd", kTitle) == nullptr); }

    // The usual installation under "C:\Program Files\Vexa VPN\".
    void PrepareUsual(const std::wstring& program, const char* list = kUsualList)
    {
        in.Clean();
        const std::wstring installFolder = in.programFiles + L"Vexa VPN\\";
        ASSERT_TRUE(in.Prepare(program, list, installFolder, installFolder));
        ASSERT_TRUE(Install::WriteFile(installFolder + L"libcurl.dll"));
        ASSERT_TRUE(Install::WriteFile(installFolder + L"configuration.ini", "[config]\r\nline=0\r\n"));
        ASSERT_TRUE(Install::WriteFile(installFolder + L"res\\main.png"));
        ASSERT_TRUE(Install::WriteFile(installFolder + L"res\\flags\\cn.png"));
        ASSERT_TRUE(Install::WriteFile(installFolder + L"res\\flags\\us.png"));
        ASSERT_TRUE(::CopyFileW(SleeperExe().c_str(), (installFolder + L"Vexa VPN.exe").c_str(), FALSE));
        ASSERT_TRUE(::CopyFileW(SleeperExe().c_str(), (installFolder + L"core.exe").c_str(), FALSE));
        ASSERT_TRUE(Install::WriteFile(installFolder + L"log.txt", "not listed"));
    }

    // Starts the installed uninstaller; the first process must end at once
    // with 0, leaving the two copies in TEMP.
    void StartFromInstallFolder()
    {
        HANDLE first = in.StartUninstaller(in.folder + L"uninstall.exe");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(WaitExit(first, 10000), 0);
        ::CloseHandle(first);
        EXPECT_TRUE(Exists(in.temp + L"uninstall.exe"));
        EXPECT_TRUE(Exists(in.temp + L"uninstall.dat"));
    }

    // Waits for the confirmation box, checks its text and presses a button.
    // Returns the uninstall window (which owns the box).
    HWND Answer(const wchar_t* expectedText, int button)
    {
        HWND box = WaitForWindow(L"#32770", kTitle, 20000);
        EXPECT_NE(box, nullptr) << "no confirmation box";
        if (!box) return nullptr;
        EXPECT_EQ(MessageBoxText(box), expectedText);
        HWND window = ::GetWindow(box, GW_OWNER);
        wchar_t cls[32] = {};
        ::GetClassNameW(window, cls, 32);
        EXPECT_STREQ(cls, L"CMainWnd") << "the box is owned by the uninstall window";
        EXPECT_TRUE(PressBoxButton(box, button));
        return window;
    }

    // Polls the percentage until the window is gone; the distinct values
    // seen, in order. The program must then end with 0.
    std::vector<std::wstring> WatchToTheEnd(HWND window, DWORD ms = 60000)
    {
        std::vector<std::wstring> seen;
        HANDLE process = ProcessOf(window);
        EXPECT_NE(process, nullptr);
        HWND probe = ProbeOf(window);
        EXPECT_NE(probe, nullptr) << "the test build's probe window";
        const DWORD start = ::GetTickCount();
        while (::IsWindow(window) && ::GetTickCount() - start < ms) {
            const std::wstring percent = probe ? ProbePercent(probe) : L"";
            if (!percent.empty() && percent != L"?" && (seen.empty() || seen.back() != percent))
                seen.push_back(percent);
            ::Sleep(3);
        }
        EXPECT_FALSE(::IsWindow(window)) << "the window closes itself";
        EXPECT_EQ(WaitExit(process, 15000), 0);
        if (process) ::CloseHandle(process);
        return seen;
    }

    Install in;
};

int PercentValue(const std::wstring& text)
{
    return _wtoi(text.c_str());
}

// The whole run with a connected client: both of its programs in the install
// folder are stopped, another program named core.exe is not, the proxy it
// left is reset, and exactly what the list names goes with the keys and
// shortcuts.
TEST_F(UninstallScenario, FullRun)
{
    PrepareUsual(UninstallProbeExe());
    HANDLE client = in.StartSleeper(in.folder + L"Vexa VPN.exe");
    HANDLE core = in.StartSleeper(in.folder + L"core.exe");
    HANDLE otherCore = in.StartSleeper(in.otherFolder + L"core.exe");
    ASSERT_TRUE(client && core && otherCore);
    ASSERT_TRUE(SetSystemProxy("127.0.0.1:10709"));

    StartFromInstallFolder();
    HWND window = Answer(kAskRunning, IDOK);
    ASSERT_NE(window, nullptr);
    HWND probe = ProbeOf(window);
    EXPECT_EQ(ProbeQuery(probe, kProbeWindowIcons), 1) << "the program's icon 101 at both sizes";
    const std::vector<std::wstring> seen = WatchToTheEnd(window);

    ASSERT_FALSE(seen.empty());
    // The last ticks before the window closes last a few 10 ms each, which a
    // poll from another process may miss; the in-process progress tests see
    // the 100 % of the closing tick exactly.
    EXPECT_GE(PercentValue(seen.back()), 90);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LT(PercentValue(seen[i - 1]), PercentValue(seen[i]));
    EXPECT_GE(seen.size(), 20u) << "the bar moves in small steps";

    EXPECT_FALSE(IsRunning(client));
    EXPECT_FALSE(IsRunning(core));
    EXPECT_TRUE(IsRunning(otherCore)) << "a core.exe outside the install folder is not ours";

    for (const wchar_t* name : {L"Vexa VPN.exe", L"core.exe", L"libcurl.dll", L"res", L"configuration.ini",
                                L"uninstall.exe", L"uninstall.dat"})
        EXPECT_FALSE(Exists(in.folder + name)) << "listed: " << std::string(name, name + wcslen(name));
    EXPECT_TRUE(Exists(in.folder + L"log.txt")) << "not listed";
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kSettingsKey));
    EXPECT_FALSE(Exists(in.shortcut));
    EXPECT_FALSE(Exists(in.startMenu));
    EXPECT_TRUE(ValueExists(HKEY_LOCAL_MACHINE, kRunKey, L"Vexa VPN")) << "the autostart value stays";
    EXPECT_TRUE(Exists(in.temp + L"uninstall.exe"));
    EXPECT_TRUE(Exists(in.temp + L"uninstall.dat"));

    // The proxy the stopped client had set points nowhere now.
    HKEY key = nullptr;
    DWORD enabled = 1, size = sizeof(enabled);
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings",
                              0, KEY_READ, &key),
              ERROR_SUCCESS);
    ::RegQueryValueExW(key, L"ProxyEnable", nullptr, nullptr, reinterpret_cast<BYTE*>(&enabled), &size);
    ::RegCloseKey(key);
    EXPECT_EQ(enabled, 0u);
    DisableConnectionProxy();
}

TEST_F(UninstallScenario, CancelChangesNothing)
{
    PrepareUsual(UninstallExe());
    HANDLE client = in.StartSleeper(in.folder + L"Vexa VPN.exe");
    StartFromInstallFolder();
    HWND window = Answer(kAskRunning, IDCANCEL);
    ASSERT_NE(window, nullptr);
    HANDLE process = ProcessOf(window);
    EXPECT_EQ(WaitExit(process, 10000), 0);
    ::CloseHandle(process);

    EXPECT_TRUE(IsRunning(client));
    for (const wchar_t* name : {L"Vexa VPN.exe", L"core.exe", L"libcurl.dll", L"res\\flags\\cn.png",
                                L"configuration.ini", L"uninstall.exe", L"uninstall.dat", L"log.txt"})
        EXPECT_TRUE(Exists(in.folder + name)) << std::string(name, name + wcslen(name));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kSettingsKey));
    EXPECT_TRUE(Exists(in.shortcut));
    EXPECT_TRUE(Exists(in.startMenu + L"启动Vexa VPN.lnk"));
}

// A client named in other letter case is still found, named in the box and
// stopped (Windows compares file names without regard to case); with every
// entry listed, the install folder itself goes.
TEST_F(UninstallScenario, EverythingListedRemovesTheFolder)
{
    PrepareUsual(UninstallExe(), R"([{"name":"vexa vpn.exe"},{"name":"core.exe"},{"name":"libcurl.dll"},
        {"name":"res"},{"name":"configuration.ini"},{"name":"log.txt"},{"name":"uninstall.exe"},
        {"name":"uninstall.dat"}])");
    ASSERT_TRUE(::MoveFileW((in.folder + L"Vexa VPN.exe").c_str(), (in.folder + L"vexa vpn.exe").c_str()));
    HANDLE client = in.StartSleeper(in.folder + L"vexa vpn.exe");
    ASSERT_NE(client, nullptr);
    StartFromInstallFolder();
    HWND window = Answer(kAskRunning, IDOK);
    ASSERT_NE(window, nullptr);
    HANDLE process = ProcessOf(window);
    EXPECT_EQ(WaitExit(process, 30000), 0);
    ::CloseHandle(process);
    EXPECT_FALSE(IsRunning(client));
    EXPECT_FALSE(Exists(in.folder)) << "nothing left, so the folder goes too";
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
}

// Without the list beside the program, or when the copy of it into TEMP
// fails, the first run says so and nothing is removed: an older list left in
// TEMP must not drive the removal.
TEST_F(UninstallScenario, ListProblemsStopBeforeAnything)
{
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "no list" : "list cannot be copied");
        PrepareUsual(UninstallExe());
        HANDLE stale = INVALID_HANDLE_VALUE;
        if (missing) {
            ASSERT_TRUE(::DeleteFileW((in.folder + L"uninstall.dat").c_str()));
        } else {
            // An older list in TEMP, held open by someone else.
            ASSERT_TRUE(Install::WriteFile(in.temp + L"uninstall.dat", R"([{"name":"libcurl.dll"}])"));
            stale = ::CreateFileW((in.temp + L"uninstall.dat").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
            ASSERT_NE(stale, INVALID_HANDLE_VALUE);
        }
        HANDLE first = in.StartUninstaller(in.folder + L"uninstall.exe");
        ASSERT_NE(first, nullptr);
        HWND box = WaitForWindow(L"#32770", kTitle, 20000);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(MessageBoxText(box), L"uninstall.dat文件错误，无法卸载");
        EXPECT_EQ(::GetWindow(box, GW_OWNER), nullptr);
        EXPECT_TRUE(PressBoxButton(box, IDOK));
        EXPECT_EQ(WaitExit(first, 10000), 0);
        ::CloseHandle(first);
        EXPECT_EQ(::FindWindowW(L"CMainWnd", kTitle), nullptr) << "no copy was started";
        EXPECT_TRUE(Exists(in.folder + L"libcurl.dll"));
        EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
        EXPECT_TRUE(Exists(in.temp + L"uninstall.exe")) << "the copy of the program stays";
        if (stale != INVALID_HANDLE_VALUE) ::CloseHandle(stale);
    }
}

// An install folder that does not end in "Vexa VPN\": the names lie in its
// "Vexa VPN\" subfolder, and a file of the same name beside the uninstaller
// stays.
TEST_F(UninstallScenario, NamesUnderVexaVpnSubfolder)
{
    in.Clean();
    const std::wstring installFolder = in.programFiles + L"VexaApp\\";
    const std::wstring clientFolder = installFolder + L"Vexa VPN\\";
    ASSERT_TRUE(in.Prepare(UninstallExe(), R"([{"name":"libcurl.dll"},{"name":"res"}])", installFolder,
                           clientFolder));
    ASSERT_TRUE(Install::WriteFile(clientFolder + L"libcurl.dll"));
    ASSERT_TRUE(Install::WriteFile(clientFolder + L"res\\a.png"));
    ASSERT_TRUE(Install::WriteFile(installFolder + L"libcurl.dll"));
    StartFromInstallFolder();
    HWND window = Answer(kAskIdle, IDOK);
    ASSERT_NE(window, nullptr);
    HANDLE process = ProcessOf(window);
    EXPECT_EQ(WaitExit(process, 30000), 0);
    ::CloseHandle(process);
    EXPECT_FALSE(Exists(clientFolder + L"libcurl.dll"));
    EXPECT_FALSE(Exists(clientFolder + L"res"));
    EXPECT_TRUE(Exists(installFolder + L"libcurl.dll"));
}

// The list's third name is empty: only the first two go. Hostile names are
// skipped and the names after them still go; nothing outside the install
// folder is touched.
TEST_F(UninstallScenario, ListEndsAndHostileNames)
{
    struct Case {
        const char* what;
        const char* list;
        std::vector<const wchar_t*> gone;
        std::vector<const wchar_t*> kept;
    };
    const Case cases[] = {
        {"empty third name", R"([{"name":"a.dll"},{"name":"b.dll"},{"name":""},{"name":"c.dll"},{"name":"d.dll"}])",
         {L"a.dll", L"b.dll"}, {L"c.dll", L"d.dll"}},
        {"hostile names",
         R"([{"name":"a.dll"},{"name":"..\\outside.txt"},{"name":"C:\\vexa-victim\\v.txt"},
            {"name":"\\\\?\\C:\\vexa-victim\\v.txt"},{"name":"*.dll"},{"name":"res\\..\\..\\outside.txt"},
            {"name":"   "},{"name":"."},{"name":".\\"},{"name":"b.dll"},{"name":7},{"name":"c.dll"}])",
         {L"a.dll", L"b.dll"}, {L"c.dll", L"d.dll", L"res\\x.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        in.Clean();
        const std::wstring installFolder = in.programFiles + L"Vexa VPN\\";
        ASSERT_TRUE(in.Prepare(UninstallExe(), c.list, installFolder, installFolder));
        for (const wchar_t* f : {L"a.dll", L"b.dll", L"c.dll", L"d.dll", L"res\\x.png"})
            ASSERT_TRUE(Install::WriteFile(installFolder + f));
        ASSERT_TRUE(Install::WriteFile(in.programFiles + L"outside.txt"));
        ASSERT_TRUE(Install::WriteFile(L"C:\\vexa-victim\\v.txt"));
        StartFromInstallFolder();
        HWND window = Answer(kAskIdle, IDOK);
        ASSERT_NE(window, nullptr);
        HANDLE process = ProcessOf(window);
        EXPECT_EQ(WaitExit(process, 30000), 0);
        ::CloseHandle(process);
        for (const wchar_t* f : c.gone)
            EXPECT_FALSE(Exists(installFolder + f)) << std::string(f, f + wcslen(f));
        for (const wchar_t* f : c.kept) EXPECT_TRUE(Exists(installFolder + f)) << std::string(f, f + wcslen(f));
        EXPECT_TRUE(Exists(in.programFiles + L"outside.txt"));
        EXPECT_TRUE(Exists(L"C:\\vexa-victim\\v.txt"));
        EXPECT_TRUE(Exists(installFolder)) << "unlisted files keep the folder";
    }
}

// Without a readable UninstallString the names would be resolved against the
// current folder: the list step is skipped, the other steps still run.
TEST_F(UninstallScenario, UnreadableUninstallStringSkipsTheList)
{
    PrepareUsual(UninstallExe());
    ASSERT_EQ(::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString"), ERROR_SUCCESS);
    // The program runs in C:\windows: where the names would land.
    const std::wstring decoy = L"C:\\windows\\Vexa VPN\\libcurl.dll";
    ASSERT_TRUE(Install::WriteFile(decoy));
    StartFromInstallFolder();
    HWND window = Answer(kAskIdle, IDOK);
    ASSERT_NE(window, nullptr);
    HANDLE process = ProcessOf(window);
    EXPECT_EQ(WaitExit(process, 30000), 0);
    ::CloseHandle(process);
    EXPECT_TRUE(Exists(decoy));
    EXPECT_TRUE(Exists(in.folder + L"libcurl.dll"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kSettingsKey));
    EXPECT_FALSE(Exists(in.startMenu));
    ::DeleteFileW(decoy.c_str());
    ::RemoveDirectoryW(L"C:\\windows\\Vexa VPN");
}

// Another file in the Start-menu folder keeps the folder; the two shortcuts go.
TEST_F(UninstallScenario, ExtraFileKeepsStartMenuFolder)
{
    PrepareUsual(UninstallExe());
    ASSERT_TRUE(Install::WriteFile(in.startMenu + L"帮助.url"));
    StartFromInstallFolder();
    HWND window = Answer(kAskIdle, IDOK);
    ASSERT_NE(window, nullptr);
    HANDLE process = ProcessOf(window);
    EXPECT_EQ(WaitExit(process, 30000), 0);
    ::CloseHandle(process);
    EXPECT_FALSE(Exists(in.startMenu + L"启动Vexa VPN.lnk"));
    EXPECT_FALSE(Exists(in.startMenu + L"卸载Vexa VPN.lnk"));
    EXPECT_TRUE(Exists(in.startMenu + L"帮助.url"));
}

// A list that takes a while to work through: a real first and last file
// with many names between them that the installer listed but that are not
// there (each is still looked for and asked to be deleted).
std::string LongList(Install& in, int count)
{
    Install::WriteFile(in.folder + L"first.bin");
    Install::WriteFile(in.folder + L"last.bin");
    std::string list = R"([{"name":"first.bin"})";
    for (int i = 0; i < count; ++i) list += R"(,{"name":"data\\gone)" + std::to_string(i) + R"(.bin"})";
    return list + R"(,{"name":"last.bin"}])";
}

// Alt+F4 only hides the window: the removal goes on. A second start from
// TEMP meanwhile brings the window back and ends, and the window still
// closes itself at the end.
TEST_F(UninstallScenario, HiddenWindowGoesOnAndSecondStartShowsIt)
{
    PrepareUsual(UninstallProbeExe());
    ASSERT_TRUE(Install::WriteFile(in.folder + L"uninstall.dat", LongList(in, 40000)));
    StartFromInstallFolder();
    HWND window = Answer(kAskIdle, IDOK);
    ASSERT_NE(window, nullptr);

    ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    for (int i = 0; i < 500 && ::IsWindowVisible(window); ++i) ::Sleep(10);
    EXPECT_FALSE(::IsWindowVisible(window)) << "hidden";
    EXPECT_TRUE(::IsWindow(window)) << "not closed";
    EXPECT_TRUE(Exists(in.folder + L"last.bin")) << "the list is still being worked through";

    HANDLE second = in.StartUninstaller(in.temp + L"uninstall.exe");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(WaitExit(second, 10000), 0);
    ::CloseHandle(second);
    for (int i = 0; i < 500 && !::IsWindowVisible(window); ++i) ::Sleep(10);
    EXPECT_TRUE(::IsWindowVisible(window)) << "shown again by the second start";
    EXPECT_EQ(::FindWindowExW(nullptr, window, L"CMainWnd", kTitle), nullptr) << "one window only";

    const std::vector<std::wstring> seen = WatchToTheEnd(window);
    ASSERT_FALSE(seen.empty());
    EXPECT_GE(PercentValue(seen.back()), 90);
    EXPECT_FALSE(Exists(in.folder + L"last.bin"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
}

// A slow list step: the bar waits at 55 % until the listed entries are gone,
// then goes on to the end.
TEST_F(UninstallScenario, SlowListHoldsAt55)
{
    PrepareUsual(UninstallProbeExe());
    const std::string list = LongList(in, 20000);
    ASSERT_TRUE(Install::WriteFile(in.folder + L"uninstall.dat", list));
    StartFromInstallFolder();
    HWND window = Answer(kAskIdle, IDOK);
    ASSERT_NE(window, nullptr);
    HWND probe = ProbeOf(window);
    ASSERT_NE(probe, nullptr);

    // While files of the list remain, the bar never passes 55 %.
    DWORD heldSince = 0, heldFor = 0;
    bool passedEarly = false;
    while (::IsWindow(window) && Exists(in.folder + L"last.bin")) {
        const std::wstring percent = ProbePercent(probe);
        if (PercentValue(percent) > 55) passedEarly = true;
        if (percent == L"55%") {
            if (!heldSince) heldSince = ::GetTickCount();
            heldFor = ::GetTickCount() - heldSince;
        }
        ::Sleep(5);
    }
    EXPECT_FALSE(passedEarly);
    EXPECT_GE(heldFor, 200u) << "the list took long enough to see the bar wait";
    const std::vector<std::wstring> rest = WatchToTheEnd(window);
    ASSERT_FALSE(rest.empty());
    EXPECT_GE(PercentValue(rest.back()), 90);
    EXPECT_FALSE(Exists(in.folder + L"first.bin"));
}

// Closing the window during the list step stops the removal between two
// deletions: part of the list is gone, the rest and the later steps are
// not, and the program ends cleanly.
TEST_F(UninstallScenario, EarlyCloseStopsPartWay)
{
    PrepareUsual(UninstallProbeExe());
    const std::string list = LongList(in, 40000);
    ASSERT_TRUE(Install::WriteFile(in.folder + L"uninstall.dat", list));
    StartFromInstallFolder();
    HWND window = Answer(kAskIdle, IDOK);
    ASSERT_NE(window, nullptr);
    HWND probe = ProbeOf(window);
    ASSERT_NE(probe, nullptr);
    HANDLE process = ProcessOf(window);
    ASSERT_NE(process, nullptr);

    // Wait until the removal is under way, then click the close button.
    for (int i = 0; i < 2000 && Exists(in.folder + L"first.bin"); ++i) ::Sleep(5);
    const LRESULT centre = ProbeQuery(probe, kProbeCloseButton);
    ASSERT_GT(centre, 0) << "close_btn is in the layout";
    const LPARAM at = MAKELPARAM(LOWORD(centre), HIWORD(centre));
    ::PostMessageW(window, WM_MOUSEMOVE, 0, at);
    ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(window, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(WaitExit(process, 20000), 0) << "a clean exit";
    ::CloseHandle(process);
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_FALSE(Exists(in.folder + L"first.bin"));
    EXPECT_TRUE(Exists(in.folder + L"last.bin")) << "stopped part-way";
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey)) << "the later steps did not run";
    EXPECT_TRUE(Exists(in.startMenu + L"启动Vexa VPN.lnk"));
}

}  // namespace
