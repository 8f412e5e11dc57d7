/*
 * Lays button behaviour over either animation player. HandleEvent turns mouse events into bits of
 * m_uButtonState and calls Activate for a completed click or key press, while PaintBkColor and
 * PaintText read those bits to choose colours. State is settled before a notification goes out
 * through the manager, because its receiver may destroy the button. Events the button does not use
 * up go on to the animation base class.
 */
#include "ui/lists/AnimatedButton.h"

#include "ui/controls/TextEffect.h"
#include "ui/core/Renderer.h"
#include "ui/core/ValueParsing.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {
namespace {

// A range test that relies on the order of the event constants: a new type placed between these
// two counts as a mouse event.
bool IsMouseEvent(int type)
{
    return type >= UIEVENT_MOUSEMOVE && type <= UIEVENT_SCROLLWHEEL;
}

HCURSOR CursorByName(const CUIString& name)
{
    return ::LoadCursorW(nullptr, name == L"arrow" ? IDC_ARROW : IDC_HAND);
}

}  // namespace

template <class TAnimation>
CAnimatedButtonUI<TAnimation>::CAnimatedButtonUI()
    : m_uButtonState(0), m_sCursor(L"hand"), m_dwHotBkColor(0), m_dwHotTextColor(0xFF000000), m_dwPushedTextColor(0)
{
    // DT_VCENTER works only together with DT_SINGLELINE. Inherited members need this-> throughout,
    // because the base class depends on the template parameter.
    this->m_uTextStyle = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
}

template <class TAnimation>
CAnimatedButtonUI<TAnimation>::~CAnimatedButtonUI() = default;

template <class TAnimation>
UINT CAnimatedButtonUI<TAnimation>::GetInputFlags()
{
    UINT flags = this->IsKeyboardEnabled() ? ControlFlagTabStop : 0;
    if (this->IsEnabled()) flags |= ControlFlagCursor;
    return flags;
}

template <class TAnimation>
bool CAnimatedButtonUI<TAnimation>::Activate()
{
    if (!CControlUI::Activate()) return false;
    if (this->m_pManager) this->m_pManager->RaiseNotification(this, L"click");
    return true;
}

template <class TAnimation>
void CAnimatedButtonUI<TAnimation>::SetEnabled(bool bEnable)
{
    CControlUI::SetEnabled(bEnable);
    // Losing the captured bit also cancels a press under way: the later release finds no capture
    // and raises no "click", even if the button has been enabled again by then.
    if (!this->IsEnabled()) m_uButtonState = 0;
}

template <class TAnimation>
void CAnimatedButtonUI<TAnimation>::HandleEvent(TUIEvent& event)
{
    CWindowManagerUI* manager = this->m_pManager;
    // Mouse events of a mouse-disabled button belong to its parent; key and other events still go
    // through the switch below.
    if (!this->IsMouseEnabled() && IsMouseEvent(event.Type)) {
        if (this->m_pParent)
            this->m_pParent->HandleEvent(event);
        else
            TAnimation::HandleEvent(event);
        return;
    }
    const bool inside = ::PtInRect(&this->m_rcItem, event.ptMouse) != FALSE;
    switch (event.Type) {
    case UIEVENT_KEYDOWN:
        // A key activates on the way down and leaves the pushed bit alone, so the pushed colour
        // does not show. Other keys go on to the animation.
        if (this->IsKeyboardEnabled() && this->IsEnabled() && (event.chKey == VK_SPACE || event.chKey == VK_RETURN)) {
            Activate();
            return;
        }
        break;
    case UIEVENT_BUTTONDOWN:
    // Windows sends a double click in place of the second button-down. Treating it as a press lets
    // two quick clicks raise "click" twice.
    case UIEVENT_DBLCLICK:
        if (inside && this->IsEnabled()) {
            m_uButtonState |= ButtonStatePushed | ButtonStateCaptured;
            this->Invalidate();
        }
        return;
    case UIEVENT_MOUSEMOVE:
        // Captured lasts from press to release, while pushed follows the pointer. Press, drag out
        // and release gives no "click"; press, drag out, drag back and release does. Moves without
        // a press change nothing.
        if ((m_uButtonState & ButtonStateCaptured) != 0) {
            if (inside)
                m_uButtonState |= ButtonStatePushed;
            else
                m_uButtonState &= ~ButtonStatePushed;
            this->Invalidate();
        }
        return;
    case UIEVENT_BUTTONUP:
        if ((m_uButtonState & ButtonStateCaptured) != 0) {
            // The state is settled before "click": its receiver may destroy
            // the button, which is not touched afterwards.
            m_uButtonState &= ~(ButtonStatePushed | ButtonStateCaptured);
            this->Invalidate();
            if (inside && this->IsEnabled()) Activate();
        }
        return;
    case UIEVENT_CONTEXTMENU:
        if (this->IsContextMenuUsed() && this->IsEnabled() && manager)
            manager->RaiseNotification(this, L"menu", event.wParam, event.lParam);
        return;
    case UIEVENT_MOUSEENTER:
        if (inside && this->IsEnabled() && (m_uButtonState & ButtonStateHot) == 0) {
            m_uButtonState |= ButtonStateHot;
            this->Invalidate();
        }
        // Settled and handed on before "mouseenter": its receiver may
        // destroy the button, which is not touched afterwards.
        TAnimation::HandleEvent(event);
        if (inside && manager) manager->RaiseNotification(this, L"mouseenter");
        return;
    case UIEVENT_MOUSELEAVE:
        if (inside) {
            // The pointer moved onto a control above this one: keep hearing
            // every change of the hovered control until it really leaves.
            if (manager) manager->AddMouseLeaveListener(this);
            return;
        }
        if (this->IsEnabled() && (m_uButtonState & ButtonStateHot) != 0) {
            m_uButtonState &= ~ButtonStateHot;
            this->Invalidate();
        }
        if (manager) manager->RemoveMouseLeaveListener(this);
        // As for "mouseenter": the notification comes last.
        TAnimation::HandleEvent(event);
        if (manager) manager->RaiseNotification(this, L"mouseleave");
        return;
    case UIEVENT_SETCURSOR:
        ::SetCursor(CursorByName(m_sCursor));
        return;
    default:
        break;
    }
    TAnimation::HandleEvent(event);
}

