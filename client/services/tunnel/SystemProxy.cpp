#include "client/services/tunnel/SystemProxy.h"

#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <memory>
#include <new>
#include <vector>

#include "client/services/tunnel/ProxyOwner.h"

namespace {

const wchar_t kClientProxyServer[] = L"127.0.0.1:10709";

const char kProxyBypass[] = "localhost;127.*;10.*;172.16.*;172.17.*;172.18.*;172.19.*;172.20.*;172.21.*;"
                            "172.22.*;172.23.*;172.24.*;172.25.*;172.26.*;172.27.*;172.28.*;172.29.*;"
                            "172.30.*;172.31.*;192.168.*";

// Set once SetSystemProxy succeeded in this process; cleared again when the
// proxy has been reset, so later resets only clear what is still ours.
std::atomic<bool> g_proxySetByUs(false);

void NotifySettingsChanged()
{
    InternetSetOptionW(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0);
    InternetSetOptionW(nullptr, INTERNET_OPTION_REFRESH, nullptr, 0);
}

// Reads the LAN flags and proxy server; false when they cannot be read.
bool QueryLanProxy(DWORD& flags, std::wstring& server)
{
    INTERNET_PER_CONN_OPTIONW options[2] = {};
    options[0].dwOption = INTERNET_PER_CONN_FLAGS;
    options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
    INTERNET_PER_CONN_OPTION_LISTW list = {};
    list.dwSize = sizeof(list);
    list.pszConnection = nullptr;
    list.dwOptionCount = 2;
    list.pOptions = options;
    DWORD size = sizeof(list);
    if (!InternetQueryOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &size)) return false;
    flags = options[0].Value.dwValue;
    server = options[1].Value.pszValue ? options[1].Value.pszValue : L"";
    if (options[1].Value.pszValue) GlobalFree(options[1].Value.pszValue);
    return true;
}

}  // namespace

int SetSystemProxy(const std::string& server)
{
    // A client that a later one has replaced sets nothing any more.
    const ProxyWriteTurn turn;
    if (!turn.MayWrite()) return 0;
    std::unique_ptr<INTERNET_PER_CONN_OPTIONA[]> options(new (std::nothrow) INTERNET_PER_CONN_OPTIONA[3]);
    if (!options) return 0;
    // The option record takes writable texts.
    std::vector<char> serverText(server.begin(), server.end());
    serverText.push_back('\0');
    std::vector<char> bypassText(kProxyBypass, kProxyBypass + sizeof(kProxyBypass));

    options[0].dwOption = INTERNET_PER_CONN_FLAGS;
    options[0].Value.dwValue = PROXY_TYPE_DIRECT | PROXY_TYPE_PROXY;
    options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
    options[1].Value.pszValue = serverText.data();
    options[2].dwOption = INTERNET_PER_CONN_PROXY_BYPASS;
    options[2].Value.pszValue = bypassText.data();

    INTERNET_PER_CONN_OPTION_LISTA list = {};
    list.dwSize = sizeof(list);
    list.pszConnection = nullptr;
    list.dwOptionCount = 3;
    list.pOptions = options.get();
    const BOOL ok = InternetSetOptionA(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, sizeof(list));
    if (ok) g_proxySetByUs = true;
    // Running programs learn of the proxy only when told.
    NotifySettingsChanged();
    return ok ? 1 : 0;
}

int DisableConnectionProxy()
{
    // The setting of a later client is not this one's to clear.
    const ProxyWriteTurn turn;
    if (!turn.MayWrite()) return 1;
    std::unique_ptr<INTERNET_PER_CONN_OPTIONW[]> options(new (std::nothrow) INTERNET_PER_CONN_OPTIONW[1]);
    if (!options) {
        OutputDebugStringA("failed to allocat memory in DisableConnectionProxy()");
        return 0;
    }

    DWORD flags = PROXY_TYPE_DIRECT;
    if (!g_proxySetByUs) {
        // Not set in this run: only a proxy left at our own address is ours
        // to clear. A PAC or auto-detect flag beside it stays.
        DWORD current = 0;
        std::wstring server;
        if (!QueryLanProxy(current, server)) {
            NotifySettingsChanged();
            return 0;
        }
        if (!(current & PROXY_TYPE_PROXY) || server != kClientProxyServer) {
            NotifySettingsChanged();
            return 1;
        }
        flags = (current & ~static_cast<DWORD>(PROXY_TYPE_PROXY)) | PROXY_TYPE_DIRECT;
    }

    options[0].dwOption = INTERNET_PER_CONN_FLAGS;
    options[0].Value.dwValue = flags;
    INTERNET_PER_CONN_OPTION_LISTW list = {};
    list.dwSize = sizeof(list);
    list.pszConnection = nullptr;
    list.dwOptionCount = 1;
    list.pOptions = options.get();
    const BOOL ok = InternetSetOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, sizeof(list));
    if (ok) g_proxySetByUs = false;
    NotifySettingsChanged();
    return ok ? 1 : 0;
}
