// The operating system's name, version and word size, as sent to the service
// and used by the device identity.
#pragma once

#include <string>

// Windows' product name followed by " 64Bit" on 64-bit Windows, else " 32Bit".
std::wstring GetOsProductName();

// True when this process is a 32-bit one running on 64-bit Windows. The
// answer is asked once and cached.
bool IsWow64();

// True when Windows itself is 64-bit, whichever build of the client asks.
bool IsOs64Bit();

// Windows' major and minor version from ntdll.dll's file version, and the
// build number as result. Falls back to GetVersionExW (build 0) when the file
// version cannot be read. major and minor are left alone when both fail.
int GetOsVersion(int& major, int& minor);
