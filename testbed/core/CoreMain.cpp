// Stand-in for the tunnel program core.exe, for the tests. It takes the
// client's command line (the encrypted tunnel document and the encrypted
// process id of the client), records what it decrypted, then behaves as the
// environment asks (README.md lists the variables).
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "testbed/core/ProxyPortRelay.h"
#include "testbed/core/TunnelArgs.h"
#include "testbed/core/V2rayLifeline.h"

namespace {

// Exit codes of the stand-in's own failures (the client uses 99 and 111).
enum : UINT {
    kExitBadArguments = 3,
    kExitNoProxyPort = 4,
    kExitNoV2ray = 5,
    kExitClientGone = 0,
};

// How long a connection to 10709 waits for v2ray to listen; a loaded
// machine starts it in seconds.
const unsigned long kV2rayStartMs = 30000;

std::wstring Env(const wchar_t* name)
{
    wchar_t value[2048];
    DWORD n = GetEnvironmentVariableW(name, value, 2048);
    return n > 0 && n < 2048 ? std::wstring(value, n) : std::wstring();
}

std::wstring g_reportDir;  // ends in a backslash, or empty: nothing is recorded

std::wstring ReportPath(const wchar_t* name)
{
    return g_reportDir.empty() ? std::wstring() : g_reportDir + name;
}

// Written to a side file, then renamed, so a reader never sees half a file.
void Record(const wchar_t* name, const std::string& bytes)
{
    if (g_reportDir.empty()) return;
    const std::wstring path = ReportPath(name), part = path + L".part";
    HANDLE f = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
    MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

[[noreturn]] void Fail(UINT code, const std::string& why)
{
    Record(L"error.txt", why);
    ExitProcess(code);
}

// The tunnel program follows the client: when the client's process ends,
// so does the tunnel (and with it anything it started).
DWORD WINAPI FollowClient(void* process)
{
    WaitForSingleObject(static_cast<HANDLE>(process), INFINITE);
    ExitProcess(kExitClientGone);
}

// Dies as a crashed program dies on Windows without a debugger: exit code =
// the exception code. Wine would otherwise start its debugger and hang.
LONG WINAPI DieOfException(EXCEPTION_POINTERS* info)
{
    TerminateProcess(GetCurrentProcess(), info->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

// VEXA_CORE_END: "exit:<code>:<ms>" or "crash:<ms>".
DWORD WINAPI EndLater(void* what)
{
    const std::wstring end = *static_cast<std::wstring*>(what);
    if (end.compare(0, 5, L"exit:") == 0) {
        wchar_t* rest = nullptr;
        const UINT code = static_cast<UINT>(wcstoul(end.c_str() + 5, &rest, 10));
        const DWORD ms = rest && *rest == L':' ? wcstoul(rest + 1, nullptr, 10) : 0;
        Sleep(ms);
        ExitProcess(code);
    }
    if (end.compare(0, 6, L"crash:") == 0) {
        Sleep(wcstoul(end.c_str() + 6, nullptr, 10));
        SetUnhandledExceptionFilter(DieOfException);
        volatile uintptr_t address = 0;
        *reinterpret_cast<volatile int*>(address) = 1;
    }
    return 0;
}

std::string Narrow(const wchar_t* text)
{
    std::string out;
    for (; *text; ++text) {
        if (*text > 0x7F) return std::string();  // base64 is ASCII
        out.push_back(static_cast<char>(*text));
    }
    return out;
}

// The window state the starter asked for ("default" when it named none)
// and the folder the program runs in.
void RecordHowStarted()
{
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    GetStartupInfoW(&si);
    Record(L"show.txt", (si.dwFlags & STARTF_USESHOWWINDOW) ? std::to_string(si.wShowWindow) : "default");
    wchar_t folder[MAX_PATH] = {};
    const DWORD n = GetCurrentDirectoryW(MAX_PATH, folder);
    char utf8[4 * MAX_PATH] = {};
    if (n > 0 && n < MAX_PATH) WideCharToMultiByte(CP_UTF8, 0, folder, -1, utf8, sizeof(utf8), nullptr, nullptr);
    Record(L"cwd.txt", utf8);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    g_reportDir = Env(L"VEXA_CORE_REPORT");
    if (!g_reportDir.empty() && g_reportDir.back() != L'\\') g_reportDir += L'\\';
    Record(L"process.txt", std::to_string(GetCurrentProcessId()));
    RecordHowStarted();

    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 3) Fail(kExitBadArguments, "expected two arguments");
    std::string config, pidText;
    if (!DecryptTunnelArgument(Narrow(argv[1]), config)) Fail(kExitBadArguments, "first argument does not decrypt");
    if (!DecryptTunnelArgument(Narrow(argv[2]), pidText)) Fail(kExitBadArguments, "second argument does not decrypt");
    LocalFree(argv);
    Record(L"config.json", config);
    Record(L"pid.txt", pidText);

    // VEXA_CORE_FOLLOW=0: a program that outlives its client, so that a
    // test sees whether the client ended it.
    const DWORD clientPid = strtoul(pidText.c_str(), nullptr, 10);
    if (Env(L"VEXA_CORE_FOLLOW") != L"0") {
        if (HANDLE client = OpenProcess(SYNCHRONIZE, FALSE, clientPid))
            CloseHandle(CreateThread(nullptr, 0, FollowClient, client, 0, nullptr));
    }
    static std::wstring end;
    end = Env(L"VEXA_CORE_END");
    if (!end.empty()) CloseHandle(CreateThread(nullptr, 0, EndLater, &end, 0, nullptr));

    // The port comes last of the start, after VEXA_CORE_LISTEN_MS when set:
    // a tunnel program takes it once it has loaded what it needs, which on a
    // user's PC can be seconds after its start.
    const std::wstring mode = Env(L"VEXA_CORE_MODE");
    const bool proxyMode = mode.empty() || mode == L"proxy";
    if (proxyMode || mode == L"v2ray") {
        Sleep(wcstoul(Env(L"VEXA_CORE_LISTEN_MS").c_str(), nullptr, 10));
        if (!ListenOnProxyPort()) Fail(kExitNoProxyPort, "cannot listen on 10709");
    }
    if (proxyMode) {
        ServeConnectRelay(_wtoi(Env(L"VEXA_CORE_UPSTREAM").c_str()), ReportPath(L"connects.log"));
    } else if (mode == L"v2ray") {
        if (g_reportDir.empty()) Fail(kExitNoV2ray, "v2ray mode needs VEXA_CORE_REPORT for the document");
        // Connections to 10709 wait while v2ray starts.
        int v2rayPort = 0;
        if (!StartV2rayWithLifeline(ReportPath(L"config.json"), ReportPath(L"v2ray.log"), v2rayPort))
            Fail(kExitNoV2ray, "cannot start the v2ray helper");
        Record(L"v2ray_port.txt", std::to_string(v2rayPort));
        ServePlainRelay(v2rayPort, kV2rayStartMs);
    }
    // "silent": listens nowhere; lives until ended.
    Sleep(INFINITE);
    return 0;
}
