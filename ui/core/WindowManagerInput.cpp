// Window messages turned into events of the controls: mouse tracking,
// hover, capture, keys, the wheel, tooltips, Tab and shortcut keys,
// accelerators, message filters and reflection to native children.
#include "ui/core/WindowManager.h"

#include <windowsx.h>
#include <string.h>
#include <wchar.h>

#include "ui/core/Control.h"
#include "ui/core/DestroyWatch.h"

namespace VexaUI {

namespace {

// The GET_X and GET_Y macros keep the sign of each 16-bit half. With the mouse captured or on a
// monitor left of the primary one, a half of 0xFFFF must come out as -1, not as 65535.
POINT PointFromLParam(LPARAM lParam)
{
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

// toupper of the default locale: only a to z change.
wchar_t UpperAscii(wchar_t ch)
{
    return (ch >= L'a' && ch <= L'z') ? wchar_t(ch - L'a' + L'A') : ch;
}

// Messages reflected to the child window that sent them, at message + 0x2000.
const UINT kReflectOffset = 0x2000;

}  // namespace

// Fills one event on the stack and hands it to the target before returning, so whatever a handler
// does, destroying controls included, has happened when the caller goes on. Target and sender are
// separate because a leave listener is told about another control. A null target is ignored.
void CWindowManagerUI::SendEvent(CControlUI* pTarget, int type, CControlUI* pSender, POINT pt, WPARAM wParam,
                                 LPARAM lParam, WORD wKeyState, WORD chKey)
{
    if (!pTarget) return;
    TUIEvent event = {};
    event.Type = type;
    event.pSender = pSender;
    event.dwTimestamp = ::GetTickCount();
    event.ptMouse = pt;
    event.chKey = chKey;
    event.wKeyState = wKeyState;
    event.wParam = wParam;
    event.lParam = lParam;
    pTarget->DispatchEvent(event);
}

// Builds the key mask for messages that don't bring one in wParam. A key that is down makes the
// SHORT of ::GetKeyState negative, hence the tests below zero. Shift and Ctrl together give 0x4 |
// 0x8 = 0xC.
WORD CWindowManagerUI::GetKeyState()
{
    WORD state = 0;
    if (::GetKeyState(VK_LBUTTON) < 0) state |= MK_LBUTTON;
    if (::GetKeyState(VK_RBUTTON) < 0) state |= MK_RBUTTON;
    if (::GetKeyState(VK_SHIFT) < 0) state |= MK_SHIFT;
    if (::GetKeyState(VK_CONTROL) < 0) state |= MK_CONTROL;
    // Alt is reported as bit 0x20, clear of the four flags above, whose values are 1, 2, 8 and 4.
    if (::GetKeyState(VK_MENU) < 0) state |= 0x20;
    return state;
}

// PtInRect counts the left and top edges but not the right and bottom ones. Of two controls that
// meet at x = 20, only the right one claims a point with x = 20.
CControlUI* CWindowManagerUI::HitTestVisitor(CControlUI* pThis, void* pData)
{
    const POINT* pt = static_cast<const POINT*>(pData);
    return ::PtInRect(&pThis->GetPos(), *pt) ? pThis : nullptr;
}

// Takes client coordinates of the paint window; screen positions must be converted first. The
// visitor gets the address of the by-value parameter, which lives until the search returns.
// Without a root, or without a hit, the result is null.
CControlUI* CWindowManagerUI::FindControlAt(POINT pt) const
{
    if (!m_pRoot) return nullptr;
    return m_pRoot->FindControl(HitTestVisitor, &pt, FindVisible | FindHitTest | FindTopFirst);
}

// Null is refused here because TranslateAccelerator calls the entries without testing them.
bool CWindowManagerUI::AddAccelerator(ITranslateAccelerator* pTranslateAccelerator)
{
    if (!pTranslateAccelerator) return false;
    return m_aTranslateAccelerator.Add(pTranslateAccelerator);
}

bool CWindowManagerUI::RemoveAccelerator(ITranslateAccelerator* pTranslateAccelerator)
{
    const int index = m_aTranslateAccelerator.Find(pTranslateAccelerator);
    if (index < 0) return false;
    return m_aTranslateAccelerator.Remove(index);
}

// Asks the accelerators in list order. A return of 0 (S_OK) means the message was used and ends
// the search, while another value, such as S_FALSE, passes it to the next one.
bool CWindowManagerUI::TranslateAccelerator(MSG* pMsg)
{
    for (int i = 0; i < m_aTranslateAccelerator.GetSize(); ++i) {
        auto* accelerator = static_cast<ITranslateAccelerator*>(m_aTranslateAccelerator[i]);
        if (accelerator->TranslateAccelerator(pMsg) == 0) return true;
    }
    return false;
}

// Null is refused here because HandleWindowMessage calls each filter untested. Order matters: the
// first filter that reports a message as handled keeps it from those behind it.
bool CWindowManagerUI::AddMessageFilter(IMessageFilterUI* pFilter)
{
    if (!pFilter) return false;
    return m_aMessageFilters.Add(pFilter);
}

bool CWindowManagerUI::RemoveMessageFilter(IMessageFilterUI* pFilter)
{
    const int index = m_aMessageFilters.Find(pFilter);
    if (index < 0) return false;
    return m_aMessageFilters.Remove(index);
}

// Finds the control for an Alt shortcut in one walk over the tree. A match sets bPickNext, and the
// first visible control from there on that is no label is returned. With N on a label followed by
// an edit, Alt+N sets the flag at the label, which is passed over, and the edit is picked. This
// relies on the visiting order asked for with FindSelfFirst.
CControlUI* CWindowManagerUI::ShortcutVisitor(CControlUI* pThis, void* pData)
{
    auto* find = static_cast<TFindShortcut*>(pData);
    if (!pThis->IsVisible()) return nullptr;
    // The caller has put find->ch through UpperAscii as well, so both sides compare in upper case.
    // The flag is never cleared again during a walk, so it outlasts hidden controls and further
    // labels.
    if (UpperAscii(pThis->GetShortcut()) == find->ch) find->bPickNext = true;
    // This is a substring test, so a type counts as a label wherever "Label" stands in its name.
    if (wcsstr(pThis->GetTypeName(), L"Label") != nullptr) return nullptr;
    return find->bPickNext ? pThis : nullptr;
}

// Sees a message before it is dispatched. True means it was used up here; false lets it go on to
// its window. The result parameter is left untouched.
bool CWindowManagerUI::PreFilterMessage(UINT uMsg, WPARAM wParam, LPARAM /*lParam*/, LRESULT& /*lRes*/)
{
    switch (uMsg) {
    case WM_KEYDOWN:
        if (wParam != VK_TAB) return false;
        // The focused control decides: a rich edit that wants Tab keeps it.
        if (m_pFocus && m_pFocus->IsVisible() && m_pFocus->IsEnabled() && m_pFocus->IsWantTab()) return false;
        // The state is negative while Shift is held, so Tab alone passes true and Shift+Tab passes
        // false, the two directions of travel.
        SetNextTabControl(::GetKeyState(VK_SHIFT) >= 0);
        return true;
    case WM_SYSKEYDOWN:
        // The focused control is only told about the key. Returning false keeps system keys such
        // as Alt+F4 working.
        if (m_pFocus)
            SendEvent(m_pFocus, UIEVENT_SYSKEY, m_pFocus, m_ptLastMousePos, 0, 0, GetKeyState(), LOWORD(wParam));
        return false;
    case WM_SYSCHAR: {
        if (!m_pRoot) return false;
        // For WM_SYSCHAR, wParam is the character typed with Alt. It is upper-cased so that Alt+n
        // and Alt+N find the same control.
        TFindShortcut find = {UpperAscii(wchar_t(wParam)), false};
        CControlUI* control = m_pRoot->FindControl(ShortcutVisitor, &find, FindEnabled | FindTopFirst | FindSelfFirst);
        if (!control) return false;
        control->SetFocus();
        control->Activate();
        return true;
    }
    default:
        return false;
    }
}

// Offers a message to the managers in m_aPreMessages before it is dispatched; true means it must
// not be dispatched any more. A message for a child window may concern several managers, one for a
// top-level window only the manager of that window.
bool CWindowManagerUI::TranslateThreadMessage(MSG* pMsg)
{
    const LONG_PTR style = ::GetWindowLongPtrW(pMsg->hwnd, GWL_STYLE);
    LRESULT lRes = 0;
    if ((style & WS_CHILD) != 0) {
        // Walks backwards, so that the manager added last is asked first.
        for (int i = m_aPreMessages.GetSize() - 1; i >= 0; --i) {
            auto* manager = static_cast<CWindowManagerUI*>(m_aPreMessages[i]);
            // The manager of the child itself or of one of its ancestors.
            bool mine = false;
            // Climbs from the window that has the message up to the top. For a popup GetParent
            // yields the owner, so the climb can also pass from a popup to the window that owns
            // it.
            for (HWND hWnd = pMsg->hwnd; hWnd && !mine; hWnd = ::GetParent(hWnd))
                mine = manager->GetWindowHandle() == hWnd;
            if (!mine) continue;
            if (manager->TranslateAccelerator(pMsg)) return true;
            // The result is not used: only an accelerator stops a message for a child window. The
            // loop goes on, so managers of windows further out see the message too.
            manager->PreFilterMessage(pMsg->message, pMsg->wParam, pMsg->lParam, lRes);
        }
        return false;
    }
    for (int i = 0; i < m_aPreMessages.GetSize(); ++i) {
        auto* manager = static_cast<CWindowManagerUI*>(m_aPreMessages[i]);
        if (manager->GetWindowHandle() != pMsg->hwnd) continue;
        // Accelerators come first. If one takes the message, PreFilterMessage is not called, so an
        // accelerator that uses Tab keeps the focus from moving. Managers later in the list are
        // not asked.
        return manager->TranslateAccelerator(pMsg) ||
               manager->PreFilterMessage(pMsg->message, pMsg->wParam, pMsg->lParam, lRes);
    }
    return false;
}

// Sends leave to the old control, enter to the new one and then the move, in that order. Each of
// these calls can run handlers that destroy controls, so the pointers are checked again between
// the steps.
void CWindowManagerUI::OnMouseMove(WPARAM wParam, LPARAM lParam)
{
    // A tracking request is used up by the message it brings, so the flag is cleared in
    // OnMouseHover and OnMouseLeave and the next move asks again.
    if (!m_bMouseTracking) {
        TRACKMOUSEEVENT tme = {};
        tme.cbSize = sizeof(tme);
        tme.dwFlags = TME_HOVER | TME_LEAVE;
        tme.hwndTrack = m_hWndPaint;
        // Once a tooltip window exists, its own initial delay sets the hover time; until then
        // m_iHoverTime does.
        tme.dwHoverTime = m_hwndTooltip ? DWORD(::SendMessageW(m_hwndTooltip, TTM_GETDELAYTIME, TTDT_INITIAL, 0))
                                        : DWORD(m_iHoverTime);
        _TrackMouseEvent(&tme);
        m_bMouseTracking = true;
    }
    // Kept because keys, timers and notifications have no position of their own and report this
    // one.
    m_ptLastMousePos = PointFromLParam(lParam);
    CControlUI* control = FindControlAt(m_ptLastMousePos);
    // A control of another manager is not served here, and the hover state stays as it was.
    if (control && control->GetManager() != this) return;

    const WORD keyState = GetKeyState();
    // The receivers of the leave and the enter below may destroy the
    // control under the pointer: it then gets no further event.
    CDestroyWatch watch(control);
    // While the mouse is captured the hover control is frozen: there is no enter or leave until
    // the capture ends, however far the pointer is dragged.
    if (!m_bMouseCapture) {
        if (control != m_pEventHover && m_pEventHover) {
            CControlUI* hover = m_pEventHover;
            CDestroyWatch hoverWatch(hover);
            // Listeners may unregister themselves while they are called, and
            // may destroy other listeners (a control unregisters as it goes):
            // a listener that left the list meanwhile is skipped. Once the
            // control left is gone, the rest get their leave without a sender,
            // as a queued notification of a destroyed control comes.
            const CUIPtrArray listeners = m_aNeedMouseLeaveNeeded;
            for (int i = 0; i < listeners.GetSize(); ++i) {
                auto* listener = static_cast<CControlUI*>(listeners[i]);
                if (m_aNeedMouseLeaveNeeded.Find(listener) < 0) continue;
                SendEvent(listener, UIEVENT_MOUSELEAVE, hoverWatch.Destroyed() ? nullptr : hover, m_ptLastMousePos,
                          wParam, lParam, keyState);
            }
            // The second test matters because a listener may have set off another mouse message
            // that has already changed the hover control.
            if (!hoverWatch.Destroyed() && m_pEventHover == hover)
                SendEvent(hover, UIEVENT_MOUSELEAVE, hover, m_ptLastMousePos, wParam, lParam, keyState);
            // Must be null before the enter step, whose comparison would otherwise be made with
            // the control just left.
            m_pEventHover = nullptr;
            // The tip showing belonged to the control that was left.
            if (m_hwndTooltip) ::SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, FALSE, LPARAM(&m_ToolTip));
        }
        if (watch.Destroyed()) control = nullptr;
        if (control != m_pEventHover && control) {
            // m_pEventHover is set only after the receiver returns and the control still exists,
            // so it can't end up pointing at a control destroyed in its own enter event.
            SendEvent(control, UIEVENT_MOUSEENTER, control, m_ptLastMousePos, wParam, lParam, keyState);
            if (watch.Destroyed())
                control = nullptr;
            else
                m_pEventHover = control;
        }
    }
    // A pressed control gets all moves, even those outside its rectangle, which is what makes
    // dragging work. The control under the pointer gets the move only when nothing is pressed.
    if (m_pEventClick)
        SendEvent(m_pEventClick, UIEVENT_MOUSEMOVE, m_pEventClick, m_ptLastMousePos, wParam, lParam, keyState);
    else if (control)
        SendEvent(control, UIEVENT_MOUSEMOVE, control, m_ptLastMousePos, wParam, lParam, keyState);
}

void CWindowManagerUI::OnButtonDown(WPARAM wParam, LPARAM lParam)
{
    if (!m_bNoActivate) ::SetFocus(m_hWndPaint);
    if (!m_pRoot) return;
    m_ptLastMousePos = PointFromLParam(lParam);
    CControlUI* control = FindControlAt(m_ptLastMousePos);
    if (!control || control->GetManager() != this) return;
    // Set before SetFocus so that the comparison further down can tell whether the press still
    // belongs to this control.
    m_pEventClick = control;
    control->SetFocus();
    // With the capture, the button-up arrives even if the button is released outside the window.
    // WM_LBUTTONUP gives the capture back.
    CaptureMouse();
    // SetFocus may have run handlers that destroyed the control.
    if (m_pEventClick != control) return;
    // The key mask comes from the message itself, not from GetKeyState(), so it doesn't contain
    // the Alt bit.
    SendEvent(control, UIEVENT_BUTTONDOWN, control, m_ptLastMousePos, wParam, lParam, LOWORD(wParam));
}

// Tells the hovered control first and then shows the tip of the control under the pointer. The tip
// text is read after the event, so a handler can still set it there. False is returned only when
// no control lies under the pointer.
bool CWindowManagerUI::OnMouseHover(WPARAM wParam, LPARAM lParam)
{
    // The hover request is spent, so the next mouse move has to arm tracking again.
    m_bMouseTracking = false;
    const POINT pt = PointFromLParam(lParam);
    CControlUI* control = FindControlAt(pt);
    if (!control) return false;
    if (m_pEventHover) SendEvent(m_pEventHover, UIEVENT_MOUSEHOVER, m_pEventHover, pt, wParam, lParam, GetKeyState());
    CUIString text = control->GetToolTip();
    if (text.IsEmpty()) return true;
    ReplaceLanguageTokens(text);
    // Held in a member because m_ToolTip.lpszText points into it, and that structure is sent again
    // by later leave and move handling. A local string would be gone by then.
    m_sToolTipText = text;

    memset(&m_ToolTip, 0, sizeof(m_ToolTip));
    // The size without the reserved member, which older common controls
    // refuse; it differs between 32- and 64-bit builds.
    m_ToolTip.cbSize = TTTOOLINFOW_V2_SIZE;
    // With this flag uId is a window handle. The whole paint window is one single tool whose text
    // and rectangle are replaced for each control, so no tool per control is ever registered.
    m_ToolTip.uFlags = TTF_IDISHWND;
    m_ToolTip.hwnd = m_hWndPaint;
    m_ToolTip.uId = reinterpret_cast<UINT_PTR>(m_hWndPaint);
    m_ToolTip.hinst = m_hInstance;
    m_ToolTip.lpszText = const_cast<LPWSTR>(m_sToolTipText.GetData());
    m_ToolTip.rect = control->GetPos();

    const int width = control->GetToolTipWidth();
    // Created at the first tip that has text and kept until OnClose. The tool has to be added
    // before its text can be updated or the tip activated.
    if (!m_hwndTooltip) {
        m_hwndTooltip =
            ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWndPaint, nullptr, m_hInstance, nullptr);
        if (!m_hwndTooltip) return true;
        ::SendMessageW(m_hwndTooltip, TTM_ADDTOOLW, 0, LPARAM(&m_ToolTip));
        ::SendMessageW(m_hwndTooltip, TTM_SETMAXTIPWIDTH, 0, width);
        m_iTooltipWidth = width;
        ::SendMessageW(m_hwndTooltip, TTM_SETTOOLINFOW, 0, LPARAM(&m_ToolTip));
        ::SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, TRUE, LPARAM(&m_ToolTip));
    }
    // Right after the window was made, the text has been sent and the tip activated above, so only
    // the control is noted.
    if (!m_pLastToolTip) {
        m_pLastToolTip = control;
    } else {
        // The width limit belongs to the tooltip window rather than to a tool, so it is set again
        // when a control asks for another one.
        if (control != m_pLastToolTip || width != m_iTooltipWidth) {
            ::SendMessageW(m_hwndTooltip, TTM_SETMAXTIPWIDTH, 0, width);
            m_iTooltipWidth = width;
        }
        ::SendMessageW(m_hwndTooltip, TTM_SETTOOLINFOW, 0, LPARAM(&m_ToolTip));
        ::SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, TRUE, LPARAM(&m_ToolTip));
    }
    ::SendMessageW(m_hwndTooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(pt.x, pt.y));
    return true;
}

