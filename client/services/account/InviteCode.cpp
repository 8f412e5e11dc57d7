/*
 * Looks for the code in the installer name kept in the registry, then in marked clipboard text,
 * which wins when both hold one. The two parsers leave the code untouched on failure, so
 * GetInviteCode can run them in turn on one variable: a clipboard without markers keeps the
 * registry's code.
 */
#include "client/services/account/InviteCode.h"

#include <windows.h>

#include <cstring>

#include "client/services/api/ApiRequest.h"
#include "client/services/common/Registry.h"
#include "client/services/common/TextUtil.h"
#include "client/services/system/Clipboard.h"

const char kInviteCodeStartMarker[] = "*#*";
const char kInviteCodeEndMarker[] = "#*#";

namespace {

bool IsInviteCodeChar(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

}  // namespace

bool InviteCodeFromSetupName(const std::wstring& setupName, std::string& code)
{
    const size_t underscore = setupName.find(L'_');
    const size_t dot = setupName.rfind(L'.');
    if (underscore == std::wstring::npos || dot == std::wstring::npos) return false;
    // A "." before the "_" leaves nothing between them.
    if (dot < underscore) return false;
    // In "pkg_AB12cd.exe" the "_" is at 3 and the "." at 10, so six characters from 4 on are
    // taken: "AB12cd".
    const std::wstring candidate = setupName.substr(underscore + 1, dot - underscore - 1);
    for (wchar_t c : candidate) {
        // One foreign character refuses the whole name: "pkg_AB12cd (1).exe" gives no code.
        if (!IsInviteCodeChar(c)) return false;
    }
    code = WideToUtf8(candidate);
    return true;
}

bool InviteCodeFromMarkedText(const std::string& text, std::string& code)
{
    const size_t start = text.find(kInviteCodeStartMarker);
    const size_t end = text.find(kInviteCodeEndMarker);
    if (start == std::string::npos || end == std::string::npos) return false;
    // In "*#*AB12cd#*#" the code runs from 3 up to 9. In "*#*#" the end marker is found at 1,
    // inside the start marker.
    const size_t first = start + std::strlen(kInviteCodeStartMarker);
    // Overlapping or swapped markers enclose no code.
    if (end < first) return false;
    code = text.substr(first, end - first);
    return true;
}

bool ReadClipboardAnsiText(std::string& text)
{
    text.clear();
    if (!IsClipboardFormatAvailable(CF_TEXT)) return false;
    // Once this succeeds, every path must reach CloseClipboard, or other programs stay locked out.
    if (!OpenClipboardWhenFree(nullptr)) return false;
    bool found = false;
    HANDLE data = GetClipboardData(CF_TEXT);
    const char* bytes = data ? static_cast<const char*>(GlobalLock(data)) : nullptr;
    if (bytes) {
        // Another program may have stored the text without its terminator.
        const size_t size = GlobalSize(data);
        const void* zero = std::memchr(bytes, 0, size);
        // Copied while the block is still locked, as the pointer is not valid afterwards.
        text.assign(bytes, zero ? static_cast<const char*>(zero) - bytes : size);
        GlobalUnlock(data);
        found = true;
    }
    CloseClipboard();
    return found;
}

std::string GetInviteCode()
{
    std::string code;
    std::wstring setupName;
    if (ReadRegistryValue(HKEY_CURRENT_USER, kClientRegistryKey, L"setup", REG_SZ, setupName) && !setupName.empty()) {
        // The result needs no test: a name without a code leaves code empty.
        InviteCodeFromSetupName(setupName, code);
    }
    std::string clipboard;
    if (ReadClipboardAnsiText(clipboard)) InviteCodeFromMarkedText(clipboard, code);
    return code;
}
