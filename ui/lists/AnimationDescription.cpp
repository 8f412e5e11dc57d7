/*
 * Reads an image description in one pass from left to right, handing each complete pair to
 * ApplyPair, which stores it in the record or the mask.
 */
#include "ui/lists/AnimationDescription.h"

#include <cwchar>

#include "ui/core/ValueParsing.h"

namespace VexaUI {
namespace {

bool IsBlank(wchar_t ch)
{
    // Zero is not blank, so the skipping loops stop at the end of the text.
    return ch > 0 && ch <= 32;
}

void ApplyPair(const CUIString& key, LPCWSTR value, TImageSpec& spec, DWORD* mask)
{
    // Only the exact text "true" switches a flag on; any other value switches it off.
    const bool on = std::wcscmp(value, L"true") == 0;
    if (key == L"file")
        spec.sImageName = value;
    else if (key == L"dest")
        spec.rcDestOffset = ParseRectValue(value);
    else if (key == L"source")
        spec.rcBmpPart = ParseRectValue(value);
    else if (key == L"corner" || key == L"scale9")
        spec.rcCorner = ParseRectValue(value);
    else if (key == L"mask")
        *mask = ParseColorValue(value);
    else if (key == L"fade")
        spec.uFade = BYTE(std::wcstol(value, nullptr, 10));
    else if (key == L"hole")
        spec.bHole = on;
    else if (key == L"xtiled")
        spec.bTiledX = on;
    else if (key == L"ytiled")
        spec.bTiledY = on;
}

}  // namespace

void ParseAnimationDescription(LPCWSTR text, TImageSpec& spec, DWORD* mask)
{
    if (!text) text = L"";
    spec.sDrawString = text;
    // Lets a bare file name work: "a.gif" is read as a key without '=', parsing stops, and the
    // name set here stays.
    spec.sImageName = text;
    LPCWSTR p = text;
    for (;;) {
        while (IsBlank(*p)) ++p;
        if (!*p) return;
        LPCWSTR keyStart = p;
        while (*p && *p != L'=' && !IsBlank(*p)) ++p;
        const CUIString key(keyStart, int(p - keyStart));
        while (IsBlank(*p)) ++p;
        if (*p != L'=') return;
        ++p;
        while (IsBlank(*p)) ++p;
        if (*p != L'\'') return;
        LPCWSTR valueStart = ++p;
        while (*p && *p != L'\'') ++p;
        if (*p != L'\'') return;
        const CUIString value(valueStart, int(p - valueStart));
        ++p;
        if (!value.IsEmpty()) ApplyPair(key, value.GetData(), spec, mask);
        // Only a space continues; a tab here ends the reading, although IsBlank accepts tabs
        // elsewhere.
        if (*p != L' ') return;
    }
}

}  // namespace VexaUI
