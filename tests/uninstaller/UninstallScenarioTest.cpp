// The uninstaller as a user runs it, under Wine with a real display: a
// prepared installation in the prefix, the program started from the install
// folder, its confirmation box answered, its progress watched until the
// window closes, and then what is left checked.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ListedInstall.h"
#include "ScenarioSupport.h"
#include "UninstallProbeProtocol.h"
#include "client/services/tunnel/SystemProxy.h"
#include "test_support.h"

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
    void SetUp() override
    {
        ASSERT_TRUE(::FindWindowW(L"CMainWnd", kTitle) == nullptr);
        // The test build records every percentage its window shows here.
        wchar_t tempRoot[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, tempRoot);
        percentLog_ = std::wstring(tempRoot) + L"vexa-percents-" + std::to_wstring(::GetCurrentProcessId()) + L".txt";
        ::DeleteFileW(percentLog_.c_str());
        ::SetEnvironmentVariableW(kProbePercentLogVariable, percentLog_.c_str());
    }
    void TearDown() override
    {
        for (const auto& entry : answered_) ::CloseHandle(entry.second);
        ::SetEnvironmentVariableW(kProbePercentLogVariable, nullptr);
        ::DeleteFileW(percentLog_.c_str());
    }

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
    // with 0, leaving the two copies in TEMP. ("At once" for a person: a
    // loaded machine takes seconds to start and end a process under Wine.)
    void StartFromInstallFolder()
    {
        ::DeleteFileW(percentLog_.c_str());  // this run's percentages only
        HANDLE first = in.StartUninstaller(in.folder + L"uninstall.exe");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(WaitExit(first), 0);
        ::CloseHandle(first);
        EXPECT_TRUE(Exists(in.temp + L"uninstall.exe"));
        EXPECT_TRUE(Exists(in.temp + L"uninstall.dat"));
    }

    // Waits for the confirmation box, checks its text and presses a button.
    // Returns the uninstall window (which owns the box). The box is the first
    // window of the copy the first process started: as long as a process
    // start may take.
    HWND Answer(const wchar_t* expectedText, int button)
    {
        HWND box = WaitForBox();
        EXPECT_NE(box, nullptr) << "no confirmation box";
        if (!box) return nullptr;
        EXPECT_EQ(MessageBoxText(box), expectedText);
        HWND window = ::GetWindow(box, GW_OWNER);
        wchar_t cls[32] = {};
        ::GetClassNameW(window, cls, 32);
        EXPECT_STREQ(cls, L"CMainWnd") << "the box is owned by the uninstall window";
        // Opened before the answer: a cancelled uninstall ends at once, and
        // its window with it.
        if (HANDLE process = ProcessOf(window)) answered_.emplace_back(window, process);
        EXPECT_TRUE(PressBoxButton(box, button));
        return window;
    }

    // The process of the uninstall window, whether or not it is still there:
    // a new handle that the caller closes; null when it is not known.
    HANDLE UninstallProcess(HWND window)
    {
        // The newest first: a window handle may come again in a later round.
        for (auto entry = answered_.rbegin(); entry != answered_.rend(); ++entry) {
            HANDLE copy = nullptr;
            if (entry->first == window && ::DuplicateHandle(::GetCurrentProcess(), entry->second, ::GetCurrentProcess(),
                                                            &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
                return copy;
        }
        return ProcessOf(window);
    }

    // Waits until the window is gone (as a wait for what must happen); the
    // program must then end with 0. Returns every percentage the window
    // showed, in order, as the test build recorded them on its UI thread.
    std::vector<std::wstring> WatchToTheEnd(HWND window)
    {
        HANDLE process = UninstallProcess(window);
        EXPECT_NE(process, nullptr);
        EXPECT_NE(ProbeOf(window), nullptr) << "the test build's probe window";
        const vexatest::MustHappen wait;
        while (::IsWindow(window) && !wait.Over()) ::Sleep(wait.Slice(20));
        EXPECT_FALSE(::IsWindow(window)) << "the window closes itself";
        EXPECT_EQ(WaitExit(process), 0);
        if (process) ::CloseHandle(process);
        return ShownPercents();
    }

    // The percentages recorded so far, one per line of the log.
    std::vector<std::wstring> ShownPercents() const
    {
        std::vector<std::wstring> shown;
        HANDLE h = ::CreateFileW(percentLog_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return shown;
        std::string bytes;
        char buffer[4096];
        DWORD got = 0;
        while (::ReadFile(h, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
        ::CloseHandle(h);
        size_t begin = 0;
        for (size_t end = bytes.find('\n'); end != std::string::npos; end = bytes.find('\n', begin)) {
            shown.emplace_back(bytes.begin() + begin, bytes.begin() + end);  // the texts are ASCII
            begin = end + 1;
        }
        return shown;
    }

    Install in;
    std::vector<std::pair<HWND, HANDLE>> answered_;
    std::wstring percentLog_;
};

int PercentValue(const std::wstring& text)
{
    return _wtoi(text.c_str());
}

// What the user sees of a run to its end: the bar starts at 0 %, rises one
// point at a time (a tick moves it less than a point) and shows 100 % before
// the window closes.
void ExpectWholeRun(const std::vector<std::wstring>& shown)
{
    std::string all;
    for (const std::wstring& text : shown) all += std::string(text.begin(), text.end()) + " ";
    ASSERT_GE(shown.size(), 20u) << "the bar moves in small steps; shown: " << all;
    EXPECT_EQ(shown.front(), L"0%") << "shown: " << all;
    size_t step = 1;
    while (step < shown.size() && PercentValue(shown[step]) == PercentValue(shown[step - 1]) + 1) ++step;
    if (step < shown.size()) {
        ADD_FAILURE() << "the bar went from " << PercentValue(shown[step - 1]) << "% to " << PercentValue(shown[step])
                      << "% in one step; shown: " << all;
    }
    EXPECT_EQ(shown.back(), L"100%") << "the bar is full before the window closes; shown: " << all;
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
    ExpectWholeRun(WatchToTheEnd(window));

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
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0,
                              KEY_READ, &key),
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
    HANDLE process = UninstallProcess(window);
    EXPECT_EQ(WaitExit(process), 0);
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
    HANDLE process = UninstallProcess(window);
    EXPECT_EQ(WaitExit(process), 0);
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
        HWND box = WaitForBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(MessageBoxText(box), L"uninstall.dat文件错误，无法卸载");
        EXPECT_EQ(::GetWindow(box, GW_OWNER), nullptr);
        EXPECT_TRUE(PressBoxButton(box, IDOK));
        EXPECT_EQ(WaitExit(first), 0);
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
    ASSERT_TRUE(in.Prepare(UninstallExe(), R"([{"name":"libcurl.dll"},{"name":"res"}])", installFolder, clientFolder));
    ASSERT_TRUE(Install::WriteFile(clientFolder + L"libcurl.dll"));
    ASSERT_TRUE(Install::WriteFile(clientFolder + L"res\\a.png"));
    ASSERT_TRUE(Install::WriteFile(installFolder + L"libcurl.dll"));
    StartFromInstallFolder();
    HWND window = Answer(kAskIdle, IDOK);
    ASSERT_NE(window, nullptr);
    HANDLE process = UninstallProcess(window);
    EXPECT_EQ(WaitExit(process), 0);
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
        {"empty third name",
         R"([{"name":"a.dll"},{"name":"b.dll"},{"name":""},{"name":"c.dll"},{"name":"d.dll"}])",
         {L"a.dll", L"b.dll"},
         {L"c.dll", L"d.dll"}},
        {"hostile names",
         R"([{"name":"a.dll"},{"name":"..\\outside.txt"},{"name":"C:\\vexa-victim\\v.txt"},
            {"name":"\\\\?\\C:\\vexa-victim\\v.txt"},{"name":"*.dll"},{"name":"res\\..\\..\\outside.txt"},
            {"name":"   "},{"name":"."},{"name":".\\"},{"name":"b.dll"},{"name":7},{"name":"c.dll"}])",
         {L"a.dll", L"b.dll"},
         {L"c.dll", L"d.dll", L"res\\x.png"}},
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
        HANDLE process = UninstallProcess(window);
        EXPECT_EQ(WaitExit(process), 0);
        ::CloseHandle(process);
        for (const wchar_t* f : c.gone) EXPECT_FALSE(Exists(installFolder + f)) << std::string(f, f + wcslen(f));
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
    HANDLE process = UninstallProcess(window);
    EXPECT_EQ(WaitExit(process), 0);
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
    HANDLE process = UninstallProcess(window);
    EXPECT_EQ(WaitExit(process), 0);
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

// Holds the list step of the uninstallers started meanwhile: the shell's
// delete of the listed file named file waits, before it starts, until the
// test lets it go (the test build's seam, UninstallProbe.cpp). The list then
// outlasts whatever the test does meanwhile, on any machine.
class DeleteHold {
public:
    explicit DeleteHold(const wchar_t* file)
        : held_(::CreateEventW(nullptr, TRUE, FALSE, kProbeDeleteHeldEvent)),
          release_(::CreateEventW(nullptr, TRUE, FALSE, kProbeDeleteReleaseEvent))
    {
        // Fresh for this test, should an earlier one have left them set.
        if (held_) ::ResetEvent(held_);
        if (release_) ::ResetEvent(release_);
        ::SetEnvironmentVariableW(kProbeHoldDeleteVariable, file);
    }
    ~DeleteHold()
    {
        ::SetEnvironmentVariableW(kProbeHoldDeleteVariable, nullptr);
        Release();
        if (held_) ::CloseHandle(held_);
        if (release_) ::CloseHandle(release_);
    }
    DeleteHold(const DeleteHold&) = delete;
    DeleteHold& operator=(const DeleteHold&) = delete;

    bool Ready() const { return held_ && release_; }
    // Waits (for what must happen) until the removal stands at the held delete.
    bool WaitHeld() const { return held_ && vexatest::WaitForObject(held_); }
    void Release() const
    {
        if (release_) ::SetEvent(release_);
    }

private:
    HANDLE held_;
    HANDLE release_;
};

// Alt+F4 only hides the window: the removal goes on. A second start from
// TEMP meanwhile brings the window back and ends, and the window still
// closes itself at the end. The list step is held until then.
TEST_F(UninstallScenario, HiddenWindowGoesOnAndSecondStartShowsIt)
{
    DeleteHold hold(L"first.bin");
    ASSERT_TRUE(hold.Ready());
    PrepareUsual(UninstallProbeExe());
    ASSERT_TRUE(Install::WriteFile(in.folder + L"uninstall.dat", LongList(in, 100)));
    StartFromInstallFolder();
    HWND window = Answer(kAskIdle, IDOK);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(hold.WaitHeld()) << "the removal reaches the list";

    ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    vexatest::PumpUntil([&] { return !::IsWindowVisible(window); });
    EXPECT_FALSE(::IsWindowVisible(window)) << "hidden";
    EXPECT_TRUE(::IsWindow(window)) << "not closed";

    HANDLE second = in.StartUninstaller(in.temp + L"uninstall.exe");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(WaitExit(second), 0);
    ::CloseHandle(second);
    vexatest::PumpUntil([&] { return ::IsWindowVisible(window) != FALSE; });
    EXPECT_TRUE(::IsWindowVisible(window)) << "shown again by the second start";
    EXPECT_EQ(::FindWindowExW(nullptr, window, L"CMainWnd", kTitle), nullptr) << "one window only";
    EXPECT_TRUE(Exists(in.folder + L"first.bin")) << "the list is still being worked through";

    hold.Release();
    ExpectWholeRun(WatchToTheEnd(window));
    EXPECT_FALSE(Exists(in.folder + L"first.bin"));
    EXPECT_FALSE(Exists(in.folder + L"last.bin"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
}

// A slow list step: the bar waits at 55 % while the listed entries are
// being removed, then goes on to the end once they are gone.
TEST_F(UninstallScenario, SlowListHoldsAt55)
{
    DeleteHold hold(L"first.bin");
    ASSERT_TRUE(hold.Ready());
    PrepareUsual(UninstallProbeExe());
    ASSERT_TRUE(Install::WriteFile(in.folder + L"uninstall.dat", LongList(in, 100)));
    StartFromInstallFolder();
    HWND window = Answer(kAskIdle, IDOK);
    ASSERT_NE(window, nullptr);
    HWND probe = ProbeOf(window);
    ASSERT_NE(probe, nullptr);
    ASSERT_TRUE(hold.WaitHeld()) << "the removal reaches the list";

    // The bar comes to 55 % and stays there while the list is not done.
    vexatest::PumpUntil([&] { return ProbePercent(probe) == L"55%"; });
    ASSERT_EQ(ProbePercent(probe), L"55%") << "the bar comes to the list's mark";
    std::wstring other;
    EXPECT_TRUE(vexatest::StaysFalse(
        [&] {
            other = ProbePercent(probe);
            return other != L"55%";
        },
        500))
        << "the bar left 55 % for " << std::string(other.begin(), other.end()) << " with the list not done";
    EXPECT_EQ(ProbeQuery(probe, kProbeBarWidth), 220);
    EXPECT_TRUE(Exists(in.folder + L"first.bin"));
    EXPECT_TRUE(Exists(in.folder + L"last.bin"));

    hold.Release();
    // The bar goes on from the mark to the end.
    ExpectWholeRun(WatchToTheEnd(window));
    EXPECT_FALSE(Exists(in.folder + L"first.bin"));
    EXPECT_FALSE(Exists(in.folder + L"last.bin"));
}

// Closing the window during the list step stops the removal between two
// deletions: the deletion under way ends, the rest of the list and the
// later steps do not run, and the program ends cleanly.
TEST_F(UninstallScenario, EarlyCloseStopsPartWay)
{
    DeleteHold hold(L"first.bin");
    ASSERT_TRUE(hold.Ready());
    PrepareUsual(UninstallProbeExe());
    ASSERT_TRUE(Install::WriteFile(in.folder + L"uninstall.dat", LongList(in, 100)));
    StartFromInstallFolder();
    HWND window = Answer(kAskIdle, IDOK);
    ASSERT_NE(window, nullptr);
    HWND probe = ProbeOf(window);
    ASSERT_NE(probe, nullptr);
    HANDLE process = UninstallProcess(window);
    ASSERT_NE(process, nullptr);

    // The removal stands in its first deletion when the close button is
    // clicked; the window's stop lets that deletion end.
    ASSERT_TRUE(hold.WaitHeld()) << "the removal reaches the list";
    const LRESULT centre = ProbeQuery(probe, kProbeCloseButton);
    ASSERT_GT(centre, 0) << "close_btn is in the layout";
    const LPARAM at = MAKELPARAM(LOWORD(centre), HIWORD(centre));
    ::PostMessageW(window, WM_MOUSEMOVE, 0, at);
    ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(window, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(WaitExit(process), 0) << "a clean exit";
    ::CloseHandle(process);
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_FALSE(Exists(in.folder + L"first.bin")) << "the deletion under way ends";
    EXPECT_TRUE(Exists(in.folder + L"last.bin")) << "stopped part-way";
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey)) << "the later steps did not run";
    EXPECT_TRUE(Exists(in.startMenu + L"启动Vexa VPN.lnk"));
}

}  // namespace

namespace {

// Starts a program of the host under Wine. Wine gives no waitable handle
// for it, so callers watch for its effect.
bool StartHostProgram(const std::wstring& program, std::wstring command)
{
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return true;
}

// Waits for path to exist (or to be gone).
bool WaitForPath(const std::wstring& path, bool exists)
{
    return vexatest::PumpUntil([&] { return Exists(path) == exists; });
}

// The host's path of a Windows path, through Wine's own mapping; empty when
// not running under Wine.
std::wstring HostPath(const std::wstring& path)
{
    using ToUnix = char*(__cdecl*)(LPCWSTR);
    auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix) return std::wstring();
    char* unix = toUnix(path.c_str());
    if (!unix) return std::wstring();
    const std::wstring result(unix, unix + strlen(unix));
    ::HeapFree(::GetProcessHeap(), 0, unix);
    return result;
}

// A symbolic link at link to target, as the file system of the host makes
// it (Wine shows a linked folder as a reparse point, as Windows shows a
// junction). The link's folder must exist.
bool MakeLink(const std::wstring& link, const std::wstring& target)
{
    const std::wstring from = HostPath(target);
    std::wstring to = HostPath(link);
    if (from.empty() || to.empty()) return false;
    while (!to.empty() && to.back() == L'/') to.pop_back();
    return StartHostProgram(L"Z:\\bin\\ln", L"ln -sfn \"" + from + L"\" \"" + to + L"\"") && WaitForPath(link, true);
}

// Removes a link itself, never what it points to. A real folder of that
// name is no link: rm leaves it, and so does this.
void RemoveLink(const std::wstring& link)
{
    const DWORD attributes = ::GetFileAttributesW(link.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return;
    std::wstring to = HostPath(link);
    while (!to.empty() && to.back() == L'/') to.pop_back();
    if (!to.empty() && StartHostProgram(L"Z:\\bin\\rm", L"rm -f \"" + to + L"\"")) WaitForPath(link, false);
}

std::wstring EnvironmentFolder(const wchar_t* name)
{
    wchar_t value[MAX_PATH] = {};
    const DWORD n = ::GetEnvironmentVariableW(name, value, MAX_PATH);
    return n && n < MAX_PATH ? std::wstring(value) + L"\\" : std::wstring();
}

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) out.push_back(c < 0x80 ? char(c) : '?');
    return out;
}

// 20,000 entries of a real installation: 19,799 files listed one by one in
// 99 folders, 200 folders listed whole (each with files and a subfolder),
// and the folder of the single files listed last. Everything goes, the bar
// runs to its end and the later steps run. (How long it takes beside a
// plain deletion of the same files is the benchmark's.)
TEST_F(UninstallScenario, TwentyThousandEntriesAllGo)
{
    PrepareUsual(UninstallProbeExe());
    const DWORD makeStart = ::GetTickCount();
    std::string why;
    ASSERT_EQ(MakeListedInstall(in.folder, 19799, 200, why), 20000) << why;
    std::printf("[ timing   ] made the installation in %lu ms\n", ::GetTickCount() - makeStart);

    StartFromInstallFolder();
    HWND window = Answer(kAskIdle, IDOK);
    ASSERT_NE(window, nullptr);
    const DWORD start = ::GetTickCount();
    const std::vector<std::wstring> shown = WatchToTheEnd(window);
    const DWORD took = ::GetTickCount() - start;
    std::printf("[ timing   ] removed 20000 entries in %lu ms\n", took);
    RecordProperty("removal_ms", int(took));

    ExpectWholeRun(shown);
    EXPECT_FALSE(Exists(in.folder + L"pack"));
    EXPECT_FALSE(Exists(in.folder + L"tree\\d0"));
    EXPECT_FALSE(Exists(in.folder + L"tree\\d199"));
    EXPECT_TRUE(Exists(in.folder + L"tree")) << "not listed itself";
    EXPECT_TRUE(Exists(in.folder + L"log.txt")) << "not listed";
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey)) << "the later steps ran";
    EXPECT_FALSE(Exists(in.startMenu));
}

