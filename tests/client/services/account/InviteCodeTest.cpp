// The invitation code: from the installer's name in `setup`, from marked
// text on the clipboard, and which one wins.
#include "client/services/account/InviteCode.h"

#include <gtest/gtest.h>

#include "tests/client/services/account/SignInSettings.h"

namespace {

using signintest::SignInSettings;

TEST(InviteCodeTest, CodeFromTheInstallerName)
{
    struct Case {
        const wchar_t* setup;
        bool found;
        const char* code;
    } cases[] = {
        {L"pkg_AB12cd.exe", true, "AB12cd"},
        {L"pkg_.exe", true, ""},
        {L"vexa_setup_x1.zip.exe", false, ""},  // "setup_x1.zip" holds "_" and "."
        {L"pkg_AB-12.exe", false, ""},
        {L"pkg_AB\u00E912.exe", false, ""},  // letters outside ASCII
        {L"pkg.exe", false, ""},
        {L"pkg_AB12", false, ""},
        {L"a_b.c.exe", false, ""},
        {L"C:\\dl\\pkg_Zz9.exe", true, "Zz9"},
        {L"v1.2_AB", false, ""},  // the last "." comes before the "_"
        {L"", false, ""},
    };
    for (const Case& c : cases) {
        std::string code = "unchanged";
        EXPECT_EQ(c.found, InviteCodeFromSetupName(c.setup, code)) << testing::PrintToString(std::wstring(c.setup));
        EXPECT_EQ(c.found ? c.code : "unchanged", code) << testing::PrintToString(std::wstring(c.setup));
    }
}

TEST(InviteCodeTest, CodeBetweenTheMarkers)
{
    struct Case {
        const char* text;
        bool found;
        const char* code;
    } cases[] = {
        {"xx*#*Q7 z#*#yy", true, "Q7 z"},
        {"*#*#*#", false, ""},           // the end marker overlaps the start marker
        {"*#**#*AB#*#", true, "*#*AB"},  // the first start marker counts
        {"*#*#*#*#", false, ""},
        {"*#*A#*#*#*B#*#", true, "A"},
        {"*#*#*", false, ""},
        {"#*#AB*#*", false, ""},         // swapped
        {"ab#*#cd*#*ef#*#", false, ""},  // the first end marker comes first
        {"*#*AB", false, ""},
        {"AB#*#", false, ""},
        {"*#*\xE9\xA9\x97 1#*#", true, "\xE9\xA9\x97 1"},
    };
    for (const Case& c : cases) {
        std::string code = "unchanged";
        EXPECT_EQ(c.found, InviteCodeFromMarkedText(c.text, code)) << c.text;
        EXPECT_EQ(c.found ? c.code : "unchanged", code) << c.text;
    }
}

TEST(InviteCodeTest, RegistryAndClipboardTogether)
{
    SignInSettings settings;
    struct Case {
        const char* name;
        const wchar_t* setup;   // null: no value
        const char* clipboard;  // null: empty clipboard
        size_t clipboardBytes;  // 0: the text and its zero
        const char* code;
    } cases[] = {
        {"nothing", nullptr, nullptr, 0, ""},
        {"setup only", L"pkg_AB12cd.exe", nullptr, 0, "AB12cd"},
        {"clipboard replaces setup", L"pkg_AB12cd.exe", "xx*#*Q7 z#*#yy", 0, "Q7 z"},
        {"one marker keeps setup", L"pkg_AB12cd.exe", "xx*#*Q7 z", 0, "AB12cd"},
        {"swapped markers keep setup", L"pkg_AB12cd.exe", "#*#Q7*#*", 0, "AB12cd"},
        {"overlapping markers keep setup", L"pkg_AB12cd.exe", "*#*#*#", 0, "AB12cd"},
        {"bad setup, clipboard code", L"pkg_AB-1.exe", "*#*K9#*#", 0, "K9"},
        // Wine ends such a block in a zero of its own, Windows leaves it as is.
        {"clipboard without a zero", nullptr, "*#*NZ#*#x", 9, "NZ"},
        {"text ends at the zero", nullptr, "*#*CD#*#\0*#*EF#*#", 18, "CD"},
        {"marker after the zero", nullptr, "*#*CD\0#*#", 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SignInSettings::Set(L"setup", c.setup));
        if (c.clipboard) {
            const size_t n = c.clipboardBytes ? c.clipboardBytes : strlen(c.clipboard) + 1;
            ASSERT_TRUE(settings.SetClipboardBytes(std::string(c.clipboard, n)));
        } else {
            ASSERT_TRUE(settings.ClearClipboard());
        }
        EXPECT_EQ(c.code, GetInviteCode());
    }
}

}  // namespace
