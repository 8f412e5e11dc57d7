// Registry values and the autostart entry, on the real (Wine) registry.
// Each test uses keys and value names of its own and removes them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/services/system/AutoStart.h"
#include "client/services/common/Registry.h"

namespace {

// Checks the registry helpers and the autostart entry against the real registry. The raw helpers
// at the top go straight to the Windows calls, so what the client code writes is verified without
// its own reader, and values can be planted in either the 32-bit or the 64-bit view. The fixtures
// use names that contain the process id and remove them in teardown. The autostart tests share one
// key with other programs and therefore touch only their own value.
std::wstring Unique(const wchar_t* base)
{
    return std::wstring(base) + std::to_wstring(GetCurrentProcessId());
}

// Deletes the key in both views.
void DeleteKeyEverywhere(HKEY root, const std::wstring& path)
{
    // 64-bit Windows keeps separate copies of some keys for 32-bit and 64-bit programs. Where both
    // views share one key, the second round finds it gone and skips it.
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, path.c_str(), 0, KEY_ALL_ACCESS | view, &key) == ERROR_SUCCESS) {
            // With a null subkey this empties the key but leaves the key itself, which
            // RegDeleteKeyExW then removes; that call refuses a key that still has subkeys.
            RegDeleteTreeW(key, nullptr);
            RegCloseKey(key);
            RegDeleteKeyExW(root, path.c_str(), view, 0);
        }
    }
}

// Sets a value directly in the given view, creating the key.
void RawSet(HKEY root, const std::wstring& path, REGSAM view, const std::wstring& name, DWORD type, const void* data,
            DWORD bytes)
{
    HKEY key = nullptr;
    // Opens the key if it already exists, so several values can be set in a row. A failed
    // assertion leaves only this helper, not the calling test.
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), bytes), ERROR_SUCCESS);
    RegCloseKey(key);
}

// Raw read in the client's view: type and bytes, false when missing.
bool RawGet(HKEY root, const std::wstring& path, const std::wstring& name, DWORD* type, std::vector<BYTE>* bytes)
{
    HKEY key = nullptr;
    // No view flag is given, so the read goes to the view that belongs to this build.
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    DWORD size = 0;
    // The first query passes no buffer and only learns the type and size; the second fetches the
    // data into a buffer of that size.
    LONG rc = RegQueryValueExW(key, name.c_str(), nullptr, type, nullptr, &size);
    if (rc == ERROR_SUCCESS) {
        bytes->assign(size, 0);
        rc = RegQueryValueExW(key, name.c_str(), nullptr, type, bytes->data(), &size);
    }
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

std::vector<BYTE> Bytes(const std::wstring& text, bool terminator)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(text.c_str());
    // Reading one character past the text is valid because c_str() ends in a zero. On Windows
    // "abcd" gives 8 bytes without the terminator and 10 with it.
    return std::vector<BYTE>(p, p + (text.size() + (terminator ? 1 : 0)) * sizeof(wchar_t));
}

class RegistryTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        DeleteKeyEverywhere(HKEY_CURRENT_USER, key_);
        DeleteKeyEverywhere(HKEY_LOCAL_MACHINE, key_);
    }
    const std::wstring key_ = Unique(L"Software\\VexaRegistryTest");
};

