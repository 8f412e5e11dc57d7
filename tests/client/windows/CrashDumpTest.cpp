// The crash dump, through the fault that only the client's test build can
// raise: the dump in the current folder and the system's message naming it;
// no dump, and a message that claims none, when it cannot be written or
// cannot finish.
#include "ClientFixture.h"
#include "test_support.h"

#include <algorithm>

namespace clienttest {
namespace {

using CrashDumpTest = ClientFixture;

const wchar_t kWritten[] = L"异常信息已记录到：";
const wchar_t kNotWritten[] = L"程序发生异常，异常信息未能记录";

TEST_F(CrashDumpTest, AFaultWritesTheDumpIntoTheCurrentFolder)
{
    const std::wstring folder = vexatest::MakeTempDir(L"crash");
    ASSERT_FALSE(folder.empty());
    std::wstring current = folder;
    current.pop_back();  // as the process sees its current folder
    HoldStatus();
    ASSERT_TRUE(StartClient(current));
    HWND window = MainWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(L"1", driver.Ask(window, L"crash")[L"ok"]);
    HWND box = vexatest::ClientDriver::WaitForSystemBox(client.dwProcessId, 60000);
    ASSERT_NE(nullptr, box);
    const std::wstring dump = folder + L"Vexa.dmp";
    EXPECT_EQ(std::wstring(kWritten) + dump + L"文件", vexatest::ClientDriver::SystemBoxText(box));
    ASSERT_TRUE(vexatest::ClientDriver::AnswerSystemBox(box, IDOK));
    EXPECT_NE(static_cast<DWORD>(STILL_ACTIVE), WaitForExit(15000));
    const std::string bytes = vexatest::ReadFileBytes(dump);
    ASSERT_GT(bytes.size(), 32u);
    EXPECT_EQ("MDMP", bytes.substr(0, 4));
    vexatest::RemoveTree(folder);
}

TEST_F(CrashDumpTest, NoDumpIsClaimedWhenNoneCouldBeWritten)
{
    const std::wstring base = vexatest::MakeTempDir(L"crash");
    ASSERT_FALSE(base.empty());
    // A folder named like the dump takes its place; a folder whose path
    // leaves no room for the name gets no dump at all.
    const std::wstring blocked = base + L"blocked";
    ASSERT_TRUE(CreateDirectoryW(blocked.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((blocked + L"\\Vexa.dmp").c_str(), nullptr));
    std::wstring deep = base + L"d";
    ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
    while (deep.size() < 252) {
        deep += L"\\" + std::wstring(std::min<size_t>(60, 252 - deep.size() - 1), L'x');
        // Folders this deep need the long-path form to be created.
        ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr)) << deep.size();
    }
    for (const std::wstring& current : {blocked, deep}) {
        SCOPED_TRACE(current.size());
        HoldStatus();
        ASSERT_TRUE(StartClient(current));
        HWND window = MainWindow();
        ASSERT_NE(nullptr, window);
        EXPECT_EQ(L"1", driver.Ask(window, L"crash")[L"ok"]);
        HWND box = vexatest::ClientDriver::WaitForSystemBox(client.dwProcessId, 60000);
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(kNotWritten, vexatest::ClientDriver::SystemBoxText(box));
        ASSERT_TRUE(vexatest::ClientDriver::AnswerSystemBox(box, IDOK));
        EXPECT_NE(static_cast<DWORD>(STILL_ACTIVE), WaitForExit(15000));
        CloseHandle(client.hProcess);
        CloseHandle(client.hThread);
        client = PROCESS_INFORMATION{};
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((deep + L"\\Vexa.dmp").c_str()));
    }
    vexatest::RemoveTree(base);
}

// A dump that cannot finish (its writing waits for a lock that another
// thread holds for good) must not keep the user from the box: it comes
// within seconds, claims no dump, and the process ends.
TEST_F(CrashDumpTest, ADumpThatCannotFinishStillEndsInTheBox)
{
    const std::wstring folder = vexatest::MakeTempDir(L"crash");
    ASSERT_FALSE(folder.empty());
    std::wstring current = folder;
    current.pop_back();
    HoldStatus();
    ASSERT_TRUE(StartClient(current));
    HWND window = MainWindow();
    ASSERT_NE(nullptr, window);
    const DWORD asked = GetTickCount();
    ASSERT_EQ(L"1", driver.Ask(window, L"crash\nheld")[L"ok"]);
    HWND box = vexatest::ClientDriver::WaitForSystemBox(client.dwProcessId, 60000);
    ASSERT_NE(nullptr, box);
    // Well within the minute the wait allows: the dump is given 20 s, and a
    // loaded machine adds some.
    EXPECT_LT(GetTickCount() - asked, 40000u);
    EXPECT_EQ(kNotWritten, vexatest::ClientDriver::SystemBoxText(box));
    ASSERT_TRUE(vexatest::ClientDriver::AnswerSystemBox(box, IDOK));
    EXPECT_NE(static_cast<DWORD>(STILL_ACTIVE), WaitForExit(15000));
    vexatest::RemoveTree(folder);
}

}  // namespace
}  // namespace clienttest
