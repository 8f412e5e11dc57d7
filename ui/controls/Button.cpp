// The push button: state machine, fade timer, state images, colours and
// cursor.
#include "ui/controls/Button.h"

#include <cwchar>

#include "ui/controls/ControlImage.h"
#include "ui/core/Renderer.h"
#include "ui/core/ValueParsing.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

namespace {

// A range test, so it depends on the mouse events being numbered together, from UIEVENT_MOUSEMOVE
// up to UIEVENT_SCROLLWHEEL.
bool IsMouseEvent(int type)
{
    return type >= UIEVENT_MOUSEMOVE && type <= UIEVENT_SCROLLWHEEL;
}

// Only "arrow" gives the arrow; any other name, the empty one included, gives the hand.
HCURSOR CursorByName(const CUIString& name)
{
    return ::LoadCursorW(nullptr, name == L"arrow" ? IDC_ARROW : IDC_HAND);
}

}  // namespace

// A colour of 0 means not set, and painting then falls through to the next choice. Fade alpha is
// the weight of the normal image: 255 shows it alone, 0 shows the hot image alone. A delta of 0
// turns fading off.
CButtonUI::CButtonUI()
    : m_uButtonState(0),
      m_sCursor(L"hand"),
      m_dwHotBkColor(0),
      m_dwHotTextColor(0),
      m_dwHotBorderColor(0),
      m_dwPushedTextColor(0),
      m_dwFocusedTextColor(0),
      m_dwFocusedBkColor(0),
      m_uFadeAlpha(255),
      m_uFadeAlphaDelta(0)
{
    m_uTextStyle = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
}

CButtonUI::~CButtonUI() = default;

LPCWSTR CButtonUI::GetTypeName() const
{
    return L"Button";
}

// The match is exact and case-sensitive. A null or different name goes on to the base class.
void* CButtonUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"Button") == 0) return static_cast<CButtonUI*>(this);
    return CLabelUI::QueryByName(pstrName);
}

UINT CButtonUI::GetInputFlags()
{
    UINT flags = IsKeyboardEnabled() ? ControlFlagTabStop : 0;
    if (IsEnabled()) flags |= ControlFlagCursor;
    return flags;
}

// Shared by the mouse and keyboard paths. When the base class refuses, no "click" is raised. The
// receiver may destroy the button, so callers must not touch members after this returns.
bool CButtonUI::Activate()
{
    if (!CControlUI::Activate()) return false;
    if (m_pManager) m_pManager->RaiseNotification(this, L"click");
    return true;
}

void CButtonUI::SetEnabled(bool bEnable)
{
    CControlUI::SetEnabled(bEnable);
    // Dropping every bit also ends a press in progress: without the captured bit, a later
    // button-up raises no "click". The test asks IsEnabled again rather than trusting the
    // argument.
    if (!IsEnabled()) m_uButtonState = 0;
}

// The timer moves the alpha from wherever it stands, so a pointer that leaves halfway through a
// fade reverses it without a jump.
void CButtonUI::StartFade()
{
    if (m_uFadeAlphaDelta > 0 && m_pManager) m_pManager->StartTimer(this, ButtonFadeTimerId, ButtonFadeTimerPeriod);
}

