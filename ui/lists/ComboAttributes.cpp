// The combo box's setters and its layout attributes.
#include "ui/lists/Combo.h"

#include <cwchar>

#include "ui/core/ValueParsing.h"
#include "ui/lists/ListItemAttributes.h"

namespace VexaUI {

// --- The combo box's own look ---

void CComboUI::SetStateImage(TImageSpec& image, LPCWSTR pStrImage)
{
    // Both halves of the test matter: the same description given again while pImageInfo is still
    // null goes through the reset below, so a repeated call does nothing only once the image is
    // loaded.
    if (image.sDrawString == pStrImage && image.pImageInfo) return;
    // Cleared before the new text is stored, so nothing kept for the old description stays paired
    // with the new one.
    image.Clear();
    image.sDrawString = pStrImage;
    Invalidate();
}

void CComboUI::SetNormalImage(LPCWSTR pStrImage)
{
    SetStateImage(m_diNormal, pStrImage);
}

void CComboUI::SetHotImage(LPCWSTR pStrImage)
{
    SetStateImage(m_diHot, pStrImage);
}

void CComboUI::SetPushedImage(LPCWSTR pStrImage)
{
    SetStateImage(m_diPushed, pStrImage);
}

void CComboUI::SetFocusedImage(LPCWSTR pStrImage)
{
    SetStateImage(m_diFocused, pStrImage);
}

void CComboUI::SetDisabledImage(LPCWSTR pStrImage)
{
    SetStateImage(m_diDisabled, pStrImage);
}

void CComboUI::SetTextPadding(RECT rc)
{
    m_rcTextPadding = rc;
    Invalidate();
}

void CComboUI::SetFont(int index)
{
    m_iFont = index;
    Invalidate();
}

void CComboUI::SetTextColor(DWORD dwTextColor)
{
    // "#FF0000" means opaque red, not an invisible colour.
    if (dwTextColor != 0 && (dwTextColor & 0xFF000000) == 0) dwTextColor |= 0xFF000000;
    // 0x00FF0000 is stored as 0xFFFF0000, while 0x80FF0000 keeps its own alpha. Plain 0 stays 0,
    // so opaque black has to be given as 0xFF000000.
    m_dwTextColor = dwTextColor;
    Invalidate();
}

void CComboUI::SetDisabledTextColor(DWORD dwTextColor)
{
    // No alpha is filled in here, unlike SetTextColor: 0x00808080 keeps its zero alpha byte.
    m_dwDisabledTextColor = dwTextColor;
    Invalidate();
}

void CComboUI::SetShowText(bool bShowText)
{
    m_bShowText = bShowText;
    Invalidate();
}

void CComboUI::SetTextRenderingHint(int iHint)
{
    m_iTextRenderingHint = iHint;
    Invalidate();
}

// --- The drop-down ---

void CComboUI::SetDropBoxSize(SIZE szDropBox)
{
    // Read by PlacePopup, so a change counts from the next opening. With cy 150, items 90 high in
    // total give a popup 90 high, and items 400 high give 150.
    m_szDropBox = szDropBox;
}

void CComboUI::SetDropBoxAttributeList(LPCWSTR pstrList)
{
    // The popup applies this list to its body after the drop-down colours, border and inset, so an
    // attribute here can override those.
    m_sDropBoxAttributes = pstrList;
}

void CComboUI::SetDropBorderSize(RECT rc)
{
    // The popup uses this rectangle twice, as the body's border widths and as its inset, which
    // keeps the items inside the border.
    m_rcDropBorderSize = rc;
    Invalidate();
}

void CComboUI::SetDropBorderColor(DWORD dwColor)
{
    // The popup copies this colour into its body when its window is created; one that is already
    // open keeps the old colour.
    if (m_dwDropBorderColor == dwColor) return;
    m_dwDropBorderColor = dwColor;
    Invalidate();
}

void CComboUI::SetDropBkColor(DWORD dwColor)
{
    if (m_dwDropBkColor == dwColor) return;
    m_dwDropBkColor = dwColor;
    Invalidate();
}

// --- The items' appearance ---

void CComboUI::SetListImage(TImageSpec& image, LPCWSTR pStrImage)
{
    // Same test and reset as SetStateImage, but without a repaint: the new image shows when the
    // items are next painted.
    if (image.sDrawString == pStrImage && image.pImageInfo) return;
    image.Clear();
    image.sDrawString = pStrImage;
}

void CComboUI::SetItemTextPadding(RECT rc)
{
    m_ListInfo.rcTextPadding = rc;
    Invalidate();
}

void CComboUI::SetItemTextColor(DWORD dwTextColor)
{
    m_ListInfo.dwTextColor = dwTextColor;
    Invalidate();
}

void CComboUI::SetItemBkColor(DWORD dwBkColor)
{
    // Changes the shared appearance record in place and asks for no repaint, unlike the item text
    // colour.
    m_ListInfo.dwBkColor = dwBkColor;
}

void CComboUI::SetItemBkImage(LPCWSTR pStrImage)
{
    SetListImage(m_ListInfo.diBk, pStrImage);
}

void CComboUI::SetAlternateBk(bool bAlternateBk)
{
    m_ListInfo.bAlternateBk = bAlternateBk;
}

void CComboUI::SetSelectedItemTextColor(DWORD dwTextColor)
{
    m_ListInfo.dwSelectedTextColor = dwTextColor;
}

void CComboUI::SetSelectedItemBkColor(DWORD dwBkColor)
{
    m_ListInfo.dwSelectedBkColor = dwBkColor;
}

void CComboUI::SetSelectedItemImage(LPCWSTR pStrImage)
{
    SetListImage(m_ListInfo.diSelected, pStrImage);
}

void CComboUI::SetHotItemTextColor(DWORD dwTextColor)
{
    m_ListInfo.dwHotTextColor = dwTextColor;
}

void CComboUI::SetHotItemBkColor(DWORD dwBkColor)
{
    m_ListInfo.dwHotBkColor = dwBkColor;
}

void CComboUI::SetHotItemImage(LPCWSTR pStrImage)
{
    SetListImage(m_ListInfo.diHot, pStrImage);
}

void CComboUI::SetDisabledItemTextColor(DWORD dwTextColor)
{
    m_ListInfo.dwDisabledTextColor = dwTextColor;
}

void CComboUI::SetDisabledItemBkColor(DWORD dwBkColor)
{
    m_ListInfo.dwDisabledBkColor = dwBkColor;
}

void CComboUI::SetDisabledItemImage(LPCWSTR pStrImage)
{
    SetListImage(m_ListInfo.diDisabled, pStrImage);
}

void CComboUI::SetItemHLineSize(int iSize)
{
    m_ListInfo.iHLineSize = iSize;
}

void CComboUI::SetItemHLineColor(DWORD dwLineColor)
{
    m_ListInfo.dwHLineColor = dwLineColor;
}

void CComboUI::SetItemVLineSize(int iSize)
{
    m_ListInfo.iVLineSize = iSize;
}

void CComboUI::SetItemVLineColor(DWORD dwLineColor)
{
    m_ListInfo.dwVLineColor = dwLineColor;
}

void CComboUI::SetItemShowHtml(bool bShowHtml)
{
    if (m_ListInfo.bShowHtml == bShowHtml) return;
    m_ListInfo.bShowHtml = bShowHtml;
    Invalidate();
}

// --- Attributes, tested in this order ---

void CComboUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    // A null name is ignored, but a null value becomes an empty string, because _wtoi and wcschr
    // below must not be given null.
    if (!pstrName) return;
    if (!pstrValue) pstrValue = L"";
    const CUIString name(pstrName);
    if (name == L"textpadding") {
        SetTextPadding(ParseRectValue(pstrValue));
    } else if (name == L"align") {
        ApplyAlignValue(m_uTextStyle, pstrValue);
    } else if (name == L"font") {
        SetFont(_wtoi(pstrValue));
    } else if (name == L"textcolor") {
        SetTextColor(ParseColorValue(pstrValue));
    } else if (name == L"disabledtextcolor") {
        SetDisabledTextColor(ParseColorValue(pstrValue));
    } else if (name == L"rhaa") {
        SetTextRenderingHint(_wtoi(pstrValue));
    } else if (name == L"showtext") {
        SetShowText(IsTrue(pstrValue));
    } else if (name == L"selectedid") {
        // The items must already be there: without children SelectItem returns false and the index
        // is not remembered for later. Text that is no number reads as 0, the first item; with
        // three items, 9 is clamped to index 2. A successful change sends "itemselect" even from a
        // layout.
        SelectItem(_wtoi(pstrValue), false, true);
    } else if (name == L"normalimage") {
        SetNormalImage(pstrValue);
    } else if (name == L"hotimage") {
        SetHotImage(pstrValue);
    } else if (name == L"pushedimage") {
        SetPushedImage(pstrValue);
    } else if (name == L"focusedimage") {
        SetFocusedImage(pstrValue);
    } else if (name == L"disabledimage") {
        SetDisabledImage(pstrValue);
    } else if (name == L"dropbox") {
        SetDropBoxAttributeList(pstrValue);
    } else if (name == L"dropboxsize") {
        long v[2];
        ParseNumberList(pstrValue, v, 2);
        // The first number is the width, the second the greatest height: 0 and 200 give a popup as
        // wide as the combo box and at most 200 high.
        SetDropBoxSize(SIZE{v[0], v[1]});
    } else if (name == L"dropbordercolor") {
        SetDropBorderColor(ParseColorValue(pstrValue));
    } else if (name == L"dropbordersize") {
        // A comma marks four separate sides; a single number such as "2" sets all four sides to 2.
        if (wcschr(pstrValue, L',')) {
            SetDropBorderSize(ParseRectValue(pstrValue));
        } else {
            const int size = _wtoi(pstrValue);
            SetDropBorderSize(RECT{size, size, size, size});
        }
    } else if (name == L"dropbkcolor") {
        SetDropBkColor(ParseColorValue(pstrValue));
    } else if (name == L"itemtextpadding") {
        SetItemTextPadding(ParseRectValue(pstrValue));
    } else if (name == L"vscrollbar") {
        // Kept as text for the drop-down body and not passed to the container, so this name never
        // gives the combo box itself a scroll bar. The popup hands it on in OnCreate.
        m_sDropVScrollBar = pstrValue;
    } else if (name == L"hscrollbar") {
        m_sDropHScrollBar = pstrValue;
    } else if (name == L"vscrollbarstyle") {
        m_sDropVScrollBarStyle = pstrValue;
    } else if (name == L"hscrollbarstyle") {
        m_sDropHScrollBarStyle = pstrValue;
    } else if (name == L"mousewheel") {
        SetMouseWheelEnabled(IsTrue(pstrValue));
    } else if (!ApplyListItemAttribute(*this, m_ListInfo, name, pstrValue)) {
        // Reached only when neither the names above nor the list item attributes match, so a name
        // handled earlier hides the container's attribute of the same name.
        CContainerUI::SetAttribute(pstrName, pstrValue);
    }
}

}  // namespace VexaUI
