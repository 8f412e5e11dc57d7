// The device identifier the service knows this installation by: the MD5 of
// "<computer name>.<MAC text>.<processor count>.<CPUID text>" as 32 lower-case
// hexadecimal characters. The text form and the hash are computed from parts
// handed in, separately from reading those parts off the machine.
#pragma once

#include <string>
#include <vector>

// MAC text used on Windows 8 (6.2) and later instead of a real address.
extern const char kAnonymousMacText[];

struct DeviceIdentityParts {
    std::wstring computerName;
    std::string macText;  // "%02X-...", "" or kAnonymousMacText
    int processorCount = 0;
    std::string cpuIdText;  // 16 upper-case hexadecimal characters
};

// One adapter's hardware address as the adapter list reports it.
struct AdapterHardwareAddress {
    unsigned long ifIndex = 0;
    unsigned long length = 0;  // bytes used of address
    unsigned char address[8] = {};
};

// The four parts joined by full stops (computer name in UTF-8).
std::string DeviceIdentityText(const DeviceIdentityParts& parts);
// MD5 of DeviceIdentityText, 32 lower-case hexadecimal characters.
std::string DeviceIdFromParts(const DeviceIdentityParts& parts);

// MAC text of the adapter with the lowest interface index among those whose
// address is 6 bytes long; empty when there is none.
std::string PickMacText(const std::vector<AdapterHardwareAddress>& adapters);

// Reads the parts off this machine (the MAC text already replaced on 6.2+).
DeviceIdentityParts GatherDeviceIdentityParts();

// The identifier, computed on the first call and kept in DeviceId for the
// rest of the process.
std::string GetDeviceId();

// PickMacText over the machine's adapters; empty when they cannot be listed.
std::string GetMacAddress();
// True on Windows 6.2 and later.
bool IsOsNewerThanWin7();
// "%08X%08X" of EDX and EAX of CPUID leaf 1.
std::string GetCpuIdText();
