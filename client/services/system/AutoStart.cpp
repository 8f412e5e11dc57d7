#include "client/services/system/AutoStart.h"

#include <windows.h>

#include <cwchar>
#include <vector>

const wchar_t kAutoStartKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

namespace {

// The Run key opened for changes, or null with the reason in *error.
HKEY OpenRunKey(LONG* error = nullptr)
{
    HKEY key = nullptr;
    const LONG rc =
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAutoStartKey, 0, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &key);
    if (error) *error = rc;
    return rc == ERROR_SUCCESS ? key : nullptr;
}

// Reads a text value of any length (sized by asking first, zero-filled with
// room for a terminator the stored data may lack). False when it is missing.
bool QueryText(HKEY key, const std::wstring& name, std::wstring& out)
{
    out.clear();
    DWORD size = 0;
    if (RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
        DWORD got = size;
        const LONG rc =
            RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &got);
        if (rc == ERROR_SUCCESS) {
            out = buffer.data();
            return true;
        }
        if (rc != ERROR_MORE_DATA) return false;
        size = got;  // the value grew in between
    }
    return false;
}

}  // namespace

bool SameAutoStartCommand(const std::wstring& a, const std::wstring& b)
{
    // A path with spaces is written quoted; an older value may hold it bare.
    auto bare = [](const std::wstring& command) {
        if (command.size() >= 2 && command.front() == L'"' && command.back() == L'"' &&
            command.find(L'"', 1) == command.size() - 1)
            return command.substr(1, command.size() - 2);
        return command;
    };
    return _wcsicmp(bare(a).c_str(), bare(b).c_str()) == 0;
}

bool SetAutoStart(const std::wstring& valueName, const std::wstring& command)
{
    HKEY key = OpenRunKey();
    if (!key) return false;
    std::wstring stored;
    if (QueryText(key, valueName, stored) && SameAutoStartCommand(stored, command)) {
        RegCloseKey(key);
        return true;
    }
    // REG_SZ data carries its terminating zero.
    const DWORD bytes = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
    const LONG rc =
        RegSetValueExW(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()), bytes);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

bool RemoveAutoStart(const std::wstring& valueName, const std::wstring& command)
{
    LONG error = ERROR_SUCCESS;
    HKEY key = OpenRunKey(&error);
    // No key holds no value; a key that may not be changed keeps it.
    if (!key) return error == ERROR_FILE_NOT_FOUND;
    std::wstring stored;
    if (QueryText(key, valueName, stored) && (command.empty() || SameAutoStartCommand(stored, command))) {
        if (RegDeleteValueW(key, valueName.c_str()) != ERROR_SUCCESS) {
            RegCloseKey(key);
            return false;
        }
    }
    RegCloseKey(key);
    return true;
}
