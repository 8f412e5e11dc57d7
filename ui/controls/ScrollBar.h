// A windowless scroll bar: two arrow buttons, a rail and a thumb. It keeps a
// position in 0..range, moves it by lines, pages and thumb drags, and calls
// its owner container back so that the container scrolls its children.
#pragma once

#include <windows.h>

#include "ui/controls/ButtonState.h"
#include "ui/core/Control.h"

namespace VexaUI {

class CContainerUI;

// The bar's control timer: auto-repeat of a held button or rail, and the
// moment a thumb drag is applied.
const UINT TIMER_SCROLL_REPEAT = 10;
const UINT SCROLL_REPEAT_PERIOD_MS = 50;

class CScrollBarUI : public CControlUI {
public:
    // A vertical bar 16 pixels wide, range 100, position 0.
    CScrollBarUI();
    ~CScrollBarUI() override;

    LPCWSTR GetTypeName() const override;
    // This bar for "ScrollBar", else the control base's answer.
    void* QueryByName(LPCWSTR pstrName) override;

    // --- Position and range ---
    int GetScrollRange() const { return m_nRange; }
    // A negative range becomes 0; a position beyond it is lowered without a
    // notification; the bar is laid out again.
    void SetScrollRange(int nRange);
    int GetScrollPos() const { return m_nScrollPos; }
    // Clamped to 0..range and raised to the next multiple of a scroll unit
    // above 1. With bNotify and a manager, "scroll" (wParam new position,
    // lParam old) is raised asynchronously and merged while pending.
    void SetScrollPos(int nPos, bool bNotify = true);
    // The scroll unit when it is 2 or more, else the line size.
    int GetLineSize() const;
    // Negative values are ignored.
    void SetLineSize(int nSize);
    int GetScrollUnit() const { return m_nScrollUnit; }
    void SetScrollUnit(int nUnit);
    CContainerUI* GetOwner() const { return m_pOwner; }
    void SetOwner(CContainerUI* pOwner) { m_pOwner = pOwner; }

    // --- Shape ---
    bool IsHorizontal() const { return m_bHorizontal; }
    // A bar without thickness gets 16 pixels across; the owner (or the
    // parent) lays out again.
    void SetHorizontal(bool bHorizontal = true);
    bool IsShowButton1() const { return m_button1.bShown; }
    void SetShowButton1(bool bShow);
    bool IsShowButton2() const { return m_button2.bShown; }
    void SetShowButton2(bool bShow);

    // --- Geometry of the last arrangement (window coordinates); an all-zero
    // thumb means the bar is too short for one ---
    const RECT& GetButton1Rect() const { return m_button1.rc; }
    const RECT& GetButton2Rect() const { return m_button2.rc; }
    const RECT& GetThumbRect() const { return m_thumb.rc; }
    UINT GetButton1State() const { return m_button1.uState; }
    UINT GetButton2State() const { return m_button2.uState; }
    UINT GetThumbState() const { return m_thumb.uState; }

    // --- Colours (0 = none) ---
    void SetButton1Color(DWORD dwColor);
    void SetButton2Color(DWORD dwColor);
    void SetThumbColor(DWORD dwColor);

    // --- Images: an unchanged description that is already loaded is kept;
    // otherwise the cached image is dropped and the bar repainted ---
    void SetButton1NormalImage(LPCWSTR pStrImage);
    void SetButton1HotImage(LPCWSTR pStrImage);
    void SetButton1PushedImage(LPCWSTR pStrImage);
    void SetButton1DisabledImage(LPCWSTR pStrImage);
    void SetButton2NormalImage(LPCWSTR pStrImage);
    void SetButton2HotImage(LPCWSTR pStrImage);
    void SetButton2PushedImage(LPCWSTR pStrImage);
    void SetButton2DisabledImage(LPCWSTR pStrImage);
    void SetThumbNormalImage(LPCWSTR pStrImage);
    void SetThumbHotImage(LPCWSTR pStrImage);
    void SetThumbPushedImage(LPCWSTR pStrImage);
    void SetThumbDisabledImage(LPCWSTR pStrImage);
    void SetRailNormalImage(LPCWSTR pStrImage);
    void SetRailHotImage(LPCWSTR pStrImage);
    void SetRailPushedImage(LPCWSTR pStrImage);
    void SetRailDisabledImage(LPCWSTR pStrImage);
    void SetBkNormalImage(LPCWSTR pStrImage);
    void SetBkHotImage(LPCWSTR pStrImage);
    void SetBkPushedImage(LPCWSTR pStrImage);
    void SetBkDisabledImage(LPCWSTR pStrImage);

    // --- Control base overrides ---
    // Places the buttons and the thumb inside the new rectangle.
    void Arrange(RECT rc, bool bNeedInvalidate = true) override;
    // Stores the flag only: the owner's scroll-bar update lays it out.
    void SetVisible(bool bVisible = true) override;
    // Disabling clears the states of the buttons and the thumb.
    void SetEnabled(bool bEnable = true) override;
    // The owner takes the focus in the bar's place.
    void SetFocus() override;
    void HandleEvent(TUIEvent& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    // Background, bar background image, buttons, thumb, rail grip, border.
    bool Paint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;

    // --- Painting steps ---
    void PaintBk(HDC hDC);
    void PaintButton1(HDC hDC);
    void PaintButton2(HDC hDC);
    void PaintThumb(HDC hDC);
    void PaintRail(HDC hDC);

private:
    enum ImageState { ImageNormal, ImageHot, ImagePushed, ImageDisabled, ImageStateCount };

    // A button or the thumb.
    struct TPart {
        bool bShown;
        RECT rc;
        UINT uState;
        DWORD dwColor;
        TImageSpec images[ImageStateCount];
    };

    void SetPartColor(TPart& part, DWORD dwColor);
    // The image of the state (disabled, else pushed, else hot), falling back
    // to the normal image; drawn into dest (bar-relative) when given.
    void DrawStateImage(HDC hDC, TImageSpec* images, UINT uState, const RECT* dest);
    void PaintPart(HDC hDC, TPart& part);
    // Lays the bar out again at its own rectangle.
    void Rearrange();
    // Places the buttons and the thumb in the current rectangle.
    void LayoutParts();
    void LineUp();
    void LineDown();
    void PageUp();
    void PageDown();
    // Page up or down when the point lies before or after the thumb.
    void PageTowards(POINT pt);
    int Length() const;
    int Thickness() const;

    bool m_bHorizontal;
    int m_nRange;
    int m_nScrollPos;
    int m_nLineSize;
    int m_nScrollUnit;
    CContainerUI* m_pOwner;
    POINT m_ptLastMouse;      // where the thumb was grabbed
    int m_nLastScrollPos;     // the position when the thumb was grabbed
    int m_nLastScrollOffset;  // drag distance as a position change, applied on the timer
    int m_nScrollRepeatDelay;
    TImageSpec m_bkImages[ImageStateCount];
    TPart m_button1;
    TPart m_button2;
    TPart m_thumb;
    TImageSpec m_railImages[ImageStateCount];
};

}  // namespace VexaUI
