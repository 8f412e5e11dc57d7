// Starting the system helper program (SystemHelperMain.cpp) from a test.
#pragma once

#include <windows.h>

#include <string>

namespace systemhelper {

// Path of the helper program, set by the build.
inline std::wstring Path()
{
    return VEXA_SYSTEM_HELPER;
}

// Starts exe with the arguments; returns the process handle (caller closes),
// or null.
// The child has no console and NUL for the standard handles it is not given.
// Under Wine a console child would get a headless console host that inherits
// the test runner's output pipe and outlives the test by minutes, so the
// runner would never see the test end.
inline HANDLE Start(const std::wstring& exe, const std::wstring& args, HANDLE stdOut = nullptr)
{
    std::wstring command = L"\"" + exe + L"\" " + args;
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                             OPEN_EXISTING, 0, nullptr);
    if (nul == INVALID_HANDLE_VALUE) return nullptr;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nul;
    si.hStdOutput = stdOut ? stdOut : nul;
    si.hStdError = stdOut ? stdOut : nul;
    PROCESS_INFORMATION pi = {};
    const BOOL ok =
        CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, nullptr, &si, &pi);
    CloseHandle(nul);
    if (!ok) return nullptr;
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

// Runs the helper to its end; returns its exit code (-1 when it cannot be
// started or does not end within 30 s) and what it printed.
inline int Run(const std::wstring& args, std::string* output = nullptr)
{
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &sa, 0)) return -1;
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    HANDLE process = Start(Path(), args, write);
    CloseHandle(write);
    if (!process) {
        CloseHandle(read);
        return -1;
    }
    std::string text;
    char buf[256];
    DWORD n = 0;
    while (ReadFile(read, buf, sizeof(buf), &n, nullptr) && n > 0) text.append(buf, n);
    CloseHandle(read);
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process, 30000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process, &code);
    else
        TerminateProcess(process, 9);
    CloseHandle(process);
    if (output) *output = text;
    return static_cast<int>(code);
}

}  // namespace systemhelper
