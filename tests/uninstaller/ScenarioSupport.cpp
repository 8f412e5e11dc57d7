/*
 * Builds a throwaway installation on disk and in the registry, starts the uninstaller on it and
 * observes what happens through windows, process handles and registry lookups. Prepare calls Clean
 * before anything else, and the first Clean also works out the paths that later steps join names
 * to, so Prepare has to come before any sleeper or uninstaller is started. After that the free
 * functions do the work: WaitForBox finds the confirmation box, PressBoxButton answers it, and
 * ProbeOf with ProbeQuery reads the progress across the process border. The destructor runs Clean
 * once more.
 */
#include "ScenarioSupport.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cwchar>

#include "UninstallProbeProtocol.h"
#include "client/services/common/ProcessUtil.h"
#include "test_support.h"

namespace unins {

// WaitForBox looks the box up by this whole caption, so a changed caption in the uninstaller has
// to be repeated here or the wait finds nothing.
const wchar_t kTitle[] = L"Vexa VPN-Uninstall";
const wchar_t kAskRunning[] = L"Vexa VPN正在运行中，您确定完全删除吗？";
const wchar_t kAskIdle[] = L"您确定完全删除Vexa VPN吗？";
const wchar_t kUninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vexa VPN";
const wchar_t kSettingsKey[] = L"Software\\Vexa VPN";
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::wstring UninstallExe()
{
    return VEXA_UNINSTALL_EXE;
}
std::wstring UninstallProbeExe()
{
    return VEXA_UNINSTALL_PROBE_EXE;
}
std::wstring SleeperExe()
{
    return VEXA_SLEEPER_EXE;
}

namespace {

std::wstring SpecialFolder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    if (!::SHGetSpecialFolderPathW(nullptr, path, csidl, TRUE)) return std::wstring();
    return path;
}

void RemovePath(const std::wstring& path)
{
    std::wstring from = path;
    while (from.size() > 3 && from.back() == L'\\') from.pop_back();
    // pFrom is a list of names closed by an empty one; without the extra null the shell would read
    // whatever follows the path as the next name to delete.
    from.push_back(L'\0');
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_NOCONFIRMMKDIR;
    ::SHFileOperationW(&op);
}

bool MakeFolders(const std::wstring& path)
{
    // A folder that is already there makes the call return an error code; Exists turns that case
    // into success.
    return ::SHCreateDirectoryExW(nullptr, path.c_str(), nullptr) == ERROR_SUCCESS || Exists(path);
}

bool SetString(HKEY root, const wchar_t* key, const wchar_t* name, const std::wstring& value)
{
    HKEY h = nullptr;
    if (::RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr) != ERROR_SUCCESS) return false;
    // The size is in bytes and counts the terminating null: "tester" takes (6 + 1) * 2 = 14 bytes.
    const LONG rc = ::RegSetValueExW(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                     DWORD((value.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(h);
    return rc == ERROR_SUCCESS;
}

// Every folder a scenario may fill, so that each run starts clean.
std::vector<std::wstring> ScenarioFolders(const Install& in)
{
    // Needs the paths that Clean fills in. Clean tells folders from the single file outside.txt by
    // the closing backslash, so a new folder must end in one. The folder and clientFolder fields
    // are not consulted: a scenario that installs elsewhere has to add its place here.
    return {in.programFiles + L"Vexa VPN\\",
            in.programFiles + L"VexaApp\\",
            in.otherFolder,
            in.temp,
            in.programFiles + L"outside.txt",
            L"C:\\vexa-victim\\"};
}

}  // namespace

bool Exists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool KeyExists(HKEY root, const wchar_t* key)
{
    HKEY h = nullptr;
    if (::RegOpenKeyExW(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    ::RegCloseKey(h);
    return true;
}

bool ValueExists(HKEY root, const wchar_t* key, const wchar_t* value)
{
    return ::RegGetValueW(root, key, value, RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool IsRunning(HANDLE process)
{
    // A zero timeout only polls: WAIT_TIMEOUT means the handle is not signalled yet, so the
    // process still runs. A null handle counts as not running.
    return process && ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

long WaitExit(HANDLE process, DWORD atLeastMs)
{
    if (!process || !vexatest::WaitForObject(process, atLeastMs)) return -1;
    DWORD code = 0;
    ::GetExitCodeProcess(process, &code);
    return long(code);
}

void Install::Clean()
{
    // An empty programFiles marks the first call. The paths must exist before ScenarioFolders is
    // used below, since without the prefix its entries would be relative to the current folder.
    if (programFiles.empty()) {
        programFiles = SpecialFolder(CSIDL_PROGRAM_FILES) + L"\\";
        wchar_t tempRoot[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, tempRoot);
        temp = std::wstring(tempRoot) + L"vexa-unins\\";
        otherFolder = programFiles + L"OtherTool\\";
        startMenu = SpecialFolder(CSIDL_STARTMENU) + L"\\Vexa VPN\\";
        // The test prefixes give the user a Desktop folder of their own.
        shortcut = SpecialFolder(CSIDL_DESKTOPDIRECTORY) + L"\\Vexa VPN.lnk";
    }
    for (HANDLE h : sleepers) {
        // Code 9 tells a sleeper ended here from one that ran out by itself and returned 3.
        if (IsRunning(h)) ::TerminateProcess(h, 9);
        // TerminateProcess returns before the process is gone, and its program file cannot be
        // deleted until then, so the wait has to come before the folders are removed.
        vexatest::WaitForObject(h);
        ::CloseHandle(h);
    }
    sleepers.clear();
    // Whatever an earlier, failed run left running from these folders.
    for (const std::wstring& f : ScenarioFolders(*this)) {
        if (f.back() != L'\\') continue;
        for (const wchar_t* name : {L"uninstall.exe", L"Vexa VPN.exe", L"core.exe"}) KillProcessesByName(name, true, f);
    }
    for (const std::wstring& f : ScenarioFolders(*this)) RemovePath(f);
    RemovePath(startMenu);
    ::DeleteFileW(shortcut.c_str());
    ::SHDeleteKeyW(HKEY_LOCAL_MACHINE, kUninstallKey);
    ::SHDeleteKeyW(HKEY_CURRENT_USER, kSettingsKey);
    ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kRunKey, L"Vexa VPN");
}

Install::~Install()
{
    // Runs even if Prepare was never called, and then still works out the paths and clears the
    // scenario folders and registry keys.
    Clean();
}

bool Install::WriteFile(const std::wstring& path, const std::string& bytes)
{
    const size_t slash = path.rfind(L'\\');
    if (slash != std::wstring::npos && !MakeFolders(path.substr(0, slash))) return false;
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // The leading :: is needed, because a plain WriteFile would name this member function instead
    // of the Windows call.
    const BOOL ok = ::WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    ::CloseHandle(h);
    return ok && written == bytes.size();
}

bool Install::Prepare(const std::wstring& uninstaller, const char* listJson, const std::wstring& installFolder,
                      const std::wstring& listFolder)
{
    // Has to come first: it fills temp, otherFolder, startMenu and shortcut, which are used below,
    // and would wipe anything written before it.
    Clean();
    folder = installFolder;
    clientFolder = listFolder;
    if (!MakeFolders(folder) || !MakeFolders(clientFolder) || !MakeFolders(temp) || !MakeFolders(otherFolder))
        return false;
    if (!::CopyFileW(uninstaller.c_str(), (folder + L"uninstall.exe").c_str(), FALSE)) return false;
    // Null leaves uninstall.dat out altogether, while "" writes an empty file, so a scenario can
    // test both.
    if (listJson && !WriteFile(folder + L"uninstall.dat", listJson)) return false;
    const std::wstring uninstallString = L"\"" + folder + L"uninstall.exe\"";
    // The chain stops at the first failure and leaves a partial installation for the next Clean.
    // The autostart value names a Vexa VPN.exe that is not created here.
    return SetString(HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString", uninstallString) &&
           SetString(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayShortcut", shortcut) &&
           SetString(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayName", L"Vexa VPN") &&
           SetString(HKEY_CURRENT_USER, kSettingsKey, L"account", L"tester") &&
           SetString(HKEY_CURRENT_USER, kSettingsKey, L"token", L"t0k3n") &&
           SetString(HKEY_LOCAL_MACHINE, kRunKey, L"Vexa VPN", L"\"" + clientFolder + L"Vexa VPN.exe\"") &&
           WriteFile(shortcut, "lnk") && WriteFile(startMenu + L"启动Vexa VPN.lnk", "lnk") &&
           WriteFile(startMenu + L"卸载Vexa VPN.lnk", "lnk");
}

HANDLE Install::StartSleeper(const std::wstring& path)
{
    // A file already at this path is started as it is, not replaced by the sleeper.
    if (!Exists(path) && !::CopyFileW(SleeperExe().c_str(), path.c_str(), FALSE)) return nullptr;
    std::wstring command = L"\"" + path + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessW(path.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return nullptr;
    ::CloseHandle(pi.hThread);
    // The handle stays owned by sleepers and Clean closes it, so callers must not. The one from
    // StartUninstaller is not kept and is the caller's to close.
    sleepers.push_back(pi.hProcess);
    return pi.hProcess;
}

HANDLE Install::StartUninstaller(const std::wstring& path) const
{
    // The program's environment with TEMP and TMP pointing at this run's folder.
    std::wstring tempValue = temp;
    tempValue.pop_back();
    std::wstring block;
    wchar_t* env = ::GetEnvironmentStringsW();
    // The environment is a run of null-terminated strings ended by an empty one, so each step
    // skips a string and its null.
    for (const wchar_t* p = env; *p; p += wcslen(p) + 1) {
        // Variable names ignore case on Windows. Comparing up to the equals sign keeps a name such
        // as TEMPDIR from being dropped as well.
        if (_wcsnicmp(p, L"TEMP=", 5) == 0 || _wcsnicmp(p, L"TMP=", 4) == 0) continue;
        block.append(p);
        block.push_back(L'\0');
    }
    ::FreeEnvironmentStringsW(env);
    for (const wchar_t* name : {L"TEMP=", L"TMP="}) {
        block.append(name + tempValue);
        block.push_back(L'\0');
    }
    block.push_back(L'\0');

    std::wstring command = L"\"" + path + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // The flag tells Windows that the block holds wide characters; without it the block would be
    // read as ANSI text. The command line is passed from a writable string because CreateProcessW
    // may change it.
    if (!::CreateProcessW(path.c_str(), &command[0], nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT, &block[0],
                          L"C:\\windows", &si, &pi))
        return nullptr;
    ::CloseHandle(pi.hThread);
    return pi.hProcess;
}

namespace {

// Keeps the first static control with text.
BOOL CALLBACK TakeStaticText(HWND child, LPARAM param)
{
    wchar_t cls[32] = {};
    ::GetClassNameW(child, cls, 32);
    if (_wcsicmp(cls, L"Static") != 0) return TRUE;
    wchar_t buffer[512] = {};
    ::GetWindowTextW(child, buffer, 512);
    // A static without text, such as one showing only an icon, is passed over; TRUE goes on to the
    // next child, FALSE ends the search.
    if (!buffer[0]) return TRUE;
    *reinterpret_cast<std::wstring*>(param) = buffer;
    return FALSE;
}

}  // namespace

std::wstring MessageBoxText(HWND box)
{
    std::wstring text;
    ::EnumChildWindows(box, TakeStaticText, reinterpret_cast<LPARAM>(&text));
    return text;
}

HWND WaitForBox(DWORD atLeastMs)
{
    // The box's window exists before its controls and text do: it counts once
    // it shows, with its text.
    const vexatest::MustHappen wait(atLeastMs);
    do {
        // Passing the last box found makes the search go on behind it, so a hidden or still empty
        // box does not mask a ready one.
        for (HWND box = ::FindWindowW(L"#32770", kTitle); box; box = ::FindWindowExW(nullptr, box, L"#32770", kTitle))
            if (::IsWindowVisible(box) && !MessageBoxText(box).empty()) return box;
        ::Sleep(20);
    } while (!wait.Over());
    return nullptr;
}

bool PressBoxButton(HWND box, int id)
{
    HWND button = ::GetDlgItem(box, id);
    if (!button) return false;
    // A click as the mouse makes it: down and up over the button.
    const LPARAM at = MAKELPARAM(4, 4);
    // Posted, not sent: true only means that both messages were queued, so the caller still has to
    // wait for the box to act on them.
    return ::PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, at) && ::PostMessageW(button, WM_LBUTTONUP, 0, at);
}

HWND ProbeOf(HWND hWnd)
{
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hWnd, &pid);
    // Message-only windows are left out of ordinary top-level searches and are found only under
    // HWND_MESSAGE. Comparing process ids picks the right probe when several programs have one.
    for (HWND probe = ::FindWindowExW(HWND_MESSAGE, nullptr, kProbeClass, nullptr); probe;
         probe = ::FindWindowExW(HWND_MESSAGE, probe, kProbeClass, nullptr)) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(probe, &owner);
        if (owner == pid) return probe;
    }
    return nullptr;
}

LRESULT ProbeQuery(HWND probe, WPARAM query)
{
    DWORD_PTR result = 0;
    // The timeout keeps a stuck uninstaller from blocking the test. Failure gives -2 because the
    // probe itself answers -1 for a missing control.
    if (!::SendMessageTimeoutW(probe, kProbeQuery, query, 0, SMTO_ABORTIFHUNG, vexatest::MustHappenBound(3000),
                               &result))
        return -2;
    return LRESULT(result);
}

std::wstring ProbePercent(HWND probe)
{
    const LRESULT atom = ProbeQuery(probe, kProbePercentText);
    if (atom == -2) return L"?";
    if (atom == 0) return std::wstring();
    // Global atoms outlive the process that added them, so the text is copied out first and the
    // atom then deleted, as the probe leaves that to its caller.
    wchar_t text[64] = {};
    ::GlobalGetAtomNameW(ATOM(atom), text, 64);
    ::GlobalDeleteAtom(ATOM(atom));
    return text;
}

HANDLE ProcessOf(HWND hWnd)
{
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hWnd, &pid);
    // The caller closes the handle.
    return pid ? ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, pid)
               : nullptr;
}

}  // namespace unins
