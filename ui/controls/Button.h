// The push button: a label that tracks the mouse and keyboard into a hot,
// pushed and focused state, paints an image per state (with an optional
// normal/hot cross-fade on a timer), colours its text, background and border
// per state, shows a hand cursor and raises "click" when activated.
#pragma once

#include <windows.h>

#include "ui/controls/ButtonState.h"
#include "ui/controls/Label.h"

namespace VexaUI {

// The control-local id and period of the fade timer.
const UINT ButtonFadeTimerId = 11;
const UINT ButtonFadeTimerPeriod = 30;

class CButtonUI : public CLabelUI {
public:
    CButtonUI();
    ~CButtonUI() override;

    LPCWSTR GetTypeName() const override;
    // This button for "Button", else the label's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    // A Tab stop while keyboard-enabled; wants the cursor while enabled.
    UINT GetInputFlags() override;
    // False unless visible and enabled; else raises "click" (when there is a
    // manager) and answers true.
    bool Activate() override;
    // Disabling clears every state bit; the fade position is kept.
    void SetEnabled(bool bEnable = true) override;
    // The state machine: press, drag and release, Space and Enter, hover,
    // context menu, cursor and the fade timer. Every notification comes
    // after the button has settled: a receiver may destroy it.
    void HandleEvent(TUIEvent& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    // Focused or hot background colour when set, else the normal one;
    // disabled: the disabled background colour when set.
    void PaintBkColor(HDC hDC) override;
    // The image of the state (disabled, pushed, hot, focused, normal, each
    // falling back as the button's rules say), then the fore image.
    void PaintStateImage(HDC hDC) override;
    // The text in the state's colour (pushed, hot, focused, then normal or
    // disabled), solid through GDI+ when the effect is on.
    void PaintText(HDC hDC) override;
    // The control border, in the hot border colour while hot; a hot colour
    // alone draws no border.
    void PaintBorder(HDC hDC) override;

    UINT GetButtonState() const { return m_uButtonState; }

    // --- Images (an unchanged, loaded description is left alone) ---
    LPCWSTR GetNormalImage() const { return m_diNormal.sDrawString.GetData(); }
    void SetNormalImage(LPCWSTR pStrImage);
    LPCWSTR GetHotImage() const { return m_diHot.sDrawString.GetData(); }
    void SetHotImage(LPCWSTR pStrImage);
    LPCWSTR GetHotForeImage() const { return m_diHotFore.sDrawString.GetData(); }
    void SetHotForeImage(LPCWSTR pStrImage);
    LPCWSTR GetPushedImage() const { return m_diPushed.sDrawString.GetData(); }
    void SetPushedImage(LPCWSTR pStrImage);
    LPCWSTR GetFocusedImage() const { return m_diFocused.sDrawString.GetData(); }
    void SetFocusedImage(LPCWSTR pStrImage);
    LPCWSTR GetDisabledImage() const { return m_diDisabled.sDrawString.GetData(); }
    void SetDisabledImage(LPCWSTR pStrImage);
    // One picture of five equal columns: normal, pushed, hot, focused and
    // disabled. A floating button without a fixed size takes one column's
    // size.
    void SetFiveStatusImage(LPCWSTR pStrImage);

    // --- State colours (0: not set; stored only, no repaint) ---
    void SetHotBkColor(DWORD dwColor) { m_dwHotBkColor = dwColor; }
    DWORD GetHotBkColor() const { return m_dwHotBkColor; }
    void SetHotTextColor(DWORD dwColor) { m_dwHotTextColor = dwColor; }
    DWORD GetHotTextColor() const { return m_dwHotTextColor; }
    void SetHotBorderColor(DWORD dwColor) { m_dwHotBorderColor = dwColor; }
    DWORD GetHotBorderColor() const { return m_dwHotBorderColor; }
    void SetPushedTextColor(DWORD dwColor) { m_dwPushedTextColor = dwColor; }
    DWORD GetPushedTextColor() const { return m_dwPushedTextColor; }
    void SetFocusedTextColor(DWORD dwColor) { m_dwFocusedTextColor = dwColor; }
    DWORD GetFocusedTextColor() const { return m_dwFocusedTextColor; }
    void SetFocusedBkColor(DWORD dwColor) { m_dwFocusedBkColor = dwColor; }
    DWORD GetFocusedBkColor() const { return m_dwFocusedBkColor; }

    // --- Fade between the normal and the hot image ---
    // The step per 30 ms tick, kept in 8 bits; 0 turns fading off.
    void SetFadeDelta(BYTE uDelta) { m_uFadeAlphaDelta = uDelta; }
    BYTE GetFadeDelta() const { return m_uFadeAlphaDelta; }
    // 255: all normal, 0: all hot.
    BYTE GetFadeAlpha() const { return m_uFadeAlpha; }

    // "arrow" gives the arrow cursor, any other name the hand. Applied at
    // once when enabled and the pointer is over the button.
    void SetCursorName(LPCWSTR pstrName);
    CUIString GetCursorName() const { return m_sCursor; }

protected:
    // Sets an image description by the button's rule: nothing when unchanged
    // and loaded, else cleared, stored and repainted.
    void SetStateImage(TImageSpec& image, LPCWSTR pStrImage);
    // Draws with the fade value written first when fading is on.
    bool DrawFaded(HDC hDC, TImageSpec& image, BYTE fade);
    // The normal case of the state image: the normal image, or the
    // cross-fade from the hot one.
    void PaintNormalImage(HDC hDC);
    // Gives every image still showing the five-state picture its column
    // again: a reloaded description is parsed afresh, which drops it.
    void ApplyFiveStatusColumns();
    // Draws text in a chosen colour: GDI+ with the effect, else plain or
    // tagged.
    void PaintTextInColor(HDC hDC, DWORD dwColor);
    // The button's background rule with the option's selected colour slot.
    void PaintStateBackground(HDC hDC, DWORD dwSelectedBkColor);
    void ApplyCursor();
    void StartFade();

    UINT m_uButtonState;
    CUIString m_sCursor;
    DWORD m_dwHotBkColor;
    DWORD m_dwHotTextColor;
    DWORD m_dwHotBorderColor;
    DWORD m_dwPushedTextColor;
    DWORD m_dwFocusedTextColor;
    DWORD m_dwFocusedBkColor;
    BYTE m_uFadeAlpha;
    BYTE m_uFadeAlphaDelta;
    TImageSpec m_diNormal;
    TImageSpec m_diHot;
    TImageSpec m_diHotFore;
    TImageSpec m_diPushed;
    TImageSpec m_diFocused;
    TImageSpec m_diDisabled;
    CUIString m_sFiveStatusImage;  // the five-state description, or empty
};

}  // namespace VexaUI
