/*
 * Pure string work that neither touches the disk nor keeps state. An uninstall command is trimmed,
 * freed of quotes or arguments, tested for an absolute path and cut to its folder, from which the
 * base for the list's names is built. Unusable input gives an empty string, which ListBaseFolder
 * passes on and IsBelowFolder answers with false.
 */
#include "uninstaller/InstallPaths.h"

#include <cwctype>

namespace {

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

std::wstring Trim(const std::wstring& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

wchar_t Fold(wchar_t c)
{
    return static_cast<wchar_t>(std::towlower(c));
}

// Index just past the first ".exe" that ends the text or is followed by a
// blank, or npos.
size_t EndOfExePath(const std::wstring& text)
{
    static const wchar_t kExe[] = L".exe";
    for (size_t i = 0; i + 4 <= text.size(); ++i) {
        bool match = true;
        for (size_t k = 0; k < 4 && match; ++k) match = Fold(text[i + k]) == kExe[k];
        if (match && (i + 4 == text.size() || IsBlank(text[i + 4]))) return i + 4;
    }
    return std::wstring::npos;
}

bool IsAbsolute(const std::wstring& path)
{
    // The third character matters: "C:u.exe" is relative to the drive's current folder and is
    // refused.
    if (path.size() >= 3 && std::iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\') return true;
    return path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'\\';
}

}  // namespace

std::wstring InstallFolderFromUninstallString(const std::wstring& value)
{
    std::wstring path = Trim(value);
    if (!path.empty() && path[0] == L'"') {
        const size_t close = path.find(L'"', 1);
        if (close == std::wstring::npos) return std::wstring();
        path = path.substr(1, close - 1);
    } else {
        // Unquoted: the path may hold blanks itself, so arguments are only
        // recognised after the program's ".exe".
        const size_t end = EndOfExePath(path);
        if (end != std::wstring::npos) path.resize(end);
    }
    if (!IsAbsolute(path)) return std::wstring();
    const size_t slash = path.rfind(L'\\');
    if (slash == std::wstring::npos) return std::wstring();
    return path.substr(0, slash + 1);
}

std::wstring ListBaseFolder(const std::wstring& installFolder)
{
    if (installFolder.empty()) return std::wstring();
    if (installFolder.find(L"Vexa VPN\\") != std::wstring::npos) return installFolder;
    return installFolder + L"Vexa VPN\\";
}

bool IsBelowFolder(const std::wstring& path, const std::wstring& folder)
{
    // The length test also keeps path[i] in range below.
    if (folder.empty() || folder.back() != L'\\' || path.size() <= folder.size()) return false;
    for (size_t i = 0; i < folder.size(); ++i)
        if (Fold(path[i]) != Fold(folder[i])) return false;
    // Nothing but separators after the folder names the folder itself.
    return path.find_first_not_of(L"\\/", folder.size()) != std::wstring::npos;
}
