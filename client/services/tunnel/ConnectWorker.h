// Opening the tunnel for one line: the connect request to the service, the
// tunnel document for the line's share link, core.exe started hidden with
// the encrypted document and the client's process id, a wait (at most half
// a minute) until it accepts on 127.0.0.1:10709, the system proxy pointed
// there and up to three probes through it. A program that ends, or does not
// accept within the wait, fails the connect without a proxy or a probe.
#pragma once

#include <string>

#include "client/services/tunnel/ConnectAttempt.h"

class CWindowMultiThreadManager;

// The system proxy the tunnel serves while connected.
extern const char kTunnelProxyServer[];

// Worker of the main window; param is a heap ConnectAttemptRef
// (AttemptParam) it takes: the chosen line and the sign-in it connects. A
// rejection of the connect forgets the token only while that sign-in lasts.
// Posts exactly one result for the attempt (ConnectResults.h):
// CMainWnd::OnConnected (code: the watcher's handle code of the tunnel
// program, see TunnelWatch.h; null message) or CMainWnd::OnConnectFailed
// (code 400 for an expired sign-in, else 0; heap message). A failure leaves
// no tunnel program running and no system proxy of this run set. A stop
// (the attempt given up) makes it post nothing, start no tunnel program and
// undo its own program and proxy; a connect request already sent runs to
// its reply all the same, and a connection the service granted is then
// closed unless whoever gave the attempt up has taken that close.
void ConnectWorker(void* param);

// Starts ConnectWorker on the window's workers for the attempt; a worker
// stopped before it runs lets go of it all the same. The worker's id, or 0.
unsigned StartConnectWorker(CWindowMultiThreadManager& workers, const ConnectAttemptRef& attempt);

// The two arguments of core.exe for a document: the document and the
// process id text, each encrypted with the tunnel key and IV as base64,
// joined by one blank.
std::wstring BuildCoreCommandLine(const std::string& document, unsigned long processId);
