// The ways back to the login window: switching the account, a sign-in the
// service no longer accepts, and the logout itself. The connection state
// decides (ConnectionState.h): each waits while a connection is being made
// or taken down, so that a late result of that work can never connect a
// user who has signed out, and only one logout runs at a time.
#include <string>

#include "client/services/account/ServiceRecords.h"
#include "client/services/api/ApiRequest.h"
#include "client/windows/AccountWindows.h"
#include "client/windows/ClientSettings.h"
#include "client/windows/LoginWnd.h"
#include "client/windows/MainWnd.h"

void CMainWnd::SwitchAccount()
{
    ConnectionEvent event(ConnectionEventKind::SwitchAccountAsked);
    event.guest = ReadClientValue(L"account").empty() || ReadClientValue(L"pwd").empty();
    Dispatch(event);
}

void CMainWnd::ForceLogout(int /*code*/, std::wstring* message)
{
    // Reached only through the sign-in's own results (PostForcedLogout).
    ConnectionEvent event(ConnectionEventKind::ForcedLogout);
    if (message) event.text = *message;
    delete message;
    Dispatch(event);
}

void CMainWnd::LogoutToLogin(int /*code*/, std::wstring* /*message*/)
{
    Dispatch(ConnectionEvent(ConnectionEventKind::DisconnectReported));
}

void CMainWnd::ReturnToLogin()
{
    Logout(SignInGeneration());
    // Nothing of the account stays open beside the login window.
    CloseAccountWindows();
    // A version check under way answers nothing now (its results are the
    // account's): the button is ready for the next one.
    SetCheckVersionBusy(false);
    trayIcon_.Remove();
    ClearAccountRows();
    SelectPage(PAGE_HOME);
    if (trayMenuOpen_) {
        // Run inside the tray menu's own loop (a result or a timer of the
        // window), under which the menu stays on screen and holds the mouse:
        // it ends first, and ShowTrayMenu opens the login window.
        loginAfterMenu_ = true;
        EndMenu();
        return;
    }
    RunLoginAfterSignOut();
}

void CMainWnd::RunLoginAfterSignOut()
{
    ConnectionEvent closed(ConnectionEventKind::LoginClosed);
    closed.signedIn = SignInAtLoginWindow();
    Dispatch(closed);
}

bool CMainWnd::SignInAtLoginWindow()
{
    if (IsClosing()) return false;
    return RunLoginWindow(m_hWnd) == 1 && !IsClosing();
}
