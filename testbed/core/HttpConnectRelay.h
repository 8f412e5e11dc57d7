// The local HTTP proxy of the stand-in: answers each CONNECT on
// 127.0.0.1:10709 and relays the tunnel to one local TLS server, whatever
// host the request names (the probe's public site is never reached).
#pragma once

#include <string>

// Listens and serves until the process ends. Each CONNECT target is
// appended as one line to connectLog (when not empty) before the relay
// starts. Returns false when the port cannot be taken.
bool ServeConnectRelay(int upstreamPort, const std::wstring& connectLog);
