#include "ProbeSeams.h"

#include <dbghelp.h>
#include <shellapi.h>
#include <wininet.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "tests/support/ImportPatch.h"
#include "tests/support/ProbeProtocol.h"

namespace probeseams {

namespace {

using vexatest::PatchImport;

typedef HINSTANCE(WINAPI* ShellExecuteWProc)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
typedef DWORD(WINAPI* GetTickCountProc)();
typedef UINT_PTR(WINAPI* SetTimerProc)(HWND, UINT_PTR, UINT, TIMERPROC);
typedef BOOL(WINAPI* KillTimerProc)(HWND, UINT_PTR);
typedef BOOL(WINAPI* MiniDumpWriteDumpProc)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                            PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);
typedef uintptr_t(__cdecl* BeginThreadExProc)(void*, unsigned, unsigned(__stdcall*)(void*), void*, unsigned, unsigned*);
typedef BOOL(WINAPI* InternetSetOptionProc)(HINTERNET, DWORD, LPVOID, DWORD);
typedef BOOL(WINAPI* MoveFileExWProc)(LPCWSTR, LPCWSTR, DWORD);
typedef BOOL(WINAPI* SetFileInformationByHandleProc)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);
typedef ULONGLONG(WINAPI* GetTickCount64Proc)();
typedef BOOL(WINAPI* SleepConditionVariableSRWProc)(PCONDITION_VARIABLE, PSRWLOCK, DWORD, ULONG);
typedef UINT(WINAPI* GetPrivateProfileIntWProc)(LPCWSTR, LPCWSTR, INT, LPCWSTR);
typedef BOOL(WINAPI* CloseHandleProc)(HANDLE);
typedef BOOL(WINAPI* TerminateProcessProc)(HANDLE, UINT);

ShellExecuteWProc g_shellExecute = nullptr;
BOOL(WINAPI* g_shellExecuteEx)(SHELLEXECUTEINFOW*) = nullptr;
GetTickCountProc g_getTickCount = nullptr;
SetTimerProc g_setTimer = nullptr;
KillTimerProc g_killTimer = nullptr;
BeginThreadExProc g_beginThreadEx = nullptr;
MiniDumpWriteDumpProc g_miniDumpWriteDump = nullptr;
MoveFileExWProc g_moveFileEx = nullptr;
SetFileInformationByHandleProc g_setFileInformation = nullptr;
GetTickCount64Proc g_getTickCount64 = nullptr;
SleepConditionVariableSRWProc g_sleepCondition = nullptr;
GetPrivateProfileIntWProc g_getProfileInt = nullptr;
CloseHandleProc g_closeHandle = nullptr;
TerminateProcessProc g_terminateProcess = nullptr;

// The windows' thread: the seams install there.
DWORD g_windowThread = 0;

// Uses of a handle value that names nothing of the kind any more.
std::atomic<unsigned> g_staleHandleUses{0};

// The lock a held dump waits for; a thread of the probe takes it and gives
// it back only once the holds are released.
CRITICAL_SECTION g_dumpLock;
// Renames onto the dump's name wait for the release.
std::atomic<bool> g_renamesHeld{false};
// Clearings of a file's delete mark wait for the release.
std::atomic<bool> g_marksHeld{false};
// A held dump or rename has been reached.
std::atomic<bool> g_holdReached{false};
// The standing GetTickCount64 (0: the system's), and what it last read on
// each thread: a timed wait's timeout counts from there.
std::atomic<ULONGLONG> g_standingTick64{0};
thread_local ULONGLONG t_lastTick64 = 0;

// The timed waits on a condition variable under way while the clock stands,
// with the reading at which each one times out.
struct TimedSleeper {
    PCONDITION_VARIABLE condition = nullptr;
    PSRWLOCK lock = nullptr;
    ULONGLONG deadline = 0;
};
const size_t kMaxSleepers = 16;
std::mutex g_sleepersLock;
TimedSleeper g_sleepers[kMaxSleepers];
InternetSetOptionProc g_setOptionA = nullptr;
InternetSetOptionProc g_setOptionW = nullptr;