// Hostile entries of every kind beside ordinary ones, with sentinel files
// all around the install folder: beside it, above it, in TEMP, in the
// user's profile, in the folder the program runs in, and behind links that
// lie inside the install folder. The ordinary entries go; every sentinel
// stays.
TEST_F(UninstallScenario, HostileEntriesTouchNothingOutside)
{
    const std::wstring victim = L"C:\\vexa-victim\\";
    const std::wstring tempSentinel = EnvironmentFolder(L"TEMP") + L"vexa-sentinel.txt";
    const std::wstring profileSentinel = EnvironmentFolder(L"USERPROFILE") + L"vexa-sentinel.txt";
    const std::wstring windowsSentinel = L"C:\\windows\\vexa-sentinel.txt";
    ASSERT_NE(tempSentinel, L"vexa-sentinel.txt");
    ASSERT_NE(profileSentinel, L"vexa-sentinel.txt");

    const std::string longName(400, 'a');
    std::string deepName;
    for (int i = 0; i < 3000; ++i) deepName += "a\\\\";
    deepName += "x";
    const std::string hugeName(40000, 'b');
    struct Case {
        const char* what;
        std::string list;
    };
    const Case cases[] = {
        {"absolute, parent, drive-relative, UNC and device paths",
         R"([{"name":"a.dll"},
             {"name":"C:\\vexa-victim\\v.txt"},{"name":"C:/vexa-victim/v.txt"},{"name":"/vexa-victim/v.txt"},
             {"name":"\\vexa-victim\\v.txt"},{"name":"..\\outside.txt"},{"name":"../outside.txt"},
             {"name":"res\\..\\..\\outside.txt"},{"name":"..\\Vexa VPN2\\s.txt"},{"name":"..\\OtherTool"},
             {"name":"C:outside.txt"},{"name":"C:..\\outside.txt"},{"name":"c:vexa-victim\\v.txt"},
             {"name":"\\\\localhost\\C$\\vexa-victim\\v.txt"},{"name":"//localhost/C$/vexa-victim/v.txt"},
             {"name":"\\\\?\\C:\\vexa-victim\\v.txt"},{"name":"\\\\.\\C:\\vexa-victim\\v.txt"},
             {"name":"\\??\\C:\\vexa-victim\\v.txt"},{"name":"\\\\?\\UNC\\localhost\\C$\\vexa-victim"},
             {"name":"CON"},{"name":"NUL"},{"name":"nul.txt"},{"name":"COM1"},{"name":"LPT1"},{"name":"res\\AUX"},
             {"name":"CONIN$"},{"name":"CONOUT$"},{"name":"a.dll:stream"},{"name":"%TEMP%\\vexa-sentinel.txt"},
             {"name":"%USERPROFILE%\\vexa-sentinel.txt"},{"name":"vexa-sentinel.txt"},{"name":"*"},{"name":"res\\*"},
             {"name":"res\\x.png\u0000..\\..\\outside.txt"},{"name":"\u00a0..\\outside.txt"},
             {"name":"res\\."},{"name":"res\\ "},{"name":"..."},
             {"name":")" +
             longName + R"("},{"name":")" + deepName + R"("},{"name":")" + hugeName + R"("},
             {"name":"uninstall.exe"},{"name":"uninstall.dat"},{"name":"b.dll"}])"},
        {"invalid UTF-8", "[{\"name\":\"a.dll\"},{\"name\":\"\xc0\xae\xc0\xae\\\\outside.txt\"},"
                          "{\"name\":\"\xe0\x80\xae\xe0\x80\xae\\\\outside.txt\"},{\"name\":\"\xff\xfe\"},"
                          "{\"name\":\"\xed\xa0\x80.dll\"},{\"name\":\"res\\\\\xc0\xaf..\\\\..\\\\outside.txt\"},"
                          "{\"name\":\"\xc1\x9c\xc1\x9c\"},{\"name\":\"b\xe4.dll\"},{\"name\":\"b.dll\"}]"},
        {"links inside the install folder",
         R"([{"name":"a.dll"},{"name":"linkdir\\v.txt"},{"name":"linkdir"},{"name":"sub"},
             {"name":"flink.txt"},{"name":"b.dll"}])"},
    };
    in.Clean();  // sets the folders up
    const std::wstring installFolder = in.programFiles + L"Vexa VPN\\";
    const std::vector<std::wstring> links = {installFolder + L"linkdir", installFolder + L"sub\\inner",
                                             installFolder + L"flink.txt"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleaning with the shell's delete would follow a link left behind.
        for (const std::wstring& link : links) RemoveLink(link);
        in.Clean();
        ASSERT_TRUE(in.Prepare(UninstallExe(), c.list.c_str(), installFolder, installFolder));
        for (const wchar_t* f : {L"a.dll", L"b.dll", L"c.dll", L"res\\x.png", L"sub\\own.txt"})
            ASSERT_TRUE(Install::WriteFile(installFolder + f));
        const std::vector<std::wstring> sentinels = {in.programFiles + L"outside.txt",
                                                     in.programFiles + L"Vexa VPN2\\s.txt",
                                                     in.otherFolder + L"s.txt",
                                                     victim + L"v.txt",
                                                     victim + L"linked\\v.txt",
                                                     victim + L"linked2\\w.txt",
                                                     victim + L"f.txt",
                                                     tempSentinel,
                                                     profileSentinel,
                                                     windowsSentinel};
        for (const std::wstring& s : sentinels) ASSERT_TRUE(Install::WriteFile(s, "keep")) << Narrow(s);
        ASSERT_TRUE(MakeLink(installFolder + L"linkdir", victim + L"linked")) << "a linked folder";
        ASSERT_TRUE(MakeLink(installFolder + L"sub\\inner", victim + L"linked2")) << "a link deeper in a folder";
        ASSERT_TRUE(MakeLink(installFolder + L"flink.txt", victim + L"f.txt")) << "a linked file";
        ASSERT_NE(::GetFileAttributesW((installFolder + L"linkdir").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);

        StartFromInstallFolder();
        HWND window = Answer(kAskIdle, IDOK);
        ASSERT_NE(window, nullptr);
        HANDLE process = UninstallProcess(window);
        EXPECT_EQ(WaitExit(process), 0);
        ::CloseHandle(process);

        for (const std::wstring& s : sentinels) EXPECT_TRUE(Exists(s)) << "outside: " << Narrow(s);
        EXPECT_FALSE(Exists(installFolder + L"a.dll"));
        EXPECT_FALSE(Exists(installFolder + L"b.dll")) << "the entries after the hostile ones still go";
        EXPECT_TRUE(Exists(installFolder + L"c.dll")) << "not listed";
        EXPECT_TRUE(Exists(in.temp + L"uninstall.exe")) << "the running copy";
        EXPECT_TRUE(Exists(in.temp + L"uninstall.dat"));
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey)) << "the later steps ran";
        if (std::string(c.what) == "links inside the install folder") {
            EXPECT_FALSE(Exists(installFolder + L"sub\\own.txt")) << "a listed folder's own files go";
        }

        for (const std::wstring& link : links) RemoveLink(link);
        for (const std::wstring& s : {tempSentinel, profileSentinel, windowsSentinel}) ::DeleteFileW(s.c_str());
        ::DeleteFileW((in.programFiles + L"Vexa VPN2\\s.txt").c_str());
        ::RemoveDirectoryW((in.programFiles + L"Vexa VPN2").c_str());
    }
}

