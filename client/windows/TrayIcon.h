// The client's icon in the notification area. Clicks on it reach the main
// window as UM_TRAY_NOTIFY; the main window re-adds it when the shell
// restarts ("TaskbarCreated").
#pragma once

#include <windows.h>
#include <shellapi.h>

// The tray icon's callback message: lParam the mouse message, wParam the id.
const UINT UM_TRAY_NOTIFY = 2034;

class TrayIcon {
public:
    // The icon's id within the main window.
    static const UINT kIconId = 1000;

    // Registers "TaskbarCreated" and loads icon resource 103 of the program.
    TrayIcon();
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Fills the record (tooltip cut to 127 characters) and adds the icon.
    void Add(const wchar_t* tooltip, HWND window);
    // Removes the icon; the record keeps its data, but the icon stays away
    // until the next Add.
    void Remove();
    // Adds the kept record again (the shell restarted and lost it) while the
    // icon is meant to be there: nothing before the first Add or after Remove.
    void Readd();
    // Destroys the loaded icon (the main window is going).
    void DestroyIcons();

    // The registered "TaskbarCreated" message.
    UINT TaskbarCreatedMessage() const { return taskbarCreated_; }
    // The record as kept (for tests and diagnostics).
    const NOTIFYICONDATAW& Record() const { return data_; }

private:
    NOTIFYICONDATAW data_;
    HWND window_ = nullptr;
    HICON icon_ = nullptr;
    UINT taskbarCreated_ = 0;
    bool shown_ = false;
};
