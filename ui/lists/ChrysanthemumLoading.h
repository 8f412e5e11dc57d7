// The busy spinner: spokes round a circle, one in the full spoke colour and
// the others fading, stepping on one position per timer tick, with an
// optional text over them. Drawn in code into a bitmap of its own.
#pragma once

#include <windows.h>

#include "ui/core/Control.h"

namespace Gdiplus {
class Bitmap;
class Graphics;
}

namespace VexaUI {

class CChrysanthemumLoadingUI : public CControlUI {
public:
    CChrysanthemumLoadingUI();
    // Stops the timer and frees the spokes and the bitmap.
    ~CChrysanthemumLoadingUI() override;

    LPCWSTR GetTypeName() const override;
    // This control for "ChrysanthemumLoading", else the base's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    // The base's arrangement, then the spokes again (which steps them on).
    void Arrange(RECT rc, bool bNeedInvalidate = true) override;
    // Starts (shown) or stops (hidden) the timer, then the base's setter.
    void SetVisible(bool bVisible = true) override;
    // Builds the spokes and starts the timer.
    void OnInit() override;
    // Timer 100 steps the spokes on; other timers raise "timer".
    void HandleEvent(TUIEvent& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    // Draws the bitmap unscaled at the top-left corner; nothing while hidden
    // or when no bitmap can be made (a control of size 0). The base layers
    // are not painted.
    bool Paint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;

    // Tick period in ms; restarts the timer when attached to a window.
    void SetInterval(int ms);
    int GetInterval() const { return m_nInterval; }
    // A count of 0 or less is refused and the old count kept.
    void SetSpokeCount(int count);
    int GetSpokeCount() const { return m_nSpokeCount; }
    void SetSpokeColor(DWORD argb);
    DWORD GetSpokeColor() const { return m_dwSpokeColor; }

protected:
    // New angles and colours for the spoke count, then a render.
    void RebuildSpokes();
    // Draws the spokes (and the text) into a new bitmap, one step on.
    void RenderSpokes();
    // Angles and colours for the spoke count; false when they cannot be made.
    bool BuildSpokeArrays();
    void RenderText(Gdiplus::Graphics& graphics, int width, int height);

    int m_nInterval;
    int m_nSpokeCount;
    int m_nThickness;
    int m_nHead;
    int m_nOuterRadius;
    int m_nInnerRadius;
    float m_fCenterX;
    float m_fCenterY;
    DWORD m_dwSpokeColor;
    DWORD* m_pSpokeColors;
    double* m_pSpokeAngles;
    int m_nArraySize;  // spokes the two arrays hold
    UINT m_uTextStyle;
    DWORD m_dwTextColor;
    int m_iFont;
    RECT m_rcTextPadding;
    int m_nTextRenderingHint;
    Gdiplus::Bitmap* m_pBitmap;
};

}  // namespace VexaUI
