// Opening the service's web pages: only http and https addresses go to the
// shell, and the access token joins an address as a query value.
#pragma once

#include <string>

// The operator's support address, shown and copied on the lost-contact page.
extern const wchar_t kSupportEmail[];

// True for a text that starts with "http://" or "https://" (the scheme in
// any letter case) and names something after it.
bool IsWebUrl(const std::wstring& url);

// Every byte of the UTF-8 text except letters, digits and "-._~" as %XX.
std::wstring PercentEncode(const std::string& utf8);

// url with "verify=<token>" added as a query value: "?" first when the url
// has none, "&" when its "?" is not the last character, nothing before it
// when it ends in "?". The token is percent-encoded. An empty url stays
// empty.
std::wstring UrlWithToken(const std::wstring& url, const std::string& tokenUtf8);

// ShellExecuteW "open" on the address (no owner, no parameters,
// SW_SHOWNORMAL) when IsWebUrl holds; false when it was refused or the
// shell failed.
bool OpenWebPage(const std::wstring& url);

// The signed-in user's access token added to url (UrlWithToken), then
// OpenWebPage. Nothing for an empty url.
bool OpenWebPageWithToken(const std::wstring& url);