// The held proxy write (HoldNextProxyWrite): whether the next one is held,
// the thread held, and the proxy changes other threads have completed.
const DWORD kProxyHoldMs = 10000;
SRWLOCK g_proxyLock = SRWLOCK_INIT;
CONDITION_VARIABLE g_proxyChanged = CONDITION_VARIABLE_INIT;
bool g_proxyHoldArmed = false;
DWORD g_proxyHeldThread = 0;
unsigned g_proxyOtherChanges = 0;

// The thread whose kept write (KeepNextProxyWrite) was made and whose
// announcement is still to come.
std::atomic<DWORD> g_keepPending{0};

// Set by ReleaseRoutingRead; made on first use, before any read is held.
HANDLE RoutingReadReleased()
{
    static const HANDLE released = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return released;
}

// Set by ReleaseKeptProxyWrite, or by the test through its name once the
// windows are gone; made on first use, before any write is kept.
HANDLE KeptWriteReleased()
{
    static const HANDLE released = CreateEventW(
        nullptr, TRUE, FALSE, (probe::kKeptWriteReleaseEvent + std::to_wstring(GetCurrentProcessId())).c_str());
    return released;
}

// A worker's thread held at a seam, armed for the next thread that reaches
// it, until the test lets it go on (at most 120 s), whether or not the
// worker is asked to stop meanwhile: the held thread's id, whether it waits
// and whether it was asked to stop.
class WorkerHold {
public:
    explicit WorkerHold(HANDLE (*released)()) : released_(released) {}
    void Arm()
    {
        ResetEvent(released_());
        stopped_ = false;
        thread_ = 0;
        armed_ = true;
    }
    void Release()
    {
        armed_ = false;
        SetEvent(released_());
    }
    // Whether this thread is the one to hold; disarms.
    bool Take() { return armed_.exchange(false); }
    void HoldThisThread()
    {
        thread_ = GetCurrentThreadId();
        held_ = true;
        const ULONGLONG end = GetTickCount64() + kHoldMs;
        while (WaitForSingleObject(released_(), 20) == WAIT_TIMEOUT && GetTickCount64() < end)
            if (WorkerStopRequested()) stopped_ = true;
        if (WorkerStopRequested()) stopped_ = true;
        held_ = false;
    }
    HeldWorker State() const
    {
        HeldWorker state;
        state.held = held_.load();
        state.stopped = stopped_.load();
        state.thread = thread_.load();
        return state;
    }

private:
    static const DWORD kHoldMs = 120000;
    HANDLE (*const released_)();
    std::atomic<bool> armed_{false};
    std::atomic<DWORD> thread_{0};
    std::atomic<bool> held_{false};
    std::atomic<bool> stopped_{false};
};

// The kept write (KeepNextProxyWrite) and the held read of the routing mode
// (HoldNextRoutingRead).
WorkerHold g_keptWrite(&KeptWriteReleased);
WorkerHold g_routingRead(&RoutingReadReleased);

// The held reset (HoldNextProxyReset) and the held end (HoldTheEnd).
const DWORD kResetHoldMs = 120000;
std::atomic<bool> g_resetHoldArmed{false};
std::atomic<DWORD> g_resetHoldMs{kResetHoldMs};
std::atomic<bool> g_resetHoldReached{false};
typedef void(WINAPI* OleUninitializeProc)();
OleUninitializeProc g_oleUninitialize = nullptr;

// A manual-reset event of the test's protocol, named with this process's id.
HANDLE ProtocolEvent(const wchar_t* prefix)
{
    return CreateEventW(nullptr, TRUE, FALSE, (prefix + std::to_wstring(GetCurrentProcessId())).c_str());
}

HANDLE ResetHoldReleased()
{
    static const HANDLE released = ProtocolEvent(probe::kResetHoldRelease);
    return released;
}

HANDLE EndHoldReleased()
{
    static const HANDLE released = ProtocolEvent(probe::kEndHoldRelease);
    return released;
}

