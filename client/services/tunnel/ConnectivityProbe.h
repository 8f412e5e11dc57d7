// Whether traffic passes through the tunnel: one connection to a public web
// site through the tunnel program's local HTTP proxy.
#pragma once

// The local proxy of the tunnel program (also the system proxy the connect
// worker sets) and the site the probe reaches through it.
extern const char kTunnelProxyUrl[];
extern const char kProbeTargetUrl[];

// Opens one TLS connection to the probe site through 127.0.0.1:10709 (at
// most about 10 s). True when it succeeded; otherwise writes one log line
// with the libcurl result and returns false. Called on the connect worker.
bool TestProxyConnectivity();
