/*
 * Probes a port by making a real TCP connection and closing it at once, so a listener sees a brief
 * client.
 */
#include "LoopbackPort.h"

#include <winsock2.h>
#include <windows.h>

namespace vexatest {

bool LoopbackPortOpen(unsigned short port)
{
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return false;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    const bool open = s != INVALID_SOCKET && connect(s, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0;
    if (s != INVALID_SOCKET) closesocket(s);
    // Winsock counts its startups, so this undoes only the one made above.
    WSACleanup();
    return open;
}

}  // namespace vexatest