void CButtonUI::HandleEvent(TUIEvent& event)
{
    // With the mouse switched off, the parent gets the event in place of the button, and the base
    // class only when there is no parent. Other events, such as keys and timers, carry on below.
    if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
        if (m_pParent)
            m_pParent->HandleEvent(event);
        else
            CLabelUI::HandleEvent(event);
        return;
    }
    // Press, release, enter and leave all rely on this test against the item rectangle, not on the
    // event type alone.
    const bool inside = ::PtInRect(&m_rcItem, event.ptMouse) != FALSE;
    switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
        Invalidate();
        break;
    case UIEVENT_KEYDOWN:
        if (IsVisible() && IsKeyboardEnabled() && IsEnabled() &&
            (event.chKey == VK_SPACE || event.chKey == VK_RETURN)) {
            // Returns straight away because the "click" receiver may have destroyed the button.
            Activate();
            return;
        }
        break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
        if (inside && IsEnabled()) {
            // Captured records that the press began here; pushed records that the pointer is over
            // the button during that press. Only captured survives dragging outside.
            m_uButtonState |= ButtonStatePushed | ButtonStateCaptured;
            Invalidate();
        }
        return;
    case UIEVENT_MOUSEMOVE:
        // Dragging out lifts the button and dragging back in pushes it again, as long as the press
        // began here. Moves without a captured press change nothing.
        if ((m_uButtonState & ButtonStateCaptured) != 0) {
            if (inside)
                m_uButtonState |= ButtonStatePushed;
            else
                m_uButtonState &= ~ButtonStatePushed;
            Invalidate();
        }
        return;
    case UIEVENT_BUTTONUP:
        if ((m_uButtonState & ButtonStateCaptured) != 0) {
            // The state is settled before "click": its receiver may destroy
            // the button, which is not touched afterwards.
            m_uButtonState &= ~(ButtonStatePushed | ButtonStateCaptured);
            Invalidate();
            // A release outside ends the press without a click, which lets the user cancel by
            // dragging away.
            if (inside && IsEnabled()) Activate();
        }
        return;
    case UIEVENT_CONTEXTMENU:
        if (IsContextMenuUsed() && IsEnabled() && m_pManager)
            m_pManager->RaiseNotification(this, L"menu", event.wParam, event.lParam);
        return;
    case UIEVENT_MOUSEENTER: {
        if (inside && IsEnabled() && (m_uButtonState & ButtonStateHot) == 0) {
            m_uButtonState |= ButtonStateHot;
            Invalidate();
        }
        // StartFade follows the hot bit because the timer handler reads that bit to choose its
        // direction.
        StartFade();
        // Settled and handed on before "mouseenter": its receiver may
        // destroy the button, which is not touched afterwards.
        CWindowManagerUI* manager = m_pManager;
        // The manager was copied to a local beforehand, so no member is read once the base class
        // has handled the event.
        CLabelUI::HandleEvent(event);
        if (inside && manager) manager->RaiseNotification(this, L"mouseenter");
        return;
    }
    case UIEVENT_MOUSELEAVE: {
        if (inside) {
            // The pointer moved onto a control above this one: keep hearing
            // every change of the hovered control until it really leaves.
            if (m_pManager) m_pManager->AddMouseLeaveListener(this);
            return;
        }
        // The hot bit is cleared only on a real leave, so passing under another control does not
        // start the fade back to normal.
        if (IsEnabled() && (m_uButtonState & ButtonStateHot) != 0) {
            m_uButtonState &= ~ButtonStateHot;
            Invalidate();
        }
        CWindowManagerUI* manager = m_pManager;
        if (manager) manager->RemoveMouseLeaveListener(this);
        StartFade();
        // As for "mouseenter": the notification comes last.
        CLabelUI::HandleEvent(event);
        if (manager) manager->RaiseNotification(this, L"mouseleave");
        return;
    }
    case UIEVENT_SETCURSOR:
        ::SetCursor(CursorByName(m_sCursor));
        return;
    case UIEVENT_TIMER:
        // Timers with another id are left to the base class.
        if (event.wParam != ButtonFadeTimerId) break;
        // Compared before the step is applied, so the 8-bit value never
        // wraps past 0 or 255.
        if ((m_uButtonState & ButtonStateHot) != 0) {
            // Hot moves the alpha down towards 0. With a delta of 50 it runs 255, 205, 155, 105,
            // 55, 5; then 5 is not above 50, so it is set to 0 and the timer stops.
            if (m_uFadeAlphaDelta > 0 && m_uFadeAlpha > m_uFadeAlphaDelta) {
                m_uFadeAlpha = BYTE(m_uFadeAlpha - m_uFadeAlphaDelta);
            } else {
                m_uFadeAlpha = 0;
                if (m_pManager) m_pManager->StopTimer(this, ButtonFadeTimerId);
            }
        } else {
            // Not hot moves it up towards 255. With a delta of 50 the limit is 205, so 200 still
            // steps to 250, and the next tick sets 255 and stops the timer.
            if (m_uFadeAlphaDelta > 0 && m_uFadeAlpha < 255 - m_uFadeAlphaDelta) {
                m_uFadeAlpha = BYTE(m_uFadeAlpha + m_uFadeAlphaDelta);
            } else {
                m_uFadeAlpha = 255;
                if (m_pManager) m_pManager->StopTimer(this, ButtonFadeTimerId);
            }
        }
        Invalidate();
        return;
    default:
        break;
    }
    CLabelUI::HandleEvent(event);
}

