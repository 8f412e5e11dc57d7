#include "TestDeadline.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vexatest {

namespace {

// A wait leaves the test at least this much of its time, and a quarter of
// what was left when the wait began.
const ULONGLONG kLeastMarginMs = 20000;
// The file is read again at most this often.
const ULONGLONG kRereadMs = 250;

SRWLOCK g_lock = SRWLOCK_INIT;
ULONGLONG g_deadline = 0;
ULONGLONG g_readAt = 0;
bool g_read = false;

// When the waits began to end soon (GetTickCount64; 0: they have their
// full time): asked by a failed scenario, or the test's time spent against
// the deadline g_spentDeadline (only while it stays there: a deadline that
// slot-run moves later brings time again).
SRWLOCK g_soonLock = SRWLOCK_INIT;
ULONGLONG g_soonFrom = 0;
ULONGLONG g_spentDeadline = 0;
ULONGLONG g_spentAt = 0;

ULONGLONG SoonFrom(ULONGLONG deadline)
{
    AcquireSRWLockShared(&g_soonLock);
    ULONGLONG from = g_soonFrom;
    if (from == 0 && deadline != 0 && deadline == g_spentDeadline) from = g_spentAt;
    ReleaseSRWLockShared(&g_soonLock);
    return from;
}

// A wait ran out against the deadline: the waits after it end soon, said
// once for that deadline beside the checks that fail next.
void Spent(ULONGLONG deadline, ULONGLONG elapsed)
{
    AcquireSRWLockExclusive(&g_soonLock);
    const bool first = g_spentDeadline != deadline;
    if (first) {
        g_spentDeadline = deadline;
        g_spentAt = GetTickCount64();
    }
    ReleaseSRWLockExclusive(&g_soonLock);
    if (!first) return;
    std::printf("vexatest: a wait for what must happen ran out after %lu ms, shortly before the test's deadline;"
                " the waits after it end within %lu ms\n",
                static_cast<unsigned long>(elapsed), static_cast<unsigned long>(ScaledBound(kWaitAfterFailureMs)));
    std::fflush(stdout);
}

// The deadline the file holds; 0 when no file is named, the last one read
// when it cannot be read now.
ULONGLONG ReadDeadline(ULONGLONG last)
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"VEXA_TEST_DEADLINE", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return last;
    char text[32] = {};
    DWORD got = 0;
    const BOOL read = ReadFile(file, text, sizeof(text) - 1, &got, nullptr);
    CloseHandle(file);
    if (!read || got == 0) return last;
    ULONGLONG value = 0;
    DWORD i = 0;
    for (; i < got && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + ULONGLONG(text[i] - '0');
    return i > 0 ? value : last;
}

// The end of a wait that began at startUnix, in Unix ms.
ULONGLONG EndOf(ULONGLONG deadline, ULONGLONG startUnix)
{
    const ULONGLONG left = deadline > startUnix ? deadline - startUnix : 0;
    const ULONGLONG margin = std::max(kLeastMarginMs, left / 4);
    return deadline > margin ? deadline - margin : 0;
}

// The 1-minute load average as the host's /proc/loadavg says it, or the
// file VEXA_LOADAVG names (a Unix path, read by scripts/test-limit.sh too);
// 0 when it cannot be read.
double LoadAverage()
{
    std::wstring path = L"Z:/proc/loadavg";
    wchar_t named[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"VEXA_LOADAVG", named, MAX_PATH);
    if (length > 0 && length < MAX_PATH) path = std::wstring(L"Z:") + named;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    char text[64] = {};
    DWORD got = 0;
    const BOOL read = ReadFile(file, text, sizeof(text) - 1, &got, nullptr);
    CloseHandle(file);
    if (!read || got == 0) return 0;
    // The first field, as the "C" locale every test program runs in reads it.
    return strtod(text, nullptr);
}

}  // namespace

