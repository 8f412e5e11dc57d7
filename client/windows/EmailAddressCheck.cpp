/*
 * Refuses an address at its first unlisted character, then looks for the two required marks.
 */
#include "client/windows/EmailAddressCheck.h"

namespace {

bool IsAcceptedCharacter(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'@' || c == L'.' ||
           c == L'+' || c == L'_';
}

}  // namespace

bool IsAcceptedEmailAddress(const std::wstring& address)
{
    for (wchar_t c : address) {
        if (!IsAcceptedCharacter(c)) return false;
    }
    // Empty text skips the loop and is refused here; ".@" passes.
    return address.find(L'@') != std::wstring::npos && address.find(L'.') != std::wstring::npos;
}
