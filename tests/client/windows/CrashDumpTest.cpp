// The crash dump, through the fault that only the client's test build can
// raise: the dump in the current folder, naming the faulting thread, and the
// system's message naming it; no dump, and a message that claims none, when
// it cannot be written or cannot finish in time, whichever of the writer's
// file calls holds it up, with an earlier dump left as it was and no
// partial file left behind.
#include "ClientFixture.h"
#include "test_support.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace clienttest {
namespace {

const wchar_t kWritten[] = L"异常信息已记录到：";
const wchar_t kNotWritten[] = L"程序发生异常，异常信息未能记录";
const uint32_t kAccessViolation = 0xC0000005;

uint32_t U32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    if (at <= bytes.size() && bytes.size() - at >= sizeof(value)) std::memcpy(&value, bytes.data() + at, sizeof(value));
    return value;
}

// Read from the file's own layout: the header (signature, version, stream
// count, directory offset), the directory's entries (type, size, offset),
// and the exception stream (type 6): the thread, padding, then the
// exception record, whose first field is its code.
::testing::AssertionResult HoldsException(const std::string& dump, DWORD thread, uint32_t code)
{
    if (dump.size() < 32 || dump.compare(0, 4, "MDMP") != 0)
        return ::testing::AssertionFailure() << "no minidump header (" << dump.size() << " bytes)";
    if ((U32(dump, 4) & 0xFFFF) != 0xA793) return ::testing::AssertionFailure() << "version " << U32(dump, 4);
    const uint32_t streams = U32(dump, 8);
    const uint32_t directory = U32(dump, 12);
    if (directory > dump.size() || (dump.size() - directory) / 12 < streams)
        return ::testing::AssertionFailure() << streams << " streams at " << directory << " pass the end";
    for (uint32_t i = 0; i < streams; ++i) {
        const size_t entry = directory + 12 * i;
        if (U32(dump, entry) != 6) continue;
        const uint32_t size = U32(dump, entry + 4);
        const uint32_t at = U32(dump, entry + 8);
        if (size < 12 || at > dump.size() || dump.size() - at < size)
            return ::testing::AssertionFailure() << "exception stream of " << size << " bytes at " << at;
        if (U32(dump, at) != thread || U32(dump, at + 8) != code)
            return ::testing::AssertionFailure()
                   << "exception stream names thread " << U32(dump, at) << " and code " << std::hex << U32(dump, at + 8)
                   << ", not " << std::dec << thread << " and " << std::hex << code;
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no exception stream among " << streams;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return ok;
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

struct HeldStep;

class CrashDumpTest : public ClientFixture {
protected:
    void CheckHeldDump(const std::string* earlier);
    void CheckHeldStep(const HeldStep& step);

    // Starts the client with <folder> as its current folder (a trailing
    // backslash dropped, as the process sees it), its status request held so
    // that no box of the service's comes before the fault's. Returns its main
    // window, or nullptr.
    HWND StartIn(std::wstring folder)
    {
        if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
        HoldStatus();
        if (HasFatalFailure() || !StartClient(folder)) return nullptr;
        return MainWindow();
    }

    // Answers the crash box and waits for the process to end; returns its
    // exit code (STILL_ACTIVE when it outlived the wait) and lets it go.
    DWORD AnswerAndWaitForEnd(HWND box)
    {
        EXPECT_TRUE(vexatest::ClientDriver::AnswerSystemBox(box, IDOK));
        const DWORD code = WaitForExit();
        CloseHandle(client.hProcess);
        CloseHandle(client.hThread);
        client = PROCESS_INFORMATION{};
        return code;
    }
};

// Twice: the second dump takes the place of the first.
TEST_F(CrashDumpTest, AFaultWritesTheDumpIntoTheCurrentFolder)
{
    const std::wstring folder = vexatest::MakeTempDir(L"crash");
    ASSERT_FALSE(folder.empty());
    const std::wstring dump = folder + L"Vexa.dmp";
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        HWND window = StartIn(folder);
        ASSERT_NE(nullptr, window);
        std::map<std::wstring, std::wstring> reply = driver.Ask(window, L"crash");
        ASSERT_EQ(L"1", reply[L"ok"]);
        const DWORD thread = static_cast<DWORD>(std::wcstoul(reply[L"thread"].c_str(), nullptr, 10));
        ASSERT_NE(0u, thread);
        HWND box = vexatest::ClientDriver::WaitForSystemBox(client.dwProcessId);
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(std::wstring(kWritten) + dump + L"文件", vexatest::ClientDriver::SystemBoxText(box));
        EXPECT_NE(static_cast<DWORD>(STILL_ACTIVE), AnswerAndWaitForEnd(box));
        EXPECT_TRUE(HoldsException(vexatest::ReadFileBytes(dump), thread, kAccessViolation));
        EXPECT_FALSE(Exists(dump + L".tmp"));
    }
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
        HWND window = StartIn(current);
        ASSERT_NE(nullptr, window);
        EXPECT_EQ(L"1", driver.Ask(window, L"crash")[L"ok"]);
        HWND box = vexatest::ClientDriver::WaitForSystemBox(client.dwProcessId);
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(kNotWritten, vexatest::ClientDriver::SystemBoxText(box));
        EXPECT_NE(static_cast<DWORD>(STILL_ACTIVE), AnswerAndWaitForEnd(box));
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((deep + L"\\Vexa.dmp").c_str()));
        EXPECT_FALSE(Exists(current + L"\\Vexa.dmp.tmp"));
    }
    vexatest::RemoveTree(base);
}