double MachineSlowness()
{
    wchar_t text[16] = {};
    const DWORD length = GetEnvironmentVariableW(L"VEXA_STRETCH_MAX", text, 16);
    const double most = length > 0 && length < 16 ? _wtof(text) : 1;
    if (most <= 1) return 1;
    SYSTEM_INFO info = {};
    GetSystemInfo(&info);
    const double perCore = LoadAverage() / std::max<DWORD>(1, info.dwNumberOfProcessors);
    return std::min(most, std::max(1.0, perCore));
}

DWORD ScaledBound(DWORD idleMs)
{
    return DWORD(idleMs * MachineSlowness());
}

DWORD TimerBound(DWORD timerMs, DWORD idleSlackMs)
{
    return timerMs + ScaledBound(idleSlackMs);
}

ULONGLONG UnixNowMs()
{
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    const ULONGLONG ticks = (ULONGLONG(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // 100 ns ticks since 1601; Unix time starts 11644473600 s later.
    return ticks / 10000 - 11644473600000ULL;
}

ULONGLONG TestDeadlineUnixMs()
{
    const ULONGLONG now = GetTickCount64();
    AcquireSRWLockExclusive(&g_lock);
    if (!g_read || now - g_readAt >= kRereadMs) {
        g_deadline = ReadDeadline(g_deadline);
        g_readAt = now;
        g_read = true;
    }
    const ULONGLONG deadline = g_deadline;
    ReleaseSRWLockExclusive(&g_lock);
    return deadline;
}

MustHappen::MustHappen(DWORD atLeastMs) : start_(GetTickCount64()), startUnix_(UnixNowMs()), atLeast_(atLeastMs) {}

DWORD MustHappen::Elapsed() const
{
    return DWORD(GetTickCount64() - start_);
}

bool MustHappen::Over() const
{
    return Slice(1) == 0;
}

DWORD MustHappen::Slice(DWORD ms) const
{
    if (ranOut_) return 0;
    const ULONGLONG now = GetTickCount64();
    const ULONGLONG elapsed = now - start_;
    const ULONGLONG deadline = TestDeadlineUnixMs();
    if (const ULONGLONG soon = SoonFrom(deadline)) {
        const ULONGLONG end = std::max(start_, soon) + ScaledBound(kWaitAfterFailureMs);
        return DWORD(std::min<ULONGLONG>(ms, end > now ? end - now : 0));
    }
    if (elapsed < atLeast_) return DWORD(std::min<ULONGLONG>(ms, atLeast_ - elapsed));
    ULONGLONG left = 0;
    if (deadline == 0) {
        const ULONGLONG bound = ULONGLONG(atLeast_) * kNoDeadlineFactor;
        left = elapsed < bound ? bound - elapsed : 0;
    } else {
        const ULONGLONG end = EndOf(deadline, startUnix_);
        const ULONGLONG unixNow = UnixNowMs();
        left = end > unixNow ? end - unixNow : 0;
        if (left == 0) {
            ranOut_ = true;
            Spent(deadline, elapsed);
        }
    }
    return DWORD(std::min<ULONGLONG>(ms, left));
}

DWORD MustHappenBound(DWORD atLeastMs)
{
    const ULONGLONG deadline = TestDeadlineUnixMs();
    if (SoonFrom(deadline) != 0) return ScaledBound(kWaitAfterFailureMs);
    if (deadline == 0) return atLeastMs * kNoDeadlineFactor;
    const ULONGLONG now = UnixNowMs();
    const ULONGLONG end = EndOf(deadline, now);
    return DWORD(std::max<ULONGLONG>(atLeastMs, end > now ? end - now : 0));
}

void EndWaitsSoon()
{
    AcquireSRWLockExclusive(&g_soonLock);
    if (g_soonFrom == 0) g_soonFrom = GetTickCount64();
    ReleaseSRWLockExclusive(&g_soonLock);
}

void ResetWaits()
{
    AcquireSRWLockExclusive(&g_soonLock);
    g_soonFrom = g_spentDeadline = g_spentAt = 0;
    ReleaseSRWLockExclusive(&g_soonLock);
}

}  // namespace vexatest