// WM_MOUSELEAVE can come while the pointer is still above the window, for instance over a native
// child. The handler therefore sends a WM_MOUSEMOVE with the real position, or with one outside,
// and OnMouseMove works out who is left or entered.
void CWindowManagerUI::OnMouseLeave()
{
    if (m_hwndTooltip) ::SendMessageW(m_hwndTooltip, TTM_TRACKACTIVATE, FALSE, LPARAM(&m_ToolTip));
    // The flag stays true during the sent move, so that OnMouseMove doesn't start tracking for a
    // pointer that may be gone. It is cleared at the end, and the next real move starts it.
    if (m_bMouseTracking) {
        POINT pt = {0, 0};
        RECT rcWnd = {0, 0, 0, 0};
        ::GetCursorPos(&pt);
        ::GetWindowRect(m_hWndPaint, &rcWnd);
        if (!::IsIconic(m_hWndPaint) && ::GetActiveWindow() == m_hWndPaint && ::PtInRect(&rcWnd, pt)) {
            // WM_NCHITTEST expects screen coordinates, so it is sent before the point is
            // converted. Over a border or caption the move goes out with 0xFFFFFFFF, which reads
            // as the point (-1, -1).
            if (::SendMessageW(m_hWndPaint, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)) == HTCLIENT) {
                ::ScreenToClient(m_hWndPaint, &pt);
                ::SendMessageW(m_hWndPaint, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
            } else {
                ::SendMessageW(m_hWndPaint, WM_MOUSEMOVE, 0, LPARAM(0xFFFFFFFF));
            }
        } else {
            ::SendMessageW(m_hWndPaint, WM_MOUSEMOVE, 0, LPARAM(0xFFFFFFFF));
        }
    }
    m_bMouseTracking = false;
}