TEST_F(RegistryTest, ValuesRoundTripByExpectedType)
{
    // The same bits as -2 in a signed 32-bit number, which is how the reader must print it.
    const DWORD minusTwo = 0xFFFFFFFE;
    const BYTE binary[] = {0x01, 0x02, 0x03, 0x04, 0xFF};
    // 5119 characters and the terminator make 5120 x 2 = 10240 bytes, which can still be read. One
    // character more makes 10242 bytes: it is stored, but reading it fails.
    const std::wstring longest(5119, L'长');  // 10240 bytes with the terminator
    const std::wstring tooLong(5120, L'长');
    struct Case {
        const wchar_t* name;
        DWORD type;
        std::vector<BYTE> data;
        // The type asked for when reading, which may differ from the stored one: the multi-string
        // is read as REG_SZ and gives only its first text, "one".
        DWORD expectedType;
        bool ok;
        std::wstring expected;
        // For "unterminated" the data holds the 8 bytes of "abcd" and 2 are dropped, so 6 bytes
        // are written and the text reads back as "abc".
        size_t dropped = 0;  // trailing bytes of data not written
    };
    const std::vector<Case> cases = {
        {L"account", REG_SZ, Bytes(L"用户@example.com", true), REG_SZ, true, L"用户@example.com"},
        // The character after the written bytes is not zero, so the platform
        // adds no terminator of its own.
        {L"unterminated", REG_SZ, Bytes(L"abcd", false), REG_SZ, true, L"abc", 2},
        {L"empty", REG_SZ, Bytes(L"", true), REG_SZ, true, L""},
        {L"twoTexts", REG_MULTI_SZ, Bytes(std::wstring(L"one\0two\0", 8), true), REG_SZ, true, L"one"},
        {L"dword", REG_DWORD, std::vector<BYTE>((const BYTE*)&minusTwo, (const BYTE*)&minusTwo + 4), REG_DWORD, true,
         L"-2"},
        {L"binary", REG_BINARY, std::vector<BYTE>(binary, binary + 5), REG_BINARY, true, L"67305985"},
        {L"longest", REG_SZ, Bytes(longest, true), REG_SZ, true, longest},
        {L"tooLong", REG_SZ, Bytes(tooLong, true), REG_SZ, false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<BYTE> written(c.data.begin(), c.data.end() - c.dropped);
        // Passes the full buffer with the shortened size, so the dropped bytes still lie right
        // behind the written ones in memory.
        ASSERT_TRUE(WriteRegistryValue(HKEY_CURRENT_USER, key_, c.name, c.type, c.data.data(),
                                       static_cast<DWORD>(written.size())));
        DWORD type = 0;
        std::vector<BYTE> stored;
        ASSERT_TRUE(RawGet(HKEY_CURRENT_USER, key_, c.name, &type, &stored));
        EXPECT_EQ(type, c.type);
        EXPECT_TRUE(stored == written) << "exactly the given bytes";

        std::wstring out = L"stale";
        // Numbers come back as decimal text. The binary value takes its first four bytes, lowest
        // first: 01 02 03 04 is 0x04030201, or 67305985, and the fifth byte is ignored.
        EXPECT_EQ(ReadRegistryValue(HKEY_CURRENT_USER, key_, c.name, c.expectedType, out), c.ok);
        // The output starts as "stale", so a failed read must clear it and not leave the old text.
        EXPECT_EQ(out, c.expected);
    }

    std::wstring out = L"stale";
    EXPECT_FALSE(ReadRegistryValue(HKEY_CURRENT_USER, key_, L"missing", REG_SZ, out));
    EXPECT_EQ(out, L"");
    EXPECT_FALSE(ReadRegistryValue(HKEY_CURRENT_USER, key_ + L"\\nokey", L"account", REG_SZ, out));

    EXPECT_TRUE(DeleteRegistryValue(HKEY_CURRENT_USER, key_, L"account"));
    EXPECT_FALSE(ReadRegistryValue(HKEY_CURRENT_USER, key_, L"account", REG_SZ, out));
    // Deleting a value that is not there is a failure here, whereas RemoveAutoStart reports
    // success in that case.
    EXPECT_FALSE(DeleteRegistryValue(HKEY_CURRENT_USER, key_, L"account"));
    EXPECT_FALSE(DeleteRegistryValue(HKEY_CURRENT_USER, key_ + L"\\nokey", L"account"));
}

// As the shipped 32-bit program reads on 64-bit Windows: a value missing from
// the 32-bit view is read from the 64-bit view; the key itself must exist in
// the 32-bit view. (This 64-bit build's own view is the 64-bit one.)
TEST_F(RegistryTest, MissingValueIsLookedForInThe64BitView)
{
    // A sibling of key_, not a subkey, so teardown does not reach it and the test removes it
    // itself at the end.
    const std::wstring only64Key = key_ + L"Only64";
    // The two views hold different texts, so the result shows which view answered; the 32-bit one
    // must win when both have the value.
    const std::wstring both = L"thirty-two", native = L"sixty-four";
    RawSet(HKEY_LOCAL_MACHINE, key_, KEY_WOW64_32KEY, L"both", REG_SZ, both.c_str(), (DWORD)(both.size() + 1) * 2);
    RawSet(HKEY_LOCAL_MACHINE, key_, KEY_WOW64_64KEY, L"both", REG_SZ, native.c_str(), (DWORD)(native.size() + 1) * 2);
    RawSet(HKEY_LOCAL_MACHINE, key_, KEY_WOW64_64KEY, L"only64", REG_SZ, native.c_str(),
           (DWORD)(native.size() + 1) * 2);
    RawSet(HKEY_LOCAL_MACHINE, only64Key, KEY_WOW64_64KEY, L"only64", REG_SZ, native.c_str(),
           (DWORD)(native.size() + 1) * 2);

    struct Case {
        std::wstring key;
        const wchar_t* name;
        bool ok;
        std::wstring expected;
    };
    const Case cases[] = {
        {key_, L"both", true, both},
        {key_, L"only64", true, native},
        {key_, L"nowhere", false, L""},
        {only64Key, L"only64", false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring out;
        // "only64" is found under key_ because that key exists in the 32-bit view. Under only64Key
        // the same value is not found, since the missing 32-bit key ends the search before the
        // fallback.
        EXPECT_EQ(ReadRegistryValueFromView(HKEY_LOCAL_MACHINE, c.key, c.name, REG_SZ, out, KEY_WOW64_32KEY), c.ok);
        EXPECT_EQ(out, c.expected);
    }
    std::wstring out;
    EXPECT_TRUE(ReadRegistryValue(HKEY_LOCAL_MACHINE, only64Key, L"only64", REG_SZ, out));
    EXPECT_EQ(out, native) << "this build's own view";
    DeleteKeyEverywhere(HKEY_LOCAL_MACHINE, only64Key);
}

class AutoStartTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAutoStartKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            // Deletes the single value and never the key, which holds the entries of other
            // programs as well.
            RegDeleteValueW(key, name_.c_str());
            RegCloseKey(key);
        }
    }
    bool Stored(std::wstring* text, DWORD* bytes = nullptr)
    {
        DWORD type = 0;
        std::vector<BYTE> data;
        if (!RawGet(HKEY_LOCAL_MACHINE, kAutoStartKey, name_, &type, &data)) return false;
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        // Taken before the padding below, so it is the size really stored in the registry.
        if (bytes) *bytes = static_cast<DWORD>(data.size());
        // Two zero bytes make one wide terminator, so the data can be read as a string even if it
        // was stored without one.
        data.push_back(0);
        data.push_back(0);
        *text = reinterpret_cast<const wchar_t*>(data.data());
        return true;
    }
    const std::wstring name_ = Unique(L"VexaAutoStartTest");
};

