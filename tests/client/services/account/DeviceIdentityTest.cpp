// The device identifier: known answers from injected parts (expected digests
// computed with md5sum over the identity text), adapter choice, and the real
// machine's identifier across processes.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/client/services/SystemHelperProcess.h"
#include "client/services/account/DeviceIdentity.h"
#include "client/services/account/Md5.h"

namespace {

// Checks how the device identifier is built: computer name, MAC text, processor count and CPU text
// are joined with dots, and the MD5 of that text is the identifier, 32 lowercase hex digits. The
// table tests pass in parts, strings and adapter lists made by hand, so their results don't depend
// on the machine. The last test gathers the real parts, checks their form, and compares the
// identifier with the one a helper process prints.
bool IsLowerHex32(const std::string& s)
{
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

TEST(DeviceIdentity, KnownAnswersFromInjectedParts)
{
    struct Case {
        DeviceIdentityParts parts;
        const char* text;
        const char* id;  // printf '%s' "<text>" | md5sum
    };
    // An empty MAC keeps its separator, giving "PC1..4.". The wide computer name enters the text
    // as UTF-8, so the three Chinese characters become nine bytes before hashing.
    const Case cases[] = {
        {{L"PC1", "00-11-22-33-44-55", 4, "BFEBFBFF000306C3"},
         "PC1.00-11-22-33-44-55.4.BFEBFBFF000306C3",
         "7d6aea2ef78021213e1dbfdb1a1a3ce0"},
        {{L"PC1", "", 4, "BFEBFBFF000306C3"}, "PC1..4.BFEBFBFF000306C3", "8bc6b6c89acf5670ff80f90259072c47"},
        {{L"PC1", kAnonymousMacText, 4, "BFEBFBFF000306C3"},
         "PC1.FF-FF-FF-FF-FF-FF.4.BFEBFBFF000306C3",
         "0411cb1d70f8e6530862a258a6a5f4ea"},
        {{L"测试机", "0A-1B-2C-3D-4E-5F", 16, "178BFBFF00A20F12"},
         "\xE6\xB5\x8B\xE8\xAF\x95\xE6\x9C\xBA.0A-1B-2C-3D-4E-5F.16.178BFBFF00A20F12",
         "c45b9dfe181cc6a36e972d7c278f048e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DeviceIdentityText(c.parts), c.text);
        EXPECT_EQ(DeviceIdFromParts(c.parts), c.id);
    }
}

TEST(DeviceIdentity, Md5MatchesReferenceDigests)
{
    // Expected values from md5sum.
    struct Case {
        std::string input;
        const char* digest;
    };
    // MD5 adds one marker byte and an eight-byte length to the input and works in 64-byte blocks:
    // 55 + 9 = 64 fills one block exactly, 56 + 9 = 65 spills into a second.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},  // padding fits the block
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},  // padding needs a new block
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
        {std::string(1000, 'a'), "cabe45dcc9ae5b66ba86600cca6b8ba8"},
    };
    // One object hashes all the inputs, so a digest that carried state over from the previous call
    // would fail here.
    CMd5A md5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.size());
        EXPECT_EQ(md5.HexDigest(c.input), c.digest);
    }
}

AdapterHardwareAddress Adapter(unsigned long ifIndex, unsigned long length, unsigned char last)
{
    AdapterHardwareAddress a;
    a.ifIndex = ifIndex;
    a.length = length;
    // The sixth byte tells the adapters apart in the expected text; 0x77 and 0x88 lie beyond a
    // six-byte address and must not show up in it.
    const unsigned char bytes[8] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, last, 0x77, 0x88};
    for (int i = 0; i < 8; ++i) a.address[i] = bytes[i];
    return a;
}

TEST(DeviceIdentity, LowestInterfaceIndexWithSixByteAddressWins)
{
    struct Case {
        std::vector<AdapterHardwareAddress> adapters;
        const char* mac;
    };
    // The first two rows swap the list order to show that only the index decides. In the third,
    // indexes 1 and 2 lose to 9 because their lengths are 0 and 8. With no six-byte address the
    // text is empty.
    const Case cases[] = {
        {{Adapter(12, 6, 0x12), Adapter(3, 6, 0x03)}, "00-1A-2B-3C-4D-03"},
        {{Adapter(3, 6, 0x03), Adapter(12, 6, 0x12)}, "00-1A-2B-3C-4D-03"},
        {{Adapter(1, 0, 0x01), Adapter(2, 8, 0x02), Adapter(9, 6, 0xEF)}, "00-1A-2B-3C-4D-EF"},
        {{Adapter(0xFFFFFFFE, 6, 0xAB)}, "00-1A-2B-3C-4D-AB"},
        {{Adapter(1, 0, 0x01), Adapter(2, 8, 0x02)}, ""},
        {{}, ""},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(PickMacText(cases[i].adapters), cases[i].mac);
    }
}

TEST(DeviceIdentity, RealMachineIdIsStableAcrossProcesses)
{
    const std::string id = GetDeviceId();
    ASSERT_TRUE(IsLowerHex32(id)) << id;
    EXPECT_EQ(GetDeviceId(), id);

    const DeviceIdentityParts parts = GatherDeviceIdentityParts();
    EXPECT_EQ(DeviceIdFromParts(parts), id);
    EXPECT_FALSE(parts.computerName.empty());
    EXPECT_GT(parts.processorCount, 0);
    EXPECT_EQ(parts.cpuIdText.size(), 16u);
    EXPECT_EQ(parts.cpuIdText.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // Six pairs of hex digits and five hyphens make 17 characters.
    EXPECT_TRUE(parts.macText.empty() || parts.macText.size() == 17) << parts.macText;
    // Holds both ways: the placeholder MAC must appear on systems newer than Windows 7 and must
    // not appear on others.
    EXPECT_EQ(parts.macText == kAnonymousMacText, IsOsNewerThanWin7());

    for (int run = 0; run < 2; ++run) {
        std::string out;
        ASSERT_EQ(systemhelper::Run(L"deviceid", &out), 0);
        // Keeps only the first output line; without a line break, substr returns the whole output.
        EXPECT_EQ(out.substr(0, out.find_first_of("\r\n")), id) << "run " << run;
    }
}

}  // namespace