// The box answered ends the process at once, whatever its other threads
// hold: here the loader lock and the environment's lock, which a thread
// holds while it loads a library or reads the environment, and which the
// system's orderly exit waits for. A client that outlived its box kept its
// window, and the next start only raised that window; now the next start
// runs.
TEST_F(CrashDumpTest, AnAnsweredBoxEndsTheProcessWhateverItsThreadsHold)
{
    const std::wstring folder = vexatest::MakeTempDir(L"crash");
    ASSERT_FALSE(folder.empty());
    HWND window = StartIn(folder);
    ASSERT_NE(nullptr, window);
    ASSERT_EQ(L"1", driver.Ask(window, L"crash")[L"ok"]);
    HWND box = vexatest::ClientDriver::WaitForSystemBox(client.dwProcessId);
    ASSERT_NE(nullptr, box);
    ASSERT_EQ(L"1", driver.Ask(window, L"holdlocks")[L"ok"]);
    const DWORD code = AnswerAndWaitForEnd(box);
    EXPECT_NE(static_cast<DWORD>(STILL_ACTIVE), code) << "the client outlived its box";
    EXPECT_EQ(1u, code);
    ASSERT_TRUE(StartClient());
    EXPECT_NE(nullptr, MainWindow()) << "the next start found no window of its own";
    vexatest::RemoveTree(folder);
}

// A dump that cannot finish (its writing waits for a lock that another
// thread holds for good) must not keep the user from the box: it comes
// within seconds, claims no dump, and the process ends. Whatever was under
// the dump's name stays as it was: nothing, or an earlier dump byte for
// byte; the partial file goes with the process.
void CrashDumpTest::CheckHeldDump(const std::string* earlier)
{
    const std::wstring folder = vexatest::MakeTempDir(L"crash");
    ASSERT_FALSE(folder.empty());
    const std::wstring dump = folder + L"Vexa.dmp";
    if (earlier) {
        ASSERT_TRUE(WriteBytes(dump, *earlier));
    }
    HWND window = StartIn(folder);
    ASSERT_NE(nullptr, window);
    const DWORD asked = GetTickCount();
    ASSERT_EQ(L"1", driver.Ask(window, L"crash\nheld")[L"ok"]);
    HWND box = vexatest::ClientDriver::WaitForSystemBox(client.dwProcessId);
    ASSERT_NE(nullptr, box);
    // The dump is given a fixed 20 s; a loaded machine adds only to the
    // rest (the box, the driver's look for it).
    EXPECT_LT(GetTickCount() - asked, vexatest::TimerBound(20000, 15000)) << "the held dump kept the box back";
    EXPECT_EQ(kNotWritten, vexatest::ClientDriver::SystemBoxText(box));
    EXPECT_NE(static_cast<DWORD>(STILL_ACTIVE), AnswerAndWaitForEnd(box));
    if (earlier) {
        EXPECT_TRUE(*earlier == vexatest::ReadFileBytes(dump)) << "the earlier dump was changed";
    } else {
        EXPECT_FALSE(Exists(dump));
    }
    EXPECT_FALSE(Exists(dump + L".tmp"));
    vexatest::RemoveTree(folder);
}

TEST_F(CrashDumpTest, ADumpThatCannotFinishStillEndsInTheBox)
{
    CheckHeldDump(nullptr);
}

// An earlier complete dump, as far as its name and size go.
std::string EarlierDump()
{
    std::string earlier = "MDMP";
    for (int i = 0; earlier.size() < 200000; ++i) earlier += static_cast<char>(i * 7);
    return earlier;
}

TEST_F(CrashDumpTest, ADumpThatCannotFinishKeepsTheEarlierOne)
{
    const std::string earlier = EarlierDump();
    CheckHeldDump(&earlier);
}

