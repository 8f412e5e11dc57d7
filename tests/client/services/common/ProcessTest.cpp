// The single-instance guard and ending processes by name, with real
// processes of the helper program.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/client/services/SystemHelperProcess.h"
#include "client/services/common/ProcessUtil.h"
#include "client/services/common/SingleInstanceGuard.h"
#include "test_support.h"

namespace {

// Tests the single-instance semaphore and the three ways of ending processes, using copies of a
// helper program as real processes. The guard is probed from a second process, whose exit code
// tells whether the semaphore is held. The kill tests copy the helper under names that contain
// this process's id, start the copies asleep, call the function under test and then look at the
// process handles to see which ones ended. A local Cleanup object owns the handles and the folder,
// so a failed assertion leaves neither processes nor files behind.
TEST(SingleInstanceGuard, SecondProcessSeesTheHeldSemaphore)
{
    // The process id keeps test runs at the same time apart, and the Global prefix puts the name
    // in the namespace shared by all sessions.
    const std::string name = "Global\\_ONCE_RUN_vexatest" + std::to_string(GetCurrentProcessId()) + "_";
    // Widening character by character is correct only because the name is plain ASCII.
    const std::wstring probe = L"probe " + std::wstring(name.begin(), name.end());

    EXPECT_EQ(systemhelper::Run(probe), 0) << "nobody holds it yet";

    SingleInstanceGuard first;
    first.Create(name.c_str());
    ASSERT_NE(first.semaphore, nullptr);
    // False here because this very call created the semaphore; it would be true if the name had
    // existed before.
    EXPECT_FALSE(first.AlreadyExists());
    EXPECT_EQ(systemhelper::Run(probe), 1) << "a second process sees it held";

    first.Close();
    EXPECT_EQ(first.semaphore, nullptr);
    first.Close();  // closing twice is harmless
    EXPECT_EQ(systemhelper::Run(probe), 0) << "released with the last handle";
}

TEST(SingleInstanceGuard, OpenSecurityAttributes)
{
    SECURITY_ATTRIBUTES attributes;
    SECURITY_DESCRIPTOR descriptor;
    ASSERT_EQ(BuildOpenSecurityAttributes(&attributes, &descriptor), &attributes);
    EXPECT_EQ(attributes.nLength, sizeof(SECURITY_ATTRIBUTES));
    // The attributes only point at the caller's descriptor, so the descriptor must live as long as
    // the attributes are in use.
    EXPECT_EQ(attributes.lpSecurityDescriptor, &descriptor);
    EXPECT_TRUE(attributes.bInheritHandle);
    BOOL present = FALSE, defaulted = TRUE;
    // The non-null start value proves that the null checked below was written by the call and is
    // not just left over.
    PACL dacl = reinterpret_cast<PACL>(1);
    ASSERT_TRUE(GetSecurityDescriptorDacl(&descriptor, &present, &dacl, &defaulted));
    EXPECT_TRUE(present);
    EXPECT_EQ(dacl, nullptr) << "null DACL: everyone has access";
}

// Copies of the helper under names of our own; exactly the processes whose
// name matches, letter case included, must end.
TEST(KillProcessesByName, EndsExactlyTheMatchingProcesses)
{
    const std::wstring dir = vexatest::MakeTempDir(L"kill");
    ASSERT_FALSE(dir.empty());
    const std::wstring target = L"vexa-kill-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    std::wstring upper = target;
    for (wchar_t& c : upper) c = towupper(c);
    ASSERT_TRUE(CreateDirectoryW((dir + L"大写").c_str(), nullptr));
    // The upper-case copy needs a folder of its own, because Windows would treat both spellings in
    // one folder as the same file. The third name ends with the target name and would be hit by a
    // match on part of the name.
    const std::wstring copies[] = {dir + target, dir + L"大写\\" + upper, dir + L"other-" + target};
    for (const std::wstring& c : copies) ASSERT_TRUE(CopyFileW(systemhelper::Path().c_str(), c.c_str(), FALSE));

    struct Started {
        HANDLE process;
        bool ends;
    };
    // Ends whatever is left and removes the copies, on every path.
    struct Cleanup {
        std::vector<Started> started;
        std::wstring dir;
        ~Cleanup()
        {
            // The processes must be gone before the folder is removed, since Windows does not
            // delete the file of a running program. For a process that has already ended, the
            // terminate call fails without effect and the wait returns at once.
            for (const Started& s : started) {
                if (!s.process) continue;
                TerminateProcess(s.process, 9);
                WaitForSingleObject(s.process, 10000);
                CloseHandle(s.process);
            }
            vexatest::RemoveTree(dir);
        }
    } cleanup;
    cleanup.dir = dir;
    std::vector<Started>& started = cleanup.started;
    for (int i = 0; i < 2; ++i) started.push_back({systemhelper::Start(copies[0], L"sleep"), true});
    started.push_back({systemhelper::Start(copies[1], L"sleep"), false});
    started.push_back({systemhelper::Start(copies[2], L"sleep"), false});
    // Checked only after all the handles are stored, so Cleanup still ends the other processes
    // when one did not start.
    for (const Started& s : started) ASSERT_NE(s.process, nullptr);
    EXPECT_TRUE(KillProcessesByName(target));
    std::vector<HANDLE> survivors;
    for (size_t i = 0; i < started.size(); ++i) {
        SCOPED_TRACE(i);
        if (!started[i].ends) {
            survivors.push_back(started[i].process);
            continue;
        }
        // Without this wait the exit code could still read as STILL_ACTIVE (259).
        ASSERT_TRUE(vexatest::WaitForObject(started[i].process));
        DWORD code = 99;
        GetExitCodeProcess(started[i].process, &code);
        // Exit code 0 is the one the kill function gives; Cleanup uses 9, and 99 would mean that
        // nothing was read.
        EXPECT_EQ(code, 0u);
    }
    // With FALSE the wait ends as soon as one survivor ends, so a timeout after 300 ms shows that
    // both are still running.
    EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(survivors.size()), survivors.data(), FALSE, 300),
              static_cast<DWORD>(WAIT_TIMEOUT))
        << "a process of another name ended";
    // No match also counts as success, so true does not mean that a process was ended.
    EXPECT_TRUE(KillProcessesByName(L"no-such-program.exe"));
}

