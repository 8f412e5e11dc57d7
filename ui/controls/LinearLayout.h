// What the horizontal and vertical layouts share: an optional separator strip
// on one edge that the user drags to resize the layout along its axis. The
// derived layouts arrange their children and say where the strip lies.
#pragma once

#include <windows.h>

#include "ui/controls/Container.h"

namespace VexaUI {

class CLinearLayoutUI : public CContainerUI {
public:
    // The resize cursor is asked for while enabled with a separator.
    UINT GetInputFlags() override;
    // Separator drags; everything else is the container's.
    void HandleEvent(TUIEvent& event) override;
    // "sepimm"; other names go to the container.
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    // The drag preview, while one is shown, then the container's overlay.
    bool PaintOverlay(HDC hDC, const RECT& rcPaint) override;

    // On: the layout is resized at every mouse move of a drag; off: a dark
    // preview follows the mouse and the resize waits for the button release.
    void SetSepImmMode(bool bImmediately);
    bool IsSepImmMode() const { return m_bImmMode; }
    // The separator strip of the layout's rectangle, or of the rectangle the
    // drag has made so far when bUseNew is set during a drag.
    virtual RECT GetThumbRect(bool bUseNew = false) const = 0;

protected:
    // bVertical: the separator resizes the height, else the width.
    explicit CLinearLayoutUI(bool bVertical);

    // Strip size: above 0 on the far edge (right, bottom), below 0 on the
    // near edge (left, top), 0 for none.
    int m_iSepSize;
    UINT m_uDragState;
    RECT m_rcNewPos;

private:
    const bool m_bVertical;
    POINT m_ptLastMouse;
    bool m_bImmMode;
};

}  // namespace VexaUI
