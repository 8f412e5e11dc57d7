// The slider: thumb geometry, the drag, the wheel and the thumb's pictures.
#include "ui/controls/Slider.h"

#include <cwchar>

#include "ui/controls/Button.h"
#include "ui/controls/ControlImage.h"
#include "ui/core/IntegerClamp.h"
#include "ui/core/ValueParsing.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

// Turns a progress bar into an input control by placing a thumb over it and converting between
// pointer positions and values. GetThumbRect maps the current value to pixels for painting and the
// hand cursor, and ValueAt maps a point back to a value for the press, drag and release. The hot
// and captured bits in m_uButtonState link the steps: a press sets captured, moves and the release
// act only while it is set, and painting picks the thumb picture from both bits. Listeners hear of
// changes through "valuechanged".
CSliderUI::CSliderUI() : m_uButtonState(0), m_szThumb{10, 10}, m_nStep(1), m_bImmMode(false)
{
    m_uTextStyle = DT_CENTER | DT_SINGLELINE;
}

CSliderUI::~CSliderUI() = default;

LPCWSTR CSliderUI::GetTypeName() const
{
    return L"Slider";
}

void* CSliderUI::QueryByName(LPCWSTR pstrName)
{
    // The cast comes before the conversion to void*, so the caller must cast the result back to
    // CSliderUI*. The name comparison is case-sensitive.
    if (pstrName && wcscmp(pstrName, L"Slider") == 0) return static_cast<CSliderUI*>(this);
    return CProgressUI::QueryByName(pstrName);
}

UINT CSliderUI::GetInputFlags()
{
    return IsEnabled() ? (ControlFlagTabStop | ControlFlagCursor) : 0;
}

void CSliderUI::SetEnabled(bool bEnable)
{
    CControlUI::SetEnabled(bEnable);
    // Dropping the captured bit also ends a drag in progress: later moves and the release are then
    // ignored and raise no notification.
    if (!IsEnabled()) m_uButtonState = 0;
}

void CSliderUI::SetThumbSize(int cx, int cy)
{
    m_szThumb.cx = cx;
    m_szThumb.cy = cy;
}

void CSliderUI::SetThumbImage(LPCWSTR pStrImage)
{
    SetControlImage(*this, m_diThumb, pStrImage);
}

void CSliderUI::SetThumbHotImage(LPCWSTR pStrImage)
{
    SetControlImage(*this, m_diThumbHot, pStrImage);
}

void CSliderUI::SetThumbPushedImage(LPCWSTR pStrImage)
{
    SetControlImage(*this, m_diThumbPushed, pStrImage);
}

RECT CSliderUI::GetThumbRect() const
{
    const RECT& rc = m_rcItem;
    RECT thumb;
    if (m_bHorizontal) {
        // The thumb travels the bar's length less its own, so it stays inside at both ends. A 110
        // pixel bar with a 10 pixel thumb leaves 100 pixels of travel.
        thumb.left = PartOf(rc.right - rc.left - m_szThumb.cx) + rc.left;
        thumb.top = (rc.top + rc.bottom - m_szThumb.cy) / 2;
    } else {
        thumb.left = (rc.left + rc.right - m_szThumb.cx) / 2;
        // Vertical bars grow upwards, so the offset is taken from the bottom edge.
        thumb.top = rc.bottom - m_szThumb.cy - PartOf(rc.bottom - rc.top - m_szThumb.cy);
    }
    thumb.right = thumb.left + m_szThumb.cx;
    thumb.bottom = thumb.top + m_szThumb.cy;
    return thumb;
}

int CSliderUI::ValueAt(POINT pt) const
{
    const RECT& rc = m_rcItem;
    // Widened before subtracting, because the distance between two int limits may not fit in an
    // int.
    const long long range = (long long)m_nMax - m_nMin;
    if (m_bHorizontal) {
        const int half = m_szThumb.cx / 2;
        if (pt.x >= rc.right - half) return m_nMax;
        if (pt.x <= rc.left + half) return m_nMin;
        const long long span = (long long)rc.right - rc.left - m_szThumb.cx;
        if (span <= 0) return m_nMin;
        // With a bar from 0 to 110, a 10 pixel thumb and values 0 to 100, x = 55 gives 100 * (55 -
        // 5) / 100 = 50. Subtracting half a thumb makes the pointer stand for the thumb's centre.
        return ClampToInt(range * ((long long)pt.x - rc.left - half) / span + m_nMin);
    }
    const int half = m_szThumb.cy / 2;
    if (pt.y >= rc.bottom - half) return m_nMin;
    if (pt.y <= rc.top + half) return m_nMax;
    const long long span = (long long)rc.bottom - rc.top - m_szThumb.cy;
    if (span <= 0) return m_nMin;
    // Measured from the bottom, the reverse of the y axis, to match GetThumbRect.
    return ClampToInt(range * ((long long)rc.bottom - pt.y - half) / span + m_nMin);
}

void CSliderUI::NotifyValueChanged()
{
    if (m_pManager) m_pManager->RaiseNotification(this, L"valuechanged");
}

