/*
 * Installs the client's test build beside a local test service, starts it under Wine and drives
 * its windows and tray menu, then reads back what it left in the system. SetUp has to finish
 * first: it starts the service, fills the install folder and has the service write the config that
 * names it. StartClient keeps the process in client and a duplicate of its handle in clients_, and
 * most window and exit helpers work on client. The first failed check runs EndAfterFailure, which
 * sets failed_, ends the clients and what they started, and makes any later start throw. TearDown
 * puts back the proxy, the registry key and the files.
 */
#include "ClientFixture.h"

#include <shellapi.h>
#include <tlhelp32.h>
#include <wininet.h>

#include <json/json.h>

#include <algorithm>
#include <cstdio>

#include "ApiService.h"
#include "test_support.h"

namespace clienttest {

namespace {

// The closing backslash matters: Installed() appends a bare name, so core.exe becomes C:\Program
// Files\Vexa VPN\core.exe.
const wchar_t kInstallDir[] = L"C:\\Program Files\\Vexa VPN\\";
// Deleted with all its subkeys before and after each test, so nothing the client stores there
// reaches the next one.
const wchar_t kClientKey[] = L"Software\\Vexa VPN";
// How long a killed process may take to go, on a machine that is not
// overloaded.
const DWORD kKilledGoneMs = 5000;

std::wstring Widen(const std::string& s)
{
    // MultiByteToWideChar treats a length of 0 as an error, so empty input never gets that far.
    if (s.empty()) return std::wstring();
    // The first call only measures. The length is passed explicitly, so no terminator is counted
    // and out gets exactly n units: a two-byte UTF-8 "é" makes n 1.
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), &out[0], n);
    return out;
}

std::string Unhex(const std::string& hex)
{
    std::string out;
    // Takes two digits at a time, so "4f4b" gives "OK". An odd last digit is dropped, and a pair
    // that does not start as a hex number makes std::stoi throw.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

bool FileThere(const std::wstring& path)
{
    // True for a folder as well as for a file, since only the existence of attributes is asked.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Starts a Linux program; Wine gives back no handle for it.
bool SpawnLinux(const std::wstring& commandLine)
{
    // CreateProcessW may write into its command line, so it gets a copy of its own and not the
    // caller's const string.
    std::wstring cmd = commandLine;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &si, &pi))
        return false;
    // Either handle can be null although the start succeeded, hence the tests before closing.
    if (pi.hProcess) CloseHandle(pi.hProcess);
    if (pi.hThread) CloseHandle(pi.hThread);
    return true;
}

// The working copy of config.dat outlives a run and would point the next
// client at an old service.
void RemoveWorkingHostList()
{
    wchar_t local[MAX_PATH] = {};
    // Without the variable, the paths below would start at the root of the current drive;
    // returning here keeps the deletes away from there.
    if (GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH) == 0) return;
    const std::wstring folder = std::wstring(local) + L"\\Vexa VPN\\";
    DeleteFileW((folder + L"config.dat").c_str());
    DeleteFileW((folder + L"config.dat.tmp").c_str());
}

// Every process below the given ones (their children, and theirs), from
// one snapshot taken while the given ones still run.
std::vector<DWORD> ProcessesBelow(const std::vector<DWORD>& roots)
{
    std::vector<std::pair<DWORD, DWORD>> all;  // process, parent
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // An empty list also stands for a failed snapshot; EndAfterFailure then ends only the clients
    // themselves.
    if (snapshot == INVALID_HANDLE_VALUE) return {};
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless the structure's size is filled in beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        all.emplace_back(entry.th32ProcessID, entry.th32ParentProcessID);
    CloseHandle(snapshot);
    std::vector<DWORD> found = roots;
    // The list grows while it is walked, which gives every generation in one pass: with root 10
    // and the pairs (20, 10) and (30, 20), 10 adds 20 and then 20 adds 30. The search for an
    // existing entry keeps a loop of reused parent ids from running forever. An index is used
    // because push_back may move the elements.
    for (size_t i = 0; i < found.size(); ++i)
        for (const auto& p : all)
            if (p.second == found[i] && std::find(found.begin(), found.end(), p.first) == found.end())
                found.push_back(p.first);
    // The roots were only the seed. They still occupy the front, so cutting off that many entries
    // leaves just the descendants.
    found.erase(found.begin(), found.begin() + roots.size());
    return found;
}

