// The password-protected skin archive that the build embeds in the test
// programs as resource ZIPRES 101, and the fixtures it was made from.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "skin_test_passwords.h"
#include "test_support.h"

namespace skintest {

// A heap copy of the embedded archive, the way the client hands it over.
inline std::vector<BYTE> EmbeddedArchive()
{
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(101), L"ZIPRES");
    HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const BYTE* bytes = loaded != nullptr ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (bytes == nullptr) return {};
    return std::vector<BYTE>(bytes, bytes + SizeofResource(module, found));
}

// A fixture file as committed under tests/ui/core/data/skin.
inline std::string Fixture(const std::wstring& name)
{
    const std::wstring path = vexatest::SourcePath(L"tests/ui/core/data/skin/" + name);
    std::string content;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(missing fixture)";
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) content.append(buffer, read);
    CloseHandle(file);
    return content;
}

}  // namespace skintest
