// The local proxy port of the stand-in, 127.0.0.1:10709, served one of two
// ways: as an HTTP proxy that answers each CONNECT itself, or as a plain
// relay to the proxy of a real v2ray on a port of its own.
#pragma once

#include <string>

// Takes the port. Connections that come before serving starts wait in the
// backlog. False when the port cannot be taken.
bool ListenOnProxyPort();

// Answers each CONNECT and relays the tunnel to one local TLS server,
// whatever host the request names (the probe's public site is never
// reached). Each CONNECT target is appended as one line to connectLog (when
// not empty) before the relay starts. Serves until the process ends.
[[noreturn]] void ServeConnectRelay(int upstreamPort, const std::wstring& connectLog);

// Relays each connection byte for byte to 127.0.0.1:upstreamPort. The
// upstream may still be starting: each connection waits up to
// upstreamWaitMs for it to take connections, as a client's connection to a
// real tunnel program waits while it starts. Serves until the process ends.
[[noreturn]] void ServePlainRelay(int upstreamPort, unsigned long upstreamWaitMs);
