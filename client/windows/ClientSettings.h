// The client's values under HKEY_CURRENT_USER "Software\Vexa VPN" (account,
// pwd, token, lastid, officialwebsite): REG_SZ text, written without the
// terminating zero (byte count = characters × 2).
#pragma once

#include <string>

// The value's text; empty when it is missing or unreadable.
std::wstring ReadClientValue(const wchar_t* name);
bool WriteClientValue(const wchar_t* name, const std::wstring& value);
bool DeleteClientValue(const wchar_t* name);
