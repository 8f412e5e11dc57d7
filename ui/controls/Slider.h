// A progress bar with a draggable thumb: the mouse and the wheel set the
// value, reported with "valuechanged".
#pragma once

#include <windows.h>

#include "ui/controls/Progress.h"

namespace VexaUI {

class CSliderUI : public CProgressUI {
public:
    CSliderUI();
    ~CSliderUI() override;

    LPCWSTR GetTypeName() const override;
    // This control for "Slider", else the progress bar's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    // A Tab stop that wants the cursor while enabled; else 0.
    UINT GetInputFlags() override;
    // Disabling clears the hot and captured state.
    void SetEnabled(bool bEnable = true) override;
    // The drag (with "valuechanged" while moving only when immediate), the
    // wheel, the hand cursor over the thumb and the hot state.
    void HandleEvent(TUIEvent& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    // The progress bar, then the thumb's picture for the state.
    void PaintStateImage(HDC hDC) override;

    // The thumb in window coordinates, placed by the value; at the minimum
    // while the range is empty.
    RECT GetThumbRect() const;
    SIZE GetThumbSize() const { return m_szThumb; }
    void SetThumbSize(int cx, int cy);
    int GetStep() const { return m_nStep; }
    // The change per wheel notch.
    void SetStep(int nStep) { m_nStep = nStep; }
    bool IsImmediate() const { return m_bImmMode; }
    // "valuechanged" for every move of a drag, not only at the release.
    void SetImmediate(bool bImmediate) { m_bImmMode = bImmediate; }
    LPCWSTR GetThumbImage() const { return m_diThumb.sDrawString.GetData(); }
    void SetThumbImage(LPCWSTR pStrImage);
    LPCWSTR GetThumbHotImage() const { return m_diThumbHot.sDrawString.GetData(); }
    void SetThumbHotImage(LPCWSTR pStrImage);
    LPCWSTR GetThumbPushedImage() const { return m_diThumbPushed.sDrawString.GetData(); }
    void SetThumbPushedImage(LPCWSTR pStrImage);
    // The hot (0x08) and captured (0x40) bits.
    UINT GetSliderState() const { return m_uButtonState; }

    // The value a pointer at pt stands for: the ends within half a thumb of
    // the edges, linear in between.
    int ValueAt(POINT pt) const;

private:
    void NotifyValueChanged();

    UINT m_uButtonState;
    SIZE m_szThumb;
    int m_nStep;
    bool m_bImmMode;
    TImageSpec m_diThumb;
    TImageSpec m_diThumbHot;
    TImageSpec m_diThumbPushed;
};

}  // namespace VexaUI
