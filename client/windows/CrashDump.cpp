#include "client/windows/CrashDump.h"

#include <dbghelp.h>
#include <wchar.h>
#include <winternl.h>

namespace {

const wchar_t kDumpName[] = L"\\Vexa.dmp";
// The dump is written under this name beside its own and renamed once
// complete, so one that does not finish never replaces an earlier dump.
const wchar_t kPartialSuffix[] = L".tmp";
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
// Once the dump is complete, keeping, closing and renaming the file is all
// that is left; it is waited for a little longer rather than claimed lost,
// counted from the end of the writing.
const DWORD kRenameWaitMs = 5000;

// The box is the one FatalAppExitW shows: the system's hard error of a fatal
// application exit, with only an OK button, whatever the process's error
// mode. Where the system raises no hard errors (Wine), FatalAppExitW shows a
// system-modal box of the process's own, and so does the report. The process
// then ends with FatalAppExitW's exit code.
const LONG kFatalAppExitStatus = 0x40000015;
const LONG kOverrideErrorMode = 0x10000000;
const ULONG kOptionOk = 1;
const UINT kFaultExitCode = 1;
typedef LONG(NTAPI* RaiseHardErrorFn)(LONG status, ULONG count, ULONG stringMask, ULONG_PTR* parameters, ULONG option,
                                      ULONG* response);

// The writer's stack, a reservation: Windows commits only the pages used,
// Wine the whole stack (1 MiB at the least), and the program's default of
// 2 MiB stood committed for the whole run. The dump needs far less.
const SIZE_T kWriterStack = 256 * 1024;

// The dump's course: one word that the writer and the faulting thread each
// change only by compare-exchange, so that of a writer finishing a step and
// the faulting thread giving up on it, the one that comes first decides.
// Nothing else is shared between them but what a step publishes before its
// exchange (the paths, the exception, the rename's deadline, the partial
// file's identity).
enum DumpState : LONG {
    kArmed,      // no fault yet
    kFaulted,    // the writer is writing the dump
    kRenaming,   // complete and kept: the writer clears the partial file's
                 // delete mark, closes it and puts it in place
    kWritten,    // in place
    kFailed,     // not written
    kAbandoned,  // given up on by the faulting thread: the writer drops the
                 // dump, and a rename still under way finds the dump's name
                 // held and the partial file deleted
};

volatile LONG g_state = kArmed;
// Only a doorbell for the state's changes (no kernel objects: the writer
// waits for the whole run). Neither thread holds g_lock for more than a
// look at the state, so the faulting thread's bounded waits, which take it
// back when they time out, never wait on a writer stuck in a file call.
SRWLOCK g_lock = SRWLOCK_INIT;
CONDITION_VARIABLE g_changed = CONDITION_VARIABLE_INIT;
// The writer is started with the filter, since a faulting process may no
// longer be able to start a thread.
bool g_writerStarted = false;
DWORD g_writerId = 0;
// Looked up with the filter: at a fault the loader may be held for good.
RaiseHardErrorFn g_raiseHardError = nullptr;
// The first faulting thread; 0 until a fault.
volatile LONG g_faultingThread = 0;
EXCEPTION_POINTERS* g_exception = nullptr;
wchar_t g_dumpPath[MAX_PATH] = {};
wchar_t g_partialPath[MAX_PATH] = {};
// Set by the writer before it claims the rename: when the faulting thread
// stops waiting for it.
ULONGLONG g_renameDeadline = 0;
// The partial file's identity, which the dump's name has once the rename
// has gone through.
BY_HANDLE_FILE_INFORMATION g_partialFile = {};

// Appends src to dst (capacity in characters) when it fits whole.
bool Append(wchar_t* dst, size_t capacity, const wchar_t* src)
{
    const size_t used = wcslen(dst);
    const size_t add = wcslen(src);
    if (used + add >= capacity) return false;
    wmemcpy(dst + used, src, add + 1);
    return true;
}

// The state as it is now (an exchange that changes nothing, a full barrier
// like the changes).
DumpState State()
{
    return static_cast<DumpState>(InterlockedCompareExchange(&g_state, kArmed, kArmed));
}

// Moves the state from one value to another unless it has moved on; the
// value found, so the change was made when that is from. A change made
// wakes the waiting thread: taking the lock between the change and the
// wake-up keeps it from coming between the waiter's look and its sleep.
DumpState Claim(DumpState from, DumpState to)
{
    const DumpState found = static_cast<DumpState>(InterlockedCompareExchange(&g_state, to, from));
    if (found == from) {
        AcquireSRWLockExclusive(&g_lock);
        ReleaseSRWLockExclusive(&g_lock);
        WakeAllConditionVariable(&g_changed);
    }
    return found;
}

// Marks the open file to be deleted when its last handle closes, or keeps
// it again.
bool SetDeleteOnClose(HANDLE file, bool remove)
{
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = remove ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof(disposition)) != FALSE;
}

