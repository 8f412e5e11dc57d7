// Reading the installer's list and working out the install folder: tables of
// texts and what comes of them. No <windows.h>: also runs natively with the
// sanitizers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uninstaller/InstallPaths.h"
#include "uninstaller/UninstallList.h"

namespace {

// One text and what reading it must give. parsed tells only whether the text could be read as
// JSON: an object at the top level is parsed, yet yields no names.
struct ListCase {
    const char* what;
    std::string text;
    bool parsed;
    std::vector<std::string> names;
    // Names refused while reading went on. It is 0 in this whole table, because an entry that ends
    // the list is not counted as skipped; SkipsHostileNamesAndReadsOn covers the counted ones.
    int skipped;
};

// Separates two ways of getting few names. A list that ends early keeps what came before, so a, b,
// "", d gives a and b; text that is broken anywhere gives nothing, so the cut-short case loses
// even its complete first entry.
TEST(UninstallList, ReadsNamesAndStopsWhereTheListEnds)
{
    const ListCase cases[] = {
        {"plain list, other members ignored",
         R"([{"name":"Vexa VPN.exe","size":3},{"name":"cache"},{"name":"res\\flags\\cn.png"}])",
         true,
         {"Vexa VPN.exe", "cache", "res\\flags\\cn.png"},
         0},
        {"comments accepted", "// installer 1.0.5\n[{\"name\":\"a.dll\"} /* last */]", true, {"a.dll"}, 0},
        {"UTF-8 names kept as bytes", u8R"([{"name":"说明.txt"}])", true, {u8"说明.txt"}, 0},
        {"blanks around a name are trimmed", "[{\"name\":\"  log.txt\\t\"}]", true, {"log.txt"}, 0},
        {"an empty third name ends the list",
         R"([{"name":"a"},{"name":"b"},{"name":""},{"name":"d"}])",
         true,
         {"a", "b"},
         0},
        {"a missing name ends the list", R"([{"name":"a"},{"file":"b"},{"name":"c"}])", true, {"a"}, 0},
        {"a null name ends the list", R"([{"name":"a"},{"name":null},{"name":"c"}])", true, {"a"}, 0},
        {"a name that is a number stops reading", R"([{"name":"a"},{"name":7},{"name":"c"}])", true, {"a"}, 0},
        {"a name that is an array stops reading", R"([{"name":"a"},{"name":["b"]},{"name":"c"}])", true, {"a"}, 0},
        {"an element that is not an object stops reading", R"([{"name":"a"},"b",{"name":"c"}])", true, {"a"}, 0},
        {"a top level that is an object gives nothing", R"({"name":"a"})", true, {}, 0},
        {"a top level that is a string gives nothing", R"("a")", true, {}, 0},
        {"an empty array", "[]", true, {}, 0},
        {"no text", "", false, {}, 0},
        {"not JSON", "name=a", false, {}, 0},
        {"cut short", R"([{"name":"a"},{"name":)", false, {}, 0},
        {"nesting too deep to read", std::string(5000, '[') + std::string(5000, ']'), false, {}, 0},
    };
    for (const ListCase& c : cases) {
        const UninstallList list = ReadUninstallList(c.text);
        // The description is printed in place of the text, which in the nesting case is 10000
        // brackets long.
        EXPECT_EQ(list.parsed, c.parsed) << c.what;
        EXPECT_EQ(list.names, c.names) << c.what;
        EXPECT_EQ(list.skipped, c.skipped) << c.what;
    }
}

// A refused name must cost only itself. Each one is placed between two good names, so the test
// sees both that it is left out and that the entry after it is still read.
TEST(UninstallList, SkipsHostileNamesAndReadsOn)
{
    struct Case {
        // Includes its own quotes and is pasted into the list unchanged. In the raw strings a
        // double backslash is a JSON escape for one, so "sub\\" stands for a name with a single
        // closing backslash.
        const char* json;  // the name as a JSON string
        const char* kept;  // the name read, or null when it is skipped
    };
    // The name of three blanks is skipped and counted, unlike the truly empty name in the test
    // above, which ends the list.
    const Case cases[] = {
        {R"("Vexa VPN.exe")", "Vexa VPN.exe"},
        {R"("sub\\deeper\\file.dat")", "sub\\deeper\\file.dat"},
        {R"("sub/file.dat")", "sub/file.dat"},
        {R"("sub\\")", "sub\\"},
        {R"(".hidden")", ".hidden"},
        {R"("a.b.c")", "a.b.c"},
        {R"("   ")", nullptr},  // empty after trimming
        {R"(".")", nullptr},
        {R"(" . ")", nullptr},
        {R"(".\\")", nullptr},  // the folder itself
        {R"("sub\\.\\x")", nullptr},
        {R"("..")", nullptr},
        {R"("..\\..\\Windows")", nullptr},
        {R"("sub\\..\\..\\x")", nullptr},
        {R"("a..b")", nullptr},       // anything holding ".."
        {R"("\\Windows")", nullptr},  // absolute
        {R"("/etc")", nullptr},
        {R"("\\\\server\\share\\x")", nullptr},
        {R"("\\\\?\\C:\\x")", nullptr},
        {R"("C:\\Windows")", nullptr},  // drive
        {R"("C:x")", nullptr},          // drive-relative
        {R"("file.txt:stream")", nullptr},
        {R"("*")", nullptr},
        {R"("*.dll")", nullptr},
        {R"("sub\\?.txt")", nullptr},
        {R"("a\u0000")", nullptr},  // cut to "a" when converted
        {R"("\u0000")", nullptr},   // cut to nothing: the folder itself
        {R"("a\u0001b")", nullptr},
    };
    for (const Case& c : cases) {
        const std::string text = std::string(R"([{"name":"first"},{"name":)") + c.json + R"(},{"name":"last"}])";
        const UninstallList list = ReadUninstallList(text);
        std::vector<std::string> expected = {"first", "last"};
        // Index 1 lies between the two fixed names: a kept .hidden gives first, .hidden, last,
        // while a skipped name leaves first, last.
        if (c.kept) expected.insert(expected.begin() + 1, c.kept);
        EXPECT_TRUE(list.parsed) << c.json;
        EXPECT_EQ(list.names, expected) << c.json;
        EXPECT_EQ(list.skipped, c.kept ? 0 : 1) << c.json;
    }
}

// A usable value gives the folder with its closing backslash; one that does not name a full path
// gives an empty string, so the caller is never handed a folder that depends on the current
// directory or drive.
TEST(InstallPaths, InstallFolderFromUninstallString)
{
    struct Case {
        const wchar_t* value;
        const wchar_t* folder;
    };
    // Unquoted values contain blanks inside the path as well as before the arguments, so cutting
    // at the first blank would give C:\Program. The --quiet case also rules out cutting at the
    // last backslash of the whole value, which would give C:\x\.
    const Case cases[] = {
        {L"C:\\Program Files\\Vexa VPN\\uninstall.exe", L"C:\\Program Files\\Vexa VPN\\"},
        {L"\"C:\\Program Files\\Vexa VPN\\uninstall.exe\"", L"C:\\Program Files\\Vexa VPN\\"},
        {L"\"C:\\Program Files\\Vexa VPN\\uninstall.exe\" /S /log=C:\\tmp\\u.log", L"C:\\Program Files\\Vexa VPN\\"},
        {L"C:\\Program Files\\Vexa VPN\\uninstall.exe /S", L"C:\\Program Files\\Vexa VPN\\"},
        {L"C:\\Program Files\\Vexa VPN\\UNINSTALL.EXE --quiet C:\\x\\y", L"C:\\Program Files\\Vexa VPN\\"},
        {L"  D:\\Apps\\Vexa VPN\\uninstall.exe  ", L"D:\\Apps\\Vexa VPN\\"},
        {L"\\\\server\\apps\\Vexa VPN\\uninstall.exe", L"\\\\server\\apps\\Vexa VPN\\"},
        {L"C:\\uninstall.exe", L"C:\\"},
        {L"", L""},
        {L"uninstall.exe", L""},              // no folder: never the current one
        {L"Vexa VPN\\uninstall.exe", L""},    // relative
        {L"\\Vexa VPN\\uninstall.exe", L""},  // rooted on the current drive
        {L"C:uninstall.exe", L""},
        {L"\"C:\\Program Files\\Vexa VPN\\uninstall.exe", L""},  // unclosed quote
        {L"\"\"", L""},
    };
    for (const Case& c : cases) {
        const std::wstring folder = InstallFolderFromUninstallString(c.value);
        // The value is narrowed character by character for the failure message, which is enough
        // because the values in this table are plain ASCII.
        EXPECT_EQ(folder, c.folder) << std::string(c.value, c.value + wcslen(c.value));
    }
}

TEST(InstallPaths, ListBaseFolderAndContainment)
{
    // A path that already has a Vexa VPN component is the base itself, even with further folders
    // below that component, as in the bin case.
    EXPECT_EQ(ListBaseFolder(L"C:\\Program Files\\Vexa VPN\\"), L"C:\\Program Files\\Vexa VPN\\");
    EXPECT_EQ(ListBaseFolder(L"C:\\Vexa VPN\\bin\\"), L"C:\\Vexa VPN\\bin\\");
    EXPECT_EQ(ListBaseFolder(L"C:\\Program Files\\"), L"C:\\Program Files\\Vexa VPN\\");
    // Only a whole component counts: Vexa VPN2 merely begins with the name, so the folder is
    // appended as it is for plain Program Files.
    EXPECT_EQ(ListBaseFolder(L"C:\\Program Files\\Vexa VPN2\\"), L"C:\\Program Files\\Vexa VPN2\\Vexa VPN\\");
    // Empty must stay empty; appending to it would turn a failed lookup into a relative path.
    EXPECT_EQ(ListBaseFolder(L""), L"");

    const std::wstring base = L"C:\\Program Files\\Vexa VPN\\";
    EXPECT_TRUE(IsBelowFolder(L"C:\\Program Files\\Vexa VPN\\a.dll", base));
    // Case is ignored, as it is in Windows paths.
    EXPECT_TRUE(IsBelowFolder(L"c:\\program files\\vexa vpn\\sub\\b", base));
    // The folder is not below itself, and extra or missing closing backslashes do not change that:
    // something must be named after the base.
    EXPECT_FALSE(IsBelowFolder(L"C:\\Program Files\\Vexa VPN\\", base));
    EXPECT_FALSE(IsBelowFolder(L"C:\\Program Files\\Vexa VPN\\\\", base));
    EXPECT_FALSE(IsBelowFolder(L"C:\\Program Files\\Vexa VPN", base));
    // Shares all of the base except its closing backslash, so a comparison made without that
    // backslash would wrongly accept it.
    EXPECT_FALSE(IsBelowFolder(L"C:\\Program Files\\Vexa VPN2\\a", base));
    EXPECT_FALSE(IsBelowFolder(L"C:\\Windows\\a", base));
    EXPECT_FALSE(IsBelowFolder(L"C:\\Windows\\a", L"C:\\Program Files\\Vexa VPN"));
}

}  // namespace
