// The appearance record that a list or combo box lends its items: fonts,
// colours, images, padding, lines and the column rectangles of the header.
#pragma once

#include <windows.h>

#include "ui/core/ImageSpec.h"

namespace VexaUI {

// Columns a header can give; header items beyond these have no column.
const int LIST_MAX_COLUMNS = 64;

struct TListInfo {
    // Constructs the four images only; InitListAppearance sets the rest.
    TListInfo();
    ~TListInfo();
    TListInfo(const TListInfo&) = delete;
    TListInfo& operator=(const TListInfo&) = delete;

    int nColumns;
    RECT rcColumn[LIST_MAX_COLUMNS];  // window coordinates, from the header items
    int nItemHeight;                  // item height; 0: measure the text
    int nFont;
    UINT uTextStyle;  // DrawText flags
    RECT rcTextPadding;
    DWORD dwTextColor;
    DWORD dwBkColor;
    TImageSpec diBk;
    bool bAlternateBk;  // background only on rows with an even paint index
    DWORD dwSelectedTextColor;
    DWORD dwSelectedBkColor;
    TImageSpec diSelected;
    DWORD dwHotTextColor;
    DWORD dwHotBkColor;
    TImageSpec diHot;
    DWORD dwDisabledTextColor;
    DWORD dwDisabledBkColor;
    TImageSpec diDisabled;
    int iHLineSize;  // line under each item, also added to the gap between items
    DWORD dwHLineColor;
    int iVLineSize;  // line between columns
    DWORD dwVLineColor;
    bool bShowHtml;  // tagged item text
    bool bMultiExpandable;
};

// The defaults that lists and combo boxes start with: no columns, item
// height 0, font -1, vertically centred single lines, black text, selected
// 0xFFC1E3FF, hot 0xFFE9F5FF, disabled text 0xFFCCCCCC on white, lines of
// size 0 in 0xFF3C3C3C, no images.
void InitListAppearance(TListInfo& info);

}  // namespace VexaUI
