// The list appearance record and its defaults.
#include "ui/lists/ListInfo.h"

namespace VexaUI {

// Fills the appearance record in two stages: construction sets neutral values, mostly zeros, and
// InitListAppearance then writes the usable defaults. The second stage assigns every field, so it
// also resets a record already in use.
TListInfo::TListInfo()
    : nColumns(0),
      rcColumn{},
      nItemHeight(0),
      nFont(-1),
      uTextStyle(0),
      rcTextPadding{0, 0, 0, 0},
      dwTextColor(0),
      dwBkColor(0),
      bAlternateBk(false),
      dwSelectedTextColor(0),
      dwSelectedBkColor(0),
      dwHotTextColor(0),
      dwHotBkColor(0),
      dwDisabledTextColor(0),
      dwDisabledBkColor(0),
      iHLineSize(0),
      dwHLineColor(0),
      iVLineSize(0),
      dwVLineColor(0),
      bShowHtml(false),
      bMultiExpandable(false)
{
}

TListInfo::~TListInfo() = default;

void InitListAppearance(TListInfo& info)
{
    info.nColumns = 0;
    // Clears the whole array, not just the columns in use, so no old rectangle shows up when
    // nColumns grows.
    for (RECT& rc : info.rcColumn) rc = RECT{0, 0, 0, 0};
    info.nItemHeight = 0;
    info.nFont = -1;
    info.uTextStyle = DT_VCENTER | DT_SINGLELINE;
    info.rcTextPadding = RECT{0, 0, 0, 0};
    info.dwTextColor = 0xFF000000;
    // Zero means no fill: PaintListItemBackground skips it and leaves what lies beneath visible.
    info.dwBkColor = 0;
    info.diBk.Clear();
    info.bAlternateBk = false;
    info.dwSelectedTextColor = 0xFF000000;
    info.dwSelectedBkColor = 0xFFC1E3FF;
    info.diSelected.Clear();
    info.dwHotTextColor = 0xFF000000;
    info.dwHotBkColor = 0xFFE9F5FF;
    info.diHot.Clear();
    info.dwDisabledTextColor = 0xFFCCCCCC;
    info.dwDisabledBkColor = 0xFFFFFFFF;
    info.diDisabled.Clear();
    info.iHLineSize = 0;
    info.dwHLineColor = 0xFF3C3C3C;
    // At 0, CListHBoxElementUI draws no lines and takes nothing off its cells.
    info.iVLineSize = 0;
    info.dwVLineColor = 0xFF3C3C3C;
    info.bShowHtml = false;
    info.bMultiExpandable = false;
}

}  // namespace VexaUI
