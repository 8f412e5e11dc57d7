// The list's item appearance: its setters and the list's layout attributes.
#include "ui/lists/List.h"

#include <cwchar>

#include "ui/core/ValueParsing.h"
#include "ui/lists/ListHeader.h"
#include "ui/lists/ListItemAttributes.h"

namespace VexaUI {

// Fills the appearance record m_ListInfo that the rows read through GetListAppearance, from layout
// attributes and from direct setter calls. SetAttribute tries the names handled here first, offers
// the rest to ApplyListItemAttribute and passes what that refuses to the vertical layout. Setters
// for colours, images and lines store the value and invalidate the list, while text padding and
// the HTML switch request a new layout. No row is visited here: rows fetch the record again when
// they paint their background or need the item height.
void CListUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName) return;
    // wcscmp and the parsers below need a real string, so a null value counts as an empty one.
    if (!pstrValue) pstrValue = L"";
    const CUIString name(pstrName);
    if (name == L"header") {
        // Hiding needs exactly "false" or "hidden"; other values, the empty one included, show the
        // header.
        m_pHeader->SetVisible(!(wcscmp(pstrValue, L"false") == 0 || wcscmp(pstrValue, L"hidden") == 0));
    } else if (name == L"headerbkimage") {
        m_pHeader->SetBkImage(pstrValue);
    } else if (name == L"scrollselect") {
        SetScrollSelect(IsTrue(pstrValue));
    } else if (name == L"multiexpanding") {
        SetMultiExpanding(IsTrue(pstrValue));
    } else if (name == L"itemvalign") {
        ApplyVAlignValue(m_ListInfo.uTextStyle, pstrValue);
    } else if (name == L"itemendellipsis") {
        if (IsTrue(pstrValue))
            m_ListInfo.uTextStyle |= DT_END_ELLIPSIS;
        else
            m_ListInfo.uTextStyle &= ~UINT(DT_END_ELLIPSIS);
    } else if (name == L"itemmultiline") {
        if (IsTrue(pstrValue)) {
            // DT_SINGLELINE makes DrawText ignore line breaks and so defeats DT_WORDBREAK; it has
            // to go before wrapping can work.
            m_ListInfo.uTextStyle &= ~UINT(DT_SINGLELINE);
            m_ListInfo.uTextStyle |= DT_WORDBREAK;
        } else {
            m_ListInfo.uTextStyle |= DT_SINGLELINE;
        }
    } else if (name == L"itemtextpadding") {
        // The RECT carries four insets here, not a position.
        const RECT rc = ParseRectValue(pstrValue);
        SetItemTextPadding(rc.left, rc.top, rc.right, rc.bottom);
    } else if (!ApplyListItemAttribute(*this, m_ListInfo, name, pstrValue)) {
        CVerticalLayoutUI::SetAttribute(pstrName, pstrValue);
    }
}

void CListUI::SetListImage(TImageSpec& image, LPCWSTR pStrImage)
{
    // Equal text is skipped only while pImageInfo is set; without it the string is stored again
    // and the list repainted.
    if (image.sDrawString == pStrImage && image.pImageInfo) return;
    // Clearing first keeps data belonging to the old string from staying beside the new one.
    image.Clear();
    image.sDrawString = pStrImage;
    Invalidate();
}

void CListUI::SetScrollSelect(bool bScrollSelect)
{
    // No repaint: the flag changes what the wheel does, not how rows look.
    m_bScrollSelect = bScrollSelect;
}

void CListUI::SetItemTextPadding(int left, int top, int right, int bottom)
{
    m_ListInfo.rcTextPadding = RECT{left, top, right, bottom};
    RequestLayout();
}

void CListUI::SetItemTextColor(DWORD dwTextColor)
{
    m_ListInfo.dwTextColor = dwTextColor;
    Invalidate();
}

void CListUI::SetItemBkColor(DWORD dwBkColor)
{
    m_ListInfo.dwBkColor = dwBkColor;
    Invalidate();
}

void CListUI::SetItemBkImage(LPCWSTR pStrImage)
{
    SetListImage(m_ListInfo.diBk, pStrImage);
}

void CListUI::SetAlternateBk(bool bAlternateBk)
{
    m_ListInfo.bAlternateBk = bAlternateBk;
    Invalidate();
}

void CListUI::SetSelectedItemTextColor(DWORD dwTextColor)
{
    m_ListInfo.dwSelectedTextColor = dwTextColor;
    Invalidate();
}

void CListUI::SetSelectedItemBkColor(DWORD dwBkColor)
{
    m_ListInfo.dwSelectedBkColor = dwBkColor;
    Invalidate();
}

void CListUI::SetSelectedItemImage(LPCWSTR pStrImage)
{
    SetListImage(m_ListInfo.diSelected, pStrImage);
}

void CListUI::SetHotItemTextColor(DWORD dwTextColor)
{
    m_ListInfo.dwHotTextColor = dwTextColor;
    Invalidate();
}

void CListUI::SetHotItemBkColor(DWORD dwBkColor)
{
    m_ListInfo.dwHotBkColor = dwBkColor;
    Invalidate();
}

void CListUI::SetHotItemImage(LPCWSTR pStrImage)
{
    SetListImage(m_ListInfo.diHot, pStrImage);
}

void CListUI::SetDisabledItemTextColor(DWORD dwTextColor)
{
    m_ListInfo.dwDisabledTextColor = dwTextColor;
    Invalidate();
}

void CListUI::SetDisabledItemBkColor(DWORD dwBkColor)
{
    m_ListInfo.dwDisabledBkColor = dwBkColor;
    Invalidate();
}

void CListUI::SetDisabledItemImage(LPCWSTR pStrImage)
{
    SetListImage(m_ListInfo.diDisabled, pStrImage);
}

void CListUI::SetItemHLineSize(int iSize)
{
    m_ListInfo.iHLineSize = iSize;
    Invalidate();
}

void CListUI::SetItemHLineColor(DWORD dwLineColor)
{
    m_ListInfo.dwHLineColor = dwLineColor;
    Invalidate();
}

void CListUI::SetItemVLineSize(int iSize)
{
    m_ListInfo.iVLineSize = iSize;
    Invalidate();
}

void CListUI::SetItemVLineColor(DWORD dwLineColor)
{
    m_ListInfo.dwVLineColor = dwLineColor;
    Invalidate();
}

void CListUI::SetItemShowHtml(bool bShowHtml)
{
    if (m_ListInfo.bShowHtml == bShowHtml) return;
    m_ListInfo.bShowHtml = bShowHtml;
    RequestLayout();
}

void CListUI::SetMultiExpanding(bool bMultiExpandable)
{
    // Only the flag is stored: switching it off collapses no row that is already expanded.
    m_ListInfo.bMultiExpandable = bMultiExpandable;
}

}  // namespace VexaUI
