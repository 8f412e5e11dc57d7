// The control base's layout attributes, its colour and border setters, and
// custom attributes.
#include "ui/core/Control.h"

#include "ui/core/ValueParsing.h"

#include <cwchar>

namespace VexaUI {
namespace {

// Turns layout text into control state. ApplyAttributes cuts a list into name and value pairs and
// hands each to SetAttribute, which reads the value as the number, colour, flag or rectangle its
// name calls for and passes it to a setter. A name that no branch knows goes into the custom
// attribute table, whose string copies the control has to delete itself. The colour, border and
// image setters store their value and call Invalidate, so that a change reaches the painting code.
long ReadInt(LPCWSTR value)
{
    // Reading stops at the first character that is no digit, so "12px" gives 12 and text without a
    // leading number gives 0.
    return value ? std::wcstol(value, nullptr, 10) : 0;
}

// Background colours also skip white space before the '#'.
DWORD ReadBkColor(LPCWSTR value)
{
    // Null gives 0, which PaintBkColor takes as no background. The loop below also skips tabs and
    // line breaks, since their codes lie below that of the space.
    if (!value) return 0;
    while (*value != L'\0' && *value <= L' ') ++value;
    return ParseColorValue(value);
}

// Up to four decimal fractions, each followed by one separator; missing
// ones are 0 and the text is never read past its end.
void ReadFractions(LPCWSTR text, double out[4])
{
    for (int i = 0; i < 4; ++i) out[i] = 0.0;
    LPCWSTR p = text;
    for (int i = 0; i < 4 && p && *p; ++i) {
        wchar_t* end = nullptr;
        // With "0.5,,1" the second round finds no number: end stays at the comma, the entry is 0
        // and the step past end moves on to "1". That step also keeps unreadable text from being
        // read at the same place again.
        out[i] = std::wcstod(p, &end);
        p = *end ? end + 1 : end;
    }
}

}  // namespace

void CControlUI::SetBkColor(DWORD dwBackColor)
{
    // An unchanged colour asks for no repaint.
    if (m_dwBackColor == dwBackColor) return;
    m_dwBackColor = dwBackColor;
    Invalidate();
}

void CControlUI::SetBkColor2(DWORD dwBackColor)
{
    if (m_dwBackColor2 == dwBackColor) return;
    m_dwBackColor2 = dwBackColor;
    Invalidate();
}

void CControlUI::SetBkColor3(DWORD dwBackColor)
{
    if (m_dwBackColor3 == dwBackColor) return;
    m_dwBackColor3 = dwBackColor;
    Invalidate();
}

void CControlUI::SetBorderColor(DWORD dwBorderColor)
{
    if (m_dwBorderColor == dwBorderColor) return;
    m_dwBorderColor = dwBorderColor;
    Invalidate();
}

void CControlUI::SetFocusBorderColor(DWORD dwBorderColor)
{
    if (m_dwFocusBorderColor == dwBorderColor) return;
    m_dwFocusBorderColor = dwBorderColor;
    Invalidate();
}

void CControlUI::SetColorHsl(bool bColorHSL)
{
    if (m_bColorHSL == bColorHSL) return;
    m_bColorHSL = bColorHSL;
    Invalidate();
}

void CControlUI::SetBorderSizes(int left, int top, int right, int bottom)
{
    // The RECT holds four widths here, not corners. Without rounded corners and with unequal
    // sides, PaintBorder draws just the sides above 0.
    m_rcBorderSize = RECT{left, top, right, bottom};
    Invalidate();
}

void CControlUI::SetBorderSize(int nSize)
{
    m_rcBorderSize = RECT{nSize, nSize, nSize, nSize};
    Invalidate();
}

void CControlUI::SetBorderRound(int cx, int cy)
{
    m_cxyBorderRound.cx = cx;
    m_cxyBorderRound.cy = cy;
    Invalidate();
}

void CControlUI::SetBorderStyle(int nStyle)
{
    m_nBorderStyle = nStyle;
    Invalidate();
}

void CControlUI::SetBkImage(LPCWSTR pStrImage)
{
    // The same string is skipped only when its image information is there; otherwise setting it
    // again makes a new attempt.
    if (m_diBk.sDrawString == pStrImage && m_diBk.pImageInfo) return;
    m_diBk.Clear();
    m_diBk.sDrawString = pStrImage;
    // Called without a device context, ahead of any painting, because the size test below needs
    // pImageInfo. It may still be null afterwards, hence the check.
    DrawImage(nullptr, m_diBk);
    // Both dimensions must be unset: a floating control fixed at 40 by 0 keeps that and does not
    // take over the image's height.
    if (m_bFloat && m_cxyFixed.cx == 0 && m_cxyFixed.cy == 0 && m_diBk.pImageInfo) {
        m_cxyFixed.cx = m_diBk.pImageInfo->nX;
        m_cxyFixed.cy = m_diBk.pImageInfo->nY;
    }
    Invalidate();
}

void CControlUI::SetForeImage(LPCWSTR pStrImage)
{
    if (m_diFore.sDrawString == pStrImage && m_diFore.pImageInfo) return;
    m_diFore.Clear();
    m_diFore.sDrawString = pStrImage;
    Invalidate();
}

// Stores a heap copy of the value under the name. Empty names and values are refused, and a name
// already in the table keeps its first value.
void CControlUI::AddCustomAttribute(LPCWSTR pstrName, LPCWSTR pstrAttr)
{
    if (!pstrName || !*pstrName || !pstrAttr || !*pstrAttr) return;
    if (m_mCustomAttrHash.Find(pstrName, false)) return;
    auto* value = new CUIString(pstrAttr);
    // The table holds the copy only if Insert succeeds; otherwise nobody else would free it.
    if (!m_mCustomAttrHash.Insert(pstrName, value)) delete value;
}

// Returns null for an unknown name. The text belongs to the stored string, so it must not be used
// after RemoveAllCustomAttributes.
LPCWSTR CControlUI::GetCustomAttribute(LPCWSTR pstrName) const
{
    if (!pstrName) return nullptr;
    auto* value = static_cast<CUIString*>(m_mCustomAttrHash.Find(pstrName, false));
    return value ? value->GetData() : nullptr;
}

// The table holds untyped pointers, so each value is cast back and deleted here, before Resize;
// afterwards the keys that lead to them could not be relied on.
void CControlUI::RemoveAllCustomAttributes()
{
    for (int i = 0; i < m_mCustomAttrHash.GetSize(); ++i) {
        const wchar_t* key = m_mCustomAttrHash.GetAt(i);
        if (key) delete static_cast<CUIString*>(m_mCustomAttrHash.Find(key, false));
    }
    m_mCustomAttrHash.Resize(83);
}

CUIString CControlUI::GetAttribute(LPCWSTR /*pstrName*/)
{
    return CUIString();
}

CUIString CControlUI::GetAttributeList()
{
    return CUIString();
}

// Picks the setter by name; a null value is handled as empty text, so the branches can read it
// without a test of their own.
void CControlUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName) return;
    if (!pstrValue) pstrValue = L"";
    const CUIString name(pstrName);
    // The rectangle is given as corners but kept as offset and size: "10,20,110,50" gives offset
    // 10,20, width 100 and height 30.
    if (name == L"pos") {
        const RECT rc = ParseRectValue(pstrValue);
        SetFloatOffset(rc.left, rc.top);
        SetFixedWidth(rc.right - rc.left);
        SetFixedHeight(rc.bottom - rc.top);
    } else if (name == L"padding") {
        const RECT rc = ParseRectValue(pstrValue);
        SetPadding(rc.left, rc.top, rc.right, rc.bottom);
    } else if (name == L"bkcolor" || name == L"bkcolor1") {
        SetBkColor(ReadBkColor(pstrValue));
    } else if (name == L"bkcolor2") {
        SetBkColor2(ReadBkColor(pstrValue));
    } else if (name == L"bkcolor3") {
        SetBkColor3(ReadBkColor(pstrValue));
    } else if (name == L"bordercolor") {
        SetBorderColor(ParseColorValue(pstrValue));
    } else if (name == L"focusbordercolor") {
        SetFocusBorderColor(ParseColorValue(pstrValue));
    } else if (name == L"colorhsl") {
        SetColorHsl(IsTrue(pstrValue));
    } else if (name == L"bordersize") {
        // A comma selects one width per side; a single number such as "2" applies to all four.
        if (wcschr(pstrValue, L',')) {
            const RECT rc = ParseRectValue(pstrValue);
            SetBorderSizes(rc.left, rc.top, rc.right, rc.bottom);
        } else {
            SetBorderSize(int(ReadInt(pstrValue)));
        }
    } else if (name == L"borderstyle") {
        SetBorderStyle(int(ReadInt(pstrValue)));
    } else if (name == L"borderround") {
        long v[2];
        ParseNumberList(pstrValue, v, 2);
        SetBorderRound(int(v[0]), int(v[1]));
    } else if (name == L"bkimage") {
        SetBkImage(pstrValue);
    } else if (name == L"foreimage") {
        SetForeImage(pstrValue);
    } else if (name == L"width") {
        SetFixedWidth(int(ReadInt(pstrValue)));
    } else if (name == L"height") {
        SetFixedHeight(int(ReadInt(pstrValue)));
    } else if (name == L"minwidth") {
        SetMinWidth(int(ReadInt(pstrValue)));
    } else if (name == L"minheight") {
        SetMinHeight(int(ReadInt(pstrValue)));
    } else if (name == L"maxwidth") {
        SetMaxWidth(int(ReadInt(pstrValue)));
    } else if (name == L"maxheight") {
        SetMaxHeight(int(ReadInt(pstrValue)));
    } else if (name == L"name") {
        SetName(pstrValue);
    } else if (name == L"text") {
        SetText(pstrValue);
    } else if (name == L"tooltip") {
        SetToolTip(pstrValue);
    } else if (name == L"userdata") {
        SetUserData(pstrValue);
    } else if (name == L"tag") {
        // Widening through LONG_PTR keeps the sign, so "-1" becomes a tag with all bits set.
        SetTag(UINT_PTR(LONG_PTR(ReadInt(pstrValue))));
    } else if (name == L"enabled") {
        SetEnabled(IsTrue(pstrValue));
    } else if (name == L"mouse") {
        SetMouseEnabled(IsTrue(pstrValue));
    } else if (name == L"keyboard") {
        SetKeyboardEnabled(IsTrue(pstrValue));
    } else if (name == L"visible") {
        SetVisible(IsTrue(pstrValue));
    } else if (name == L"float") {
        // A list with a comma sets the four fractions and switches floating on; any other value is
        // just the on or off flag.
        if (wcschr(pstrValue, L',')) {
            double f[4];
            ReadFractions(pstrValue, f);
            SetFloatPercent(f[0], f[1], f[2], f[3]);
            SetFloat(true);
        } else {
            SetFloat(IsTrue(pstrValue));
        }
    } else if (name == L"shortcut") {
        // Only the first character counts; an empty value passes the terminating zero.
        SetShortcut(pstrValue[0]);
    } else if (name == L"menu") {
        SetContextMenuUsed(IsTrue(pstrValue));
    } else if (name == L"virtualwnd") {
        SetVirtualWnd(pstrValue);
    } else if (name.CompareNoCase(L"autocalwidth") == 0) {
        SetAutoCalcWidth(ParseBoolValue(pstrValue));
    } else if (name.CompareNoCase(L"autocalheight") == 0) {
        SetAutoCalcHeight(ParseBoolValue(pstrValue));
    } else {
        AddCustomAttribute(pstrName, pstrValue);
    }
}

// Expects name="value" pairs with exactly one space between them, as in width="10" height="20".
// Parsing ends at the first departure from that form, and the pairs before it stay applied. A
// value cannot contain a double quote, as there is no escape for it.
void CControlUI::ApplyAttributes(LPCWSTR pstrList)
{
    if (!pstrList) return;
    LPCWSTR p = pstrList;
    while (*p != L'\0') {
        LPCWSTR nameStart = p;
        while (*p != L'\0' && *p != L'=') ++p;
        if (*p != L'=') return;
        const CUIString name(nameStart, int(p - nameStart));
        ++p;
        if (*p != L'"') return;
        ++p;
        LPCWSTR valueStart = p;
        while (*p != L'\0' && *p != L'"') ++p;
        if (*p != L'"') return;
        const CUIString value(valueStart, int(p - valueStart));
        ++p;
        SetAttribute(name.GetData(), value.GetData());
        // The end of the text also leaves here, after the last pair has been applied.
        if (*p != L' ') return;
        ++p;
    }
}

}  // namespace VexaUI
