/*
 * Turns attribute texts into numbers, rectangles, colours, flags and DrawText style bits; the
 * functions keep no state, and only the rectangle reader builds on another, the number list.
 */
#include "ui/core/ValueParsing.h"

#include <cwchar>
#include <cwctype>

namespace VexaUI {

// A piece without digits reads as 0 and still counts: "10,,5" with a count of 4 stores 10, 0, 5, 0
// and returns 3.
int ParseNumberList(LPCWSTR text, long* out, int count)
{
    for (int i = 0; i < count; ++i) out[i] = 0;
    if (!text) return 0;
    LPCWSTR p = text;
    int read = 0;
    while (read < count && *p) {
        wchar_t* end = nullptr;
        out[read++] = std::wcstol(p, &end, 10);
        // Skip the one separator, but never the terminator.
        p = *end ? end + 1 : end;
    }
    return read;
}

RECT ParseRectValue(LPCWSTR text)
{
    long v[4];
    ParseNumberList(text, v, 4);
    RECT rc = {v[0], v[1], v[2], v[3]};
    return rc;
}

DWORD ParseColorValue(LPCWSTR text)
{
    if (!text) return 0;
    if (*text == L'#') ++text;
    // Six digits leave the top byte 0: "#FF0000" becomes 0x00FF0000.
    return DWORD(std::wcstoul(text, nullptr, 16));
}

bool ParseBoolValue(LPCWSTR text)
{
    if (!text) return false;
    static const wchar_t kTrue[] = L"true";
    for (int i = 0; i < 4; ++i)
        if (!text[i] || std::towlower(text[i]) != kTrue[i]) return false;
    // Rejects longer words such as "trues".
    return text[4] == 0;
}

bool IsTrue(LPCWSTR text)
{
    return text && std::wcscmp(text, L"true") == 0;
}

void ApplyAlignValue(UINT& style, LPCWSTR text)
{
    // DT_LEFT is 0, so left means clearing the other two bits. The text must not be null.
    if (std::wcsstr(text, L"left")) style &= ~UINT(DT_CENTER | DT_RIGHT);
    if (std::wcsstr(text, L"center")) {
        style &= ~UINT(DT_RIGHT);
        style |= DT_CENTER;
    }
    if (std::wcsstr(text, L"right")) {
        style &= ~UINT(DT_CENTER);
        style |= DT_RIGHT;
    }
}

void ApplyVAlignValue(UINT& style, LPCWSTR text)
{
    // DT_TOP is 0 as well. For "top bottom" the later test wins and leaves DT_BOTTOM.
    if (std::wcsstr(text, L"top")) style &= ~UINT(DT_VCENTER | DT_BOTTOM);
    if (std::wcsstr(text, L"vcenter")) {
        style &= ~UINT(DT_BOTTOM);
        style |= DT_VCENTER;
    }
    if (std::wcsstr(text, L"bottom")) {
        style &= ~UINT(DT_VCENTER);
        style |= DT_BOTTOM;
    }
}

}  // namespace VexaUI