// The uninstaller's variant: names compared without regard to case, a
// folder limit, one or all matches, and the look-up of a process id.
TEST(KillProcessesByName, UninstallerVariantIgnoresCaseAndKeepsToTheFolder)
{
    const std::wstring dir = vexatest::MakeTempDir(L"killall");
    ASSERT_FALSE(dir.empty());
    const std::wstring name = L"vexa-core-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    std::wstring upper = name;
    for (wchar_t& c : upper) c = towupper(c);
    const std::wstring ours = dir + L"ours\\";
    const std::wstring other = dir + L"other\\";
    ASSERT_TRUE(CreateDirectoryW(ours.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(other.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((ours + L"sub").c_str(), nullptr));
    const std::wstring inOurs = ours + name, inOursUpper = ours + L"sub\\" + upper, inOther = other + name;
    for (const std::wstring& c : {inOurs, inOursUpper, inOther})
        ASSERT_TRUE(CopyFileW(systemhelper::Path().c_str(), c.c_str(), FALSE));

    struct Cleanup {
        std::vector<HANDLE> started;
        std::wstring dir;
        ~Cleanup()
        {
            for (HANDLE h : started) {
                if (!h) continue;
                TerminateProcess(h, 9);
                WaitForSingleObject(h, 10000);
                CloseHandle(h);
            }
            vexatest::RemoveTree(dir);
        }
    } cleanup;
    cleanup.dir = dir;
    std::vector<HANDLE>& started = cleanup.started;
    // The checks below rely on this order: 0 and 1 run the same file, 2 is the upper-case copy in
    // the subfolder, and 3 lies outside our folder.
    for (const std::wstring& exe : {inOurs, inOurs, inOursUpper, inOther})
        started.push_back(systemhelper::Start(exe, L"sleep"));
    for (HANDLE h : started) ASSERT_NE(h, nullptr);
    // A wait of zero milliseconds only asks for the state: a timeout means the process has not
    // ended.
    auto running = [](HANDLE h) { return WaitForSingleObject(h, 0) == WAIT_TIMEOUT; };

    EXPECT_NE(FindProcessIdByName(upper, false), kNoProcessId) << "found in any letter case";
    EXPECT_EQ(FindProcessIdByName(L"no-such-program.exe", false), kNoProcessId);

    // One match only: exactly one of the three in our folder ends, and it is
    // gone when the call returns.
    EXPECT_EQ(KillProcessesByName(name, false, ours), 1);
    int left = 0;
    for (int i = 0; i < 3; ++i) left += running(started[i]) ? 1 : 0;
    // Which of the three ends is left open, so the test counts: 3 started, 1 ended, 2 left.
    EXPECT_EQ(left, 2);
    EXPECT_TRUE(running(started[3]));

    // All matches in our folder and below, whatever the letter case.
    EXPECT_EQ(KillProcessesByName(upper, true, ours), 2);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(running(started[i])) << i;
    EXPECT_TRUE(running(started[3])) << "a process of the same name elsewhere is not ours";
    DWORD code = 99;
    GetExitCodeProcess(started[2], &code);
    EXPECT_EQ(code, 0u);

    // Without a folder every match ends.
    EXPECT_EQ(KillProcessesByName(name, true), 1);
    EXPECT_FALSE(running(started[3]));
    // With no match left this variant returns 0, where the one-argument version above returns
    // true.
    EXPECT_EQ(KillProcessesByName(name, true), 0);
}

}  // namespace

namespace {

// Ending by full image path: only the copy at that path, whatever the letter
// case of the path, never a process of the same name elsewhere or below.
TEST(KillProcessesByImagePath, EndsOnlyTheProcessesOfThatFile)
{
    const std::wstring dir = vexatest::MakeTempDir(L"killpath");
    ASSERT_FALSE(dir.empty());
    const std::wstring name = L"vexa-update-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    // The same file name in three places: the target folder, one level below and one level above.
    // Matching by name alone, or by the start of the path, would end a wrong process.
    const std::wstring target = dir + L"update\\" + name;
    const std::wstring below = dir + L"update\\sub\\" + name;
    const std::wstring beside = dir + name;
    ASSERT_TRUE(CreateDirectoryW((dir + L"update").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((dir + L"update\\sub").c_str(), nullptr));
    for (const std::wstring& c : {target, below, beside})
        ASSERT_TRUE(CopyFileW(systemhelper::Path().c_str(), c.c_str(), FALSE));

    struct Cleanup {
        std::vector<HANDLE> started;
        std::wstring dir;
        ~Cleanup()
        {
            for (HANDLE h : started) {
                if (!h) continue;
                TerminateProcess(h, 9);
                WaitForSingleObject(h, 10000);
                CloseHandle(h);
            }
            vexatest::RemoveTree(dir);
        }
    } cleanup;
    cleanup.dir = dir;
    for (const std::wstring& exe : {target, target, below, beside})
        cleanup.started.push_back(systemhelper::Start(exe, L"sleep"));
    for (HANDLE h : cleanup.started) ASSERT_NE(h, nullptr);
    auto running = [](HANDLE h) { return WaitForSingleObject(h, 0) == WAIT_TIMEOUT; };

    std::wstring upper = target;
    for (wchar_t& c : upper) c = towupper(c);
    EXPECT_EQ(KillProcessesByImagePath(upper), 2);
    // Checked with no wait in between, so the function may return only once the processes are
    // really gone. The copy over the target further down needs this too, because the file of a
    // running program cannot be overwritten.
    EXPECT_FALSE(running(cleanup.started[0]));
    EXPECT_FALSE(running(cleanup.started[1]));
    EXPECT_TRUE(running(cleanup.started[2])) << "a copy in a folder below";
    EXPECT_TRUE(running(cleanup.started[3])) << "a copy of the same name elsewhere";
    // The file can be replaced now.
    EXPECT_TRUE(CopyFileW(systemhelper::Path().c_str(), target.c_str(), FALSE));
    EXPECT_EQ(KillProcessesByImagePath(target), 0);
    // An empty path must match no process, not every process.
    EXPECT_EQ(KillProcessesByImagePath(L""), 0);
}

}  // namespace
