#include "testbed/core/ProxyPortRelay.h"

#include <winsock2.h>
#include <windows.h>

#include <string>

namespace {

const unsigned short kProxyPort = 10709;

// Serve receives one of these with client unset and gives each connection's thread a heap copy
// with the accepted socket filled in.
struct Session {
    SOCKET client;
    int upstreamPort;
    // Points to the caller's string, not to a copy. This holds because Serve never returns, so the
    // string outlives the threads that read it.
    const std::wstring* connectLog;  // null: a plain relay
    DWORD upstreamWaitMs;
};

SOCKET g_listener = INVALID_SOCKET;
CRITICAL_SECTION g_logLock;

// The lock lets parallel sessions write their lines one after another. An empty path returns
// before the lock is touched.
void AppendLine(const std::wstring& path, const std::string& line)
{
    if (path.empty()) return;
    EnterCriticalSection(&g_logLock);
    HANDLE f = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
        std::string text = line + "\n";
        DWORD written = 0;
        WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(f);
    }
    LeaveCriticalSection(&g_logLock);
}

// send may take only part of the data, so the loop goes on from where it stopped.
bool SendAll(SOCKET s, const char* data, int size)
{
    while (size > 0) {
        int n = send(s, data, size, 0);
        if (n <= 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

// Reads the request head (up to the blank line); false when the peer closes first.
bool ReadHead(SOCKET s, std::string& head)
{
    // One byte at a time, so that nothing after the blank line is taken from the socket: what the
    // client sends early for the tunnel is still there for Pump. A head that reaches 8192 bytes
    // without a blank line gives false, and the session ends without a reply.
    char c;
    while (head.size() < 8192) {
        if (recv(s, &c, 1, 0) != 1) return false;
        head.push_back(c);
        if (head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0) return true;
    }
    return false;
}

// Copies both ways on one thread. The end of one direction ends the other too, and both sockets
// are left for the callers to close.
void Pump(SOCKET a, SOCKET b)
{
    char buffer[16384];
    for (;;) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(a, &readable);
        FD_SET(b, &readable);
        if (select(0, &readable, nullptr, nullptr, nullptr) <= 0) return;
        for (SOCKET from : {a, b}) {
            if (!FD_ISSET(from, &readable)) continue;
            SOCKET to = from == a ? b : a;
            int n = recv(from, buffer, sizeof(buffer), 0);
            if (n <= 0 || !SendAll(to, buffer, n)) return;
        }
    }
}

SOCKET ConnectUpstream(int port)
{
    SOCKET upstream = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (upstream == INVALID_SOCKET) return INVALID_SOCKET;
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<unsigned short>(port));
    if (connect(upstream, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0) return upstream;
    closesocket(upstream);
    return INVALID_SOCKET;
}

// A refused connect comes back at once: asked again every 50 ms until the
// upstream listens or the wait is over.
SOCKET ConnectUpstreamWithin(int port, DWORD waitMs)
{
    // With waitMs 0 the time is already up after the first attempt, so there is exactly one.
    const ULONGLONG until = GetTickCount64() + waitMs;
    for (;;) {
        SOCKET upstream = ConnectUpstream(port);
        if (upstream != INVALID_SOCKET || GetTickCount64() >= until) return upstream;
        Sleep(50);
    }
}

void RelayPlain(const Session& session)
{
    SOCKET upstream = ConnectUpstreamWithin(session.upstreamPort, session.upstreamWaitMs);
    if (upstream == INVALID_SOCKET) return;
    Pump(session.client, upstream);
    closesocket(upstream);
}

void RelayConnect(const Session& session)
{
    std::string head;
    if (ReadHead(session.client, head)) {
        std::string line = head.substr(0, head.find("\r\n"));
        if (line.compare(0, 8, "CONNECT ") != 0) {
            const char reply[] = "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            SendAll(session.client, reply, sizeof(reply) - 1);
        } else {
            // For "CONNECT a.example:443 HTTP/1.1" the target starts at 8 and the next space is at
            // 21, so 13 characters are taken: "a.example:443".
            std::string target = line.substr(8, line.find(' ', 8) - 8);
            // Logged before the upstream is tried, so a request that ends in 502 is recorded too.
            AppendLine(*session.connectLog, target);
            SOCKET upstream = ConnectUpstream(session.upstreamPort);
            if (upstream != INVALID_SOCKET) {
                const char reply[] = "HTTP/1.1 200 Connection established\r\n\r\n";
                if (SendAll(session.client, reply, sizeof(reply) - 1)) Pump(session.client, upstream);
            } else {
                const char reply[] = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                SendAll(session.client, reply, sizeof(reply) - 1);
            }
            if (upstream != INVALID_SOCKET) closesocket(upstream);
        }
    }
}

DWORD WINAPI RunSession(void* arg)
{
    // The thread owns the heap copy: it takes the values and frees it at once, before the relay
    // runs.
    Session session = *static_cast<Session*>(arg);
    delete static_cast<Session*>(arg);
    if (session.connectLog)
        RelayConnect(session);
    else
        RelayPlain(session);
    closesocket(session.client);
    return 0;
}

[[noreturn]] void Serve(const Session& each)
{
    for (;;) {
        SOCKET client = accept(g_listener, nullptr, nullptr);
        if (client == INVALID_SOCKET) continue;
        Session* session = new Session(each);
        session->client = client;
        HANDLE thread = CreateThread(nullptr, 0, RunSession, session, 0, nullptr);
        if (thread) {
            CloseHandle(thread);
        } else {
            // No thread took over the session, so its memory and socket are released here.
            delete session;
            closesocket(client);
        }
    }
}

}  // namespace

bool ListenOnProxyPort()
{
    InitializeCriticalSection(&g_logLock);
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return false;
    g_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (g_listener == INVALID_SOCKET) return false;
    // A tunnel program of an earlier test may have left connections in TIME_WAIT.
    BOOL on = TRUE;
    setsockopt(g_listener, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof(on));
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(kProxyPort);
    return bind(g_listener, reinterpret_cast<sockaddr*>(&at), sizeof(at)) == 0 && listen(g_listener, 16) == 0;
}

void ServeConnectRelay(int upstreamPort, const std::wstring& connectLog)
{
    Serve(Session{INVALID_SOCKET, upstreamPort, &connectLog, 0});
}

void ServePlainRelay(int upstreamPort, unsigned long upstreamWaitMs)
{
    Serve(Session{INVALID_SOCKET, upstreamPort, nullptr, upstreamWaitMs});
}