void CButtonUI::SetStateImage(TImageSpec& image, LPCWSTR pStrImage)
{
    SetControlImage(*this, image, pStrImage);
}

void CButtonUI::SetNormalImage(LPCWSTR pStrImage)
{
    SetStateImage(m_diNormal, pStrImage);
}

void CButtonUI::SetHotImage(LPCWSTR pStrImage)
{
    SetStateImage(m_diHot, pStrImage);
}

void CButtonUI::SetHotForeImage(LPCWSTR pStrImage)
{
    SetStateImage(m_diHotFore, pStrImage);
}

void CButtonUI::SetPushedImage(LPCWSTR pStrImage)
{
    SetStateImage(m_diPushed, pStrImage);
}

void CButtonUI::SetFocusedImage(LPCWSTR pStrImage)
{
    SetStateImage(m_diFocused, pStrImage);
}

void CButtonUI::SetDisabledImage(LPCWSTR pStrImage)
{
    SetStateImage(m_diDisabled, pStrImage);
}

// Cuts one picture into five equal columns, in the order normal, pushed, hot, focused, disabled.
// It runs again at each state image paint, so the rectangles follow the image info current at that
// time.
void CButtonUI::ApplyFiveStatusColumns()
{
    if (m_sFiveStatusImage.IsEmpty()) return;
    TImageSpec* images[5] = {&m_diNormal, &m_diPushed, &m_diHot, &m_diFocused, &m_diDisabled};
    for (int i = 0; i < 5; ++i) {
        TImageSpec& image = *images[i];
        // A state image set on its own since then keeps its own source.
        if (image.sDrawString != m_sFiveStatusImage.GetData()) continue;
        // Called with a null device context for the sake of pImageInfo, which is read next. An
        // image without info keeps its old rectangle.
        DrawImage(nullptr, image);
        if (!image.pImageInfo) continue;
        // A picture 100 wide and 20 high gives columns of 20, so pushed (i = 1) takes x from 20 to
        // 40. The division rounds down: at a width of 103 the last 3 pixels go unused.
        const int column = image.pImageInfo->nX / 5;
        image.rcBmpPart = RECT{column * i, 0, column * (i + 1), image.pImageInfo->nY};
    }
}

void CButtonUI::SetFiveStatusImage(LPCWSTR pStrImage)
{
    TImageSpec* images[5] = {&m_diNormal, &m_diPushed, &m_diHot, &m_diFocused, &m_diDisabled};
    for (TImageSpec* image : images) {
        // Clearing first drops settings left from an earlier image, so all five specs start out
        // alike.
        image->Clear();
        image->sDrawString = pStrImage;
        DrawImage(nullptr, *image);
    }
    // Must be stored before the columns are applied, since ApplyFiveStatusColumns compares each
    // image's source with this string.
    m_sFiveStatusImage = pStrImage;
    ApplyFiveStatusColumns();
    const TImageRecord* info = m_diNormal.pImageInfo;
    // Only a floating button with neither dimension set takes its size from the picture: one
    // column wide and the full height. One given dimension is enough to prevent this.
    if (info && m_bFloat && m_cxyFixed.cx == 0 && m_cxyFixed.cy == 0) {
        m_cxyFixed.cx = info->nX / 5;
        m_cxyFixed.cy = info->nY;
    }
    Invalidate();
}

void CButtonUI::SetCursorName(LPCWSTR pstrName)
{
    m_sCursor = pstrName;
    ApplyCursor();
}

// Shows a changed cursor at once if the pointer already rests on the button, rather than waiting
// for the next UIEVENT_SETCURSOR.
void CButtonUI::ApplyCursor()
{
    if (!IsEnabled() || !m_pManager || !m_pManager->GetWindowHandle()) return;
    POINT pt = {0, 0};
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_pManager->GetWindowHandle(), &pt);
    // The position was converted to client coordinates of the manager's window, to be compared
    // with m_rcItem.
    if (!::PtInRect(&m_rcItem, pt)) return;
    // Other names wait for the next cursor request.
    if (m_sCursor == L"arrow" || m_sCursor == L"hand") ::SetCursor(CursorByName(m_sCursor));
}

void CButtonUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName) return;
    // A null value is treated as empty text, so the setters and parsers below never receive null
    // from here.
    if (!pstrValue) pstrValue = L"";
    const CUIString name(pstrName);
    if (name == L"normalimage") {
        SetNormalImage(pstrValue);
    } else if (name == L"hotimage") {
        SetHotImage(pstrValue);
    } else if (name == L"pushedimage") {
        SetPushedImage(pstrValue);
    } else if (name == L"focusedimage") {
        SetFocusedImage(pstrValue);
    } else if (name == L"disabledimage") {
        SetDisabledImage(pstrValue);
    } else if (name == L"foreimage") {
        SetForeImage(pstrValue);
    } else if (name == L"hotforeimage") {
        SetHotForeImage(pstrValue);
    } else if (name == L"fivestatusimage") {
        SetFiveStatusImage(pstrValue);
    } else if (name == L"fadedelta") {
        // Text that does not start with a number reads as 0, which turns fading off.
        SetFadeDelta(BYTE(std::wcstol(pstrValue, nullptr, 10)));
    } else if (name == L"hotbkcolor") {
        SetHotBkColor(ParseColorValue(pstrValue));
    } else if (name == L"hottextcolor") {
        SetHotTextColor(ParseColorValue(pstrValue));
    } else if (name == L"hotbordercolor") {
        SetHotBorderColor(ParseColorValue(pstrValue));
    } else if (name == L"pushedtextcolor") {
        SetPushedTextColor(ParseColorValue(pstrValue));
    } else if (name == L"focusedtextcolor") {
        SetFocusedTextColor(ParseColorValue(pstrValue));
    } else if (name == L"focusedbkcolor") {
        SetFocusedBkColor(ParseColorValue(pstrValue));
    } else if (name == L"cursor") {
        SetCursorName(pstrValue);
    } else {
        // Names not handled here go to the base class, so label attributes work on a button too.
        CLabelUI::SetAttribute(pstrName, pstrValue);
    }
}

// Picks one colour in the order disabled, focused, hot, then the caller's fallback. The disabled
// colour is taken even when it is 0; a final 0 means the ordinary background is painted.
void CButtonUI::PaintStateBackground(HDC hDC, DWORD dwSelectedBkColor)
{
    DWORD colour = 0;
    if (!IsEnabled()) {
        colour = m_dwDisabledBkColor;
    } else if (IsFocused() && m_dwFocusedBkColor != 0) {
        colour = m_dwFocusedBkColor;
    } else if ((m_uButtonState & ButtonStateHot) != 0 && m_dwHotBkColor != 0) {
        colour = m_dwHotBkColor;
    } else {
        colour = dwSelectedBkColor;
    }
    if (colour != 0)
        FillStateColor(hDC, colour);
    else
        CControlUI::PaintBkColor(hDC);
}

void CButtonUI::PaintBkColor(HDC hDC)
{
    PaintStateBackground(hDC, 0);
}

bool CButtonUI::DrawFaded(HDC hDC, TImageSpec& image, BYTE fade)
{
    // Without a fade delta the image keeps the uFade it already has.
    if (m_uFadeAlphaDelta > 0) image.uFade = fade;
    return DrawImage(hDC, image);
}

// Also covers the fade back after the pointer has left. At an alpha of 205 the hot image is drawn
// first with 50, then the normal image over it with 205.
void CButtonUI::PaintNormalImage(HDC hDC)
{
    if (m_uFadeAlphaDelta == 0) {
        DrawImage(hDC, m_diNormal);
        return;
    }
    if (m_uFadeAlpha == 255) {
        DrawFaded(hDC, m_diNormal, 255);
        return;
    }
    DrawFaded(hDC, m_diHot, BYTE(255 - m_uFadeAlpha));
    DrawFaded(hDC, m_diNormal, m_uFadeAlpha);
}

