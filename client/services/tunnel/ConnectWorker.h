// Opening the tunnel for one line: the connect request to the service, the
// tunnel document for the line's share link, core.exe started hidden with
// the encrypted document and the client's process id, a wait (at most half
// a minute) until it accepts on 127.0.0.1:10709, the system proxy pointed
// there and up to three probes through it. A program that ends, or does not
// accept within the wait, fails the connect without a proxy or a probe.
#pragma once

#include <string>

class CWindowMultiThreadManager;

// The system proxy the tunnel serves while connected.
extern const char kTunnelProxyServer[];

// What the main window hands the connect: the chosen line's node id
// (country_id) and the sign-in it connects (SignInGeneration when started):
// a rejection of the connect forgets the token only while that sign-in lasts.
struct ConnectOrder {
    unsigned signIn;
    int nodeId;
};

// Worker of the main window; param is a heap ConnectOrder it takes. Posts exactly one result: CMainWnd::OnConnected
// (code: the watcher's handle of the tunnel program, see TunnelWatch.h;
// null message) or CMainWnd::OnConnectFailed (code 400 for an expired
// sign-in, else 0; heap message). A failure leaves no tunnel program running
// and no system proxy of this run set; so does a stop, after which it posts
// nothing and starts no tunnel program.
void ConnectWorker(void* param);

// Starts ConnectWorker on the window's workers with a heap copy of order,
// which the worker takes; a worker stopped before it runs, or whose thread
// cannot start, frees it all the same. The worker's id, or 0.
unsigned StartConnectWorker(CWindowMultiThreadManager& workers, const ConnectOrder& order);

// The two arguments of core.exe for a document: the document and the
// process id text, each encrypted with the tunnel key and IV as base64,
// joined by one blank.
std::wstring BuildCoreCommandLine(const std::string& document, unsigned long processId);
