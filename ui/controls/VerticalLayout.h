// A container that stacks its children from top to bottom: children with a
// height of their own keep it, the others share what is left. An optional
// separator strip along the top or bottom edge lets the user drag the
// layout's height.
#pragma once

#include <windows.h>

#include "ui/controls/LinearLayout.h"

namespace VexaUI {

class CVerticalLayoutUI : public CLinearLayoutUI {
public:
    CVerticalLayoutUI();

    LPCWSTR GetTypeName() const override;
    // This object for "VerticalLayout", else the container's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    // Measures every child, shares the height left among the children that
    // measure 0 (the last one takes the rounding remainder), places them and
    // hands the content size to the scroll bars.
    void Arrange(RECT rc, bool bNeedInvalidate = true) override;
    // "sepheight"; other names go to the linear layout.
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;

    // Above 0: a strip that many pixels high at the bottom edge; below 0: at
    // the top edge; 0: none. No layout request.
    void SetSepHeight(int iHeight);
    int GetSepHeight() const { return m_iSepSize; }
    // The separator strip of the layout's rectangle, or of the rectangle
    // the drag has made so far when bUseNew is set during a drag; it never
    // leaves that rectangle.
    RECT GetThumbRect(bool bUseNew = false) const override;
};

}  // namespace VexaUI