// One of the writer's steps held: the dump's writing, the clearing of the
// partial file's delete mark that keeps it, or its rename.
struct HeldStep {
    const wchar_t* held;  // "dump", "mark" or "rename"
    DWORD bound;          // the step's bound: the box comes then, not before
    bool earlier;         // an earlier dump under the name
    bool released;        // the step goes on once the box is up; otherwise it
                          // is still held when the box is answered
};

// The box comes at the step's bound and no earlier, claims no dump, and
// the process ends once it is answered; the dump never takes its name,
// whatever was there stays byte for byte (or the name stays free), and no
// partial file is left once the step went on or the process ended. The
// bounds are read on a clock that stands still until the test moves it, so
// the box comes at the bound and no earlier, on a loaded machine too.
void CrashDumpTest::CheckHeldStep(const HeldStep& c)
{
    SCOPED_TRACE(std::string(vexatest::Utf8(c.held)) + (c.earlier ? ", earlier dump" : ", no dump before") +
                 (c.released ? ", released after the box" : ", held to the end"));
    const std::string earlier = EarlierDump();
    const std::wstring folder = vexatest::MakeTempDir(L"crash");
    ASSERT_FALSE(folder.empty());
    const std::wstring dump = folder + L"Vexa.dmp";
    if (c.earlier) {
        ASSERT_TRUE(WriteBytes(dump, earlier));
    }
    HWND window = StartIn(folder);
    ASSERT_NE(nullptr, window);
    ASSERT_EQ(L"1", driver.Ask(window, std::wstring(L"crash\nhold\n") + c.held)[L"ok"]);
    // A dump takes up to some 17 s on a loaded machine before its mark and
    // rename.
    ASSERT_TRUE(vexatest::PumpUntil([&] { return driver.Ask(window, L"crashhold")[L"reached"] == L"1"; }));
    driver.Ask(window, L"crashhold\nadvance\n" + std::to_wstring(c.bound - 1));
    EXPECT_TRUE(vexatest::ClientDriver::NoSystemBoxWithin(client.dwProcessId, 500)) << "a box before the bound";
    driver.Ask(window, L"crashhold\nadvance\n1");
    HWND box = vexatest::ClientDriver::WaitForSystemBox(client.dwProcessId);
    ASSERT_NE(nullptr, box) << "no box at the bound";
    EXPECT_EQ(kNotWritten, vexatest::ClientDriver::SystemBoxText(box));
    if (c.released) {
        // Now the held step ends, with the box up.
        ASSERT_EQ(L"1", driver.Ask(window, L"crashhold\nrelease")[L"ok"]);
        EXPECT_TRUE(vexatest::PumpUntil([&] { return !Exists(dump + L".tmp"); })) << "the partial file stays";
        if (c.earlier) {
            EXPECT_TRUE(earlier == vexatest::ReadFileBytes(dump)) << "the earlier dump was replaced";
        }
    }
    EXPECT_NE(static_cast<DWORD>(STILL_ACTIVE), AnswerAndWaitForEnd(box)) << "the box answered left it running";
    if (c.earlier) {
        EXPECT_TRUE(earlier == vexatest::ReadFileBytes(dump)) << "the earlier dump was replaced";
    } else {
        EXPECT_FALSE(Exists(dump)) << "a dump said not recorded was put in place";
    }
    EXPECT_FALSE(Exists(dump + L".tmp")) << "the partial file outlived the process";
    vexatest::RemoveTree(folder);
}

// A step that ends only after its bound (the dump's 20 s, the rename's own
// 5 s from the end of the writing), while the box already says that none
// was recorded.
TEST_F(CrashDumpTest, ADumpDoneAfterItsBoundIsNeverPutInPlace)
{
    const HeldStep rows[] = {{L"dump", 20000, true, true},
                             {L"mark", 5000, true, true},
                             {L"rename", 5000, true, true},
                             {L"rename", 5000, false, true}};
    for (const HeldStep& row : rows) {
        CheckHeldStep(row);
        if (HasFatalFailure()) return;
    }
}

// A writer stuck for good in any of its file calls, however it is stuck,
// keeps neither the box from the user nor the process from ending, and
// leaves no partial file behind.
TEST_F(CrashDumpTest, AWriterStuckInAnyFileCallStillEndsInTheBox)
{
    const HeldStep rows[] = {{L"dump", 20000, true, false},
                             {L"mark", 5000, true, false},
                             {L"mark", 5000, false, false},
                             {L"rename", 5000, true, false}};
    for (const HeldStep& row : rows) {
        CheckHeldStep(row);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace clienttest
