/*
 * Reads go through one path: ReadRegistryValue passes view 0 to ReadRegistryValueFromView, which
 * opens the key, queries through QueryValue, retries in the 64-bit view if the value is missing,
 * and turns the bytes into text. Writing and deleting name no view, so they act in the program's
 * own. Each function closes the key it opened before returning, and no state is kept between
 * calls.
 */
#include "client/services/common/Registry.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Queries into a zero-filled buffer one character longer than announced, so
// a text stored without its terminator still ends in a zero.
LONG QueryValue(HKEY key, const std::wstring& name, DWORD* type, std::vector<wchar_t>& buffer)
{
    // 10240 / 2 + 1 gives 5121 characters, while the query is told of 10240 bytes only, so the
    // last one stays zero.
    buffer.assign(kRegistryValueMaxBytes / sizeof(wchar_t) + 1, L'\0');
    DWORD size = kRegistryValueMaxBytes;
    return RegQueryValueExW(key, name.c_str(), nullptr, type, reinterpret_cast<BYTE*>(buffer.data()), &size);
}

}  // namespace

bool ReadRegistryValue(HKEY root, const std::wstring& keyPath, const std::wstring& valueName, DWORD expectedType,
                       std::wstring& out)
{
    return ReadRegistryValueFromView(root, keyPath, valueName, expectedType, out, 0);
}

bool ReadRegistryValueFromView(HKEY root, const std::wstring& keyPath, const std::wstring& valueName,
                               DWORD expectedType, std::wstring& out, REGSAM firstView)
{
    out.clear();
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_QUERY_VALUE | firstView, &key) != ERROR_SUCCESS) return false;

    std::vector<wchar_t> buffer;
    DWORD storedType = 0;
    LONG rc = QueryValue(key, valueName, &storedType, buffer);
    // Only a missing value leads to the second try; one that is too long gives ERROR_MORE_DATA and
    // fails below.
    if (rc == ERROR_FILE_NOT_FOUND) {
        // The installer of a 64-bit system may have written the value natively.
        RegCloseKey(key);
        key = nullptr;
        // firstView is left out here because the 32-bit and 64-bit view flags cannot be combined.
        if (RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
            return false;
        rc = QueryValue(key, valueName, &storedType, buffer);
    }
    if (rc != ERROR_SUCCESS) {
        RegCloseKey(key);
        return false;
    }

    if (expectedType == REG_DWORD || expectedType == REG_BINARY) {
        int32_t first = 0;
        // Stored bytes FF FF FF FF become "-1"; a value shorter than four bytes is completed by
        // the buffer's zeros.
        std::memcpy(&first, buffer.data(), sizeof(first));
        wchar_t text[16];
        std::swprintf(text, 16, L"%ld", static_cast<long>(first));
        out = text;
    } else {
        out = buffer.data();
    }
    RegCloseKey(key);
    return true;
}

bool WriteRegistryValue(HKEY root, const std::wstring& keyPath, const std::wstring& valueName, DWORD type,
                        const void* data, DWORD byteCount)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
        if (RegCreateKeyExW(root, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
            return false;
    }
    // byteCount is passed on unchanged, so for REG_SZ it must include the terminator: "ab" takes 6
    // bytes.
    const LONG rc = RegSetValueExW(key, valueName.c_str(), 0, type, static_cast<const BYTE*>(data), byteCount);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

bool DeleteRegistryValue(HKEY root, const std::wstring& keyPath, const std::wstring& valueName)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_WRITE | KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    const LONG rc = RegDeleteValueW(key, valueName.c_str());
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}