// Sets an environment variable of this process, and so of the programs it
// starts, for one scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const wchar_t* name, const wchar_t* value) : m_name(name)
    {
        ::SetEnvironmentVariableW(name, value);
    }
    ~ScopedEnvironment() { ::SetEnvironmentVariableW(m_name, nullptr); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const wchar_t* m_name;
};

// The uninstaller's box showing text; null when none came.
HWND WaitForBoxText(const wchar_t* text)
{
    HWND found = nullptr;
    vexatest::PumpUntil([&] {
        for (HWND box = ::FindWindowW(L"#32770", kTitle); box; box = ::FindWindowExW(nullptr, box, L"#32770", kTitle))
            if (MessageBoxText(box) == text) found = box;
        return found != nullptr;
    });
    return found;
}

// What must all still be there when the removal never ran.
void ExpectNothingRemoved(const Install& in)
{
    for (const wchar_t* name : {L"Vexa VPN.exe", L"core.exe", L"libcurl.dll", L"res\\flags\\cn.png",
                                L"configuration.ini", L"uninstall.exe", L"uninstall.dat", L"log.txt"})
        EXPECT_TRUE(Exists(in.folder + name)) << Narrow(name);
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, kSettingsKey));
    EXPECT_TRUE(Exists(in.shortcut));
    EXPECT_TRUE(Exists(in.startMenu + L"启动Vexa VPN.lnk"));
}

