/*
 * Binds the registry helpers to the client's one per-user key, so callers pass only names and
 * text.
 */
#include "client/windows/ClientSettings.h"

#include <windows.h>

#include "client/services/api/ApiRequest.h"
#include "client/services/common/Registry.h"

std::wstring ReadClientValue(const wchar_t* name)
{
    std::wstring value;
    // The result is dropped: a missing value looks the same as an empty one.
    ReadRegistryValue(HKEY_CURRENT_USER, kClientRegistryKey, name, REG_SZ, value);
    return value;
}

bool WriteClientValue(const wchar_t* name, const std::wstring& value)
{
    // Bytes, not characters: "abc" passes 6.
    return WriteRegistryValue(HKEY_CURRENT_USER, kClientRegistryKey, name, REG_SZ, value.c_str(),
                              static_cast<DWORD>(value.size() * sizeof(wchar_t)));
}

bool DeleteClientValue(const wchar_t* name)
{
    return DeleteRegistryValue(HKEY_CURRENT_USER, kClientRegistryKey, name);
}