// A program of the system's folder (Wine's desktop, its services): one that
// a client's call may start below it, and that serves every program after.
bool WinesOwnProgram(DWORD pid)
{
    wchar_t system[MAX_PATH] = {};
    const UINT systemLength = GetWindowsDirectoryW(system, MAX_PATH);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    // A process that cannot be opened or a folder that cannot be read counts as not Wine's own, so
    // EndAfterFailure will still try to end that process.
    if (!process || systemLength == 0 || systemLength >= MAX_PATH) {
        if (process) CloseHandle(process);
        return false;
    }
    wchar_t image[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    const bool named = QueryFullProcessImageNameW(process, 0, image, &length) != FALSE;
    CloseHandle(process);
    // Compares just the leading part and ignores case: C:\windows\system32\explorer.exe matches a
    // system folder of C:\Windows.
    return named && _wcsnicmp(image, system, systemLength) == 0;
}

// A client starts as from the shell: with no standard handles. Under Wine it
// would otherwise write into the test's own output (libcurl's trace of every
// request), burying the test's verdict in a report of the run.
STARTUPINFOW ClientStartupInfo()
{
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    // With this flag the three handle members are used as they stand, and the zero initialisation
    // left them null.
    si.dwFlags = STARTF_USESTDHANDLES;
    return si;
}

// Ends a process of the test's own and waits, briefly, until it has gone.
void EndProcess(HANDLE process)
{
    // TerminateProcess returns before the process is gone, so the wait follows. The handle
    // therefore needs the right to synchronize as well as to terminate. The outcome of the wait is
    // not reported.
    TerminateProcess(process, 1);
    WaitForSingleObject(process, vexatest::ScaledBound(kKilledGoneMs));
}

}  // namespace

LanProxy QueryLanProxy()
{
    INTERNET_PER_CONN_OPTIONW options[2] = {};
    options[0].dwOption = INTERNET_PER_CONN_FLAGS;
    options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
    // The connection name stays null, which makes WinINet answer for the LAN settings and not for
    // a dial-up connection.
    INTERNET_PER_CONN_OPTION_LISTW list = {};
    list.dwSize = sizeof(list);
    list.dwOptionCount = 2;
    list.pOptions = options;
    DWORD size = sizeof(list);
    LanProxy proxy;
    // On failure the caller gets the default: disabled, with an empty server.
    if (!InternetQueryOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &size)) return proxy;
    // The flags are a bit set. A configured proxy usually comes together with the direct bit, so
    // the proxy bit is tested alone and not by equality.
    proxy.enabled = (options[0].Value.dwValue & PROXY_TYPE_PROXY) != 0;
    if (options[1].Value.pszValue) {
        proxy.server = options[1].Value.pszValue;
        // WinINet allocates this string for the caller, who has to free it once it is copied. It
        // is read even when the proxy is switched off.
        GlobalFree(options[1].Value.pszValue);
    }
    return proxy;
}

bool SetLanProxy(const std::wstring& server)
{
    INTERNET_PER_CONN_OPTIONW options[2] = {};
    options[0].dwOption = INTERNET_PER_CONN_FLAGS;
    // An empty server sets the flags to direct only, and the option count below drops to 1, so the
    // server option is not sent at all. A non-empty one sends both options.
    options[0].Value.dwValue = server.empty() ? PROXY_TYPE_DIRECT : (PROXY_TYPE_DIRECT | PROXY_TYPE_PROXY);
    options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
    options[1].Value.pszValue = const_cast<wchar_t*>(server.c_str());
    INTERNET_PER_CONN_OPTION_LISTW list = {};
    list.dwSize = sizeof(list);
    list.dwOptionCount = server.empty() ? 1 : 2;
    list.pOptions = options;
    return InternetSetOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, sizeof(list)) != FALSE;
}

