// A list row that places its children in the owning list's columns, one
// child per column, with vertical lines between the columns.
#pragma once

#include <windows.h>

#include "ui/lists/ListContainerElement.h"

namespace VexaUI {

class CListHBoxElementUI : public CListContainerElementUI {
public:
    CListHBoxElementUI();

    LPCWSTR GetTypeName() const override;
    // This row for "ListHBoxElement", else the container element's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    // Child k fills column k less its padding (and the line width but for
    // the last column); children past the last column keep their places.
    // Without columns every child gets the whole row less its padding;
    // without an owner the container's arrangement.
    void Arrange(RECT rc, bool bNeedInvalidate = true) override;
    // Nothing at all without an owner; else the state background, the lines
    // between the columns and the container's painting.
    bool Paint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;
};

}  // namespace VexaUI
