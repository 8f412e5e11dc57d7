// The Windows system proxy (WinINet per-connection settings of the LAN
// connection) that points other programs at the tunnel's local HTTP entry.
#pragma once

#include <string>

// Points the LAN proxy at server ("host:port"), with the direct flag kept
// and local names and private ranges bypassed, then tells running programs
// to reload their settings. Returns nonzero on success.
int SetSystemProxy(const std::string& server);

// Switches the LAN settings back to direct access and tells running programs.
// Once this process has set the proxy, the reset is unconditional. Before
// that (the resets at start-up and first show) it clears the proxy only when
// it points at the client's own 127.0.0.1:10709, a leftover of a run that
// ended without cleaning up; a user's own proxy or PAC setting is kept.
// Returns nonzero on success, including when there was nothing of ours to clear.
// Both write nothing once a later client has claimed the setting
// (ProxyOwner.h): the set then fails, the reset has nothing of ours to clear.
int DisableConnectionProxy();
