// The window's resources as the manager offers them (fonts, colours, images,
// default attribute lists, language texts) and the Window element's
// attributes.
#include "ui/core/WindowManager.h"

#include <cwchar>
#include <cwctype>

#include "ui/core/ValueParsing.h"

namespace VexaUI {

namespace {

// Two numbers "cx,cy".
SIZE ParseSizeValue(LPCWSTR text)
{
    long v[2];
    ParseNumberList(text, v, 2);
    return SIZE{v[0], v[1]};
}

// Neither string may be null, as _wcsicmp treats that as an invalid argument. ApplyWindowAttribute
// rejects a null name before its first comparison and passes literals on the other side.
bool SameNoCase(LPCWSTR a, LPCWSTR b)
{
    return _wcsicmp(a, b) == 0;
}

}  // namespace

// The pointer to member picks which colour of TResourceTables is written, so the five setters
// below differ only in the field they name. Whether the window's own tables or the shared ones
// receive the colour is left to m_ResContext and bShared.
void CWindowManagerUI::ApplyColor(DWORD TResourceTables::*field, DWORD dwColor, bool bShared)
{
    m_ResContext.SetColor(field, dwColor, bShared);
}

void CWindowManagerUI::SetDisabledFontColor(DWORD dwColor, bool bShared)
{
    ApplyColor(&TResourceTables::dwDisabledColor, dwColor, bShared);
}

void CWindowManagerUI::SetDefaultFontColor(DWORD dwColor, bool bShared)
{
    ApplyColor(&TResourceTables::dwDefaultFontColor, dwColor, bShared);
}

void CWindowManagerUI::SetLinkFontColor(DWORD dwColor, bool bShared)
{
    ApplyColor(&TResourceTables::dwLinkFontColor, dwColor, bShared);
}

void CWindowManagerUI::SetLinkHoverFontColor(DWORD dwColor, bool bShared)
{
    ApplyColor(&TResourceTables::dwLinkHoverFontColor, dwColor, bShared);
}

void CWindowManagerUI::SetSelectedColor(DWORD dwColor, bool bShared)
{
    ApplyColor(&TResourceTables::dwSelectedBkColor, dwColor, bShared);
}

void CWindowManagerUI::SetDefaultFont(LPCWSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic,
                                      bool bStrikeout, bool bShared)
{
    m_ResContext.SetDefaultFont(pStrFontName, nSize, bBold, bUnderline, bItalic, bStrikeout, bShared);
}

// The resource calls that add or look up go through m_ResContext. The RemoveAll methods instead
// choose a table themselves and hand it to a free function.
HFONT CWindowManagerUI::AddFont(int id, LPCWSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic,
                                bool bStrikeout, bool bShared)
{
    return m_ResContext.AddFont(id, pStrFontName, nSize, bBold, bUnderline, bItalic, bStrikeout, bShared);
}

HFONT CWindowManagerUI::GetFont(int id)
{
    return m_ResContext.GetFont(id);
}

TFontRecord* CWindowManagerUI::GetFontInfo(int id)
{
    return m_ResContext.GetFontInfo(id);
}

TFontRecord* CWindowManagerUI::GetFontInfoByHandle(HFONT hFont)
{
    return m_ResContext.GetFontInfoByHandle(hFont);
}

HFONT CWindowManagerUI::FindFont(LPCWSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic,
                                 bool bStrikeout)
{
    return m_ResContext.FindFont(pStrFontName, nSize, bBold, bUnderline, bItalic, bStrikeout);
}

void CWindowManagerUI::RemoveAllFonts(bool bShared)
{
    // The VexaUI:: prefix is needed because the member of the same name hides the free function.
    // The shared tables are cleared if the caller asks for it or if the context is set to use
    // them: bShared false with bUseShared true still empties the shared fonts and leaves m_ResInfo
    // alone.
    VexaUI::RemoveAllFonts((bShared || m_ResContext.bUseShared) ? SharedResourceTables() : m_ResInfo);
}

TImageRecord* CWindowManagerUI::GetImage(LPCWSTR bitmap)
{
    return m_ResContext.GetImage(bitmap);
}

TImageRecord* CWindowManagerUI::GetImageEx(LPCWSTR bitmap, LPCWSTR type, DWORD mask, bool bUseHSL)
{
    return m_ResContext.GetImageEx(bitmap, type, mask, bUseHSL);
}

TImageRecord* CWindowManagerUI::AddImage(LPCWSTR bitmap, LPCWSTR type, DWORD mask, bool bUseHSL, bool bShared)
{
    return m_ResContext.AddImage(bitmap, type, mask, bUseHSL, bShared);
}

void CWindowManagerUI::RemoveAllImages(bool bShared)
{
    // The table is chosen as in RemoveAllFonts, so a call without bShared can still clear images
    // that other users of the shared tables rely on.
    VexaUI::RemoveAllImages((bShared || m_ResContext.bUseShared) ? SharedResourceTables() : m_ResInfo);
}

void CWindowManagerUI::AddDefaultAttributes(LPCWSTR pStrControlName, LPCWSTR pStrControlAttrList, bool bShared)
{
    m_ResContext.AddDefaultAttributes(pStrControlName, pStrControlAttrList, bShared);
}

LPCWSTR CWindowManagerUI::GetDefaultAttributes(LPCWSTR pStrControlName) const
{
    return m_ResContext.GetDefaultAttributes(pStrControlName);
}

void CWindowManagerUI::RemoveAllDefaultAttributes(bool bShared)
{
    // Chosen by the same rule as fonts and images: m_ResInfo is cleared only when both bShared and
    // bUseShared are false.
    VexaUI::RemoveAllDefaultAttributes((bShared || m_ResContext.bUseShared) ? SharedResourceTables() : m_ResInfo);
}

void CWindowManagerUI::AddMultiLanguageString(int id, LPCWSTR pStrMultiLanguage)
{
    // Called on the type and not on m_ResContext, so language texts have no shared flag to choose
    // between tables.
    TResourceContext::AddMultiLanguageString(id, pStrMultiLanguage);
}

LPCWSTR CWindowManagerUI::GetMultiLanguageString(int id)
{
    return TResourceContext::GetMultiLanguageString(id);
}

// The first value stored under a name wins: a later call with the same name changes nothing. Null
// or empty names and values are dropped, so a stored attribute never has an empty value.
void CWindowManagerUI::AddWindowCustomAttribute(LPCWSTR pstrName, LPCWSTR pstrAttr)
{
    if (!pstrName || !*pstrName || !pstrAttr || !*pstrAttr) return;
    if (m_mWindowCustomAttrHash.Find(pstrName, false)) return;
    // The table holds plain pointers, so the manager owns this string. It is freed here if the
    // insert fails, otherwise in RemoveAllWindowCustomAttributes.
    auto* value = new CUIString(pstrAttr);
    if (!m_mWindowCustomAttrHash.Insert(pstrName, value)) delete value;
}

// Returns null for an unknown name. Otherwise the text belongs to the stored string, so the
// pointer must not be kept past RemoveAllWindowCustomAttributes.
LPCWSTR CWindowManagerUI::GetWindowCustomAttribute(LPCWSTR pstrName) const
{
    if (!pstrName) return nullptr;
    auto* value = static_cast<CUIString*>(m_mWindowCustomAttrHash.Find(pstrName, false));
    return value ? value->GetData() : nullptr;
}

void CWindowManagerUI::RemoveAllWindowCustomAttributes()
{
    // The strings are freed through their keys while the table is still intact, since the table
    // knows them only as untyped pointers.
    for (int i = 0; i < m_mWindowCustomAttrHash.GetSize(); ++i) {
        const wchar_t* key = m_mWindowCustomAttrHash.GetAt(i);
        if (key) delete static_cast<CUIString*>(m_mWindowCustomAttrHash.Find(key, false));
    }
    // Until this call the entries still point at deleted strings, so no lookup may come between
    // the loop and this line.
    m_mWindowCustomAttrHash.Resize(83);
}

// Tests the name against the known attributes one by one. The first match converts the text and
// calls its setter, and a name that matches none is kept as a custom attribute.
void CWindowManagerUI::ApplyWindowAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName) return;
    // An empty string stands in for null, so the parsers and _wtoi below need no check of their
    // own.
    if (!pstrValue) pstrValue = L"";
    if (SameNoCase(pstrName, L"size")) {
        const SIZE sz = ParseSizeValue(pstrValue);
        // A value of "800,600" arrives here as cx 800 and cy 600.
        SetInitSize(sz.cx, sz.cy);
    } else if (SameNoCase(pstrName, L"shadowsize")) {
        // _wtoi gives 0 for text that does not start with a number, so such a value sets a shadow
        // size of 0.
        SetShadowSize(_wtoi(pstrValue));
    } else if (SameNoCase(pstrName, L"shadowcolor")) {
        SetShadowColor(ParseColorValue(pstrValue));
    } else if (SameNoCase(pstrName, L"shadowfocusscales")) {
        SetShadowFocusScales(float(_wtof(pstrValue)));
    } else if (SameNoCase(pstrName, L"sizebox")) {
        SetSizeBox(ParseRectValue(pstrValue));
    } else if (SameNoCase(pstrName, L"caption")) {
        SetCaptionRect(ParseRectValue(pstrValue));
    } else if (SameNoCase(pstrName, L"roundcorner")) {
        const SIZE sz = ParseSizeValue(pstrValue);
        SetRoundCorner(sz.cx, sz.cy);
    } else if (SameNoCase(pstrName, L"mininfo")) {
        const SIZE sz = ParseSizeValue(pstrValue);
        SetMinInfo(sz.cx, sz.cy);
    } else if (SameNoCase(pstrName, L"maxinfo")) {
        const SIZE sz = ParseSizeValue(pstrValue);
        SetMaxInfo(sz.cx, sz.cy);
    } else if (SameNoCase(pstrName, L"showdirty")) {
        SetShowDirty(ParseBoolValue(pstrValue));
    } else if (wcscmp(pstrName, L"noactivate") == 0) {
        // This name is compared with case, as are layeredopacity and layeredimage. "NoActivate"
        // would not get here but end up among the custom attributes.
        SetNoActivate(ParseBoolValue(pstrValue));
    } else if (SameNoCase(pstrName, L"opacity")) {
        // Only the low byte is kept, so values outside 0 to 255 wrap and are not clamped: "300"
        // gives 44 and "-1" gives 255.
        SetOpacity(BYTE(_wtoi(pstrValue) & 0xFF));
    } else if (wcscmp(pstrName, L"layeredopacity") == 0) {
        SetLayeredOpacity(BYTE(_wtoi(pstrValue) & 0xFF));
    } else if (wcscmp(pstrName, L"layeredimage") == 0) {
        SetLayeredImage(pstrValue);
    } else if (SameNoCase(pstrName, L"nolayeredpadding")) {
        SetLayeredPadding(ParseRectValue(pstrValue));
    } else if (SameNoCase(pstrName, L"disabledfontcolor")) {
        // The colour attributes pass no bShared, so the default in the setter's declaration
        // decides which tables they reach.
        SetDisabledFontColor(ParseColorValue(pstrValue));
    } else if (SameNoCase(pstrName, L"defaultfontcolor")) {
        SetDefaultFontColor(ParseColorValue(pstrValue));
    } else if (SameNoCase(pstrName, L"linkfontcolor")) {
        SetLinkFontColor(ParseColorValue(pstrValue));
    } else if (SameNoCase(pstrName, L"linkhoverfontcolor")) {
        SetLinkHoverFontColor(ParseColorValue(pstrValue));
    } else if (SameNoCase(pstrName, L"selectedcolor")) {
        SetSelectedColor(ParseColorValue(pstrValue));
    } else {
        // An unknown name is not an error: its value can be read back with
        // GetWindowCustomAttribute. An empty value, or a second value for the same name, is
        // dropped there.
        AddWindowCustomAttribute(pstrName, pstrValue);
    }
}

}  // namespace VexaUI
