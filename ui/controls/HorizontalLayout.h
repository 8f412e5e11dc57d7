// A container that lines its children up from left to right: children with a
// width of their own (or an automatic one) keep it, the others share what is
// left. An optional separator strip along the left or right edge lets the
// user drag the layout's width.
#pragma once

#include <windows.h>

#include "ui/controls/Container.h"

namespace VexaUI {

class CHorizontalLayoutUI : public CContainerUI {
public:
    CHorizontalLayoutUI();

    LPCWSTR GetTypeName() const override;
    // This object for "HorizontalLayout", else the container's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    // The resize cursor is asked for while enabled with a separator.
    UINT GetInputFlags() override;
    // Measures every child, shares the width left among the stretchable
    // children (the last one takes the rounding remainder), places them and
    // hands the content size to the scroll bars.
    void Arrange(RECT rc, bool bNeedInvalidate = true) override;
    // Separator drags; everything else is the container's.
    void HandleEvent(TUIEvent& event) override;
    // "sepwidth", "sepimm"; other names go to the container.
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    // The drag preview, while one is shown, then the container's overlay.
    bool PaintOverlay(HDC hDC, const RECT& rcPaint) override;

    // Above 0: a strip that many pixels wide at the right edge; below 0: at
    // the left edge; 0: none. No layout request.
    void SetSepWidth(int iWidth);
    int GetSepWidth() const { return m_iSepWidth; }
    // On: the layout is resized at every mouse move of a drag; off: a dark
    // preview follows the mouse and the resize waits for the button release.
    void SetSepImmMode(bool bImmediately);
    bool IsSepImmMode() const { return m_bImmMode; }
    // The separator strip of the layout's rectangle, or of the rectangle the
    // drag has made so far when bUseNew is set during a drag. A separator
    // wider than the layout gives a strip reaching beyond it.
    RECT GetThumbRect(bool bUseNew = false) const;

private:
    int m_iSepWidth;
    UINT m_uDragState;
    POINT m_ptLastMouse;
    RECT m_rcNewPos;
    bool m_bImmMode;
};

}  // namespace VexaUI