int TrayIconCount()
{
    HWND tray = FindWindowW(L"__winex11_standalone_tray", nullptr);
    if (!tray) return 0;
    int count = 0;
    // Passing the previous icon makes the search continue after it; a null there would find the
    // first icon again and never end.
    for (HWND icon = FindWindowExW(tray, nullptr, L"__winex11_tray_icon", nullptr); icon;
         icon = FindWindowExW(tray, icon, L"__winex11_tray_icon", nullptr))
        ++count;
    return count;
}

bool DropTrayIcon(HWND window, UINT id)
{
    // The window and the id together name the icon, so a deletion needs no other field.
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = id;
    return Shell_NotifyIconW(NIM_DELETE, &data) != FALSE;
}

HWND OpenTrayMenu(HWND window, DWORD pid)
{
    // The icon's callback message and id, as the shell sends them.
    const UINT trayMessage = 2034;
    const UINT trayId = 1000;
    // The message parameter carries the mouse event and the word parameter the icon's id, so the
    // client's window handles this like a real right click.
    if (!PostMessageW(window, trayMessage, trayId, WM_RBUTTONDOWN)) return nullptr;
    // #32768 is the system's window class for menus. Such a window has no title to look for, so
    // the process id is what keeps another program's menu out.
    return vexatest::ClientDriver::WaitForVisibleWindow(L"#32768", nullptr, pid);
}

bool PickFromTrayMenu(HWND window, HWND menu, int index)
{
    // The menu's loop takes the keys from the thread's queue, whatever window
    // they were posted to.
    if (index < 0) {
        vexatest::ClientDriver::PostKey(window, VK_ESCAPE);
    } else {
        // Nothing is selected when the menu opens, so the first Down lands on item 0: index 3
        // takes four presses, then Return picks it.
        for (int i = 0; i <= index; ++i) vexatest::ClientDriver::PostKey(window, VK_DOWN);
        vexatest::ClientDriver::PostKey(window, VK_RETURN);
    }
    // True shows only that the menu has gone, not that the client has finished acting on the
    // choice. Callers wait for that effect themselves.
    return vexatest::PumpUntil([&] { return !IsWindowVisible(menu); });
}

::testing::AssertionResult DecryptLog(const std::wstring& log, std::vector<std::string>& entries)
{
    // Cleared before anything can return, so a caller never sees entries of an earlier log. A log
    // that does not exist is a success with no entries.
    entries.clear();
    if (!FileThere(log)) return ::testing::AssertionSuccess();
    const std::wstring result = log + L".result";
    // A result left by an earlier call would end the wait below before the helper had written
    // anything.
    DeleteFileW(result.c_str());
    const std::string script =
        vexatest::TestService::UnixPath(vexatest::SourcePath(L"tests/client/services/system/log_decrypt.py"));
    // Z: is Wine's drive for the Unix root and is needed to start the interpreter. The interpreter
    // itself runs outside Wine, so its arguments are plain Unix paths, quoted because they may
    // hold spaces.
    if (!SpawnLinux(L"Z:\\usr\\bin\\python3 \"" + Widen(script) + L"\" \"" +
                    Widen(vexatest::TestService::UnixPath(log)) + L"\" 0 \"" +
                    Widen(vexatest::TestService::UnixPath(result)) + L"\""))
        return ::testing::AssertionFailure() << "cannot start log_decrypt.py";
    if (!vexatest::PumpUntil([&] { return FileThere(result); }))
        return ::testing::AssertionFailure() << "log_decrypt.py gave no result";
    const std::string text = vexatest::ReadFileBytes(result);
    DeleteFileW(result.c_str());
    std::vector<std::string> rows;
    size_t start = 0;
    // Only rows ended by a line break count; text after the last one is dropped.
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        rows.push_back(text.substr(start, nl - start));
    if (rows.empty() || rows[0] != "OK") return ::testing::AssertionFailure() << "log_decrypt.py: " << text;
    // The first row is the verdict, so entries begin at 1. The hex text follows the first tab: a
    // row "7", tab, "4f4b" yields "OK". In a row without a tab, npos + 1 wraps to 0 and the whole
    // row is decoded.
    for (size_t i = 1; i < rows.size(); ++i) entries.push_back(Unhex(rows[i].substr(rows[i].find('\t') + 1)));
    return ::testing::AssertionSuccess();
}

