// The control that shows one text in a rectangle, and the base of every
// text-bearing control: font, colours, DrawText style, padding, tagged text,
// measuring for auto-sized layouts, and an optional GDI+ text with gradient,
// glow, stroke and shadow.
#pragma once

#include <windows.h>

#include "ui/controls/TextEffect.h"
#include "ui/core/Control.h"

namespace VexaUI {

class CLabelUI : public CControlUI {
public:
    CLabelUI();
    ~CLabelUI() override;

    LPCWSTR GetTypeName() const override;
    // This label for "Label", else the control base's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    // Stores the text (repainting when it changed) and measures again at the
    // next MeasureSize, also when the text is unchanged.
    void SetText(LPCWSTR pstrText) override;
    // Mark the size for measuring again, then the base setter.
    void SetFixedWidth(int cx) override;
    void SetFixedHeight(int cy) override;
    // SetFocus and KillFocus set and clear the focused flag without a repaint
    // or a notification; everything else goes to the control base.
    void HandleEvent(TUIEvent& event) override;
    // The label's attributes (align, valign, colours, padding, effect ...);
    // other names go to the control base. The auto-size flags are the
    // control base's, whose setters already repaint only on a change.
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    // The size an auto-sized layout gives the label. Both fixed sizes win
    // outright; otherwise the text is measured on the window's paint DC and
    // the result kept until the text, font, padding, style, tagged mode,
    // fixed size or available size changes.
    CUISize MeasureSize(SIZE szAvailable) override;
    // While disabled, the disabled background colour when set; otherwise the
    // control's normal background.
    void PaintBkColor(HDC hDC) override;
    // The text in the text rectangle: plain, tagged (show-html) or, with the
    // effect, through GDI+.
    void PaintText(HDC hDC) override;

    // --- Text style, font and padding ---
    UINT GetTextStyle() const { return m_uTextStyle; }
    // True: word-wrapped lines (no DT_SINGLELINE, DT_WORDBREAK); false: one
    // line (DT_WORDBREAK kept). Measures again; no repaint.
    void SetMultiLine(bool bMultiLine);
    bool IsMultiLine() const { return (m_uTextStyle & DT_SINGLELINE) == 0; }
    int GetFont() const { return m_iFont; }
    // A font index of the window's tables; -1 is the window's default font.
    void SetFont(int index);
    RECT GetTextPadding() const { return m_rcTextPadding; }
    void SetTextPadding(int left, int top, int right, int bottom);
    // The item rectangle less the text padding.
    RECT GetTextRect() const;
    bool IsShowHtml() const { return m_bShowHtml; }
    void SetShowHtml(bool bShowHtml);

    // --- Colours (0 = the window's default, filled in at the first paint) ---
    DWORD GetTextColor() const { return m_dwTextColor; }
    // A non-zero colour with alpha 0 (six hexadecimal digits) becomes opaque.
    void SetTextColor(DWORD dwTextColor);
    DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
    void SetDisabledTextColor(DWORD dwTextColor);
    DWORD GetDisabledBkColor() const { return m_dwDisabledBkColor; }
    void SetDisabledBkColor(DWORD dwColor);

    // --- GDI+ effect ---
    bool IsEffectEnabled() const { return m_bEnableEffect; }
    void SetEnabledEffect(bool bEnable);
    bool IsLuminousEnabled() const { return m_bEnableLuminous; }
    void SetEnabledLuminous(bool bEnable);
    bool IsStrokeEnabled() const { return m_bEnableStroke; }
    void SetEnabledStroke(bool bEnable);
    bool IsShadowEnabled() const { return m_bEnableShadow; }
    void SetEnabledShadow(bool bEnable);
    float GetLuminousFuzzy() const { return m_fLuminousFuzzy; }
    // The glow's scale-down factor; values below 0.0001 are ignored.
    void SetLuminousFuzzy(float fFuzzy);
    int GetGradientAngle() const { return m_iGradientAngle; }
    void SetGradientAngle(int angle);
    int GetGradientLength() const { return m_iGradientLength; }
    // 0: the height of the text rectangle.
    void SetGradientLength(int length);
    DWORD GetTextColor1() const { return m_dwTextColor2; }
    // The gradient's end colour, stored as given; 0xFFFFFFFF: solid text.
    void SetTextColor1(DWORD dwColor);
    DWORD GetTextShadowColorA() const { return m_dwTextShadowColorA; }
    void SetTextShadowColorA(DWORD dwColor);
    DWORD GetTextShadowColorB() const { return m_dwTextShadowColorB; }
    // 0xFFFFFFFF: a solid shadow of colour A.
    void SetTextShadowColorB(DWORD dwColor);
    DWORD GetStrokeColor() const { return m_dwStrokeColor; }
    // 0: no outline even with the stroke enabled.
    void SetStrokeColor(DWORD dwColor);
    // Offset d at an angle in degrees (-180 to 180; others are ignored),
    // counted from (0, 0): x moves by -d for 0..180 and by +d below 0, y by -d
    // for -90 < angle <= 90 and by +d beyond; -180 keeps x, -90 keeps y.
    void SetShadowOffset(int offset, int angle);
    // The stored offset of the shadow and the glow.
    void GetShadowOffset(float* x, float* y) const;
    int GetTextRenderingHint() const { return m_iTextRenderingHint; }
    // A GDI+ TextRenderingHint (4 = anti-alias).
    void SetTextRenderingHint(int hint);
    // What an effect paint of the text rectangle rcText draws: the string
    // format, rectangles, gradient points and colours, and the glow's sizes.
    TTextEffectPlan GetTextEffectPlan(const RECT& rcText) const;

protected:
    // Replaces text colours of 0 by the window's default colours (once: the
    // colours then stay). Nothing without a manager.
    void TakeWindowTextColors();
    // Draws the text in rc in one colour: tagged with show-html, else plain.
    void DrawTextInColor(HDC hDC, RECT& rc, LPCWSTR pstrText, DWORD dwColor);
    // A state background: HSL-adjusted, an opaque colour over the paint
    // rectangle, a translucent one over the whole item.
    void FillStateColor(HDC hDC, DWORD dwColor);
    // The window font of the label's font index, or null without a manager.
    HFONT GetFontHandle() const;

    DWORD m_dwTextColor;
    DWORD m_dwDisabledTextColor;
    DWORD m_dwDisabledBkColor;
    int m_iFont;
    UINT m_uTextStyle;
    RECT m_rcTextPadding;
    bool m_bShowHtml;

    // The last measurement and what it was made for.
    SIZE m_szAvailableLast;
    SIZE m_cxyMeasured;
    bool m_bNeedEstimateSize;

    bool m_bEnableEffect;
    bool m_bEnableLuminous;
    bool m_bEnableStroke;
    bool m_bEnableShadow;
    float m_fLuminousFuzzy;
    int m_iGradientLength;
    int m_iGradientAngle;
    DWORD m_dwTextColor2;
    DWORD m_dwTextShadowColorA;
    DWORD m_dwTextShadowColorB;
    DWORD m_dwStrokeColor;
    float m_fShadowOffsetX;
    float m_fShadowOffsetY;
    int m_iTextRenderingHint;
};

}  // namespace VexaUI
