// runctl.exe: what scripts/run-client.sh asks of the Wine side of a run.
//   runctl wait-window <seconds>  waits until the client's main window shows
//   runctl close                  closes the client's main window as the system
//                                 would and waits until its process has ended
//   runctl proxy                  prints the LAN proxy: "on <server>" or "off"
//   runctl clear-proxy            restores direct access
// Exit code 0 on success, 1 otherwise.
#include <windows.h>
#include <wininet.h>

#include <stdio.h>
#include <wchar.h>

namespace {

HWND ClientWindow()
{
    return FindWindowW(L"CMainWnd", L"Vexa VPN");
}

int WaitWindow(int seconds)
{
    for (int i = 0; i < seconds * 10; ++i) {
        HWND window = ClientWindow();
        if (window && IsWindowVisible(window)) return 0;
        Sleep(100);
    }
    return 1;
}

int Close()
{
    HWND window = ClientWindow();
    if (!window) return 0;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (!process) return 1;
    const DWORD waited = WaitForSingleObject(process, 30000);
    CloseHandle(process);
    return waited == WAIT_OBJECT_0 ? 0 : 1;
}

int Proxy()
{
    INTERNET_PER_CONN_OPTIONW options[2] = {};
    options[0].dwOption = INTERNET_PER_CONN_FLAGS;
    options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
    INTERNET_PER_CONN_OPTION_LISTW list = {};
    list.dwSize = sizeof(list);
    list.dwOptionCount = 2;
    list.pOptions = options;
    DWORD size = sizeof(list);
    if (!InternetQueryOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &size)) return 1;
    if (options[0].Value.dwValue & PROXY_TYPE_PROXY)
        printf("on %ls\n", options[1].Value.pszValue ? options[1].Value.pszValue : L"");
    else
        printf("off\n");
    if (options[1].Value.pszValue) GlobalFree(options[1].Value.pszValue);
    return 0;
}

int ClearProxy()
{
    INTERNET_PER_CONN_OPTIONW option = {};
    option.dwOption = INTERNET_PER_CONN_FLAGS;
    option.Value.dwValue = PROXY_TYPE_DIRECT;
    INTERNET_PER_CONN_OPTION_LISTW list = {};
    list.dwSize = sizeof(list);
    list.dwOptionCount = 1;
    list.pOptions = &option;
    if (!InternetSetOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, sizeof(list))) return 1;
    InternetSetOptionW(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0);
    InternetSetOptionW(nullptr, INTERNET_OPTION_REFRESH, nullptr, 0);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc >= 2 && wcscmp(argv[1], L"wait-window") == 0) return WaitWindow(argc >= 3 ? _wtoi(argv[2]) : 30);
    if (argc >= 2 && wcscmp(argv[1], L"close") == 0) return Close();
    if (argc >= 2 && wcscmp(argv[1], L"proxy") == 0) return Proxy();
    if (argc >= 2 && wcscmp(argv[1], L"clear-proxy") == 0) return ClearProxy();
    fprintf(stderr, "usage: runctl wait-window <seconds> | close | proxy | clear-proxy\n");
    return 1;
}
