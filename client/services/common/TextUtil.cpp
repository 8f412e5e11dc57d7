/*
 * Both conversions to wide text share MultiByteToWide and differ only in the code page; WideToUtf8
 * mirrors it in the other direction. Each calls the platform twice, first for the length and then
 * to fill a buffer of that size. The remaining helpers work on plain strings.
 */
#include "client/services/common/TextUtil.h"

#include <windows.h>

#include <ctime>
#include <vector>

namespace {

std::wstring MultiByteToWide(UINT codePage, const std::string& text)
{
    // With -1 as input length the count includes the terminator: "abc" gives 4, and the result is
    // built from 3 characters.
    const int length = MultiByteToWideChar(codePage, 0, text.c_str(), -1, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::vector<wchar_t> buffer(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.c_str(), -1, buffer.data(), length);
    return std::wstring(buffer.data(), static_cast<size_t>(length) - 1);
}

}  // namespace

std::wstring AnsiToWide(const std::string& text)
{
    return MultiByteToWide(CP_ACP, text);
}

std::wstring Utf8ToWide(const std::string& text)
{
    return MultiByteToWide(CP_UTF8, text);
}

std::string WideToUtf8(const std::wstring& text)
{
    // The last two arguments must be null for CP_UTF8, or the call fails.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::string();
    std::vector<char> buffer(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, buffer.data(), length, nullptr, nullptr);
    return std::string(buffer.data(), static_cast<size_t>(length) - 1);
}

std::wstring ToLowerString(const std::wstring& text)
{
    std::wstring out(text);
    // Only A to Z: the runtime's mapping under the default locale, without
    // depending on what that runtime does beyond ASCII.
    for (wchar_t& c : out) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return out;
}

void SplitString(const std::string& text, std::vector<std::string>& pieces, const std::string& delimiter)
{
    pieces.clear();
    // An empty delimiter would be found at start every time without advancing it, so the loop
    // would never end.
    if (delimiter.empty()) {
        if (!text.empty()) pieces.push_back(text);
        return;
    }
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type at = text.find(delimiter, start);
        if (at == std::string::npos) break;
        pieces.push_back(text.substr(start, at - start));
        start = at + delimiter.size();
    }
    // For "a,,b," the loop yields "a", "" and "b" and leaves start at 5, the text's size, so
    // nothing is added.
    if (start < text.size()) pieces.push_back(text.substr(start));
}

std::string UnixTimeString()
{
    return std::to_string(static_cast<long long>(std::time(nullptr)));
}