HANDLE EndHoldReached()
{
    static const HANDLE reached = ProtocolEvent(probe::kEndHoldReached);
    return reached;
}

void WINAPI HeldOleUninitialize()
{
    SetEvent(EndHoldReached());
    WaitForSingleObject(EndHoldReleased(), kResetHoldMs);
    g_oleUninitialize();
}

// The worker whose thread starts fail, and how many of them still do.
std::atomic<WorkerProc> g_refusedWorker{nullptr};
// Thread starts asked for, by the worker they run.
std::mutex g_startsLock;
std::map<WorkerProc, int> g_starts;
std::atomic<int> g_refusedStarts{0};

std::atomic<long long> g_tickOffset{0};

// Timers of this period are recorded but not started (0: none).
std::atomic<UINT> g_heldPeriod{0};

std::mutex g_timerLock;
std::map<std::pair<HWND, UINT_PTR>, UINT> g_timers;

// Tabs, line breaks and backslashes escaped, so a record stays one line.
std::wstring EscapeField(const wchar_t* text)
{
    std::wstring out;
    for (const wchar_t* p = text ? text : L""; *p; ++p) {
        if (*p == L'\\')
            out += L"\\\\";
        else if (*p == L'\n')
            out += L"\\n";
        else if (*p == L'\r')
            out += L"\\r";
        else if (*p == L'\t')
            out += L"\\t";
        else
            out += *p;
    }
    return out;
}

// Appends a line to the shell log, or to the file beside it whose name adds
// suffix.
void AppendRecord(const std::wstring& line, const wchar_t* suffix = L"")
{
    wchar_t log[MAX_PATH] = {};
    if (GetEnvironmentVariableW(probe::kShellLogVariable, log, MAX_PATH) == 0) return;
    const std::wstring path = std::wstring(log) + suffix;
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), &utf8[0], size, nullptr, nullptr);
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    CloseHandle(file);
}

bool EndsWithExe(const wchar_t* file)
{
    const size_t n = file ? wcslen(file) : 0;
    return n > 4 && _wcsicmp(file + n - 4, L".exe") == 0;
}

// Records the call; only programs that exist are really started (the
// updater), so no web page ever opens during a test.
HINSTANCE WINAPI RecordingShellExecute(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                                       INT show)
{
    AppendRecord(EscapeField(verb) + L"\t" + EscapeField(file) + L"\t" + EscapeField(parameters) + L"\t" +
                 EscapeField(directory) + L"\t" + std::to_wstring(show) + L"\n");
    if (file && EndsWithExe(file) && GetFileAttributesW(file) != INVALID_FILE_ATTRIBUTES)
        return g_shellExecute(owner, verb, file, parameters, directory, show);
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
}

// Records the program a ShellExecuteExW starts (the tunnel program), then
// starts it as ever: a start the program ends at once still shows.
BOOL WINAPI RecordingShellExecuteEx(SHELLEXECUTEINFOW* info)
{
    AppendRecord(EscapeField(info ? info->lpFile : nullptr) + L"\n", probe::kProgramLogSuffix);
    return g_shellExecuteEx(info);
}

DWORD WINAPI FedGetTickCount()
{
    return FedTickCount();
}

// Under g_proxyLock: waits until another thread has completed a proxy change
// (at most kProxyHoldMs).
void WaitForOtherProxyChange()
{
    const unsigned seen = g_proxyOtherChanges;
    const DWORD begin = GetTickCount();
    while (g_proxyOtherChanges == seen) {
        const DWORD waited = GetTickCount() - begin;
        if (waited >= kProxyHoldMs) return;
        SleepConditionVariableSRW(&g_proxyChanged, &g_proxyLock, kProxyHoldMs - waited, 0);
    }
}

