/*
 * Scans a description once, left to right, as key='value' pairs and sends each value either to the
 * drawing fields of the spec or to the load arguments. The first malformed pair ends the scan,
 * while the pairs before it keep their effect. The arguments are reset on entry but the spec is
 * not, so a spec that is reused has to be cleared before parsing or it keeps values the new text
 * doesn't mention.
 */
#include "ui/core/ImageSpec.h"

#include "ui/core/ValueParsing.h"

#include <cwchar>

namespace VexaUI {

TImageSpec::TImageSpec()
{
    Clear();
}

void TImageSpec::Clear()
{
    sDrawString.Empty();
    sImageName.Empty();
    bLoaded = false;
    pImageInfo = nullptr;
    rcDestOffset = RECT{0, 0, 0, 0};
    rcBmpPart = RECT{0, 0, 0, 0};
    rcCorner = RECT{0, 0, 0, 0};
    uFade = 255;
    bHole = false;
    bTiledX = false;
    bTiledY = false;
    uGeneration = 0;
}

namespace {

bool IsBlank(wchar_t c)
{
    // The terminator is not blank, so the skipping loops stop at the end of the text.
    return c != 0 && c <= L' ';
}

}  // namespace

void ParseImageDescription(LPCWSTR text, TImageSpec& spec, TImageLoadArgs& args)
{
    args.sName.Empty();
    args.sResType.Empty();
    args.bResource = false;
    args.dwMask = 0;
    args.bHsl = false;
    bool named = false;
    LPCWSTR p = text ? text : L"";
    while (*p) {
        while (IsBlank(*p)) ++p;
        LPCWSTR keyStart = p;
        while (*p && *p != L'=' && *p > L' ') ++p;
        const CUIString key(keyStart, int(p - keyStart));
        while (IsBlank(*p)) ++p;
        // A bare name such as "a.png" leaves here with no pair read, and the whole text becomes
        // the name below.
        if (*p != L'=') break;
        ++p;
        while (IsBlank(*p)) ++p;
        if (*p != L'\'') break;
        ++p;
        LPCWSTR valueStart = p;
        while (*p && *p != L'\'') ++p;
        if (*p != L'\'') break;  // never closed: the pair is dropped
        const CUIString value(valueStart, int(p - valueStart));
        ++p;
        // An empty value changes nothing: file='' doesn't count as a name.
        if (!value.IsEmpty()) {
            if (key == L"file") {
                args.sName = value;
                named = true;
            } else if (key == L"res") {
                args.sName = value;
                args.bResource = true;
                named = true;
            } else if (key == L"restype") {
                args.sResType = value;
            } else if (key == L"color") {
                args.sName = value;
                args.bResource = true;
                args.sResType = L"*COLOR*";
                named = true;
            } else if (key == L"dest") {
                spec.rcDestOffset = ParseRectValue(value.GetData());
            } else if (key == L"source") {
                spec.rcBmpPart = ParseRectValue(value.GetData());
            } else if (key == L"corner" || key == L"scale9") {
                spec.rcCorner = ParseRectValue(value.GetData());
            } else if (key == L"mask") {
                args.dwMask = ParseColorValue(value.GetData());
            } else if (key == L"fade") {
                spec.uFade = BYTE(std::wcstol(value.GetData(), nullptr, 10));
            } else if (key == L"hole") {
                spec.bHole = IsTrue(value.GetData());
            } else if (key == L"xtiled") {
                spec.bTiledX = IsTrue(value.GetData());
            } else if (key == L"ytiled") {
                spec.bTiledY = IsTrue(value.GetData());
            } else if (key == L"hsl") {
                args.bHsl = IsTrue(value.GetData());
            }
        }
        // Only a space leads on to another pair, so in file='a.png'dest='0,0,9,9' the dest is not
        // read.
        if (*p != L' ') break;
        ++p;
    }
    if (!named) args.sName = text ? text : L"";
}

}  // namespace VexaUI