void ClientFixture::SetUp()
{
    // Comes first, so that a failing check within SetUp itself is already handled.
    atFailure_.reset(new vexatest::AtFailure([this] { EndAfterFailure(); }));
    ASSERT_TRUE(svc.Start()) << svc.Error();
    installDir = kInstallDir;
    vexatest::RemoveTree(installDir);
    // Removing the old tree may leave the folder itself behind, so a folder that exists already is
    // accepted.
    ASSERT_TRUE(CreateDirectoryW(installDir.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CopyFileW(vexatest::BinaryPath(L"tests/client/windows/probe/Vexa VPN.exe").c_str(),
                          Installed(L"Vexa VPN.exe").c_str(), FALSE))
        << "the client's test build is not built";
    ASSERT_TRUE(
        CopyFileW(vexatest::BinaryPath(L"testbed/core/core.exe").c_str(), Installed(L"core.exe").c_str(), FALSE))
        << "the stand-in core.exe is not built";
    Json::Value config;
    // The service writes this file from the Linux side and therefore needs a Unix path. It must be
    // running by now, both to take the call and to have the port that goes into the host list.
    config["path"] = vexatest::TestService::UnixPath(Installed(L"config.dat"));
    config["hostget"] = "";
    config["hostlist"].append(vexatest::HttpsBase(svc.HttpsPort()));
    ASSERT_TRUE(vexatest::ApiCall(svc, "api_write_config", config)["ok"].asBool());
    RemoveWorkingHostList();
    RegDeleteTreeW(HKEY_CURRENT_USER, kClientKey);
    // The log has a temporary folder to itself: XClickSent puts its marker file there too, and
    // TearDown removes the folder as a whole.
    shellLog = vexatest::MakeTempDir(L"shell") + L"calls.txt";
    // With these two checks passed, a proxy or a main window seen later comes from this test and
    // not from something that was there before.
    ASSERT_FALSE(QueryLanProxy().enabled) << "a proxy was set before the test";
    ASSERT_EQ(nullptr, FindWindowW(L"CMainWnd", L"Vexa VPN")) << "a client runs already";
}

void ClientFixture::TearDown()
{
    if (client.hProcess) {
        // Only the process this test started, by its own handle.
        if (WaitForSingleObject(client.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(client.hProcess, 1);
            // Windows does not delete the file of a running program, so the process must be gone
            // before the install folder is removed below.
            vexatest::WaitForObject(client.hProcess);
        }
        CloseHandle(client.hProcess);
        CloseHandle(client.hThread);
        client = PROCESS_INFORMATION{};
    }
    // These are duplicates with a life of their own, so closing client.hProcess above has not
    // closed them.
    for (HANDLE copy : clients_) CloseHandle(copy);
    clients_.clear();
    SetLanProxy(L"");
    RegDeleteTreeW(HKEY_CURRENT_USER, kClientKey);
    RemoveWorkingHostList();
    vexatest::RemoveTree(installDir);
    // The log's path is still empty when SetUp stopped early. Otherwise it is cut after its last
    // backslash, which leaves the temporary folder.
    if (!shellLog.empty()) vexatest::RemoveTree(shellLog.substr(0, shellLog.find_last_of(L'\\') + 1));
    svc.Stop();
}

bool ClientFixture::StartClient(const std::wstring& currentDir,
                                const std::vector<std::pair<std::wstring, std::wstring>>& env)
{
    StopAfterFailure();
    // The client inherits this process's environment, so the variables are set just around the
    // start and deleted afterwards, whether or not it succeeded. They are deleted and not
    // restored, so env should not name variables the test itself relies on.
    SetEnvironmentVariableW(L"VEXA_PROBE_SHELL_LOG", shellLog.c_str());
    for (const auto& v : env) SetEnvironmentVariableW(v.first.c_str(), v.second.c_str());
    const std::wstring program = Installed(L"Vexa VPN.exe");
    // The quotes keep the path with its spaces together as the program's first argument.
    std::wstring cmd = L"\"" + program + L"\"";
    STARTUPINFOW si = ClientStartupInfo();
    const std::wstring dir = currentDir.empty() ? installDir : currentDir;
    // Fills client anew, so an earlier client should have been let go by
    // ExitFromTrayAndForgetProcess; its handles would otherwise stay open with nothing referring
    // to them.
    const bool started = CreateProcessW(program.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si,
                                        &client) != FALSE;
    for (const auto& v : env) SetEnvironmentVariableW(v.first.c_str(), nullptr);
    SetEnvironmentVariableW(L"VEXA_PROBE_SHELL_LOG", nullptr);
    if (started) Remember(client.hProcess);
    return started;
}

HANDLE ClientFixture::StartSecondClient()
{
    StopAfterFailure();
    const std::wstring program = Installed(L"Vexa VPN.exe");
    std::wstring cmd = L"\"" + program + L"\"";
    STARTUPINFOW si = ClientStartupInfo();
    // Kept out of the client member, so MainWindow, ExitCode and the other helpers go on speaking
    // of the first copy.
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(program.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, installDir.c_str(), &si, &pi))
        return nullptr;
    CloseHandle(pi.hThread);
    Remember(pi.hProcess);
    return pi.hProcess;
}

void ClientFixture::Remember(HANDLE process)
{
    HANDLE copy = nullptr;
    // A duplicate is needed because the original is closed by TearDown, by
    // ExitFromTrayAndForgetProcess or by the caller of StartSecondClient. It keeps the same
    // access, since EndAfterFailure terminates and waits through it.
    if (DuplicateHandle(GetCurrentProcess(), process, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        clients_.push_back(copy);
}

void ClientFixture::StopAfterFailure()
{
    if (!failed_) return;
    std::printf("[ scenario ] the test stops before it starts another client: since its check failed the service"
                " holds nothing, so what follows (a table's next row) would not test what it says\n");
    // Flushed before the throw, so the explanation stands ahead of whatever the framework prints
    // next.
    std::fflush(stdout);
    // Taken by GoogleTest as a failure it has already reported.
    throw ::testing::AssertionException(::testing::TestPartResult(::testing::TestPartResult::kFatalFailure, __FILE__,
                                                                  __LINE__, "stopped after a failure"));
}

void ClientFixture::EndAfterFailure()
{
    // Set before anything is ended, so that any later StartClient or StartSecondClient stops the
    // step.
    failed_ = true;
    vexatest::EndWaitsSoon();
    // Every client this test started and, from a snapshot taken while the
    // running ones still run, what they started (the tunnel program, the
    // updater), also what a client that ended before left running. Each
    // client's handle is still open here, so no other process has its id.
    // They go before the service lets go of what it holds: a released answer
    // would have them start more.
    std::vector<HANDLE> ours;
    std::vector<DWORD> roots;
    for (HANDLE h : clients_) {
        // A client that has already ended is still a root, because its children keep its id as
        // their parent. Only those still running also go into ours.
        roots.push_back(GetProcessId(h));
        if (WaitForSingleObject(h, 0) == WAIT_TIMEOUT) ours.push_back(h);
    }
    // Wine's own programs that a client's call started (its desktop, its
    // services) serve the whole slot and stay: only the programs of the
    // test's install and tools go.
    std::vector<DWORD> below;
    // Done before anything is killed: the snapshot needs the parent links, and WinesOwnProgram can
    // read a program's path only while it runs.
    for (DWORD pid : ProcessesBelow(roots))
        if (!WinesOwnProgram(pid)) below.push_back(pid);
    // Clients go before their children, so that none can respond to the loss of a child by
    // starting another.
    for (HANDLE h : ours) EndProcess(h);
    for (DWORD pid : below) {
        HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
        // A process that ended along with its parent can no longer be opened and needs no more
        // work.
        if (!h) continue;
        EndProcess(h);
        CloseHandle(h);
    }
    // Then the service, so that a request of a later step never waits.
    std::string released = "no test service ran";
    // The service is not running when the failed check was its own start, and then there is
    // nothing to release.
    if (svc.Running()) {
        const Json::Value answer = vexatest::ApiCall(svc, "api_release_all");
        released = answer["ok"].asBool() ? std::to_string(answer["waiting"].asInt()) + " held request(s) let go"
                                         : "the service did not answer: " + answer["error"].asString();
    }
    std::printf("[ scenario ] after the failed check: %u client(s) and %u process(es) the test's clients started"
                " ended; %s;"
                " the waits from here end within %lu ms\n",
                unsigned(ours.size()), unsigned(below.size()), released.c_str(),
                static_cast<unsigned long>(vexatest::ScaledBound(vexatest::kWaitAfterFailureMs)));
    std::fflush(stdout);
}

DWORD ClientFixture::WaitForExit(DWORD atLeastMs)
{
    // STILL_ACTIVE serves both for a client that never started and for one that outlasted the
    // wait, so callers compare against the exit code they expect.
    if (!client.hProcess) return STILL_ACTIVE;
    vexatest::WaitForObject(client.hProcess, atLeastMs);
    return ExitCode();
}

void ClientFixture::ExitFromTrayAndForgetProcess(HWND window)
{
    HWND menu = OpenTrayMenu(window, client.dwProcessId);
    ASSERT_NE(nullptr, menu);
    // "退出程序", the last item.
    ASSERT_TRUE(PickFromTrayMenu(window, menu, 3));
    // An exit code of 0 also shows that the client left by itself: the fixture's own kills give 1.
    ASSERT_EQ(0u, WaitForExit());
    CloseHandle(client.hProcess);
    CloseHandle(client.hThread);
    // Once cleared, Running() is false and TearDown skips the client. Its duplicate in clients_
    // remains, so programs it left behind can still be found.
    client = PROCESS_INFORMATION{};
}

DWORD ClientFixture::ExitCode() const
{
    // Asks whether the process has ended before reading its code, with a timeout of 0 so that the
    // call never blocks.
    if (!client.hProcess || WaitForSingleObject(client.hProcess, 0) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(client.hProcess, &code);
    return code;
}

bool ClientFixture::Running() const
{
    return client.hProcess && WaitForSingleObject(client.hProcess, 0) == WAIT_TIMEOUT;
}

HWND ClientFixture::MainWindow(DWORD atLeastMs)
{
    // Limited to the client's process id, so the window of a second copy is not mistaken for it.
    return vexatest::ClientDriver::WaitForWindow(L"CMainWnd", L"Vexa VPN", client.dwProcessId, atLeastMs);
}

bool ClientFixture::WaitForMainPage(HWND window, DWORD atLeastMs)
{
    // Shown and laid out: until the layout has placed the page, its controls
    // sit at (0, 0) and a click at their centre would miss them.
    return driver.WaitForControl(
        window, L"main_page",
        [](const vexatest::ControlState& s) { return s.found && s.visible && s.pos.right > s.pos.left; }, atLeastMs);
}

void ClientFixture::HoldStatus()
{
    // The request is held for 60000 ms, a minute, unless EndAfterFailure releases it earlier. Call
    // this before StartClient, or the first status request may be answered already.
    ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/status", "stall_ms": 60000})"));
}

std::vector<ShellCall> ClientFixture::ShellCalls() const
{
    std::vector<ShellCall> calls;
    const std::wstring text = Widen(vexatest::ReadFileBytes(shellLog));
    size_t start = 0;
    for (size_t nl; (nl = text.find(L'\n', start)) != std::wstring::npos; start = nl + 1) {
        // Begins with one empty field, so characters before the first tab have somewhere to go.
        std::vector<std::wstring> fields(1);
        for (size_t i = start; i < nl; ++i) {
            if (text[i] == L'\t') {
                fields.emplace_back();
            } else if (text[i] == L'\\' && i + 1 < nl) {
                const wchar_t next = text[++i];
                // Undoes the log's escapes: backslash and n become a line break, two backslashes
                // become one, and an unlisted character stands for itself. Stepping past the
                // second character keeps an escaped value from being read as a separator. A lone
                // backslash at the end of a row stays as it is.
                fields.back() += next == L'n' ? L'\n' : next == L'r' ? L'\r' : next == L't' ? L'\t' : next;
            } else {
                fields.back() += text[i];
            }
        }
        // Pads a short row with empty fields, so that indexes 0 to 4 exist; an empty last field
        // reads as 0. Fields beyond the fifth are cut off.
        fields.resize(5);
        calls.push_back(ShellCall{fields[0], fields[1], fields[2], fields[3], _wtoi(fields[4].c_str())});
    }
    return calls;
}

HWND ClientFixture::WaitForMessageBox(DWORD atLeastMs)
{
    // The wait for the window and the wait for its caption each get atLeastMs in full, so together
    // they may take twice that.
    HWND box = vexatest::ClientDriver::WaitForOwnBox(L"CMsgBoxWnd", client.dwProcessId, atLeastMs);
    if (!box) return nullptr;
    // Up once it has its texts: the buttons have theirs from the layout
    // already, the caption only from the box itself.
    if (!driver.WaitForControl(
            box, L"msgbox_title", [](const vexatest::ControlState& s) { return s.found && !s.text.empty(); },
            atLeastMs))
        return nullptr;
    return box;
}

HWND ClientFixture::BoxHolding(const std::wstring& part, DWORD atLeastMs, bool whole)
{
    HWND found = nullptr;
    vexatest::PumpUntilOr(
        [&] {
            // The search starts over on each try, because boxes can open and close between two
            // tries and an old handle would be no place to go on from.
            for (HWND box = FindWindowExW(nullptr, nullptr, L"CMsgBoxWnd", nullptr); box;
                 box = FindWindowExW(nullptr, box, L"CMsgBoxWnd", nullptr)) {
                DWORD pid = 0;
                GetWindowThreadProcessId(box, &pid);
                if (pid != client.dwProcessId || !IsWindowVisible(box)) continue;
                const std::wstring text = driver.Query(box, L"msgbox_text").text;
                // Without whole, an empty part matches the first visible box of the client.
                if (whole ? text == part : text.find(part) != std::wstring::npos) {
                    found = box;
                    return true;
                }
            }
            return false;
        },
        [&] { return !Running(); }, atLeastMs);
    return found;
}

bool ClientFixture::PostedHandled(HWND window)
{
    // The leading 0 turns a missing answer into "0", where std::stoul would throw on an empty
    // string; "7" becomes "07", still 7.
    const unsigned long posted = std::stoul(L"0" + driver.Ask(window, L"mark")[L"posted"]);
    // The wait compares with at least and not with equality, since later marks may push the count
    // past this one: for a mark of 7, a count of 8 will do. A mark of 0 means no usable answer and
    // fails at once.
    return posted > 0 &&
           vexatest::PumpUntilOr([&] { return std::stoul(L"0" + driver.Ask(window, L"marks")[L"done"]) >= posted; },
                                 [&] { return !IsWindow(window); });
}

bool ClientFixture::AnswerBox(HWND box, const std::wstring& button)
{
    if (!driver.Click(box, button)) return false;
    // Waits for the window to be destroyed, not merely hidden.
    return vexatest::PumpUntil([&] { return !IsWindow(box); });
}

bool ClientFixture::XClickSent(POINT screen)
{
    // xdotool ends once the server has taken its events; a file written
    // after it says so, for Wine gives back no handle to wait on.
    const std::wstring done = shellLog.substr(0, shellLog.find_last_of(L'\\') + 1) + L"xclick.done";
    DeleteFileW(done.c_str());
    // The && creates the marker only if xdotool succeeded, so a failed click ends as false once
    // the wait runs out. The single quotes guard the path inside the double-quoted shell command.
    if (!SpawnLinux(L"Z:\\bin\\sh -c \"/usr/bin/xdotool mousemove " + std::to_wstring(screen.x) + L" " +
                    std::to_wstring(screen.y) + L" click 1 && touch '" + Widen(vexatest::TestService::UnixPath(done)) +
                    L"'\""))
        return false;
    const bool sent = vexatest::PumpUntil([&] { return FileThere(done); });
    DeleteFileW(done.c_str());
    return sent;
}

bool ClientFixture::WantSnapshots()
{
    return GetEnvironmentVariableW(L"VEXA_SNAPSHOT_DIR", nullptr, 0) > 0;
}

int ClientFixture::CoreProcesses()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // Distinct from 0, so a check that no tunnel runs cannot pass because the snapshot failed.
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    int count = 0;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    // Each comparison adds 0 or 1. The count covers every core.exe on the machine, not just those
    // below this test's client.
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        count += _wcsicmp(entry.szExeFile, L"core.exe") == 0;
    CloseHandle(snapshot);
    return count;
}

std::vector<Json::Value> ClientFixture::ConnectRequests()
{
    std::vector<Json::Value> out;
    // The journal's order is kept, so the last element is its latest matching entry.
    for (const Json::Value& entry : vexatest::ApiJournal(svc))
        if (entry["path"].asString() == "/v1/node/connect") out.push_back(entry["data"]);
    return out;
}

void ClientFixture::Snapshot(const std::wstring& name)
{
    wchar_t dir[MAX_PATH] = {};
    wchar_t display[64] = {};
    if (GetEnvironmentVariableW(L"VEXA_SNAPSHOT_DIR", dir, MAX_PATH) == 0) return;
    if (GetEnvironmentVariableW(L"DISPLAY", display, 64) == 0) return;
    // Let the last paint reach the screen.
    vexatest::PumpFor(400);
    // The folder is a Unix path, as the shell command needs it. Looking for the marker from this
    // side takes the Z: prefix: /tmp/s/a.done is seen as Z:/tmp/s/a.done.
    const std::wstring done = std::wstring(dir) + L"/" + name + L".done";
    // The marker is touched after convert has ended successfully, so the picture is complete when
    // the wait below sees it. A failed start is not reported.
    SpawnLinux(L"Z:\\bin\\sh -c \"xwd -root -display " + std::wstring(display) +
               L" -silent | /usr/bin/convert xwd:- '" + dir + L"/" + name + L".png' && touch '" + done + L"'\"");
    const std::wstring donePath = L"Z:" + done;
    vexatest::PumpUntil([&] { return FileThere(donePath); });
    DeleteFileW(donePath.c_str());
}

}  // namespace clienttest