// The client sets the proxy with the ANSI call and nothing else does.
BOOL WINAPI HoldingSetOptionA(HINTERNET internet, DWORD option, LPVOID buffer, DWORD length)
{
    if (option != INTERNET_OPTION_PER_CONNECTION_OPTION) return g_setOptionA(internet, option, buffer, length);
    if (g_keptWrite.Take()) {
        // Made now; the thread is kept once the write has been announced.
        g_keepPending = GetCurrentThreadId();
        return g_setOptionA(internet, option, buffer, length);
    }
    AcquireSRWLockExclusive(&g_proxyLock);
    if (!g_proxyHoldArmed) {
        ReleaseSRWLockExclusive(&g_proxyLock);
        return g_setOptionA(internet, option, buffer, length);
    }
    g_proxyHoldArmed = false;
    g_proxyHeldThread = GetCurrentThreadId();
    WaitForOtherProxyChange();
    ReleaseSRWLockExclusive(&g_proxyLock);
    const BOOL ok = g_setOptionA(internet, option, buffer, length);
    AcquireSRWLockExclusive(&g_proxyLock);
    WaitForOtherProxyChange();
    g_proxyHeldThread = 0;
    ReleaseSRWLockExclusive(&g_proxyLock);
    return ok;
}

// A refresh ends every change of the proxy, a reset included.
BOOL WINAPI WatchingSetOptionW(HINTERNET internet, DWORD option, LPVOID buffer, DWORD length)
{
    // The client resets the proxy with the wide call.
    if (option == INTERNET_OPTION_PER_CONNECTION_OPTION && g_resetHoldArmed.exchange(false)) {
        g_resetHoldReached = true;
        WaitForSingleObject(ResetHoldReleased(), g_resetHoldMs);
    }
    const BOOL ok = g_setOptionW(internet, option, buffer, length);
    if (option == INTERNET_OPTION_REFRESH && g_keepPending == GetCurrentThreadId()) {
        g_keepPending = 0;
        // Kept once its write has been announced.
        g_keptWrite.HoldThisThread();
    }
    if (option == INTERNET_OPTION_REFRESH) {
        AcquireSRWLockExclusive(&g_proxyLock);
        if (g_proxyHeldThread != 0 && g_proxyHeldThread != GetCurrentThreadId()) {
            ++g_proxyOtherChanges;
            WakeAllConditionVariable(&g_proxyChanged);
        }
        ReleaseSRWLockExclusive(&g_proxyLock);
    }
    return ok;
}

// Only a worker reads the routing mode off the window's thread: the
// connect, before it takes its turn at the tunnel program.
UINT WINAPI HoldingGetPrivateProfileInt(LPCWSTR section, LPCWSTR key, INT fallback, LPCWSTR file)
{
    if (key && _wcsicmp(key, L"global_mode") == 0 && GetCurrentThreadId() != g_windowThread && g_routingRead.Take())
        g_routingRead.HoldThisThread();
    return g_getProfileInt(section, key, fallback, file);
}

// Closing null is left alone: only a value that once named something counts.
BOOL WINAPI CountingCloseHandle(HANDLE handle)
{
    const BOOL closed = g_closeHandle(handle);
    if (!closed && handle && handle != INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_HANDLE)
        ++g_staleHandleUses;
    return closed;
}

// The program ends only processes it holds a handle of; a value that names
// no process (closed, or given to something else since) is a stale one.
BOOL WINAPI CountingTerminateProcess(HANDLE process, UINT exitCode)
{
    if (process && GetProcessId(process) == 0) ++g_staleHandleUses;
    return g_terminateProcess(process, exitCode);
}

UINT_PTR WINAPI RecordingSetTimer(HWND window, UINT_PTR id, UINT period, TIMERPROC proc)
{
    // A window's timer keeps its id; replacing it by a held one stops the
    // running one.
    const bool held = window && id != 0 && period != 0 && period == g_heldPeriod.load();
    if (held) g_killTimer(window, id);
    const UINT_PTR result = held ? id : g_setTimer(window, id, period, proc);
    if (result && window) {
        std::lock_guard<std::mutex> guard(g_timerLock);
        g_timers[std::make_pair(window, id)] = period;
    }
    return result;
}

BOOL WINAPI RecordingKillTimer(HWND window, UINT_PTR id)
{
    {
        std::lock_guard<std::mutex> guard(g_timerLock);
        g_timers.erase(std::make_pair(window, id));
    }
    return g_killTimer(window, id);
}

