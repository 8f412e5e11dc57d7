/*
 * Gives the test programs their paths, scratch folders, file reading, resource counts and waits.
 * The message-pumping waits share one pattern: drain the calling thread's queue, ask the
 * predicate, then sleep for a short slice that new input cuts short. Waits for something that must
 * happen take their slices from a MustHappen object, and a slice of 0 ends them; the check that
 * something stays away runs to a fixed tick count instead. Since the calling thread's queue alone
 * is pumped, a predicate that depends on a window has to be awaited on that window's thread.
 */
#include "test_support.h"

#include "HandleScan.h"

#include <shellapi.h>

#include <algorithm>
#include <cstdio>

#include <vector>

namespace vexatest {

namespace {
// Adds a backslash only when root is not empty and lacks a separator, and converts the slashes of
// the relative part alone: "C:\src" with "tests/a.png" gives "C:\src\tests\a.png".
std::wstring Join(const std::wstring& root, const std::wstring& relative)
{
    std::wstring out = root;
    if (!out.empty() && out.back() != L'/' && out.back() != L'\\') out += L'\\';
    for (wchar_t c : relative) out += (c == L'/') ? L'\\' : c;
    return out;
}
}  // namespace

std::wstring SourcePath(const std::wstring& relative)
{
    return Join(VEXA_SOURCE_DIR_WIN, relative);
}
std::wstring BinaryPath(const std::wstring& relative)
{
    return Join(VEXA_BINARY_DIR_WIN, relative);
}

std::wstring MakeTempDir(const std::wstring& tag)
{
    wchar_t base[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, base);
    // The process id keeps test programs running side by side apart, and n separates the folders
    // one process makes with the same tag.
    for (unsigned n = 0;; ++n) {
        std::wstring dir = std::wstring(base) + L"vexa-" + tag + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                           std::to_wstring(n);
        if (CreateDirectoryW(dir.c_str(), nullptr)) return dir + L"\\";
        // Only a taken name is worth another number. Any other error would come back for every n
        // and loop forever, so it ends in an empty path.
        if (GetLastError() != ERROR_ALREADY_EXISTS) return std::wstring();
    }
}

void RemoveTree(const std::wstring& path)
{
    if (path.empty()) return;
    std::wstring from = path;
    while (!from.empty() && (from.back() == L'\\' || from.back() == L'/')) from.pop_back();
    from.push_back(L'\0');  // SHFileOperation takes a double-terminated list
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    // c_str() supplies the second of the two terminators.
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    SHFileOperationW(&op);
}

namespace {

void PumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Waits up to ms for input to this thread, to look again after.
void AwaitInput(DWORD ms)
{
    // With no handles this is a sleep that new input interrupts, so callers empty the queue first.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
}

}  // namespace

bool PumpUntil(const std::function<bool()>& pred, DWORD atLeastMs)
{
    return PumpUntilOr(
        pred, [] { return false; }, atLeastMs);
}

bool PumpUntilOr(const std::function<bool()>& pred, const std::function<bool()>& impossible, DWORD atLeastMs)
{
    const MustHappen wait(atLeastMs);
    for (;;) {
        PumpMessages();
        if (pred()) return true;
        const DWORD slice = wait.Slice(20);
        // pred() is asked once more because it may have come true since the check above, as when a
        // process delivers its result and then ends.
        if (slice == 0 || impossible()) return pred();
        AwaitInput(slice);
    }
}

bool StaysFalse(const std::function<bool()>& pred, DWORD ms)
{
    const ULONGLONG end = GetTickCount64() + ms;
    for (;;) {
        PumpMessages();
        if (pred()) return false;
        const ULONGLONG now = GetTickCount64();
        if (now >= end) return !pred();
        // Sleeps at most 20 ms, so a change that brings no message is still noticed, and never
        // past the end: with 7 ms left it sleeps 7.
        AwaitInput(static_cast<DWORD>(end - now > 20 ? 20 : end - now));
    }
}

void PumpFor(DWORD ms)
{
    StaysFalse([] { return false; }, ms);
}

bool WaitForObject(HANDLE object, DWORD atLeastMs)
{
    const MustHappen wait(atLeastMs);
    for (;;) {
        const DWORD slice = wait.Slice(1000);
        const DWORD result = WaitForSingleObject(object, slice);
        if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED_0) return true;
        // A failed wait ends at once instead of being retried. A slice of 0 still polls the object
        // one time before giving up.
        if (result != WAIT_TIMEOUT || slice == 0) return false;
    }
}

std::string ReadFileBytes(const std::wstring& path)
{
    std::string out;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return out;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) out.append(buffer, n);
    fclose(f);
    return out;
}

std::vector<std::wstring> FolderNames(const std::wstring& folder, const wchar_t* pattern)
{
    std::vector<std::wstring> names;
    std::wstring path = folder;
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

std::string Utf8(const std::wstring& text)
{
    if (text.empty()) return std::string();
    // The explicit length keeps embedded nulls in the text and leaves the terminator out of the
    // count.
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

DWORD HandleCount()
{
    DWORD n = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &n) && n != 0) return n;
    return ScanProcessHandles();
}

size_t CommittedPrivateBytes()
{
    size_t committed = 0;
    MEMORY_BASIC_INFORMATION region = {};
    for (const char* at = nullptr; VirtualQuery(at, &region, sizeof(region)) == sizeof(region);) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) committed += region.RegionSize;
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        // Stops the walk if the next address wraps round at the top of the address space.
        if (next <= at) break;
        at = next;
    }
    return committed;
}

void CloseStartedProcessHandles(const PROCESS_INFORMATION& pi)
{
    // GetProcessId returns 0 on failure, so a zero id in the record must not count as a match.
    if (pi.hProcess && pi.dwProcessId != 0 && GetProcessId(pi.hProcess) == pi.dwProcessId) CloseHandle(pi.hProcess);
    if (pi.hThread && pi.dwThreadId != 0 && GetThreadId(pi.hThread) == pi.dwThreadId) CloseHandle(pi.hThread);
}

}  // namespace vexatest
