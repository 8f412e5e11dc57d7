// registry_save.exe: the Wine side of the slots' reset (scripts/slot-reset.sh).
// Writes the keys named on its command line, each into its file, in the
// registry's own text format, so that a slot's registry can be compared with
// the state it had before a test without ending the slot's wineserver.
//   registry_save <HKCU|HKLM>\<subkey or nothing> <file> [...]
// Ends with 0 when every key was written, 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

bool EnableBackupPrivilege()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    const bool ok = LookupPrivilegeValueW(nullptr, L"SeBackupPrivilege", &privileges.Privileges[0].Luid) &&
                    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                    GetLastError() == ERROR_SUCCESS;
    CloseHandle(token);
    return ok;
}

bool SaveKey(const std::wstring& name, const wchar_t* file)
{
    const size_t slash = name.find(L'\\');
    const std::wstring root = name.substr(0, slash);
    const std::wstring subkey = slash == std::wstring::npos ? std::wstring() : name.substr(slash + 1);
    HKEY top = nullptr;
    if (root == L"HKCU") {
        top = HKEY_CURRENT_USER;
    } else if (root == L"HKLM") {
        top = HKEY_LOCAL_MACHINE;
    } else {
        return false;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(top, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    // The system refuses to write over a file.
    DeleteFileW(file);
    const LONG saved = RegSaveKeyW(key, file, nullptr);
    RegCloseKey(key);
    return saved == ERROR_SUCCESS;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3 || argc % 2 != 1) {
        fwprintf(stderr, L"usage: registry_save <HKCU|HKLM>\\<subkey> <file> [...]\n");
        return 2;
    }
    if (!EnableBackupPrivilege()) fwprintf(stderr, L"registry_save: no backup privilege\n");
    int status = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!SaveKey(argv[i], argv[i + 1])) {
            fwprintf(stderr, L"registry_save: %ls could not be written\n", argv[i]);
            status = 1;
        }
    }
    return status;
}
