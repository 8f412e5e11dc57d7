// Result handlers whose pages and dialogs come with the account pages.
// Until then they only take care of what the workers hand over: owned
// messages are freed.
#include <string>

#include "client/windows/MainWnd.h"

void CMainWnd::OnAccountCancelled(int /*code*/, std::wstring* /*message*/) {}

void CMainWnd::OnAccountCancelFailed(int /*code*/, std::wstring* message) { delete message; }