// Only the thread of the worker asked for is refused: the record the
// manager hands to its start routine says which procedure the thread runs.
// Threads of anything else (other workers, libraries) start as ever.
uintptr_t __cdecl RefusingBeginThreadEx(void* security, unsigned stack, unsigned(__stdcall* entry)(void*), void* arg,
                                        unsigned flags, unsigned* id)
{
    if (entry == &CWindowMultiThreadManager::ThreadEntry && arg) {
        std::lock_guard<std::mutex> guard(g_startsLock);
        ++g_starts[static_cast<const WorkerStartRecord*>(arg)->proc];
    }
    const WorkerProc refused = g_refusedWorker.load();
    if (refused && entry == &CWindowMultiThreadManager::ThreadEntry && arg &&
        static_cast<const WorkerStartRecord*>(arg)->proc == refused) {
        int left = g_refusedStarts.load();
        while (left > 0) {
            if (g_refusedStarts.compare_exchange_weak(left, left - 1)) {
                errno = EAGAIN;
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return 0;
            }
        }
    }
    return g_beginThreadEx(security, stack, entry, arg, flags, id);
}

// Set once the holds are released; made on first use, before any hold.
HANDLE CrashHoldsReleased()
{
    static const HANDLE released = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return released;
}

BOOL WINAPI HeldMiniDumpWriteDump(HANDLE process, DWORD pid, HANDLE file, MINIDUMP_TYPE type,
                                  PMINIDUMP_EXCEPTION_INFORMATION exception, PMINIDUMP_USER_STREAM_INFORMATION streams,
                                  PMINIDUMP_CALLBACK_INFORMATION callback)
{
    g_holdReached.store(true);
    EnterCriticalSection(&g_dumpLock);
    LeaveCriticalSection(&g_dumpLock);
    return g_miniDumpWriteDump(process, pid, file, type, exception, streams, callback);
}

DWORD WINAPI HoldDumpLock(void* taken)
{
    EnterCriticalSection(&g_dumpLock);
    SetEvent(static_cast<HANDLE>(taken));
    WaitForSingleObject(CrashHoldsReleased(), INFINITE);
    LeaveCriticalSection(&g_dumpLock);
    return 0;
}

bool NamesTheDump(const wchar_t* path)
{
    static const wchar_t kName[] = L"\\Vexa.dmp";
    const size_t n = path ? wcslen(path) : 0;
    const size_t k = wcslen(kName);
    return n >= k && _wcsicmp(path + n - k, kName) == 0;
}

BOOL WINAPI HeldMoveFileEx(LPCWSTR from, LPCWSTR to, DWORD flags)
{
    if (g_renamesHeld.load() && NamesTheDump(to)) {
        g_holdReached.store(true);
        WaitForSingleObject(CrashHoldsReleased(), INFINITE);
    }
    return g_moveFileEx(from, to, flags);
}

BOOL WINAPI HeldSetFileInformationByHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info, DWORD size)
{
    if (g_marksHeld.load() && kind == FileDispositionInfo && info && size >= sizeof(FILE_DISPOSITION_INFO) &&
        !static_cast<FILE_DISPOSITION_INFO*>(info)->DeleteFile) {
        g_holdReached.store(true);
        WaitForSingleObject(CrashHoldsReleased(), INFINITE);
    }
    return g_setFileInformation(file, kind, info, size);
}

ULONGLONG WINAPI StandingGetTickCount64()
{
    const ULONGLONG standing = g_standingTick64.load();
    t_lastTick64 = standing != 0 ? standing : g_getTickCount64();
    return t_lastTick64;
}

