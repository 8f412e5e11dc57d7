#include "client/windows/CrashDump.h"

#include <dbghelp.h>
#include <wchar.h>

namespace {

const wchar_t kDumpName[] = L"\\Vexa.dmp";
const wchar_t kDumpWritten[] = L"异常信息已记录到：";
const wchar_t kDumpWrittenEnd[] = L"文件";
const wchar_t kDumpFailed[] = L"程序发生异常，异常信息未能记录";

// How long the faulting thread waits for the dump before it tells the user
// that none was recorded. A dump takes well under a second on an idle
// machine and up to some 17 s on one loaded five times over (Wine's dump
// reads the module list anew for every module, one server call a read); one
// that takes longer waits on something another thread holds, and without a
// bound the user would never see the box.
const DWORD kDumpWaitMs = 20000;

// Made when the filter is installed, since a faulting process may no longer
// be able to start a thread: the writer waits for the first fault, writes the
// dump and signals g_dumped.
HANDLE g_faulted = nullptr;
HANDLE g_dumped = nullptr;
HANDLE g_writer = nullptr;
DWORD g_writerId = 0;
// The first faulting thread; 0 until a fault.
volatile LONG g_faultingThread = 0;
EXCEPTION_POINTERS* g_exception = nullptr;
wchar_t g_dumpPath[MAX_PATH] = {};
volatile LONG g_written = 0;

// Appends src to dst (capacity in characters) when it fits whole.
bool Append(wchar_t* dst, size_t capacity, const wchar_t* src)
{
    const size_t used = wcslen(dst);
    const size_t add = wcslen(src);
    if (used + add >= capacity) return false;
    wmemcpy(dst + used, src, add + 1);
    return true;
}

DWORD WINAPI DumpWriter(void*)
{
    // The symbol handler is set up now, loading no module: for a process it
    // does not know yet, the dump first loads every module's symbols, and
    // Wine's 64-bit one then copies each function's unwind data one read at a
    // time, which took a minute on a loaded machine. A normal dump needs
    // neither.
    SymInitializeW(GetCurrentProcess(), nullptr, FALSE);
    if (WaitForSingleObject(g_faulted, INFINITE) != WAIT_OBJECT_0) return 0;
    const DWORD thread = static_cast<DWORD>(g_faultingThread);
    InterlockedExchange(&g_written, WriteMiniDumpFile(g_dumpPath, thread, g_exception) ? 1 : 0);
    SetEvent(g_dumped);
    return 0;
}

// Hands the dump to the writer and waits for it, bounded; true when it was
// written in time.
bool DumpThroughWriter(const wchar_t* path, EXCEPTION_POINTERS* exception)
{
    if (!g_writer || GetCurrentThreadId() == g_writerId) return false;
    wmemcpy(g_dumpPath, path, MAX_PATH);
    g_exception = exception;
    SetEvent(g_faulted);
    return WaitForSingleObject(g_dumped, kDumpWaitMs) == WAIT_OBJECT_0 && g_written != 0;
}

}  // namespace

void InstallCrashFilter(bool enable)
{
    if (!enable) return;
    if (!g_writer) {
        g_faulted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        g_dumped = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // Without the writer a fault is still reported, only with no dump.
        if (g_faulted && g_dumped) g_writer = CreateThread(nullptr, 0, &DumpWriter, nullptr, 0, &g_writerId);
    }
    SetUnhandledExceptionFilter(&WriteCrashDump);
}

bool WriteMiniDumpFile(const wchar_t* dumpPath, DWORD threadId, EXCEPTION_POINTERS* exception)
{
    HANDLE file = CreateFileW(dumpPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    MINIDUMP_EXCEPTION_INFORMATION info = {};
    info.ThreadId = threadId;
    info.ExceptionPointers = exception;
    info.ClientPointers = TRUE;
    const BOOL written = MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal,
                                           exception ? &info : nullptr, nullptr, nullptr);
    CloseHandle(file);
    return written != FALSE;
}

LONG WINAPI WriteCrashDump(EXCEPTION_POINTERS* exception)
{
    const LONG self = static_cast<LONG>(GetCurrentThreadId());
    const LONG first = InterlockedCompareExchange(&g_faultingThread, self, 0);
    // Only the first fault is reported. The reporting thread faulting again
    // ends the process at once; any other faulting thread (the writer
    // included) waits for the report to end it.
    if (first == self) TerminateProcess(GetCurrentProcess(), 1);
    while (first != 0) Sleep(INFINITE);
    // Only stack buffers and system calls: the heap may be what broke.
    wchar_t path[MAX_PATH] = {};
    wchar_t message[MAX_PATH + 16] = {};
    bool written = false;
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, path);
    // A directory that does not fit, with the file name, gets no dump.
    if (length > 0 && length < MAX_PATH && Append(path, MAX_PATH, kDumpName))
        written = DumpThroughWriter(path, exception);
    if (written) {
        // The message buffer holds any path that fitted, with the words around it.
        Append(message, MAX_PATH + 16, kDumpWritten);
        Append(message, MAX_PATH + 16, path);
        Append(message, MAX_PATH + 16, kDumpWrittenEnd);
    } else {
        Append(message, MAX_PATH + 16, kDumpFailed);
    }
    FatalAppExitW(0, message);
    return EXCEPTION_EXECUTE_HANDLER;
}
