/*
 * Builds web addresses and opens them in the shell. OpenWebPageWithToken goes through UrlWithToken
 * and then OpenWebPage, the one function here that calls the shell, so an address carrying a token
 * passes the same scheme check as a plain one.
 */
#include "client/windows/WebLinks.h"

#include <windows.h>
#include <shellapi.h>

#include "client/services/account/ServiceRecords.h"

const wchar_t kSupportEmail[] = L"support@vexavpn.com";

namespace {

// Only text is folded to lower case, so prefix must be given in lower case or it can't match its
// letters.
bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix)
{
    const size_t n = wcslen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (towlower(text[i]) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool IsWebUrl(const std::wstring& url)
{
    if (StartsWithNoCase(url, L"http://")) return url.size() > 7;
    if (StartsWithNoCase(url, L"https://")) return url.size() > 8;
    return false;
}

std::wstring PercentEncode(const std::string& utf8)
{
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring out;
    out.reserve(utf8.size());
    // The unsigned type matters: as a negative signed char, a byte such as 0xE4 would make c >> 4
    // index before kHex. Here it becomes %E4.
    for (unsigned char c : utf8) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<wchar_t>(c);
        } else {
            out += L'%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::wstring UrlWithToken(const std::wstring& url, const std::string& tokenUtf8)
{
    if (url.empty()) return url;
    std::wstring out = url;
    const size_t mark = out.find(L'?');
    if (mark == std::wstring::npos)
        out += L'?';
    else if (mark + 1 < out.size())
        out += L'&';
    out += L"verify=";
    out += PercentEncode(tokenUtf8);
    return out;
}

bool OpenWebPage(const std::wstring& url)
{
    // Addresses come from the service and the registry: nothing but a web
    // page may be started from them.
    if (!IsWebUrl(url)) return false;
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", url.c_str(), L"", L"", SW_SHOWNORMAL);
    // ShellExecuteW's HINSTANCE is really a status number: values above 32 mean success, the rest
    // are error codes.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

bool OpenWebPageWithToken(const std::wstring& url)
{
    if (url.empty()) return false;
    return OpenWebPage(UrlWithToken(url, CopyUserInfo().accessToken));
}