// While the clock stands, a timed wait times out when the clock is moved
// past the reading its caller last took plus its timeout, and not by the
// system's time: it waits for a wake-up with no timeout, and
// AdvanceTickCount64 wakes it once due (taking the caller's lock first, so
// that the wake-up cannot come between the registration and the wait).
BOOL WINAPI StandingSleepConditionVariableSRW(PCONDITION_VARIABLE condition, PSRWLOCK lock, DWORD ms, ULONG flags)
{
    if (ms == INFINITE || g_standingTick64.load() == 0) return g_sleepCondition(condition, lock, ms, flags);
    const ULONGLONG deadline = t_lastTick64 + ms;
    size_t slot = kMaxSleepers;
    {
        std::lock_guard<std::mutex> guard(g_sleepersLock);
        if (g_standingTick64.load() < deadline) {
            for (slot = 0; slot < kMaxSleepers && g_sleepers[slot].condition; ++slot) {
            }
            if (slot < kMaxSleepers) g_sleepers[slot] = TimedSleeper{condition, lock, deadline};
        }
    }
    // Due already, or no room left: a timeout now (the caller reads the
    // clock again).
    BOOL woken = FALSE;
    if (slot < kMaxSleepers) {
        woken = g_sleepCondition(condition, lock, INFINITE, flags);
        std::lock_guard<std::mutex> guard(g_sleepersLock);
        g_sleepers[slot] = TimedSleeper{};
    }
    if (woken && g_standingTick64.load() < deadline) return TRUE;
    SetLastError(ERROR_TIMEOUT);
    return FALSE;
}

// The loader's and the environment's locks, as ntdll exports them.
typedef LONG(NTAPI* LockLoaderFn)(ULONG flags, ULONG* state, ULONG_PTR* cookie);
typedef void(NTAPI* AcquirePebLockFn)();

DWORD WINAPI HoldLocks(void* taken)
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto lockLoader = reinterpret_cast<LockLoaderFn>(
        reinterpret_cast<void*>(ntdll ? GetProcAddress(ntdll, "LdrLockLoaderLock") : nullptr));
    auto acquirePeb = reinterpret_cast<AcquirePebLockFn>(
        reinterpret_cast<void*>(ntdll ? GetProcAddress(ntdll, "RtlAcquirePebLock") : nullptr));
    ULONG state = 0;
    ULONG_PTR cookie = 0;
    if (lockLoader && acquirePeb && lockLoader(0, &state, &cookie) >= 0) {
        acquirePeb();
        SetEvent(static_cast<HANDLE>(taken));
    }
    for (;;) Sleep(INFINITE);
}

}  // namespace

void Install()
{
    g_getTickCount = &::GetTickCount;
    g_shellExecute = &::ShellExecuteW;
    g_setTimer = &::SetTimer;
    g_killTimer = &::KillTimer;
    PatchImport("shell32.dll", "ShellExecuteW", reinterpret_cast<void*>(&RecordingShellExecute));
    g_shellExecuteEx = &::ShellExecuteExW;
    PatchImport("shell32.dll", "ShellExecuteExW", reinterpret_cast<void*>(&RecordingShellExecuteEx));
    PatchImport("kernel32.dll", "GetTickCount", reinterpret_cast<void*>(&FedGetTickCount));
    PatchImport("user32.dll", "SetTimer", reinterpret_cast<void*>(&RecordingSetTimer));
    PatchImport("user32.dll", "KillTimer", reinterpret_cast<void*>(&RecordingKillTimer));
    g_beginThreadEx = reinterpret_cast<BeginThreadExProc>(
        PatchImport("msvcrt.dll", "_beginthreadex", reinterpret_cast<void*>(&RefusingBeginThreadEx)));
    g_setOptionA = &::InternetSetOptionA;
    g_setOptionW = &::InternetSetOptionW;
    PatchImport("wininet.dll", "InternetSetOptionA", reinterpret_cast<void*>(&HoldingSetOptionA));
    PatchImport("wininet.dll", "InternetSetOptionW", reinterpret_cast<void*>(&WatchingSetOptionW));
    g_windowThread = GetCurrentThreadId();
    g_getProfileInt = &::GetPrivateProfileIntW;
    PatchImport("kernel32.dll", "GetPrivateProfileIntW", reinterpret_cast<void*>(&HoldingGetPrivateProfileInt));
    g_closeHandle = &::CloseHandle;
    PatchImport("kernel32.dll", "CloseHandle", reinterpret_cast<void*>(&CountingCloseHandle));
    g_terminateProcess = &::TerminateProcess;
    PatchImport("kernel32.dll", "TerminateProcess", reinterpret_cast<void*>(&CountingTerminateProcess));
}

