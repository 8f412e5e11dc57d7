#include "client/windows/CrashDump.h"

#include <dbghelp.h>
#include <wchar.h>

namespace {

const wchar_t kDumpName[] = L"\\Vexa.dmp";
const wchar_t kDumpWritten[] = L"异常信息已记录到：";
const wchar_t kDumpWrittenEnd[] = L"文件";
const wchar_t kDumpFailed[] = L"程序发生异常，异常信息未能记录";

// Appends src to dst (capacity in characters) when it fits whole.
bool Append(wchar_t* dst, size_t capacity, const wchar_t* src)
{
    const size_t used = wcslen(dst);
    const size_t add = wcslen(src);
    if (used + add >= capacity) return false;
    wmemcpy(dst + used, src, add + 1);
    return true;
}

}  // namespace

void InstallCrashFilter(bool enable)
{
    if (enable) SetUnhandledExceptionFilter(&WriteCrashDump);
}

bool WriteMiniDumpFile(const wchar_t* dumpPath, EXCEPTION_POINTERS* exception)
{
    HANDLE file = CreateFileW(dumpPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    MINIDUMP_EXCEPTION_INFORMATION info = {};
    info.ThreadId = GetCurrentThreadId();
    info.ExceptionPointers = exception;
    info.ClientPointers = TRUE;
    const BOOL written = MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal,
                                           exception ? &info : nullptr, nullptr, nullptr);
    CloseHandle(file);
    return written != FALSE;
}

LONG WINAPI WriteCrashDump(EXCEPTION_POINTERS* exception)
{
    // Only stack buffers and system calls: the heap may be what broke.
    wchar_t path[MAX_PATH] = {};
    wchar_t message[MAX_PATH + 16] = {};
    bool written = false;
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, path);
    // A directory that does not fit, with the file name, gets no dump.
    if (length > 0 && length < MAX_PATH && Append(path, MAX_PATH, kDumpName))
        written = WriteMiniDumpFile(path, exception);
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
