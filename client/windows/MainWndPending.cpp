// Result handlers whose pages and dialogs come with the connection control,
// the account pages and the line and device lists. Until then they only
// take care of what the workers hand over: owned messages are freed, a
// rejected sign-in goes to ForceLogout and a started tunnel program gets its
// watcher.
#include <string>

#include "client/services/account/ServiceRecords.h"
#include "client/services/tunnel/SystemProxy.h"
#include "client/services/tunnel/TunnelWatch.h"
#include "client/windows/MainWnd.h"

void CMainWnd::OnDeviceListOk(int /*code*/, std::wstring* /*message*/) {}

void CMainWnd::OnDeviceListFailed(int code, std::wstring* message) {
  if (code == 400) {
    PostSelf(&CMainWnd::ForceLogout, code, message);
    return;
  }
  delete message;
}

void CMainWnd::OnDeviceRemoved(int /*code*/, std::wstring* /*message*/) {}

void CMainWnd::OnDeviceRemoveFailed(int /*code*/, std::wstring* message) { delete message; }

void CMainWnd::OnNodeListOk(int /*code*/, std::wstring* /*message*/) {}

void CMainWnd::OnNodeListFailed(int code, std::wstring* message) {
  if (code == 400) {
    PostSelf(&CMainWnd::ForceLogout, code, message);
    return;
  }
  delete message;
}

void CMainWnd::OnConnected(int code, std::wstring* /*message*/) {
  // The watcher owns the tunnel program's handle from here on.
  SetCoreWatcherThreadId(workers_.StartThread(&CoreWatchWorker, ProcessHandleFromCode(code)));
}

void CMainWnd::OnConnectFailed(int /*code*/, std::wstring* message) {
  delete message;
  // A connection the service granted is reported closed in the background.
  if (GetCurrentConnection().connectid > 0) {
    DisableConnectionProxy();
    workers_.StartThread(&Disconnect, nullptr);
  }
}

void CMainWnd::Reconnect(int /*code*/, std::wstring* /*message*/) {}

void CMainWnd::OnCoreExited(int /*code*/, std::wstring* message) { delete message; }

void CMainWnd::OnDisconnected(int /*code*/, std::wstring* /*message*/) {}

void CMainWnd::ShowErrorBox(int /*code*/, std::wstring* message) { delete message; }