void CSliderUI::HandleEvent(TUIEvent& event)
{
    // The range test relies on the mouse events being numbered consecutively between these two
    // constants.
    if (!IsMouseEnabled() && event.Type >= UIEVENT_MOUSEMOVE && event.Type <= UIEVENT_SCROLLWHEEL) {
        if (m_pParent)
            m_pParent->HandleEvent(event);
        else
            CLabelUI::HandleEvent(event);
        return;
    }
    const bool captured = (m_uButtonState & ButtonStateCaptured) != 0;
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
        if (IsEnabled()) {
            m_uButtonState |= ButtonStateCaptured;
            const int value = ValueAt(event.ptMouse);
            // The thumb jumps to the pressed point at once, but listeners are told only on release
            // or, in immediate mode, on a move.
            if (value != m_nValue && value >= m_nMin && value <= m_nMax) m_nValue = value;
            Invalidate();
        }
        return;
    case UIEVENT_BUTTONUP:
        if (captured) {
            // Settled before the notification: its receiver may destroy the
            // slider, which is not touched afterwards.
            m_nValue = ValueAt(event.ptMouse);
            m_uButtonState &= ~ButtonStateCaptured;
            Invalidate();
            NotifyValueChanged();
        }
        return;
    case UIEVENT_CONTEXTMENU:
        return;
    case UIEVENT_SCROLLWHEEL:
        if (event.wParam == 0 || event.wParam == 1) {
            // wParam 0 adds a step and 1 subtracts it. The wide type keeps the negation and the
            // sum from overflowing before the clamp.
            const long long step = event.wParam == 0 ? m_nStep : -(long long)m_nStep;
            SetValue(ClampToInt(m_nValue + step));
            NotifyValueChanged();
            return;
        }
        break;
    case UIEVENT_MOUSEMOVE:
        if (captured) {
            m_nValue = ValueAt(event.ptMouse);
            Invalidate();
            if (m_bImmMode) NotifyValueChanged();
        }
        return;
    case UIEVENT_SETCURSOR: {
        const RECT thumb = GetThumbRect();
        if (IsEnabled() && ::PtInRect(&thumb, event.ptMouse)) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return;
        }
        break;
    }
    case UIEVENT_MOUSEENTER:
        if (::PtInRect(&m_rcItem, event.ptMouse) && IsEnabled() && (m_uButtonState & ButtonStateHot) == 0) {
            m_uButtonState |= ButtonStateHot;
            Invalidate();
        }
        break;
    case UIEVENT_MOUSELEAVE:
        if (::PtInRect(&m_rcItem, event.ptMouse)) {
            // The pointer is still inside the slider, so it keeps its hot state and asks to be
            // told of the next leave.
            if (m_pManager) m_pManager->AddMouseLeaveListener(this);
            return;
        }
        if (IsEnabled() && (m_uButtonState & ButtonStateHot) != 0) {
            m_uButtonState &= ~ButtonStateHot;
            Invalidate();
        }
        if (m_pManager) m_pManager->RemoveMouseLeaveListener(this);
        break;
    default:
        break;
    }
    // Goes straight to the control base, bypassing the event handling of the progress bar and
    // label classes in between.
    CControlUI::HandleEvent(event);
}

void CSliderUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName) return;
    if (!pstrValue) pstrValue = L"";
    const CUIString name(pstrName);
    if (name == L"thumbimage") {
        SetThumbImage(pstrValue);
    } else if (name == L"thumbhotimage") {
        SetThumbHotImage(pstrValue);
    } else if (name == L"thumbpushedimage") {
        SetThumbPushedImage(pstrValue);
    } else if (name == L"thumbsize") {
        long v[2];
        ParseNumberList(pstrValue, v, 2);
        SetThumbSize(int(v[0]), int(v[1]));
    } else if (name == L"step") {
        SetStep(int(std::wcstol(pstrValue, nullptr, 10)));
    } else if (name == L"imm") {
        // Only the exact text "true" switches immediate mode on; other text switches it off.
        SetImmediate(wcscmp(pstrValue, L"true") == 0);
    } else {
        CProgressUI::SetAttribute(pstrName, pstrValue);
    }
}

void CSliderUI::PaintStateImage(HDC hDC)
{
    // Painted first so that the thumb lies on top of the bar.
    CProgressUI::PaintStateImage(hDC);
    RECT thumb = GetThumbRect();
    ::OffsetRect(&thumb, -m_rcItem.left, -m_rcItem.top);
    bool drawn = false;
    if ((m_uButtonState & ButtonStateCaptured) != 0)
        drawn = DrawImageAt(hDC, m_diThumbPushed, thumb);
    else if ((m_uButtonState & ButtonStateHot) != 0)
        drawn = DrawImageAt(hDC, m_diThumbHot, thumb);
    // Also the fallback when the state's picture was not drawn. A captured thumb without a pushed
    // picture gets the normal one, not the hot one.
    if (!drawn) DrawImageAt(hDC, m_diThumb, thumb);
}

}  // namespace VexaUI
