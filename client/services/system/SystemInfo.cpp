/*
 * Answers questions about Windows from the registry, kernel32 and the version resource of
 * ntdll.dll. The product name takes its suffix from IsOs64Bit, which in a 32-bit build rests on
 * IsWow64 and its cached answer. GetOsVersion prefers the file version and turns to GetVersionExW
 * when ReadFixedFileVersion gives nothing.
 */
#include "client/services/system/SystemInfo.h"

#include <windows.h>

#include <atomic>
#include <new>
#include <vector>

#include "client/services/common/Registry.h"

namespace {

// -1 until asked, then 0 or 1. Every thread that asks stores the same answer.
std::atomic<int> wow64State{-1};

// Reads the fixed file version of the file; false when it has none.
bool ReadFixedFileVersion(const std::wstring& file, VS_FIXEDFILEINFO& out)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) return false;
    std::vector<unsigned char> data(size, 0);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data())) return false;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length)) return false;
    // A damaged resource could point anywhere: check before reading.
    if (!info || length < sizeof(VS_FIXEDFILEINFO) || info->dwSignature != 0xFEEF04BD) return false;
    // info points into data, which is freed on return, so the structure is copied out.
    out = *info;
    return true;
}

}  // namespace

std::wstring GetOsProductName()
{
    std::wstring name;
    ReadRegistryValue(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"ProductName", REG_SZ,
                      name);
    return name + (IsOs64Bit() ? L" 64Bit" : L" 32Bit");
}

bool IsWow64()
{
    const int cached = wow64State.load();
    if (cached == 0 || cached == 1) return cached == 1;
    typedef BOOL(WINAPI * IsWow64ProcessFn)(HANDLE, PBOOL);
    BOOL wow64 = FALSE;
    HMODULE kernel = GetModuleHandleW(L"kernel32");
    auto isWow64Process =
        kernel ? reinterpret_cast<IsWow64ProcessFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")))
               : nullptr;
    // A missing export or a failed call both count as "not WOW64", and that answer is cached too.
    if (isWow64Process && !isWow64Process(GetCurrentProcess(), &wow64)) wow64 = FALSE;
    wow64State.store(wow64 ? 1 : 0);
    return wow64 != FALSE;
}

bool IsOs64Bit()
{
#ifdef _WIN64
    return true;
#else
    return IsWow64();
#endif
}

int GetOsVersion(int& major, int& minor)
{
    try {
        wchar_t windows[1024] = {};
        const UINT n = GetWindowsDirectoryW(windows, 1023);
        // 0 means failure; a path too long for the buffer returns the size it needs, so neither
        // leaves a usable path.
        if (n > 0 && n < 1023) {
            VS_FIXEDFILEINFO info;
            if (ReadFixedFileVersion(std::wstring(windows) + L"\\System32\\ntdll.dll", info)) {
                // Each DWORD packs two 16-bit numbers: 0x000A0000 gives major 10 and minor 0, and
                // a low DWORD of 0x4A610001 gives build 19041.
                major = HIWORD(info.dwFileVersionMS);
                minor = LOWORD(info.dwFileVersionMS);
                return HIWORD(info.dwFileVersionLS);
            }
        }
    } catch (...) {
        // Memory exhaustion: fall back as for an unreadable file.
    }
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (GetVersionExW(&version)) {
        major = static_cast<int>(version.dwMajorVersion);
        minor = static_cast<int>(version.dwMinorVersion);
    }
    return 0;
}
