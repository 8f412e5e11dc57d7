/*
 * Derives the machine's identifier in three steps: gather four parts, join them into one text,
 * hash it. GetDeviceId keeps the result in the shared DeviceId under the records lock, so later
 * calls skip the machine queries. A change to the joining or to the format of a part would give
 * the same machine another identifier.
 */
#include "client/services/account/DeviceIdentity.h"

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <cpuid.h>

#include <cstdio>
#include <new>

#include "client/services/system/FormatShortText.h"
#include "client/services/account/Md5.h"
#include "client/services/account/ServiceRecords.h"
#include "client/services/system/SystemInfo.h"
#include "client/services/common/TextUtil.h"

// Where this stands in, only the name, processor count and CPUID text tell machines apart.
const char kAnonymousMacText[] = "FF-FF-FF-FF-FF-FF";

std::string DeviceIdentityText(const DeviceIdentityParts& parts)
{
    // Name PC-1, no MAC and 8 processors give "PC-1..8." and then the CPUID text: an empty part
    // keeps its full stop.
    return WideToUtf8(parts.computerName) + "." + parts.macText + "." + std::to_string(parts.processorCount) + "." +
           parts.cpuIdText;
}

std::string DeviceIdFromParts(const DeviceIdentityParts& parts)
{
    CMd5A md5;
    return md5.HexDigest(DeviceIdentityText(parts));
}

std::string PickMacText(const std::vector<AdapterHardwareAddress>& adapters)
{
    std::string kept;
    unsigned long lowest = 0xFFFFFFFFul;
    for (const AdapterHardwareAddress& a : adapters) {
        if (a.length != 6) continue;
        // Indexes 12, 5, 9 keep 12, then 5, and pass over 9; of equal indexes the first stays.
        if (a.ifIndex >= lowest) continue;
        // Six pairs and five hyphens make 17 characters, plus the ending zero.
        char text[18];
        std::snprintf(text, sizeof(text), "%02X-%02X-%02X-%02X-%02X-%02X", a.address[0], a.address[1], a.address[2],
                      a.address[3], a.address[4], a.address[5]);
        kept = text;
        lowest = a.ifIndex;
    }
    return kept;
}

std::string GetMacAddress()
{
    ULONG size = 0;
    // Called without a buffer to learn the size, so the overflow error is the expected answer
    // here.
    if (GetAdaptersAddresses(AF_UNSPEC, 0, nullptr, nullptr, &size) != ERROR_BUFFER_OVERFLOW) return std::string();
    IP_ADAPTER_ADDRESSES* list = static_cast<IP_ADAPTER_ADDRESSES*>(operator new(size, std::nothrow));
    if (!list) return std::string();
    std::vector<AdapterHardwareAddress> adapters;
    // The adapters can change between the two calls; if this one fails, the list stays empty and
    // so does the result.
    if (GetAdaptersAddresses(AF_UNSPEC, 0, nullptr, list, &size) == ERROR_SUCCESS) {
        for (IP_ADAPTER_ADDRESSES* a = list; a; a = a->Next) {
            AdapterHardwareAddress hw;
            hw.ifIndex = a->IfIndex;
            hw.length = a->PhysicalAddressLength;
            // A longer address is cut to fit, but length keeps the reported value, so PickMacText
            // still skips it.
            for (ULONG i = 0; i < hw.length && i < sizeof(hw.address); ++i) hw.address[i] = a->PhysicalAddress[i];
            adapters.push_back(hw);
        }
    }
    operator delete(list);
    return PickMacText(adapters);
}

bool IsOsNewerThanWin7()
{
    int major = -1;
    int minor = -1;
    GetOsVersion(major, minor);
    // Windows 7 is 6.1 and gives false; 6.2 and 10.0 give true. Values left at -1 count as old.
    return major > 6 || (major == 6 && minor >= 2);
}

std::string GetCpuIdText()
{
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Without leaf 1 the registers keep their zeros and the text is sixteen "0" characters.
    __get_cpuid(1, &eax, &ebx, &ecx, &edx);
    char text[kShortTextSize] = {};
    FormatShortText(text, kShortTextSize, "%08X%08X", edx, eax);
    return text;
}

DeviceIdentityParts GatherDeviceIdentityParts()
{
    DeviceIdentityParts parts;
    parts.macText = IsOsNewerThanWin7() ? std::string(kAnonymousMacText) : GetMacAddress();

    wchar_t name[512] = {};
    DWORD length = 512;
    GetComputerNameW(name, &length);
    parts.computerName = name;

    SYSTEM_INFO info = {};
    GetSystemInfo(&info);
    parts.processorCount = static_cast<int>(info.dwNumberOfProcessors);

    parts.cpuIdText = GetCpuIdText();
    return parts;
}

std::string GetDeviceId()
{
    {
        RecordsLockGuard guard;
        if (!DeviceId.empty()) return DeviceId;
    }
    // Computed outside the lock: two first callers get the same text.
    const std::string id = DeviceIdFromParts(GatherDeviceIdentityParts());
    RecordsLockGuard guard;
    DeviceId = id;
    return id;
}
