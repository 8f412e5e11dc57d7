// The push-button behaviour of the animated buttons, written once over
// either animation player: hot, pushed, captured and focused states, "click"
// on activation, "menu", "mouseenter" and "mouseleave", a hand cursor, hot
// and pushed text colours and a hot background colour. The face is the
// animation; there are no state images, fade or focus border.
#pragma once

#include <windows.h>

#include "ui/controls/Button.h"
#include "ui/lists/ApngAnim.h"
#include "ui/lists/GifAnim.h"

namespace VexaUI {

template <class TAnimation>
class CAnimatedButtonUI : public TAnimation {
public:
    // Text centred on one line; the hot text colour starts black, so the
    // text turns black under the pointer unless "hottextcolor" says otherwise.
    CAnimatedButtonUI();
    ~CAnimatedButtonUI() override;

    // A Tab stop while keyboard-enabled; wants the cursor while enabled.
    UINT GetInputFlags() override;
    // False unless visible and enabled; else raises "click" (when there is a
    // manager) and answers true.
    bool Activate() override;
    // Disabling clears every state bit.
    void SetEnabled(bool bEnable = true) override;
    // Press, drag and release, Space and Enter, hover, context menu and
    // cursor; every other event (and enter and leave after their handling,
    // before their notification) goes to the animation, which keeps its
    // timer.
    void HandleEvent(TUIEvent& event) override;
    // "cursor", "hotbkcolor", "hottextcolor", "pushedtextcolor"; other names
    // go to the animation and from there to the label.
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    // The hot background colour over the whole control while hot (unless
    // disabled with a disabled background colour); else the label's.
    void PaintBkColor(HDC hDC) override;
    // The text in the pushed or hot colour when set, else the normal or
    // disabled one; solid through GDI+ when the label's effect is on.
    void PaintText(HDC hDC) override;

    // "arrow" or "hand" are applied at once when enabled and the pointer is
    // over the button; any other name means the hand at the next request.
    void SetCursor(LPCWSTR pstrName);
    void SetHotTextColor(DWORD dwColor) { m_dwHotTextColor = dwColor; }
    DWORD GetHotTextColor() const { return m_dwHotTextColor; }
    UINT GetButtonState() const { return m_uButtonState; }

protected:
    UINT m_uButtonState;
    CUIString m_sCursor;
    DWORD m_dwHotBkColor;
    DWORD m_dwHotTextColor;
    DWORD m_dwPushedTextColor;
};

extern template class CAnimatedButtonUI<CGifAnimUI>;
extern template class CAnimatedButtonUI<CApngAnimUI>;

}  // namespace VexaUI
