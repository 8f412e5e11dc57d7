// The operating system's name, version and word size, and short formatting.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "client/services/system/FormatShortText.h"
#include "client/services/system/SystemInfo.h"

namespace {

TEST(SystemInfo, ProductNameCarriesTheWindowsWordSize)
{
    // Read independently, in the native view.
    wchar_t product[256] = {};
    // RegGetValueW takes the size in bytes, not characters.
    DWORD size = sizeof(product);
    ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"ProductName",
                           RRF_RT_REG_SZ, nullptr, product, &size),
              ERROR_SUCCESS);
    SYSTEM_INFO native = {};
    // Describes the real machine even to a 32-bit process under WOW64, which GetSystemInfo would
    // tell it is x86.
    GetNativeSystemInfo(&native);
    const bool windows64 = native.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
    EXPECT_EQ(GetOsProductName(), std::wstring(product) + (windows64 ? L" 64Bit" : L" 32Bit"));
    EXPECT_EQ(IsOs64Bit(), windows64);
    // This build is a native process: not a 32-bit one under WOW64.
    EXPECT_EQ(IsWow64(), sizeof(void*) == 4 && windows64);
    EXPECT_EQ(IsWow64(), IsWow64()) << "cached answer";
}

TEST(SystemInfo, VersionFromNtdll)
{
    // Starting at -1 makes an output that was never set fail the checks below.
    int major = -1, minor = -1;
    const int build = GetOsVersion(major, minor);
    EXPECT_GE(major, 5);
    EXPECT_GE(minor, 0);
    EXPECT_GT(build, 0) << "read from ntdll.dll's file version";
}

TEST(FormatShortText, BoundedByCountAndBuffer)
{
    struct Case {
        size_t count;
        const char* argument;
        int result;
        const char* text;
    };
    const std::string sixtyFour(64, '9');
    // A result of -1 marks cut text. Count 4 keeps "BFEB"; count 64 meets 64 digits but has room
    // for 63 and the zero, hence the expected pointer one past the start. Count 1000 exceeds the
    // buffer, which still bounds the write.
    const Case cases[] = {
        {64, "BFEBFBFF000306C3", 16, "BFEBFBFF000306C3"},
        {4, "BFEBFBFF000306C3", -1, "BFEB"},
        {64, sixtyFour.c_str(), -1, sixtyFour.c_str() + 1},  // 63 characters and the zero
        {1000, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        char buffer[kShortTextSize + 8];
        // With no zeros in the buffer beforehand, the string comparison also proves that the
        // function wrote the terminator itself. The eight extra bytes reveal a write past the end.
        memset(buffer, '#', sizeof(buffer));
        EXPECT_EQ(FormatShortText(buffer, c.count, "%s", c.argument), c.result);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(buffer[kShortTextSize], '#') << "nothing past 64 bytes";
    }
}

}  // namespace
