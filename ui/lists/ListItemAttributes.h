// The item attributes that a list and a combo box both read from their
// layouts ("itemheight" to "itemshowhtml"). Each owner keeps its own setters,
// which differ in what they repaint or lay out again, so the names are
// mapped once here onto whichever owner's setters.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "ui/core/UIString.h"
#include "ui/core/ValueParsing.h"
#include "ui/lists/ListInfo.h"

namespace VexaUI {

// Applies one shared item attribute to info (height, font, alignment) or
// through owner's item setters; false for any other name. "itemtextpadding"
// stays with the owners: their setters take the padding differently.
template <class Owner>
bool ApplyListItemAttribute(Owner& owner, TListInfo& info, const CUIString& name, LPCWSTR value)
{
    if (name == L"itemheight") {
        info.nItemHeight = _wtoi(value);
    } else if (name == L"itemfont") {
        info.nFont = _wtoi(value);
    } else if (name == L"itemalign") {
        ApplyAlignValue(info.uTextStyle, value);
    } else if (name == L"itemtextcolor") {
        owner.SetItemTextColor(ParseColorValue(value));
    } else if (name == L"itembkcolor") {
        owner.SetItemBkColor(ParseColorValue(value));
    } else if (name == L"itembkimage") {
        owner.SetItemBkImage(value);
    } else if (name == L"itemaltbk") {
        owner.SetAlternateBk(IsTrue(value));
    } else if (name == L"itemselectedtextcolor") {
        owner.SetSelectedItemTextColor(ParseColorValue(value));
    } else if (name == L"itemselectedbkcolor") {
        owner.SetSelectedItemBkColor(ParseColorValue(value));
    } else if (name == L"itemselectedimage") {
        owner.SetSelectedItemImage(value);
    } else if (name == L"itemhottextcolor") {
        owner.SetHotItemTextColor(ParseColorValue(value));
    } else if (name == L"itemhotbkcolor") {
        owner.SetHotItemBkColor(ParseColorValue(value));
    } else if (name == L"itemhotimage") {
        owner.SetHotItemImage(value);
    } else if (name == L"itemdisabledtextcolor") {
        owner.SetDisabledItemTextColor(ParseColorValue(value));
    } else if (name == L"itemdisabledbkcolor") {
        owner.SetDisabledItemBkColor(ParseColorValue(value));
    } else if (name == L"itemdisabledimage") {
        owner.SetDisabledItemImage(value);
    } else if (name == L"itemvlinesize") {
        owner.SetItemVLineSize(_wtoi(value));
    } else if (name == L"itemvlinecolor") {
        owner.SetItemVLineColor(ParseColorValue(value));
    } else if (name == L"itemhlinesize") {
        owner.SetItemHLineSize(_wtoi(value));
    } else if (name == L"itemhlinecolor") {
        owner.SetItemHLineColor(ParseColorValue(value));
    } else if (name == L"itemshowhtml") {
        owner.SetItemShowHtml(IsTrue(value));
    } else {
        return false;
    }
    return true;
}

}  // namespace VexaUI
