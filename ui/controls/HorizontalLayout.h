// A container that lines its children up from left to right: children with a
// width of their own (or an automatic one) keep it, the others share what is
// left. An optional separator strip along the left or right edge lets the
// user drag the layout's width.
#pragma once

#include <windows.h>

#include "ui/controls/LinearLayout.h"

namespace VexaUI {

class CHorizontalLayoutUI : public CLinearLayoutUI {
public:
    CHorizontalLayoutUI();

    LPCWSTR GetTypeName() const override;
    // This object for "HorizontalLayout", else the container's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    // Measures every child, shares the width left among the stretchable
    // children (the last one takes the rounding remainder), places them and
    // hands the content size to the scroll bars.
    void Arrange(RECT rc, bool bNeedInvalidate = true) override;
    // "sepwidth"; other names go to the linear layout.
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;

    // Above 0: a strip that many pixels wide at the right edge; below 0: at
    // the left edge; 0: none. No layout request.
    void SetSepWidth(int iWidth);
    int GetSepWidth() const { return m_iSepSize; }
    // The separator strip of the layout's rectangle, or of the rectangle the
    // drag has made so far when bUseNew is set during a drag. A separator
    // wider than the layout gives a strip reaching beyond it.
    RECT GetThumbRect(bool bUseNew = false) const override;
};

}  // namespace VexaUI