// The removal's thread cannot be started: the bar does not move, a box says
// that nothing was removed, and the program ends once it is answered.
TEST_F(UninstallScenario, AWorkerThatCannotStartIsReportedAndChangesNothing)
{
    PrepareUsual(UninstallProbeExe());
    ScopedEnvironment threads(kProbeThreadsVariable, L"fail");
    StartFromInstallFolder();
    HWND window = Answer(kAskIdle, IDOK);
    ASSERT_NE(window, nullptr);
    HWND probe = ProbeOf(window);
    ASSERT_NE(probe, nullptr);
    HANDLE process = UninstallProcess(window);
    ASSERT_NE(process, nullptr);

    HWND box = WaitForBoxText(L"卸载未能开始，没有删除任何文件，请稍后重试。");
    ASSERT_NE(box, nullptr) << "the failure is reported; the bar shows " << Narrow(ProbePercent(probe));
    EXPECT_EQ(::GetWindow(box, GW_OWNER), window);
    EXPECT_EQ(ProbeQuery(probe, kProbeBarWidth), 1) << "the bar stays where it began";
    EXPECT_EQ(ProbePercent(probe), L"");
    EXPECT_TRUE(PressBoxButton(box, IDOK));
    EXPECT_EQ(WaitExit(process), 0);
    ::CloseHandle(process);
    ExpectNothingRemoved(in);
}