// Writes the dump into the partial file and renames it over the dump's own
// name, unless the faulting thread gave up on it meanwhile. Any call here
// may block for good: the faulting thread gives up on it after its bound,
// and what it leaves behind is sound whichever call it was.
// - Creating the file or writing the dump: the file is marked for deletion
//   (or not there yet), so the process's end takes it; a writer that comes
//   back finds the dump abandoned and closes the file, which deletes it.
// - Clearing the mark: the faulting thread, having claimed the rename as
//   abandoned, holds the dump's name and tries to delete the partial file
//   (refused while it is still marked). A clearing that never ends leaves
//   the mark, so the process's end deletes the file; one that ends finds
//   the dump abandoned and marks the file again. Only a clearing that takes
//   effect as the process ends, before the writer looks, leaves the file.
// - Closing the file or renaming it: the mark is cleared, so the faulting
//   thread's deletion by name takes the file (at its last close), and the
//   held name makes a later rename fail; a rename that went through first
//   is found by the file's identity under the dump's name and reported.
DumpState WriteDump()
{
    // The symbol handler is set up here, loading no module: the dump of a
    // process the handler does not know yet first loads every module's
    // symbols, and Wine's 64-bit one then copies each function's unwind data
    // one read at a time, which took a minute on a loaded machine. Set up at
    // the start it held some 45 handles and 3 MiB for the whole run.
    SymInitializeW(GetCurrentProcess(), nullptr, FALSE);
    // Shared for deletion: a rename given up on deletes the partial file
    // while this handle may still be open.
    HANDLE file = CreateFileW(g_partialPath, GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return kFailed;
    // Until it is complete the file goes with its handle: a dump abandoned,
    // or a process ended while writing it, leaves nothing behind.
    SetDeleteOnClose(file, true);
    MINIDUMP_EXCEPTION_INFORMATION info = {};
    info.ThreadId = static_cast<DWORD>(g_faultingThread);
    info.ExceptionPointers = g_exception;
    info.ClientPointers = TRUE;
    const BOOL written = MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal,
                                           g_exception ? &info : nullptr, nullptr, nullptr) &&
                         GetFileInformationByHandle(file, &g_partialFile);
    // The faulting thread's wait for the rename starts with the claim.
    g_renameDeadline = GetTickCount64() + kRenameWaitMs;
    if (!written || Claim(kFaulted, kRenaming) != kFaulted) {
        CloseHandle(file);
        return kFailed;
    }
    // The rename opens the file by its name, which Windows refuses while the
    // file is marked for deletion, so the mark is cleared first; from then
    // on a rename given up on has the faulting thread delete the file by
    // name. A clearing that ends after that deletion would undo it on
    // Windows, where the mark is the file's and not the handle's: the file
    // is marked again when the dump was abandoned meanwhile.
    const bool kept = SetDeleteOnClose(file, false);
    if (!kept || State() == kAbandoned) {
        SetDeleteOnClose(file, true);
        CloseHandle(file);
        return kFailed;
    }
    CloseHandle(file);
    if (MoveFileExW(g_partialPath, g_dumpPath, MOVEFILE_REPLACE_EXISTING)) return kWritten;
    DeleteFileW(g_partialPath);
    return kFailed;
}

DWORD WINAPI DumpWriter(void*)
{
    AcquireSRWLockExclusive(&g_lock);
    while (State() == kArmed) SleepConditionVariableSRW(&g_changed, &g_lock, INFINITE, 0);
    ReleaseSRWLockExclusive(&g_lock);
    const DumpState result = WriteDump();
    // Whichever step it ended in; an abandoned dump stays so.
    if (Claim(kFaulted, result) != kFaulted) Claim(kRenaming, result);
    return 0;
}

// Waits while the state is state, until deadline (a GetTickCount64 value:
// the program's GetTickCount may be a test's clock). The lock is held only
// while looking: no writer's step runs under it.
void WaitWhile(DumpState state, ULONGLONG deadline)
{
    AcquireSRWLockExclusive(&g_lock);
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        if (State() != state || now >= deadline) break;
        SleepConditionVariableSRW(&g_changed, &g_lock, static_cast<DWORD>(deadline - now), 0);
    }
    ReleaseSRWLockExclusive(&g_lock);
}

