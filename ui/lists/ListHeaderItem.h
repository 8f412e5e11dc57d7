// One column header of a list: a text with state images and a separator at
// one edge that the user drags to resize the column; a press elsewhere
// notifies "headerclick".
#pragma once

#include <windows.h>

#include "ui/core/Control.h"

namespace VexaUI {

class CListHeaderItemUI : public CControlUI {
public:
    // Minimum width 16, so a drag stops at 17 pixels.
    CListHeaderItemUI();
    ~CListHeaderItemUI() override;

    LPCWSTR GetTypeName() const override;
    // This item for "ListHeaderItem", else the control base's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    // The cursor bit while enabled with a separator.
    UINT GetInputFlags() override;
    // A disabled item is idle at once.
    void SetEnabled(bool bEnable = true) override;
    // Separator drags (press, move, release), "headerclick", hot tracking
    // and the resize cursor.
    void HandleEvent(TUIEvent& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    // With a fixed height the control's answer; without it the fixed width
    // and the default font's height + 8.
    CUISize MeasureSize(SIZE szAvailable) override;
    // The pushed, hot or focused image (the normal one when the state has
    // none or it does not draw), then the separator image or line.
    void PaintStateImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

    bool IsDraggable() const { return m_bDragable; }
    // Turning it off also ends a drag in progress.
    void SetDraggable(bool bDragable);
    // Above 0: a band that wide along the right edge; below 0: along the
    // left edge (never drawn); 0: no separator. No repaint.
    void SetSeparatorWidth(int iWidth);
    int GetSeparatorWidth() const { return m_iSepWidth; }
    // A non-zero colour with alpha 0 is made opaque.
    void SetTextColor(DWORD dwTextColor);
    DWORD GetTextColor() const { return m_dwTextColor; }
    // Stored as given: a colour without alpha still draws the line.
    void SetSeparatorColor(DWORD dwSepColor);
    void SetTextPadding(int left, int top, int right, int bottom);
    RECT GetTextPadding() const { return m_rcTextPadding; }
    void SetFont(int index);
    // Invalidates only when the flag changes.
    void SetShowHtml(bool bShowHtml = true);
    void SetNormalImage(LPCWSTR pStrImage);
    void SetHotImage(LPCWSTR pStrImage);
    void SetPushedImage(LPCWSTR pStrImage);
    void SetFocusedImage(LPCWSTR pStrImage);
    void SetSeparatorImage(LPCWSTR pStrImage);
    UINT GetButtonState() const { return m_uButtonState; }
    // The separator band of the item's rectangle.
    RECT GetSeparatorRect() const;

protected:
    void SetStateImage(TImageSpec& image, LPCWSTR pStrImage);

    POINT m_ptLastMouse;
    bool m_bDragable;
    UINT m_uButtonState;
    int m_iSepWidth;
    DWORD m_dwTextColor;
    DWORD m_dwSepColor;
    int m_iFont;
    UINT m_uTextStyle;
    bool m_bShowHtml;
    RECT m_rcTextPadding;
    TImageSpec m_diNormal;
    TImageSpec m_diHot;
    TImageSpec m_diPushed;
    TImageSpec m_diFocused;
    TImageSpec m_diSep;
};

}  // namespace VexaUI
