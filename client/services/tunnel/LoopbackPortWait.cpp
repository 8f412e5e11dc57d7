#include "client/services/tunnel/LoopbackPortWait.h"

#include <winsock2.h>
#include <windows.h>

namespace {

// Each try is given this long to be accepted: a refused connection to a
// loopback port can take about a second on Windows (the SYN is sent again),
// while a listening port accepts at once.
const long kTryMs = 100;
// The pause between two tries, in which the program's end or a stop is seen.
const DWORD kPauseMs = 100;

bool PortAccepts(unsigned short port)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return false;
    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    bool accepted = connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) == 0;
    if (!accepted && WSAGetLastError() == WSAEWOULDBLOCK) {
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s, &writable);
        FD_SET(s, &failed);
        timeval wait = {0, kTryMs * 1000};
        accepted = select(0, nullptr, &writable, &failed, &wait) > 0 && FD_ISSET(s, &writable);
    }
    closesocket(s);
    return accepted;
}

}  // namespace

PortWait WaitForLoopbackPort(unsigned short port, HANDLE program, HANDLE stop, DWORD boundMs)
{
    WSADATA wsa;
    const bool started = WSAStartup(MAKEWORD(2, 2), &wsa) == 0;
    HANDLE watched[2];
    DWORD count = 0;
    if (stop) watched[count++] = stop;
    watched[count++] = program;
    const ULONGLONG begin = GetTickCount64();
    PortWait result = PortWait::TimedOut;
    DWORD pause = 0;
    for (;;) {
        const DWORD seen = WaitForMultipleObjects(count, watched, FALSE, pause);
        if (seen != WAIT_TIMEOUT) {
            result = stop && seen == WAIT_OBJECT_0 ? PortWait::Stopped : PortWait::ProgramEnded;
            break;
        }
        if (started && PortAccepts(port)) {
            result = PortWait::Accepting;
            break;
        }
        const ULONGLONG spent = GetTickCount64() - begin;
        if (spent >= boundMs) break;
        pause = boundMs - spent < kPauseMs ? static_cast<DWORD>(boundMs - spent) : kPauseMs;
    }
    if (started) WSACleanup();
    return result;
}