// A rename not done within its bound may still go through later, after the
// user was told that no dump was recorded: the dump's name is held open
// without delete sharing until the process ends, which makes any later
// rename onto it fail. True when the rename went through first: the name
// then holds the partial file.
bool HoldDumpName()
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        HANDLE name = CreateFileW(g_dumpPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        // With no earlier dump an empty file holds the name, gone with the
        // process.
        if (name == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND)
            name = CreateFileW(g_dumpPath, GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        // Made meanwhile (by the rename): opened on the next attempt.
        if (name == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) continue;
        if (name == INVALID_HANDLE_VALUE) return false;
        BY_HANDLE_FILE_INFORMATION held = {};
        const bool renamed = GetFileInformationByHandle(name, &held) &&
                             held.dwVolumeSerialNumber == g_partialFile.dwVolumeSerialNumber &&
                             held.nFileIndexHigh == g_partialFile.nFileIndexHigh &&
                             held.nFileIndexLow == g_partialFile.nFileIndexLow;
        if (renamed) CloseHandle(name);
        return renamed;
    }
    return false;
}

// Hands the dump to the writer and waits for it, bounded; true when it was
// put in place in time. The faulting thread waits for no lock a writer's
// step can hold, and gives up on a step by claiming the state from it; its
// own file calls come only after it gave up on a rename already claimed.
bool DumpThroughWriter(const wchar_t* path, EXCEPTION_POINTERS* exception)
{
    if (!g_writerStarted || GetCurrentThreadId() == g_writerId) return false;
    wmemcpy(g_dumpPath, path, MAX_PATH);
    wmemcpy(g_partialPath, path, MAX_PATH);
    if (!Append(g_partialPath, MAX_PATH, kPartialSuffix)) return false;
    g_exception = exception;
    if (Claim(kArmed, kFaulted) != kArmed) return false;
    WaitWhile(kFaulted, GetTickCount64() + kDumpWaitMs);
    DumpState found = Claim(kFaulted, kAbandoned);
    // Not finished in time: the partial file is still marked for deletion.
    if (found == kFaulted) return false;
    if (found == kRenaming) {
        WaitWhile(kRenaming, g_renameDeadline);
        found = Claim(kRenaming, kAbandoned);
    }
    if (found != kRenaming) return found == kWritten;
    if (HoldDumpName()) return true;
    // The rename given up on may wait on for as long as the process runs, and
    // the process ends when the box is answered: the partial file, once no
    // longer marked for deletion, goes now. A rename made later then finds
    // none.
    DeleteFileW(g_partialPath);
    return false;
}

// Shows the message in FatalAppExitW's box and ends the process once it is
// answered. Not FatalAppExitW itself: its ExitProcess first waits for the
// loader lock, and then runs every library's clean-up while the threads it
// ended may hold what that clean-up needs; a process that never ends keeps
// the single-instance window, so the next start only raises a window that no
// longer answers. TerminateProcess waits for nothing.
void ReportAndEnd(const wchar_t* message)
{
    UNICODE_STRING text = {};
    text.Length = static_cast<USHORT>(wcslen(message) * sizeof(wchar_t));
    text.MaximumLength = text.Length;
    text.Buffer = const_cast<wchar_t*>(message);
    ULONG_PTR parameters[1] = {reinterpret_cast<ULONG_PTR>(&text)};
    ULONG response = 0;
    if (!g_raiseHardError ||
        g_raiseHardError(kFatalAppExitStatus | kOverrideErrorMode, 1, 1, parameters, kOptionOk, &response) < 0)
        MessageBoxW(nullptr, message, nullptr, MB_SYSTEMMODAL | MB_OK);
    TerminateProcess(GetCurrentProcess(), kFaultExitCode);
}

}  // namespace

void InstallCrashFilter(bool enable)
{
    if (!enable) return;
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll"))
        g_raiseHardError =
            reinterpret_cast<RaiseHardErrorFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtRaiseHardError")));
    if (!g_writerStarted) {
        // Without the writer a fault is still reported, only with no dump.
        HANDLE writer =
            CreateThread(nullptr, kWriterStack, &DumpWriter, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, &g_writerId);
        if (writer) {
            g_writerStarted = true;
            CloseHandle(writer);
        }
    }
    SetUnhandledExceptionFilter(&WriteCrashDump);
}

LONG WINAPI WriteCrashDump(EXCEPTION_POINTERS* exception)
{
    const LONG self = static_cast<LONG>(GetCurrentThreadId());
    const LONG first = InterlockedCompareExchange(&g_faultingThread, self, 0);
    // Only the first fault is reported. The reporting thread faulting again
    // ends the process at once; any other faulting thread (the writer
    // included) waits for the report to end it.
    if (first == self) TerminateProcess(GetCurrentProcess(), kFaultExitCode);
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
    ReportAndEnd(message);
    return EXCEPTION_EXECUTE_HANDLER;
}