// Ends all input in progress while the controls still exist: leave for the hovered control,
// button-up for the pressed one, then loss of focus. The caller returns false afterwards, so
// closing itself continues.
void CWindowManagerUI::OnClose()
{
    const WORD keyState = GetKeyState();
    if (m_pEventHover) SendEvent(m_pEventHover, UIEVENT_MOUSELEAVE, m_pEventHover, m_ptLastMousePos, 0, 0, keyState);
    if (m_pEventClick) SendEvent(m_pEventClick, UIEVENT_BUTTONUP, m_pEventClick, m_ptLastMousePos, 0, 0, keyState);
    SetFocusControl(nullptr, true);
    // Only an active window passes the focus on. A child window gives it to its parent, another
    // window to its owner, and with neither the focus is left alone.
    if (::GetActiveWindow() == m_hWndPaint) {
        HWND hWndParent = ::GetWindow(m_hWndPaint, GW_OWNER);
        if ((::GetWindowLongPtrW(m_hWndPaint, GWL_STYLE) & WS_CHILD) != 0) hWndParent = ::GetParent(m_hWndPaint);
        if (hWndParent) ::SetFocus(hWndParent);
    }
    if (m_hwndTooltip) ::DestroyWindow(m_hwndTooltip);
    // A later hover makes a new tooltip window for a new owner.
    m_hwndTooltip = nullptr;
    // Reset together with the window, so that the next hover starts as if no tip had ever been
    // shown.
    m_pLastToolTip = nullptr;
}

