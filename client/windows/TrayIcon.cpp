#include "client/windows/TrayIcon.h"

#include <string.h>

#include "client/windows/resource.h"

#if defined(__i386__)
// The full record of the Vista and later shell, as the shell expects it.
static_assert(sizeof(NOTIFYICONDATAW) == 956, "NOTIFYICONDATAW of Windows Vista and later");
#endif

TrayIcon::TrayIcon()
{
    memset(&data_, 0, sizeof(data_));
    taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
    icon_ = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_WINDOW_ICON));
}

TrayIcon::~TrayIcon()
{
    DestroyIcons();
}

void TrayIcon::Add(const wchar_t* tooltip, HWND window)
{
    memset(&data_, 0, sizeof(data_));
    data_.cbSize = sizeof(data_);
    data_.hWnd = window;
    data_.uID = kIconId;
    data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data_.uCallbackMessage = UM_TRAY_NOTIFY;
    data_.hIcon = icon_;
    // Bounded: the tip holds 127 characters and its terminator.
    const size_t room = sizeof(data_.szTip) / sizeof(data_.szTip[0]) - 1;
    if (tooltip) wcsncpy(data_.szTip, tooltip, room);
    data_.szTip[room] = L'\0';
    window_ = window;
    shown_ = true;
    Shell_NotifyIconW(NIM_ADD, &data_);
}

void TrayIcon::Remove()
{
    if (!shown_) return;
    shown_ = false;
    Shell_NotifyIconW(NIM_DELETE, &data_);
}

void TrayIcon::Readd()
{
    // "TaskbarCreated" may come before the icon was ever shown, or after it
    // was removed (signed out, closing): nothing to add then.
    if (!shown_) return;
    Shell_NotifyIconW(NIM_ADD, &data_);
}

void TrayIcon::DestroyIcons()
{
    if (icon_) DestroyIcon(icon_);
    icon_ = nullptr;
}
