// The service's web pages opened with the user's access token: the pay page
// of the membership prompts and any other page of the service.
#include <windows.h>
#include <shellapi.h>

#include <cwctype>
#include <string>

#include "client/services/account/ServiceRecords.h"
#include "client/services/common/TextUtil.h"
#include "client/windows/MainWnd.h"

namespace {

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
  for (size_t i = 0; prefix[i]; ++i)
    if (i >= text.size() || std::towlower(text[i]) != prefix[i]) return false;
  return true;
}

// The token as it may stand in a query: every byte outside the unreserved
// characters percent-encoded.
std::wstring EncodeQueryValue(const std::string& utf8) {
  static const wchar_t kHex[] = L"0123456789ABCDEF";
  std::wstring out;
  for (unsigned char c : utf8) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.' || c == '~';
    if (plain) {
      out += static_cast<wchar_t>(c);
    } else {
      out += L'%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace

void CMainWnd::OpenUrlWithToken(const std::wstring& url) {
  if (url.empty()) return;
  // Only web pages: the shell would open anything else as a program.
  if (!StartsWithNoCase(url, L"http://") && !StartsWithNoCase(url, L"https://")) return;
  std::wstring full = url;
  const size_t question = full.find(L'?');
  if (question == std::wstring::npos)
    full += L'?';
  else if (question + 1 < full.size())
    full += L'&';
  full += L"verify=" + EncodeQueryValue(CopyUserInfo().accessToken);
  ShellExecuteW(nullptr, L"open", full.c_str(), L"", L"", SW_SHOWNORMAL);
}

void CMainWnd::OpenPayPage() {
  const StatusInfo status = CopyStatusInfo();
  if (!status.payUrl.empty()) OpenUrlWithToken(Utf8ToWide(status.payUrl));
}