// The window is closed before its worker ever ran: the worker, stopped, ends
// without its procedure, and the window's end does not wait for a report
// that never comes.
TEST_F(UninstallScenario, AWorkerStoppedBeforeItRanLetsTheProgramEnd)
{
    PrepareUsual(UninstallProbeExe());
    ScopedEnvironment threads(kProbeThreadsVariable, L"hold");
    StartFromInstallFolder();
    HWND window = Answer(kAskIdle, IDOK);
    ASSERT_NE(window, nullptr);
    HWND probe = ProbeOf(window);
    ASSERT_NE(probe, nullptr);
    HANDLE process = UninstallProcess(window);
    ASSERT_NE(process, nullptr);

    // The held worker reports nothing, so the bar waits at 55 %.
    vexatest::PumpUntil([&] { return ProbePercent(probe) == L"55%"; });
    ASSERT_EQ(ProbePercent(probe), L"55%");
    const LRESULT centre = ProbeQuery(probe, kProbeCloseButton);
    ASSERT_GT(centre, 0);
    const LPARAM at = MAKELPARAM(LOWORD(centre), HIWORD(centre));
    ::PostMessageW(window, WM_MOUSEMOVE, 0, at);
    ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(window, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(WaitExit(process), 0) << "the program ends";
    ::CloseHandle(process);
    EXPECT_FALSE(::IsWindow(window));
    ExpectNothingRemoved(in);
}

// DisplayShortcut names something other than the installer's shortcut: only
// a plain ".lnk" file is deleted, never a folder, a link (nor what it points
// to) or another kind of file.
TEST_F(UninstallScenario, OnlyAPlainShortcutFileIsDeleted)
{
    in.Clean();  // sets the folders up
    const std::wstring desktop = in.shortcut.substr(0, in.shortcut.rfind(L'\\') + 1);
    // The case naming the desktop itself must never reach a folder that
    // other prefixes share (Wine's default links it to the home folder).
    const DWORD desktopAttributes = ::GetFileAttributesW(desktop.c_str());
    ASSERT_NE(desktopAttributes, INVALID_FILE_ATTRIBUTES);
    ASSERT_EQ(desktopAttributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u) << "the prefix's Desktop is a link";
    const std::wstring victim = L"C:\\vexa-victim\\";
    struct Case {
        const char* what;
        std::wstring value;  // DisplayShortcut
        std::wstring made;   // what the case makes at value: "file", "folder" or "link"
        bool deleted;
    };
    const Case cases[] = {
        {"a shortcut, extension in capitals", desktop + L"Vexa VPN.LNK", L"file", true},
        {"a folder named like a shortcut", desktop + L"Vexa VPN.lnk", L"folder", false},
        {"the desktop folder itself", desktop, L"", false},
        {"another kind of file", desktop + L"Vexa VPN.url", L"file", false},
        {"a link to a shortcut elsewhere", desktop + L"Vexa VPN.lnk", L"link", false},
    };
    const std::wstring sentinel = desktop + L"vexa-sentinel.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveLink(desktop + L"Vexa VPN.lnk");
        in.Clean();
        ::RemoveDirectoryW((desktop + L"Vexa VPN.lnk").c_str());
        ASSERT_TRUE(
            in.Prepare(UninstallExe(), kUsualList, in.programFiles + L"Vexa VPN\\", in.programFiles + L"Vexa VPN\\"));
        ASSERT_TRUE(::DeleteFileW(in.shortcut.c_str()));
        ASSERT_TRUE(Install::WriteFile(sentinel, "keep"));
        ASSERT_TRUE(Install::WriteFile(victim + L"target.lnk", "lnk"));
        if (c.made == L"file") {
            ASSERT_TRUE(Install::WriteFile(c.value, "lnk"));
        } else if (c.made == L"folder") {
            ASSERT_TRUE(Install::WriteFile(c.value + L"\\inner.txt", "keep"));
        } else if (c.made == L"link") {
            ASSERT_TRUE(MakeLink(c.value, victim + L"target.lnk"));
        }
        ASSERT_EQ(::RegSetKeyValueW(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayShortcut", REG_SZ, c.value.c_str(),
                                    DWORD((c.value.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);

        StartFromInstallFolder();
        HWND window = Answer(kAskIdle, IDOK);
        ASSERT_NE(window, nullptr);
        HANDLE process = UninstallProcess(window);
        EXPECT_EQ(WaitExit(process), 0);
        ::CloseHandle(process);

        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey)) << "the later steps ran";
        EXPECT_EQ(!c.deleted, Exists(c.value));
        EXPECT_TRUE(Exists(sentinel));
        EXPECT_TRUE(Exists(victim + L"target.lnk"));
        if (c.made == L"folder") {
            EXPECT_TRUE(Exists(c.value + L"\\inner.txt"));
        }

        RemoveLink(desktop + L"Vexa VPN.lnk");
        ::DeleteFileW((c.value + L"\\inner.txt").c_str());
        ::DeleteFileW(c.value.c_str());
        ::RemoveDirectoryW((desktop + L"Vexa VPN.lnk").c_str());
        ::DeleteFileW(sentinel.c_str());
    }
}

}  // namespace