void HoldNextRoutingRead()
{
    g_routingRead.Arm();
}

void ReleaseRoutingRead()
{
    g_routingRead.Release();
}

HeldWorker HeldRoutingReadState()
{
    return g_routingRead.State();
}

unsigned StaleHandleUses()
{
    return g_staleHandleUses.load();
}

void HoldNextProxyReset(DWORD ms)
{
    // Made before the reset can wait on it.
    ResetHoldReleased();
    g_resetHoldMs = ms;
    g_resetHoldReached = false;
    g_resetHoldArmed = true;
}

bool ProxyResetHoldReached()
{
    return g_resetHoldReached;
}

bool HoldTheEnd()
{
    EndHoldReleased();
    EndHoldReached();
    if (g_oleUninitialize) return true;
    g_oleUninitialize = reinterpret_cast<OleUninitializeProc>(
        PatchImport("ole32.dll", "OleUninitialize", reinterpret_cast<void*>(&HeldOleUninitialize)));
    return g_oleUninitialize != nullptr;
}

void HoldNextProxyWrite()
{
    AcquireSRWLockExclusive(&g_proxyLock);
    g_proxyHoldArmed = true;
    ReleaseSRWLockExclusive(&g_proxyLock);
}

bool ProxyWriteHeld()
{
    AcquireSRWLockExclusive(&g_proxyLock);
    const bool held = g_proxyHeldThread != 0;
    ReleaseSRWLockExclusive(&g_proxyLock);
    return held;
}

void KeepNextProxyWrite()
{
    g_keptWrite.Arm();
}

void ReleaseKeptProxyWrite()
{
    g_keptWrite.Release();
}

HeldWorker KeptProxyWriteState()
{
    return g_keptWrite.State();
}

bool HoldCrashDumps()
{
    static bool held = false;
    if (held) return true;
    if (!CrashHoldsReleased()) return false;
    InitializeCriticalSection(&g_dumpLock);
    HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!taken) return false;
    HANDLE holder = CreateThread(nullptr, 0, &HoldDumpLock, taken, 0, nullptr);
    held = holder && WaitForSingleObject(taken, INFINITE) == WAIT_OBJECT_0;
    if (holder) CloseHandle(holder);
    CloseHandle(taken);
    if (held)
        g_miniDumpWriteDump = reinterpret_cast<MiniDumpWriteDumpProc>(
            PatchImport("dbghelp.dll", "MiniDumpWriteDump", reinterpret_cast<void*>(&HeldMiniDumpWriteDump)));
    return held && g_miniDumpWriteDump;
}

bool HoldCrashRenames()
{
    if (!CrashHoldsReleased()) return false;
    if (!g_moveFileEx)
        g_moveFileEx = reinterpret_cast<MoveFileExWProc>(
            PatchImport("kernel32.dll", "MoveFileExW", reinterpret_cast<void*>(&HeldMoveFileEx)));
    g_renamesHeld.store(g_moveFileEx != nullptr);
    return g_moveFileEx != nullptr;
}

bool HoldCrashMarks()
{
    if (!CrashHoldsReleased()) return false;
    if (!g_setFileInformation)
        g_setFileInformation = reinterpret_cast<SetFileInformationByHandleProc>(PatchImport(
            "kernel32.dll", "SetFileInformationByHandle", reinterpret_cast<void*>(&HeldSetFileInformationByHandle)));
    g_marksHeld.store(g_setFileInformation != nullptr);
    return g_setFileInformation != nullptr;
}

bool HoldProcessLocks()
{
    HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!taken) return false;
    HANDLE holder = CreateThread(nullptr, 0, &HoldLocks, taken, 0, nullptr);
    const bool held = holder && WaitForSingleObject(taken, 10000) == WAIT_OBJECT_0;
    if (holder) CloseHandle(holder);
    CloseHandle(taken);
    return held;
}

