// Files, folders and paths, on folders with Chinese names.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "client/services/common/FileUtil.h"
#include "test_support.h"

namespace {

// Checks the file helpers on real folders and the path helpers on plain text. The fixture gives
// each file test a fresh temporary folder and removes the whole tree afterwards, so these tests
// share nothing. Files are written and read back through the helpers themselves, while folders are
// confirmed with the Windows attributes, independently of the code under test. The last test
// compares the known folders with what Windows reports.
bool IsDirectory(const std::wstring& path)
{
    const DWORD a = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so the directory bit alone would make a missing
    // path look like a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

class FileUtilTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = vexatest::MakeTempDir(L"files");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { vexatest::RemoveTree(dir_); }
    std::wstring dir_;
};

TEST_F(FileUtilTest, CreateDirectoryRecursiveMakesMissingLevels)
{
    const std::wstring file = dir_ + L"文件.txt";
    ASSERT_EQ(WriteWholeFile("x", file), 1);
    struct Case {
        std::wstring path;
        bool ok;
        // Relative to dir_, and null where the call must fail.
        const wchar_t* created;  // folder that must exist afterwards
    };
    const Case cases[] = {
        {dir_ + L"缓存\\旗帜", true, L"缓存\\旗帜"},
        {dir_ + L"缓存\\旗帜", true, L"缓存\\旗帜"},  // again: already there
        {dir_ + L"配置/数据/主机", true, L"配置\\数据\\主机"},
        {dir_ + L"尾部\\", true, L"尾部"},
        {L"没有分隔符", false, nullptr},
        {file + L"\\子目录", false, nullptr},  // a file in the way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.path));
        EXPECT_EQ(CreateDirectoryRecursive(c.path), c.ok);
        if (c.created) {
            EXPECT_TRUE(IsDirectory(dir_ + c.created));
        }
    }
    // The path without a separator must not leave a folder in the current directory either.
    EXPECT_FALSE(IsDirectory(L"没有分隔符"));
}

TEST_F(FileUtilTest, WholeFilesRoundTrip)
{
    const std::wstring file = dir_ + L"主机列表.dat";
    const std::string content = "第一行\r\nsecond line\n\xFF\x01 bytes";
    EXPECT_EQ(WriteWholeFile(content, file), 1);
    EXPECT_EQ(ReadWholeFile(file), content);
    // Much shorter than the content before it, so any bytes left over from the old file would show
    // in the next read.
    EXPECT_EQ(WriteWholeFile("短", file), 1) << "replaces, does not append";
    EXPECT_EQ(ReadWholeFile(file), "短");

    // The explicit length 12 (6 + 1 + 5) keeps the zero inside the string. Only the 6 bytes before
    // it come back, so this pair does not round-trip data that holds zeros.
    const std::string withZero("before\0after", 12);
    EXPECT_EQ(WriteWholeFile(withZero, file), 1);
    EXPECT_EQ(ReadWholeFile(file), "before");

    const std::wstring emptyTarget = dir_ + L"空.dat";
    // Empty content or an empty path gives -1 and creates nothing; a missing parent folder gives
    // 0, and success is 1. A caller that tests only for non-zero would take -1 for success.
    EXPECT_EQ(WriteWholeFile("", emptyTarget), -1);
    EXPECT_FALSE(FileExists(emptyTarget));
    EXPECT_EQ(WriteWholeFile("x", L""), -1);
    EXPECT_EQ(WriteWholeFile("x", dir_ + L"不存在\\a.dat"), 0);
    EXPECT_EQ(ReadWholeFile(dir_ + L"不存在.dat"), "");
    EXPECT_EQ(ReadWholeFile(dir_), "") << "a folder is no file";

    // Read while another handle has the file open for reading.
    HANDLE open = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(open, INVALID_HANDLE_VALUE);
    // The open handle shares reading only, so this works only if the helper asks for no write
    // access and itself lets others read.
    EXPECT_EQ(ReadWholeFile(file), "before");
    CloseHandle(open);
}

TEST_F(FileUtilTest, FileExists)
{
    const std::wstring file = dir_ + L"存在.txt";
    ASSERT_EQ(WriteWholeFile("1", file), 1);
    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(FileExists(dir_)) << "folders count";
    EXPECT_FALSE(FileExists(dir_ + L"不存在.txt"));
    EXPECT_FALSE(FileExists(L""));
    // The cast selects the pointer overload, which must take null as "does not exist".
    EXPECT_FALSE(FileExists(static_cast<const wchar_t*>(nullptr)));
}

TEST(PathText, ExtensionAndFileName)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* extension;
        const wchar_t* name;
    };
    const Case cases[] = {
        {L"C:\\缓存\\旗帜.PNG", L"png", L"旗帜.PNG"},
        {L"https://cdn.example/flags/中国.Svg", L"svg", L"中国.Svg"},
        {L"archive.Tar.GZ", L"gz", L"archive.Tar.GZ"},
        {L"C:\\dir.v2\\README", L"v2\\readme", L"README"},  // the last "." anywhere
        {L"noext", L"", L"noext"},
        {L"a/b\\c", L"", L"c"},
        {L"folder\\", L"", L""},
        {L"", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
        EXPECT_EQ(GetFileExtensionLower(c.path), c.extension);
        // Both kinds of slash separate names: "a/b\c" gives "c", and a path that ends in a slash
        // gives an empty name. Unlike the extension, the name keeps its letter case.
        EXPECT_EQ(GetFileNameFromPath(c.path), c.name);
    }
}

TEST(KnownFolders, ModuleDirectoryAndLocalAppData)
{
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    const std::wstring dir = GetModuleDirectory(nullptr);
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), L'\\');
    const std::wstring exePath(exe);
    const size_t slash = exePath.find_last_of(L"\\/");
    EXPECT_EQ(dir, exePath.substr(0, slash + 1));

    wchar_t expected[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, expected), S_OK);
    const std::wstring appData = GetLocalAppDataPath();
    EXPECT_EQ(appData, expected);
    ASSERT_FALSE(appData.empty());
    // Unlike the module directory, this path has no trailing backslash, so a caller must add one
    // before a file name.
    EXPECT_NE(appData.back(), L'\\');
}

}  // namespace
