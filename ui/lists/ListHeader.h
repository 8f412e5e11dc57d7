// The header row of a list: a horizontal layout of column headers that
// measures the size its columns need.
#pragma once

#include <windows.h>

#include "ui/controls/HorizontalLayout.h"

namespace VexaUI {

class CListHeaderUI : public CHorizontalLayoutUI {
public:
    CListHeaderUI();

    LPCWSTR GetTypeName() const override;
    // This header for "ListHeader", else the horizontal layout's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    // Width: the measured widths of all columns, hidden ones included.
    // Height: the fixed height, else the tallest column but at least the
    // default font's height + 8.
    CUISize MeasureSize(SIZE szAvailable) override;
};

}  // namespace VexaUI