void CButtonUI::PaintStateImage(HDC hDC)
{
    // The event handler sets only the pushed, captured and hot bits, so focus and enabled state
    // are brought up to date here before the tests below.
    m_uButtonState = WithLiveFocusAndEnabled(*this, m_uButtonState);
    ApplyFiveStatusColumns();

    if ((m_uButtonState & ButtonStateDisabled) != 0) {
        // DrawImage's result decides the fallback: a state without a drawable image shows the
        // normal one.
        if (!DrawImage(hDC, m_diDisabled)) PaintNormalImage(hDC);
    } else if ((m_uButtonState & ButtonStatePushed) != 0) {
        if (!DrawImage(hDC, m_diPushed)) DrawImage(hDC, m_diNormal);
    } else if ((m_uButtonState & ButtonStateHot) != 0) {
        if (m_uFadeAlphaDelta > 0) {
            if (m_uFadeAlpha == 0) {
                DrawFaded(hDC, m_diHot, 255);
            } else {
                // The reverse order of PaintNormalImage: while the button is hot, the hot image
                // goes on top as its weight grows.
                DrawFaded(hDC, m_diNormal, m_uFadeAlpha);
                DrawFaded(hDC, m_diHot, BYTE(255 - m_uFadeAlpha));
            }
        } else if (!DrawImage(hDC, m_diHot)) {
            DrawImage(hDC, m_diNormal);
        }
        // A hot foreground image that was drawn replaces the ordinary foreground; otherwise the
        // last line of the function draws that one.
        if (DrawImage(hDC, m_diHotFore)) return;
    } else if ((m_uButtonState & ButtonStateFocused) != 0) {
        if (!DrawImage(hDC, m_diFocused)) PaintNormalImage(hDC);
    } else {
        PaintNormalImage(hDC);
    }
    DrawImage(hDC, m_diFore);
}

void CButtonUI::PaintTextInColor(HDC hDC, DWORD dwColor)
{
    if (m_sText.IsEmpty()) return;
    RECT rc = GetTextRect();
    if (m_bEnableEffect) {
        // Tokens are replaced in a copy, so m_sText keeps them for the next paint.
        CUIString text = m_sText;
        CWindowManagerUI::ReplaceLanguageTokens(text);
        DrawSolidText(hDC, GetFontHandle(), text.GetData(), rc, m_uTextStyle, dwColor, m_iTextRenderingHint);
        return;
    }
    DrawTextInColor(hDC, rc, m_sText.GetData(), dwColor);
}

void CButtonUI::PaintText(HDC hDC)
{
    m_uButtonState = WithLiveFocusAndEnabled(*this, m_uButtonState);
    TakeWindowTextColors();

    // Pushed comes before hot and hot before focused, and each counts only if its colour is set. A
    // pushed button without a pushed colour can therefore still show the hot one.
    DWORD colour = IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor;
    if ((m_uButtonState & ButtonStatePushed) != 0 && m_dwPushedTextColor != 0)
        colour = m_dwPushedTextColor;
    else if ((m_uButtonState & ButtonStateHot) != 0 && m_dwHotTextColor != 0)
        colour = m_dwHotTextColor;
    else if ((m_uButtonState & ButtonStateFocused) != 0 && m_dwFocusedTextColor != 0)
        colour = m_dwFocusedTextColor;
    PaintTextInColor(hDC, colour);
}

void CButtonUI::PaintBorder(HDC hDC)
{
    // A hot colour on its own is not a border.
    if (m_dwBorderColor == 0 && m_dwFocusBorderColor == 0) return;
    // A set focus border colour wins over the hot colour while the button has the focus.
    const bool focusColour = IsFocused() && m_dwFocusBorderColor != 0;
    if (focusColour || (m_uButtonState & ButtonStateHot) == 0 || m_dwHotBorderColor == 0) {
        CControlUI::PaintBorder(hDC);
        return;
    }
    // The base class paints with m_dwBorderColor, so the hot colour is swapped in for one call.
    // Without the restore, it would stay as the ordinary border colour.
    const DWORD saved = m_dwBorderColor;
    m_dwBorderColor = m_dwHotBorderColor;
    CControlUI::PaintBorder(hDC);
    m_dwBorderColor = saved;
}

}  // namespace VexaUI
