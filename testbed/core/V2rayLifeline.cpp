/*
 * Starts a Linux helper from inside Wine and ties it to this process by a loopback connection. The
 * paths are first translated to Unix form, then a free port is picked for v2ray's proxy, and a
 * second, listening socket is opened for the helper to connect back to. Only that connection
 * counts as proof that the helper runs; a created process alone is not enough.
 */
#include "testbed/core/V2rayLifeline.h"

#include <winsock2.h>
#include <windows.h>

#include <string>

namespace {

// Z: is the drive on which Wine shows the Linux root folder.
const wchar_t kPython[] = L"Z:\\usr\\bin\\python3";

// The translating function is an export of Wine's own kernel32, looked up at run time; where it is
// absent the result is empty and StartV2rayWithLifeline returns false. The name it returns lies on
// the process heap and is freed here after copying.
std::string UnixPath(const std::wstring& windowsPath)
{
    typedef char*(CDECL * UnixNameFn)(const wchar_t*);
    UnixNameFn toUnix = reinterpret_cast<UnixNameFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix) return std::string();
    char* name = toUnix(windowsPath.c_str());
    if (!name) return std::string();
    std::string out(name);
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}

std::wstring Widen(const std::string& text)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &out[0], n);
    // The length -1 makes the count include the terminating zero, which is dropped here: "abc"
    // gives n = 4 and a string of 3.
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

// The fallback also stands in for a variable that is empty or has 1024 or more characters.
std::wstring EnvOr(const wchar_t* name, const wchar_t* fallback)
{
    wchar_t value[1024];
    DWORD n = GetEnvironmentVariableW(name, value, 1024);
    return n > 0 && n < 1024 ? std::wstring(value, n) : std::wstring(fallback);
}

bool StartHelper(int tiePort, int proxyPort, const std::string& config, const std::string& log)
{
    // The program itself is named by kPython, so "python3" here only fills the script's argument
    // zero. The string is a local one because CreateProcessW may write to its command line.
    std::wstring cmd = L"python3 -E -s \"" + Widen(VEXA_CORE_LIFELINE_SCRIPT) + L"\" " + std::to_wstring(tiePort) +
                       L" \"" + EnvOr(L"VEXA_CORE_V2RAY", L"/usr/bin/v2ray") + L"\" \"" + Widen(config) + L"\" \"" +
                       Widen(log) + L"\" " + std::to_wstring(proxyPort);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(kPython, &cmd[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
        return false;
    // For a Linux program Wine fills the record with leftovers of its stack,
    // which may be any handle of ours: close only handles that name the helper.
    if (pi.hProcess && pi.dwProcessId != 0 && GetProcessId(pi.hProcess) == pi.dwProcessId) CloseHandle(pi.hProcess);
    if (pi.hThread && pi.dwThreadId != 0 && GetThreadId(pi.hThread) == pi.dwThreadId) CloseHandle(pi.hThread);
    return true;
}

// A port no one listens on now, for v2ray's proxy. Nothing else in the
// test's network takes ports while v2ray starts.
int FreeLoopbackPort()
{
    SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (probe == INVALID_SOCKET) return 0;
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof(at);
    // Port 0 in the address lets the system choose; getsockname then tells which port it was. The
    // socket is closed again so that v2ray can take the port.
    const bool bound = bind(probe, reinterpret_cast<sockaddr*>(&at), sizeof(at)) == 0 &&
                       getsockname(probe, reinterpret_cast<sockaddr*>(&at), &size) == 0;
    closesocket(probe);
    return bound ? ntohs(at.sin_port) : 0;
}

}  // namespace

bool StartV2rayWithLifeline(const std::wstring& configPath, const std::wstring& logPath, int& proxyPort)
{
    const std::string config = UnixPath(configPath), log = UnixPath(logPath);
    if (config.empty() || log.empty()) return false;
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return false;
    proxyPort = FreeLoopbackPort();
    if (proxyPort == 0) return false;
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET) return false;
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof(at);
    SOCKET tie = INVALID_SOCKET;
    // The socket listens before the helper is started, so even a quick helper finds it open. Its
    // port is chosen by the system as well and reaches the helper on the command line.
    if (bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof(at)) == 0 && listen(listener, 1) == 0 &&
        getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size) == 0 &&
        StartHelper(ntohs(at.sin_port), proxyPort, config, log)) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(listener, &readable);
        timeval wait = {10, 0};
        // If the 10 seconds pass without a connection, select returns 0, tie stays invalid and the
        // caller gets false.
        if (select(0, &readable, nullptr, nullptr, &wait) == 1) tie = accept(listener, nullptr, nullptr);
    }
    // Closing the listener does not touch the accepted connection; it only stops further ones.
    closesocket(listener);
    // The accepted socket is left open on purpose: it is the lifeline.
    return tie != INVALID_SOCKET;
}
