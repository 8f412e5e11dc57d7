// A container that stacks its children from top to bottom: children with a
// height of their own keep it, the others share what is left. An optional
// separator strip along the top or bottom edge lets the user drag the
// layout's height.
#pragma once

#include <windows.h>

#include "ui/controls/Container.h"

namespace VexaUI {

class CVerticalLayoutUI : public CContainerUI {
public:
    CVerticalLayoutUI();

    LPCWSTR GetTypeName() const override;
    // This object for "VerticalLayout", else the container's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    // The resize cursor is asked for while enabled with a separator.
    UINT GetInputFlags() override;
    // Measures every child, shares the height left among the children that
    // measure 0 (the last one takes the rounding remainder), places them and
    // hands the content size to the scroll bars.
    void Arrange(RECT rc, bool bNeedInvalidate = true) override;
    // Separator drags; everything else is the container's.
    void HandleEvent(TUIEvent& event) override;
    // "sepheight", "sepimm"; other names go to the container.
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    // The drag preview, while one is shown, then the container's overlay.
    bool PaintOverlay(HDC hDC, const RECT& rcPaint) override;

    // Above 0: a strip that many pixels high at the bottom edge; below 0: at
    // the top edge; 0: none. No layout request.
    void SetSepHeight(int iHeight);
    int GetSepHeight() const { return m_iSepHeight; }
    // On: the layout is resized at every mouse move of a drag; off: a dark
    // preview follows the mouse and the resize waits for the button release.
    void SetSepImmMode(bool bImmediately);
    bool IsSepImmMode() const { return m_bImmMode; }
    // The separator strip of the layout's rectangle, or of the rectangle
    // the drag has made so far when bUseNew is set during a drag; it never
    // leaves that rectangle.
    RECT GetThumbRect(bool bUseNew = false) const;

private:
    int m_iSepHeight;
    UINT m_uDragState;
    POINT m_ptLastMouse;
    RECT m_rcNewPos;
    bool m_bImmMode;
};

}  // namespace VexaUI