// Makes the control that hosts a native child the focused one when the keyboard focus moves into
// that child. wParam is the window gaining the focus; when it is 0 the focused control stays as it
// is.
void CWindowManagerUI::OnKillFocus(WPARAM wParam)
{
    if (wParam == 0) return;
    // The focus may sit deeper than the direct child. For an edit inside a combo box the climb
    // goes from the edit to the combo box, whose parent is the paint window, and the combo box is
    // looked up.
    HWND hChild = ::GetFocus();
    HWND hParent = hChild ? ::GetParent(hChild) : nullptr;
    // Stop at the top: a focus outside this window has no native child here.
    while (hParent && hParent != m_hWndPaint) {
        hChild = hParent;
        hParent = ::GetParent(hChild);
    }
    if (!hParent || !hChild) return;
    // m_aNativeWindow and m_aNativeWindowControl run in parallel: the same index gives the window
    // and its control, so both must be changed together.
    const int index = m_aNativeWindow.Find(hChild);
    if (index < 0) return;
    auto* control = static_cast<CControlUI*>(m_aNativeWindowControl[index]);
    if (control != m_pFocus) SetFocusControl(control, false);
}

void CWindowManagerUI::OnTimer(WPARAM wParam, LPARAM lParam)
{
    // Only the low 16 bits are compared, so timer ids must stay within 65535 to be found.
    const UINT id = LOWORD(wParam);
    if (id == TIMER_LAYERED_REPAINT) {
        // Invalidate only collects rectangles for a layered window, and no WM_PAINT follows from
        // it. This timer looks for a collected area and starts the painting, through
        // HandleWindowMessage so that the filters see it too.
        if (m_bLayered && !::IsRectEmpty(&m_rcLayeredUpdate) && !::IsIconic(m_hWndPaint)) {
            LRESULT lRes = 0;
            HandleWindowMessage(WM_PAINT, 0, 0, lRes);
        }
        return;
    }
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        auto* timer = static_cast<TTimerRecord*>(m_aTimers[i]);
        if (timer->hWnd == m_hWndPaint && timer->uWinTimer == id && !timer->bKilled) {
            // The control gets its own number for the timer, nLocalID, as wParam instead of the id
            // used with the window.
            SendEvent(timer->pSender, UIEVENT_TIMER, timer->pSender, m_ptLastMousePos, timer->nLocalID, lParam,
                      GetKeyState());
            // Leaves at once: the handler may have changed m_aTimers, so neither the index nor the
            // record may be used again.
            return;
        }
    }
}