TEST_F(AutoStartTest, SetAndRemoveCanBeRepeated)
{
    const std::wstring command = L"C:\\Program Files\\Vexa VPN\\Vexa VPN.exe";
    const std::wstring other = L"D:\\加速器\\Vexa VPN.exe";
    std::wstring text;
    DWORD bytes = 0;

    EXPECT_TRUE(SetAutoStart(name_, command));
    ASSERT_TRUE(Stored(&text, &bytes));
    EXPECT_EQ(text, command);
    // The command has 38 characters, so (38 + 1) x 2 = 78 bytes are expected.
    EXPECT_EQ(bytes, (command.size() + 1) * sizeof(wchar_t)) << "stored with its terminating zero";

    // The same command in other letter case leaves the stored value alone.
    std::wstring upper = command;
    for (wchar_t& c : upper) c = towupper(c);
    EXPECT_TRUE(SetAutoStart(name_, upper));
    ASSERT_TRUE(Stored(&text));
    EXPECT_EQ(text, command);

    EXPECT_TRUE(SetAutoStart(name_, other));
    ASSERT_TRUE(Stored(&text));
    EXPECT_EQ(text, other);

    // Another program's command is not removed; the matching one is, in any case.
    EXPECT_TRUE(RemoveAutoStart(name_, command));
    EXPECT_TRUE(Stored(&text));
    std::wstring otherUpper = other;
    for (wchar_t& c : otherUpper) c = towupper(c);
    EXPECT_TRUE(RemoveAutoStart(name_, otherUpper));
    EXPECT_FALSE(Stored(&text));
    EXPECT_TRUE(RemoveAutoStart(name_, L""));
    EXPECT_TRUE(RemoveAutoStart(name_, command));
}