bool CrashHoldReached()
{
    return g_holdReached.load();
}

void ReleaseCrashHolds()
{
    if (CrashHoldsReleased()) SetEvent(CrashHoldsReleased());
}

bool FreezeTickCount64()
{
    if (!g_getTickCount64) {
        g_getTickCount64 = reinterpret_cast<GetTickCount64Proc>(
            PatchImport("kernel32.dll", "GetTickCount64", reinterpret_cast<void*>(&StandingGetTickCount64)));
        g_sleepCondition = reinterpret_cast<SleepConditionVariableSRWProc>(PatchImport(
            "kernel32.dll", "SleepConditionVariableSRW", reinterpret_cast<void*>(&StandingSleepConditionVariableSRW)));
    }
    if (!g_getTickCount64 || !g_sleepCondition) return false;
    if (g_standingTick64.load() == 0) g_standingTick64.store(g_getTickCount64());
    return true;
}

ULONGLONG AdvanceTickCount64(DWORD ms)
{
    const ULONGLONG now = g_standingTick64.fetch_add(ms) + ms;
    TimedSleeper due[kMaxSleepers];
    size_t count = 0;
    {
        std::lock_guard<std::mutex> guard(g_sleepersLock);
        for (const TimedSleeper& sleeper : g_sleepers)
            if (sleeper.condition && sleeper.deadline <= now) due[count++] = sleeper;
    }
    for (size_t i = 0; i < count; ++i) {
        AcquireSRWLockExclusive(due[i].lock);
        WakeAllConditionVariable(due[i].condition);
        ReleaseSRWLockExclusive(due[i].lock);
    }
    return now;
}

int ThreadStartsOf(WorkerProc worker)
{
    std::lock_guard<std::mutex> guard(g_startsLock);
    const auto it = g_starts.find(worker);
    return it == g_starts.end() ? 0 : it->second;
}

void RefuseThreadStarts(int count, WorkerProc worker)
{
    // Cleared first and the worker named last: a start in between meets
    // either no request or the whole new one.
    g_refusedWorker.store(nullptr);
    g_refusedStarts.store(count > 0 && worker ? count : 0);
    g_refusedWorker.store(count > 0 ? worker : nullptr);
}

DWORD FedTickCount()
{
    return static_cast<DWORD>(static_cast<long long>(g_getTickCount()) + g_tickOffset.load());
}

DWORD SetTickCount(DWORD tick)
{
    g_tickOffset.store(static_cast<long long>(tick) - static_cast<long long>(g_getTickCount()));
    return FedTickCount();
}

DWORD AdvanceTickCount(DWORD ms)
{
    g_tickOffset.fetch_add(static_cast<long long>(ms));
    return FedTickCount();
}

std::wstring DescribeTimers()
{
    std::lock_guard<std::mutex> guard(g_timerLock);
    std::wstring out = L"count=" + std::to_wstring(g_timers.size());
    int i = 0;
    for (const auto& timer : g_timers) {
        out += L"\ntimer" + std::to_wstring(i++) + L"=" +
               std::to_wstring(reinterpret_cast<ULONG_PTR>(timer.first.first)) + L"," +
               std::to_wstring(static_cast<unsigned long long>(timer.first.second)) + L"," +
               std::to_wstring(timer.second);
    }
    return out;
}

int FireTimers(UINT period)
{
    std::map<std::pair<HWND, UINT_PTR>, UINT> timers;
    {
        std::lock_guard<std::mutex> guard(g_timerLock);
        timers = g_timers;
    }
    int fired = 0;
    for (const auto& timer : timers) {
        if (timer.second != period) continue;
        if (PostMessageW(timer.first.first, WM_TIMER, timer.first.second, 0)) ++fired;
    }
    return fired;
}

void HoldTimers(UINT period)
{
    g_heldPeriod.store(period);
}

}  // namespace probeseams