// True means the message is finished and lRes is its answer; false leaves it to further
// processing. Many cases send their event and still return false, so the default handling takes
// place as well. Filters come first, then the rules for layered windows, then the main switch.
bool CWindowManagerUI::HandleWindowMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes)
{
    if (!m_hWndPaint) return false;

    // Filters may remove themselves while they are called.
    const CUIPtrArray filters = m_aMessageFilters;
    for (int i = 0; i < filters.GetSize(); ++i) {
        bool handled = false;
        const LRESULT result = static_cast<IMessageFilterUI*>(filters[i])->FilterMessage(uMsg, wParam, lParam, handled);
        if (!handled) continue;
        lRes = result;
        // A filter that takes a mouse message doesn't stop the position from being recorded, since
        // later events report it.
        switch (uMsg) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
            m_ptLastMousePos = PointFromLParam(lParam);
            break;
        // These two messages carry screen coordinates, unlike the ones above, and need converting.
        case WM_CONTEXTMENU:
        case WM_MOUSEWHEEL: {
            POINT pt = PointFromLParam(lParam);
            ::ScreenToClient(m_hWndPaint, &pt);
            m_ptLastMousePos = pt;
            break;
        }
        default:
            break;
        }
        return true;
    }

    // A layered window has no frame of its own: a 0 answer to WM_NCCALCSIZE makes the whole window
    // client area, and the system must not paint a frame over it.
    if (m_bLayered) {
        switch (uMsg) {
        case WM_NCCALCSIZE:
        case WM_NCPAINT:
            lRes = 0;
            return true;
        case WM_NCACTIVATE:
            if (!::IsIconic(m_hWndPaint)) {
                // When wParam is 0 the window is being deactivated, and only a nonzero answer lets
                // that happen.
                lRes = wParam == 0 ? 1 : 0;
                return true;
            }
            break;
        default:
            break;
        }
    }

    switch (uMsg) {
    case WM_SIZE:
        if (m_pFocus)
            SendEvent(m_pFocus, UIEVENT_WINDOWSIZE, m_pFocus, m_ptLastMousePos, wParam, lParam, GetKeyState());
        // The layout itself is put off until OnPaint, so several size changes in a row cost one
        // pass.
        if (m_pRoot) m_pRoot->RequestLayout();
        if (m_bLayered) InvalidateAll();
        lRes = 0;
        return true;
    case WM_KILLFOCUS:
        OnKillFocus(wParam);
        return false;
    case WM_PAINT:
        OnPaint();
        lRes = 0;
        return true;
    case WM_CLOSE:
        OnClose();
        return false;
    case WM_ERASEBKGND:
        // Claims that the background is erased. OnPaint copies a finished picture to the window,
        // and erasing before that would flicker.
        lRes = 1;
        return true;
    case WM_SETCURSOR: {
        if (!m_pRoot || LOWORD(lParam) != HTCLIENT) return false;
        // During a capture the cursor stays as it is, whatever lies under the pointer.
        if (m_bMouseCapture) {
            lRes = 0;
            return true;
        }
        POINT pt = {0, 0};
        ::GetCursorPos(&pt);
        ::ScreenToClient(m_hWndPaint, &pt);
        CControlUI* control = FindControlAt(pt);
        // Only controls that ask for cursor events get one; for the others the default handling
        // sets the cursor.
        if (!control || (control->GetInputFlags() & ControlFlagCursor) == 0) return false;
        SendEvent(control, UIEVENT_SETCURSOR, control, pt, wParam, lParam, GetKeyState());
        lRes = 0;
        return true;
    }
    case WM_MOUSEACTIVATE:
        if (!m_bNoActivate) return false;
        lRes = MA_NOACTIVATE;
        return true;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        if (info) {
            // A limit of 0 leaves the system's value in place, and each dimension stands alone: a
            // minimum of 300 by 0 restricts only the width.
            if (m_szMinWindow.cx > 0) info->ptMinTrackSize.x = m_szMinWindow.cx;
            if (m_szMinWindow.cy > 0) info->ptMinTrackSize.y = m_szMinWindow.cy;
            if (m_szMaxWindow.cx > 0) info->ptMaxTrackSize.x = m_szMaxWindow.cx;
            if (m_szMaxWindow.cy > 0) info->ptMaxTrackSize.y = m_szMaxWindow.cy;
        }
        return false;
    }
    case WM_NOTIFY: {
        lRes = 0;
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // The child's reply to the reflected message becomes the result. WM_NOTIFY is 0x004E, so
        // the child receives 0x204E.
        if (header) lRes = ::SendMessageW(header->hwndFrom, uMsg + kReflectOffset, wParam, lParam);
        return true;
    }
    case WM_CONTEXTMENU: {
        if (!m_pRoot || m_bMouseCapture) return false;
        POINT pt = PointFromLParam(lParam);
        ::ScreenToClient(m_hWndPaint, &pt);
        m_ptLastMousePos = pt;
        if (m_pEventClick) {
            CControlUI* pressed = m_pEventClick;
            SendEvent(pressed, UIEVENT_CONTEXTMENU, pressed, pt, 0, reinterpret_cast<LPARAM>(pressed), GetKeyState());
            m_pEventClick = nullptr;
        }
        return false;
    }
    case WM_KEYDOWN:
        if (!m_pRoot || !m_pFocus) return false;
        // Remembers who got the key-down, so that the key-up goes to the same control even if the
        // key has moved the focus in between.
        m_pEventKey = m_pFocus;
        SendEvent(m_pFocus, UIEVENT_KEYDOWN, m_pFocus, m_ptLastMousePos, wParam, lParam, GetKeyState(), LOWORD(wParam));
        return false;
    case WM_KEYUP: {
        if (!m_pRoot || !m_pEventKey) return false;
        CControlUI* target = m_pEventKey;
        // Cleared before the event is sent, so one key-down is answered by one key-up at most and
        // the handler finds no old target.
        m_pEventKey = nullptr;
        SendEvent(target, UIEVENT_KEYUP, target, m_ptLastMousePos, wParam, lParam, GetKeyState(), LOWORD(wParam));
        return false;
    }
    case WM_CHAR:
        if (!m_pRoot || !m_pFocus) return false;
        SendEvent(m_pFocus, UIEVENT_CHAR, m_pFocus, m_ptLastMousePos, wParam, lParam, GetKeyState(), LOWORD(wParam));
        return false;
    case WM_COMMAND:
        // lParam is 0 for menu items and accelerators, which have no child window to reflect to.
        if (lParam == 0) return false;
        lRes = ::SendMessageW(reinterpret_cast<HWND>(lParam), uMsg + kReflectOffset, wParam, lParam);
        return true;
    case WM_TIMER:
        OnTimer(wParam, lParam);
        return false;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        if (lParam == 0) return false;
        // The reply is the brush the child wants for its background, so it must be passed back as
        // the result.
        lRes = ::SendMessageW(reinterpret_cast<HWND>(lParam), uMsg + kReflectOffset, wParam, lParam);
        return true;
    case WM_MOUSEMOVE:
        if (m_pRoot) OnMouseMove(wParam, lParam);
        return false;
    case WM_LBUTTONDOWN:
        OnButtonDown(wParam, lParam);
        return false;
    case WM_LBUTTONUP: {
        m_ptLastMousePos = PointFromLParam(lParam);
        // Without a recorded press the button went down elsewhere, and no control is waiting for
        // the release.
        if (!m_pEventClick) return false;
        CControlUI* pressed = m_pEventClick;
        // Capture and press are both given up before the event, so that a handler which opens a
        // dialog doesn't run with the mouse still held.
        ReleaseMouse();
        m_pEventClick = nullptr;
        SendEvent(pressed, UIEVENT_BUTTONUP, pressed, m_ptLastMousePos, wParam, lParam, LOWORD(wParam));
        return false;
    }
    // The second press of a double click comes as this message instead of WM_LBUTTONDOWN, so it
    // needs its own focus, capture and record. The button-up that follows undoes them as usual.
    case WM_LBUTTONDBLCLK: {
        if (!m_pRoot) return false;
        if (!m_bNoActivate) ::SetFocus(m_hWndPaint);
        m_ptLastMousePos = PointFromLParam(lParam);
        CControlUI* control = FindControlAt(m_ptLastMousePos);
        if (!control || control->GetManager() != this) return false;
        CaptureMouse();
        // Recorded first, so that a receiver that destroys the control makes
        // the manager forget it.
        m_pEventClick = control;
        SendEvent(control, UIEVENT_DBLCLICK, control, m_ptLastMousePos, 0, 0, LOWORD(wParam));
        return false;
    }
    // Works like the left button but takes no capture, so WM_RBUTTONUP has none to release.
    case WM_RBUTTONDOWN: {
        if (!m_pRoot) return false;
        if (!m_bNoActivate) ::SetFocus(m_hWndPaint);
        m_ptLastMousePos = PointFromLParam(lParam);
        CControlUI* control = FindControlAt(m_ptLastMousePos);
        if (!control || control->GetManager() != this) return false;
        // Recorded first, as for the left button.
        m_pEventClick = control;
        control->SetFocus();
        if (m_pEventClick != control) return false;
        SendEvent(control, UIEVENT_RBUTTONDOWN, control, m_ptLastMousePos, wParam, lParam, LOWORD(wParam));
        return false;
    }
    case WM_RBUTTONUP: {
        m_ptLastMousePos = PointFromLParam(lParam);
        if (!m_pEventClick) return false;
        CControlUI* pressed = m_pEventClick;
        m_pEventClick = nullptr;
        SendEvent(pressed, UIEVENT_RBUTTONUP, pressed, m_ptLastMousePos, wParam, lParam, LOWORD(wParam));
        return false;
    }
    case WM_MOUSEWHEEL: {
        // The wheel is ignored while the focus is in a native child or in another window.
        if (!m_pRoot || ::GetFocus() != m_hWndPaint) return false;
        POINT pt = PointFromLParam(lParam);
        ::ScreenToClient(m_hWndPaint, &pt);
        m_ptLastMousePos = pt;
        CControlUI* control = FindControlAt(pt);
        if (!control || control->GetManager() != this) return false;
        const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
        // Only the direction is passed on: a delta of 120 gives 0 and one of -120 gives 1. The
        // mouse move sent afterwards updates the hover, as scrolling may have put another control
        // under a resting pointer.
        SendEvent(control, UIEVENT_SCROLLWHEEL, control, pt, delta < 0 ? 1 : 0, lParam, GetKeyState());
        ::SendMessageW(m_hWndPaint, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
        return false;
    }
    case WM_MOUSEHOVER:
        if (!m_pRoot) return false;
        if (!OnMouseHover(wParam, lParam)) return false;
        lRes = 0;
        return true;
    case WM_MOUSELEAVE:
        if (m_pRoot) OnMouseLeave();
        return false;
    case WM_PRINTCLIENT:
        OnPrintClient(reinterpret_cast<HDC>(wParam), lParam);
        return false;
    case UM_ASYNC_NOTIFY:
        OnAsyncNotify();
        return false;
    default:
        return false;
    }
}

}  // namespace VexaUI
