#include "uninstaller/RemovalSteps.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <vector>

#include "client/services/common/FileUtil.h"
#include "client/services/common/Registry.h"
#include "client/services/common/TextUtil.h"
#include "client/services/common/WorkerThreads.h"
#include "uninstaller/InstallPaths.h"
#include "uninstaller/UninstallList.h"

const wchar_t kUninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vexa VPN";
const wchar_t kClientSettingsKey[] = L"Software\\Vexa VPN";

namespace {

std::wstring WithoutTrailingSlash(std::wstring path)
{
    while (path.size() > 3 && path.back() == L'\\') path.pop_back();
    return path;
}

// The full form of path ("." and ".." parts resolved, as the file system
// will see it); empty when it cannot be formed.
std::wstring FullPath(const std::wstring& path)
{
    const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return std::wstring();
    std::vector<wchar_t> buffer(needed + 1);
    const DWORD written = ::GetFullPathNameW(path.c_str(), DWORD(buffer.size()), buffer.data(), nullptr);
    if (written == 0 || written >= buffer.size()) return std::wstring();
    return std::wstring(buffer.data(), written);
}

}  // namespace

int DeletePathSilently(const std::wstring& path)
{
    // The source is a list of names ending in an empty one.
    std::vector<wchar_t> from(path.begin(), path.end());
    from.push_back(L'\0');
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op = {};
    op.hwnd = nullptr;
    op.wFunc = FO_DELETE;
    op.pFrom = from.data();
    op.pTo = nullptr;
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;
    return ::SHFileOperationW(&op);
}

bool IsFolderEmpty(const std::wstring& folder)
{
    WIN32_FIND_DATAW data = {};
    HANDLE find = ::FindFirstFileW((WithoutTrailingSlash(folder) + L"\\*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool empty = true;
    do {
        if (wcscmp(data.cFileName, L".") != 0 && wcscmp(data.cFileName, L"..") != 0) {
            empty = false;
            break;
        }
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return empty;
}

bool RegDeleteKeyTree(HKEY root, const wchar_t* key)
{
    return ::SHDeleteKeyW(root, key) == ERROR_SUCCESS;
}

std::wstring ReadInstallFolder()
{
    std::wstring value;
    if (!ReadRegistryValue(HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString", REG_SZ, value))
        return std::wstring();
    return InstallFolderFromUninstallString(value);
}

bool RemoveListedFiles(const std::wstring& installFolder, const std::wstring& listPath)
{
    // Without the install folder the names would be resolved against the
    // current folder.
    if (installFolder.empty()) return true;
    const std::wstring base = FullPath(ListBaseFolder(installFolder));
    if (base.empty() || base.back() != L'\\') return true;

    const UninstallList list = ReadUninstallList(ReadWholeFile(listPath));
    for (const std::string& name : list.names) {
        if (WorkerStopRequested()) return false;
        const std::wstring path = FullPath(base + Utf8ToWide(name));
        // The name was checked as text; this also catches what the file
        // system's own path rules would make of it.
        if (!IsBelowFolder(path, base)) continue;
        DeletePathSilently(path);
    }
    if (WorkerStopRequested()) return false;
    if (IsFolderEmpty(installFolder)) DeletePathSilently(WithoutTrailingSlash(installFolder));
    return true;
}

bool RemoveDisplayShortcut()
{
    std::wstring shortcut;
    if (ReadRegistryValue(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayShortcut", REG_SZ, shortcut) &&
        !shortcut.empty())
        DeletePathSilently(shortcut);
    return true;
}

void RemoveRegistryKeys()
{
    RegDeleteKeyTree(HKEY_LOCAL_MACHINE, kUninstallKey);
    RegDeleteKeyTree(HKEY_CURRENT_USER, kClientSettingsKey);
}

void RemoveStartMenuShortcuts()
{
    wchar_t startMenu[MAX_PATH] = {};
    if (!::SHGetSpecialFolderPathW(nullptr, startMenu, CSIDL_STARTMENU, FALSE)) return;
    const std::wstring folder = std::wstring(startMenu) + L"\\Vexa VPN";
    ::DeleteFileW((folder + L"\\启动Vexa VPN.lnk").c_str());
    ::DeleteFileW((folder + L"\\卸载Vexa VPN.lnk").c_str());
    ::RemoveDirectoryW(folder.c_str());
}