template <class TAnimation>
void CAnimatedButtonUI<TAnimation>::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName) return;
    if (!pstrValue) pstrValue = L"";
    const CUIString name(pstrName);
    if (name == L"cursor")
        SetCursor(pstrValue);
    else if (name == L"hotbkcolor")
        m_dwHotBkColor = ParseColorValue(pstrValue);
    else if (name == L"hottextcolor")
        m_dwHotTextColor = ParseColorValue(pstrValue);
    else if (name == L"pushedtextcolor")
        m_dwPushedTextColor = ParseColorValue(pstrValue);
    else
        TAnimation::SetAttribute(pstrName, pstrValue);
}

template <class TAnimation>
void CAnimatedButtonUI<TAnimation>::SetCursor(LPCWSTR pstrName)
{
    m_sCursor = pstrName;
    CWindowManagerUI* manager = this->m_pManager;
    if (!this->IsEnabled() || !manager || !manager->GetWindowHandle()) return;
    // GetCursorPos answers in screen coordinates, but m_rcItem is compared in client coordinates
    // of the manager's window.
    POINT pt = {0, 0};
    ::GetCursorPos(&pt);
    ::ScreenToClient(manager->GetWindowHandle(), &pt);
    if (!::PtInRect(&this->m_rcItem, pt)) return;
    // Other names wait for the next cursor request.
    if (m_sCursor == L"arrow" || m_sCursor == L"hand") ::SetCursor(CursorByName(m_sCursor));
}

template <class TAnimation>
void CAnimatedButtonUI<TAnimation>::PaintBkColor(HDC hDC)
{
    const bool enabledLook = this->IsEnabled() || this->m_dwDisabledBkColor == 0;
    // A hot colour of 0 means none is set, and the base class paints. Otherwise the hot colour
    // replaces the base background and is not laid over it.
    if (enabledLook && (m_uButtonState & ButtonStateHot) != 0 && m_dwHotBkColor != 0) {
        CRenderer::FillColor(hDC, this->m_rcItem, this->GetAdjustColor(m_dwHotBkColor));
        return;
    }
    TAnimation::PaintBkColor(hDC);
}

template <class TAnimation>
void CAnimatedButtonUI<TAnimation>::PaintText(HDC hDC)
{
    // The focused and disabled bits are refreshed only here, so GetButtonState reports them as of
    // the last text paint. This comes before the test for empty text, so a button without a label
    // keeps them up to date too.
    if (this->IsFocused())
        m_uButtonState |= ButtonStateFocused;
    else
        m_uButtonState &= ~ButtonStateFocused;
    if (!this->IsEnabled())
        m_uButtonState |= ButtonStateDisabled;
    else
        m_uButtonState &= ~ButtonStateDisabled;
    this->TakeWindowTextColors();
    if (this->m_sText.IsEmpty()) return;

    RECT rc = this->GetTextRect();
    DWORD colour = this->IsEnabled() ? this->m_dwTextColor : this->m_dwDisabledTextColor;
    // Pushed goes before hot, and a colour of 0 passes the choice on. With pushed at 0 and hot at
    // 0xFF000000, a button both pushed and hot draws black text.
    if ((m_uButtonState & ButtonStatePushed) != 0 && m_dwPushedTextColor != 0)
        colour = m_dwPushedTextColor;
    else if ((m_uButtonState & ButtonStateHot) != 0 && m_dwHotTextColor != 0)
        colour = m_dwHotTextColor;

    if (!this->m_bEnableEffect) {
        this->DrawTextInColor(hDC, rc, this->m_sText.GetData(), colour);
        return;
    }
    // GDI+ alone: no gradient, glow, stroke or shadow of the label.
    CUIString text = this->m_sText;
    // The tokens are replaced in a copy, so m_sText keeps them for later paints.
    CWindowManagerUI::ReplaceLanguageTokens(text);
    DrawSolidText(hDC, this->GetFontHandle(), text.GetData(), rc, this->m_uTextStyle, colour,
                  this->m_iTextRenderingHint);
}

// The member definitions live in this source file, so another animation type needs its own line
// here and a matching extern template in the header.
template class CAnimatedButtonUI<CGifAnimUI>;
template class CAnimatedButtonUI<CApngAnimUI>;

}  // namespace VexaUI
