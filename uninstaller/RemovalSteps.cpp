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

bool IsLink(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Where the file system really reaches for path, every link on the way
// resolved, in the system's own device form (which needs no look-up of
// drive letters, a slow call); empty when it cannot be opened.
std::wstring ResolvedPath(const std::wstring& path)
{
    HANDLE file = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::wstring();
    std::vector<wchar_t> buffer(32768);
    const DWORD length = ::GetFinalPathNameByHandleW(file, buffer.data(), DWORD(buffer.size()), VOLUME_NAME_NT);
    ::CloseHandle(file);
    if (length == 0 || length >= buffer.size()) return std::wstring();
    return std::wstring(buffer.data(), length);
}

// True when path exists and the file system would reach it outside the
// resolved install folder: it is, or lies behind, a link out of it.
bool ResolvesOutside(const std::wstring& path, const std::wstring& resolvedBase)
{
    // Without a resolved install folder nothing can be compared.
    if (resolvedBase.empty()) return false;
    const std::wstring resolved = ResolvedPath(path);
    return !resolved.empty() && !IsBelowFolder(resolved, resolvedBase);
}

// True when a folder between base and path (path itself left out) is a link
// (a junction or a symbolic link): the path then lies in the install folder
// as text, while the file system would follow the link.
bool PassesThroughLink(const std::wstring& base, const std::wstring& path)
{
    for (size_t slash = path.find(L'\\', base.size()); slash != std::wstring::npos;
         slash = path.find(L'\\', slash + 1)) {
        const DWORD attributes = ::GetFileAttributesW(path.substr(0, slash).c_str());
        // Nothing below a missing folder can be reached.
        if (attributes == INVALID_FILE_ATTRIBUTES) return false;
        if (IsLink(attributes)) return true;
    }
    return false;
}

// True when a link lies anywhere in the tree below folder: a folder marked
// as one, or a file that resolves outside the install folder (a linked file
// need not be marked).
bool TreeHoldsLink(const std::wstring& folder, const std::wstring& resolvedBase)
{
    WIN32_FIND_DATAW data = {};
    HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool found = false;
    do {
        if (!wcscmp(data.cFileName, L".") || !wcscmp(data.cFileName, L"..")) continue;
        const std::wstring child = folder + L"\\" + data.cFileName;
        if (IsLink(data.dwFileAttributes))
            found = true;
        else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            found = TreeHoldsLink(child, resolvedBase);
        else
            found = ResolvesOutside(child, resolvedBase);
    } while (!found && ::FindNextFileW(find, &data));
    ::FindClose(find);
    return found;
}

// Deletes what lies below folder, then the folder once it is empty, leaving
// every link where it is: the shell's delete would follow a link out of the
// install folder, and removing a link may reach its target on some systems.
void DeleteTreeKeepingLinks(const std::wstring& folder, const std::wstring& resolvedBase)
{
    WIN32_FIND_DATAW data = {};
    HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!wcscmp(data.cFileName, L".") || !wcscmp(data.cFileName, L"..")) continue;
            const std::wstring child = folder + L"\\" + data.cFileName;
            if (IsLink(data.dwFileAttributes)) continue;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                DeleteTreeKeepingLinks(child, resolvedBase);
            } else if (!ResolvesOutside(child, resolvedBase)) {
                // As the shell's delete does, a read-only file goes too.
                ::SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(child.c_str());
            }
        } while (::FindNextFileW(find, &data));
        ::FindClose(find);
    }
    ::RemoveDirectoryW(folder.c_str());
}

// True when path names one plain shortcut file: an absolute path ending in
// ".lnk" (any letter case) that is neither a folder nor a link, and that the
// file system reaches as that very name in its own folder (a linked file need
// not be marked as a link). Links on the way to its folder are allowed.
bool IsPlainShortcutFile(const std::wstring& path)
{
    if (::PathIsRelativeW(path.c_str()) || GetFileExtensionLower(path) != L"lnk") return false;
    const std::wstring full = FullPath(path);
    const size_t slash = full.rfind(L'\\');
    if (slash == std::wstring::npos) return false;
    const DWORD attributes = ::GetFileAttributesW(full.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) || IsLink(attributes))
        return false;
    std::wstring folder = ResolvedPath(full.substr(0, slash + 1));
    const std::wstring resolved = ResolvedPath(full);
    if (folder.empty() || resolved.empty()) return false;
    if (folder.back() != L'\\') folder.push_back(L'\\');
    const std::wstring expected = folder + full.substr(slash + 1);
    return resolved.size() == expected.size() && ::_wcsicmp(resolved.c_str(), expected.c_str()) == 0;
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
    if (!ReadRegistryValue(HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString", REG_SZ, value)) return std::wstring();
    return InstallFolderFromUninstallString(value);
}

bool RemoveListedFiles(const std::wstring& installFolder, const std::wstring& listPath)
{
    // Without the install folder the names would be resolved against the
    // current folder.
    if (installFolder.empty()) return true;
    const std::wstring base = FullPath(ListBaseFolder(installFolder));
    if (base.empty() || base.back() != L'\\') return true;

    // The install folder as the file system reaches it, for comparing with
    // where each entry really leads.
    std::wstring resolvedBase = ResolvedPath(base);
    if (!resolvedBase.empty() && resolvedBase.back() != L'\\') resolvedBase.push_back(L'\\');

    const UninstallList list = ReadUninstallList(ReadWholeFile(listPath));
    // Lists name many files of one folder in a row: its way from the install
    // folder is checked for links once.
    std::wstring checkedFolder;
    for (const std::string& name : list.names) {
        if (WorkerStopRequested()) return false;
        const std::wstring path = FullPath(base + Utf8ToWide(name));
        // The name was checked as text; this also catches what the file
        // system's own path rules would make of it.
        if (!IsBelowFolder(path, base)) continue;
        const std::wstring folder = path.substr(0, path.rfind(L'\\'));
        if (folder != checkedFolder) {
            if (PassesThroughLink(base, path)) continue;
            checkedFolder = folder;
        }
        // The shell's delete takes paths of at most MAX_PATH characters; a
        // longer one can send it into an endless loop, and no installer
        // wrote such a path.
        if (path.size() >= MAX_PATH) continue;
        // A link is left alone, and so is whatever resolves outside.
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (IsLink(attributes) || ResolvesOutside(path, resolvedBase)) continue;
        const std::wstring entry = WithoutTrailingSlash(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
            TreeHoldsLink(entry, resolvedBase))
            DeleteTreeKeepingLinks(entry, resolvedBase);
        else
            DeletePathSilently(path);
    }
    if (WorkerStopRequested()) return false;
    if (IsFolderEmpty(installFolder)) DeletePathSilently(WithoutTrailingSlash(installFolder));
    return true;
}

bool RemoveDisplayShortcut()
{
    std::wstring shortcut;
    // The value may name anything by now; only the shortcut the installer
    // made is ours to delete.
    if (ReadRegistryValue(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayShortcut", REG_SZ, shortcut) &&
        IsPlainShortcutFile(shortcut))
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
