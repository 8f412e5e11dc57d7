// Registry values of the client's settings and of the system: read as text,
// write raw bytes, delete.
#pragma once

#include <windows.h>

#include <string>

// Largest value ReadRegistryValue accepts, in bytes (5119 characters and the
// terminator).
constexpr DWORD kRegistryValueMaxBytes = 10240;

// Reads a value as text, converted by the type the caller expects: REG_SZ
// gives the text up to its first zero; REG_DWORD and REG_BINARY give the
// first 32-bit word as signed decimal. A value missing from the program's
// own view (the 32-bit one for the shipped 32-bit program on 64-bit Windows)
// is looked for once more in the 64-bit view; the key itself must exist in
// the first view. out is emptied first; false when the key or value cannot be
// read or the value is longer than kRegistryValueMaxBytes.
bool ReadRegistryValue(HKEY root, const std::wstring& keyPath, const std::wstring& valueName, DWORD expectedType,
                       std::wstring& out);

// The same, with the view of the first try given (0: the program's own, or
// KEY_WOW64_32KEY). Lets a 64-bit build read as the 32-bit program does.
bool ReadRegistryValueFromView(HKEY root, const std::wstring& keyPath, const std::wstring& valueName,
                               DWORD expectedType, std::wstring& out, REGSAM firstView);

// Stores exactly the given bytes under the value, creating the key when it
// cannot be opened. True on success.
bool WriteRegistryValue(HKEY root, const std::wstring& keyPath, const std::wstring& valueName, DWORD type,
                        const void* data, DWORD byteCount);

// Deletes the value; false when the key cannot be opened or the value cannot
// be deleted (a missing value included).
bool DeleteRegistryValue(HKEY root, const std::wstring& keyPath, const std::wstring& valueName);
