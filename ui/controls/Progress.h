// A label that shows a value between a minimum and a maximum by drawing its
// fore image over the filled part: from the left, or from the bottom.
#pragma once

#include <windows.h>

#include "ui/controls/Label.h"

namespace VexaUI {

class CProgressUI : public CLabelUI {
public:
    CProgressUI();
    ~CProgressUI() override;

    LPCWSTR GetTypeName() const override;
    // This control for "Progress", else the label's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    // Repairs the range (a maximum not above the minimum becomes minimum + 1)
    // and clamps the value, then draws the fore image over the filled part.
    void PaintStateImage(HDC hDC) override;

    bool IsHorizontal() const { return m_bHorizontal; }
    void SetHorizontal(bool bHorizontal = true);
    int GetMinValue() const { return m_nMin; }
    // Stored as given, not checked against the maximum or the value.
    void SetMinValue(int nMin);
    int GetMaxValue() const { return m_nMax; }
    void SetMaxValue(int nMax);
    int GetValue() const { return m_nValue; }
    // Lowered to the maximum, then raised to the minimum.
    void SetValue(int nValue);
    // The image drawn over the filled part (not the control's fore image).
    LPCWSTR GetForeImage() const { return m_diProgressFore.sDrawString.GetData(); }
    void SetForeImage(LPCWSTR pStrImage);
    // The filled part relative to the control's top-left corner, for the
    // current value and range (empty while the range is empty).
    RECT GetFilledRect() const;

protected:
    // (value - minimum) / (maximum - minimum) of a span, in 64 bits; 0 while
    // the range is empty or reversed.
    int PartOf(int span) const;
    // Draws an image into a rectangle relative to the control (nothing into
    // an empty one): the description is parsed first, so that its own "dest"
    // cannot replace the rectangle. False when the image cannot be loaded.
    bool DrawImageAt(HDC hDC, TImageSpec& image, const RECT& rcDest);

    bool m_bHorizontal;
    int m_nMax;
    int m_nMin;
    int m_nValue;
    TImageSpec m_diProgressFore;
};

}  // namespace VexaUI
