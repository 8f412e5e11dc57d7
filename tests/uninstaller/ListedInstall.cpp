/*
 * Has the host's shell build a large listed folder and hands back how many entries it wrote. Paths
 * are first turned into host paths, then sh is started and a marker file is polled until it
 * appears. That file also carries the result, so it is removed before the start and again after
 * reading. Each failure returns 0 with its reason in why.
 */
#include "ListedInstall.h"

#include <windows.h>

#include <cstdlib>

#include "TestService.h"
#include "test_support.h"

namespace unins {

namespace {

std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

}  // namespace

int MakeListedInstall(const std::wstring& folder, int files, int folders, std::string& why)
{
    // A marker left by an earlier run would end the wait at once, hence the deletion first.
    const std::wstring done = folder + L"listed.done";
    ::DeleteFileW(done.c_str());
    const std::string script =
        vexatest::TestService::UnixPath(vexatest::SourcePath(L"tests/uninstaller/make_listed_install.sh"));
    const std::string unixFolder = vexatest::TestService::UnixPath(folder);
    const std::string unixDone = vexatest::TestService::UnixPath(done);
    if (script.empty() || unixFolder.empty() || unixDone.empty()) {
        why = "no host path (not running under Wine?)";
        return 0;
    }
    // Kept in a modifiable string because CreateProcessW may write to its command line.
    std::wstring command = L"sh \"" + Wide(script) + L"\" \"" + Wide(unixFolder) + L"\" " + std::to_wstring(files) +
                           L" " + std::to_wstring(folders) + L" \"" + Wide(unixDone) + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // A program of the host: Wine gives back no handle to wait on, so its
    // last file says when it is done.
    if (!::CreateProcessW(L"Z:\\bin\\sh", &command[0], nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &si,
                          &pi)) {
        why = "cannot start the host's sh";
        return 0;
    }
    vexatest::CloseStartedProcessHandles(pi);
    if (!vexatest::PumpUntil([&] { return ::GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES; })) {
        why = "make_listed_install.sh did not finish";
        return 0;
    }
    const std::string result = vexatest::ReadFileBytes(done);
    ::DeleteFileW(done.c_str());
    if (result.compare(0, 3, "ok ") != 0) {
        why = "make_listed_install.sh: " + result;
        return 0;
    }
    // Skips the three characters of "ok ", so "ok 250" gives 250.
    return std::atoi(result.c_str() + 3);
}

}  // namespace unins