// A path with spaces is stored quoted; the same path bare, in any case,
// names the same command both for setting and for removing.
TEST_F(AutoStartTest, QuotedAndBareCommandsAreTheSame)
{
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        // Quotes are dropped only when the first and last characters are a pair around the whole
        // command with no quote in between. So two quotes equal an empty command, but a single
        // quote does not, and neither does a quoted path followed by an argument equal its
        // unquoted form.
        bool same;
    } cases[] = {
        {L"\"C:\\Program Files\\Vexa VPN\\Vexa VPN.exe\"", L"C:\\Program Files\\Vexa VPN\\Vexa VPN.exe", true},
        {L"\"C:\\Program Files\\Vexa VPN\\Vexa VPN.exe\"", L"\"c:\\program files\\vexa vpn\\VEXA VPN.EXE\"", true},
        {L"\"C:\\a b\\x.exe\"", L"\"C:\\a b\\y.exe\"", false},
        // Only a command quoted whole loses its quotes.
        {L"\"C:\\a b\\x.exe\" -min", L"C:\\a b\\x.exe\" -min", false},
        {L"\"C:\\a\" \"b\"", L"C:\\a\" \"b", false},
        {L"\"", L"", false},
        {L"\"\"", L"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.a)) + " vs " + testing::PrintToString(std::wstring(c.b)));
        EXPECT_EQ(c.same, SameAutoStartCommand(c.a, c.b));
        // Swapping the sides must not change the answer, since either the stored or the given
        // command may be the quoted one.
        EXPECT_EQ(c.same, SameAutoStartCommand(c.b, c.a));
    }

    const std::wstring bare = L"C:\\Program Files\\Vexa VPN\\Vexa VPN.exe";
    const std::wstring quoted = L"\"" + bare + L"\"";
    std::wstring text;
    EXPECT_TRUE(SetAutoStart(name_, quoted));
    ASSERT_TRUE(Stored(&text));
    EXPECT_EQ(text, quoted);
    // Already there in the other spelling: left as it is.
    EXPECT_TRUE(SetAutoStart(name_, bare));
    ASSERT_TRUE(Stored(&text));
    EXPECT_EQ(text, quoted);
    EXPECT_TRUE(RemoveAutoStart(name_, bare));
    EXPECT_FALSE(Stored(&text));
}

// An empty command removes whatever is stored, however long.
TEST_F(AutoStartTest, RemoveWithEmptyCommandDeletesAnyLength)
{
    // 255 and 256 lie on both sides of a buffer-size boundary and 2000 far beyond it, so a stored
    // command cut short on reading would show up.
    for (size_t length : {size_t(10), size_t(255), size_t(256), size_t(2000)}) {
        SCOPED_TRACE(length);
        const std::wstring stored(length, L'x');
        EXPECT_TRUE(SetAutoStart(name_, stored));
        std::wstring text;
        ASSERT_TRUE(Stored(&text));
        EXPECT_EQ(text, stored);
        EXPECT_TRUE(SetAutoStart(name_, stored)) << "already there";
        // Here the empty text means "whatever is stored" and is not compared as a command; a
        // comparison would find it different and keep the entry.
        EXPECT_TRUE(RemoveAutoStart(name_, L""));
        EXPECT_FALSE(Stored(&text));
    }
}

}  // namespace
