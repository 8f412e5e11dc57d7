// Keyboard focus, Tab order, mouse capture and the timers of controls.
#include "ui/core/WindowManager.h"

#include "ui/core/Control.h"

namespace VexaUI {

namespace {

// Windows timer ids handed to controls run through 0 to 254.
const UINT kTimerIdCount = 255;

}  // namespace

void CWindowManagerUI::SetFocusControl(CControlUI* pControl, bool bFocusWnd)
{
    // ::SetFocus sends its window messages before it returns, so handlers may already have run
    // when m_pFocus is compared below.
    if (bFocusWnd && m_hWndPaint && ::GetFocus() != m_hWndPaint && pControl != m_pFocus && !m_bNoActivate)
        ::SetFocus(m_hWndPaint);
    if (pControl == m_pFocus) return;
    if (m_pFocus) {
        CControlUI* old = m_pFocus;
        // The old control is still m_pFocus while it is told of the loss, and the event carries
        // the control that is to follow it.
        SendEvent(old, UIEVENT_KILLFOCUS, pControl, m_ptLastMousePos, 0, 0, 0);
        RaiseNotification(old, L"killfocus", 0, 0, false, true);
        m_pFocus = nullptr;
    }
    if (!pControl) return;
    // A hidden or disabled control, or one of another manager, is refused. The old control has
    // lost the focus by then, so nothing holds it afterwards.
    if (pControl->GetManager() == this && pControl->IsVisible() && pControl->IsEnabled()) {
        m_pFocus = pControl;
        // A Tab stop still to be chosen at the next paint was only a default:
        // a control given the focus before (a click into a window that is
        // just being laid out) keeps it.
        m_bFocusNeeded = false;
        SendEvent(pControl, UIEVENT_SETFOCUS, pControl, m_ptLastMousePos, 0, 0, 0);
        RaiseNotification(pControl, L"setfocus", 0, 0, false, true);
    }
}

void CWindowManagerUI::FocusOnNextPaint(CControlUI* pControl)
{
    if (!m_bNoActivate && m_hWndPaint) ::SetFocus(m_hWndPaint);
    if (!pControl) {
        // Null cancels a pending choice of focus and leaves the current focus control as it is.
        m_bFocusNeeded = false;
        return;
    }
    if (m_pFocus) {
        CControlUI* old = m_pFocus;
        SendEvent(old, UIEVENT_KILLFOCUS, pControl, m_ptLastMousePos, 0, 0, 0);
        RaiseNotification(old, L"killfocus", 0, 0, false, true);
        m_pFocus = nullptr;
    }
    if (m_pRoot) {
        // A backward search from pControl puts m_pFocus on the tab stop before it, or on null if
        // there is none, so that a forward step then lands on pControl. With stops A, B, C and
        // pControl C, it yields B. B gets no focus event, as it is only a starting point.
        TFindTabInfo info = {pControl, nullptr, false, false};
        m_pFocus = m_pRoot->FindControl(TabStopVisitor, &info, FindVisible | FindEnabled | FindSelfFirst);
    }
    m_bFocusNeeded = true;
    if (m_pRoot) m_pRoot->RequestLayout();
}

// Returning null continues the search, returning a control ends it. Going forward, the focus
// control sets bNextIsIt and the next tab stop is the result. Going backward, the result is the
// last stop seen before the focus control. With no focus control the first tab stop is taken.
CControlUI* CWindowManagerUI::TabStopVisitor(CControlUI* pThis, void* pData)
{
    auto* info = static_cast<TFindTabInfo*>(pData);
    if (info->pFocus == pThis) {
        if (info->bForward) info->bNextIsIt = true;
        return info->bForward ? nullptr : info->pLast;
    }
    if ((pThis->GetInputFlags() & ControlFlagTabStop) == 0) return nullptr;
    info->pLast = pThis;
    if (info->bNextIsIt) return pThis;
    if (info->pFocus == nullptr) return pThis;
    return nullptr;
}

bool CWindowManagerUI::SetNextTabControl(bool bForward)
{
    // With an update pending, a forward step is put off: the flag is set and a repaint requested.
    // A backward step is carried out at once.
    if (m_bUpdateNeeded && bForward) {
        m_bFocusNeeded = true;
        if (m_hWndPaint) ::InvalidateRect(m_hWndPaint, nullptr, FALSE);
        return true;
    }
    if (!m_pRoot) {
        m_bFocusNeeded = false;
        return true;
    }
    const UINT flags = FindVisible | FindEnabled | FindSelfFirst;
    TFindTabInfo info1 = {m_pFocus, nullptr, bForward, false};
    CControlUI* pControl = m_pRoot->FindControl(TabStopVisitor, &info1, flags);
    if (!pControl) {
        if (bForward) {
            // No stop follows the focus control, so a second search without a focus control wraps
            // round to the first one.
            TFindTabInfo info2 = {nullptr, nullptr, bForward, false};
            pControl = m_pRoot->FindControl(TabStopVisitor, &info2, flags);
        } else {
            // Wraps backward. With stops A, B, C and the focus on A, nothing precedes A, so the
            // visitor returns null there and the walk goes on to the end, leaving C in pLast.
            pControl = info1.pLast;
        }
    }
    if (pControl) SetFocusControl(pControl, true);
    m_bFocusNeeded = false;
    return true;
}

void CWindowManagerUI::CaptureMouse()
{
    ::SetCapture(m_hWndPaint);
    m_bMouseCapture = true;
}

void CWindowManagerUI::ReleaseMouse()
{
    ::ReleaseCapture();
    m_bMouseCapture = false;
}

// Maps a control's own timer id to a Windows timer id of the paint window. A timer already running
// is refused with false and keeps its interval, while a stopped one is started again under its old
// Windows id.
bool CWindowManagerUI::StartTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse)
{
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        auto* timer = static_cast<TTimerRecord*>(m_aTimers[i]);
        if (timer->pSender == pControl && timer->hWnd == m_hWndPaint && timer->nLocalID == nTimerID) {
            if (!timer->bKilled) return false;
            if (::SetTimer(m_hWndPaint, timer->uWinTimer, uElapse, nullptr) == 0) return false;
            timer->bKilled = false;
            return true;
        }
    }
    // After the counter wraps, skip ids a record of this window still holds
    // (running or kept for re-arming), so no live timer is replaced.
    UINT id = 0;
    bool found = false;
    for (UINT tries = 0; tries < kTimerIdCount && !found; ++tries) {
        // The counter moves on before it is used and wraps from 254 to 0. The search gives up
        // after one full round, when each id is held by a record of this window.
        m_uTimerID = (m_uTimerID + 1) % kTimerIdCount;
        id = m_uTimerID;
        found = true;
        for (int i = 0; i < m_aTimers.GetSize(); ++i) {
            auto* timer = static_cast<TTimerRecord*>(m_aTimers[i]);
            if (timer->hWnd == m_hWndPaint && timer->uWinTimer == id) {
                found = false;
                break;
            }
        }
    }
    if (!found) return false;
    if (::SetTimer(m_hWndPaint, id, uElapse, nullptr) == 0) return false;
    auto* timer = new TTimerRecord{pControl, nTimerID, m_hWndPaint, id, false};
    if (!m_aTimers.Add(timer)) {
        delete timer;
        return false;
    }
    return true;
}

bool CWindowManagerUI::StopTimer(CControlUI* pControl, UINT nTimerID)
{
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        auto* timer = static_cast<TTimerRecord*>(m_aTimers[i]);
        if (timer->pSender == pControl && timer->hWnd == m_hWndPaint && timer->nLocalID == nTimerID &&
            !timer->bKilled) {
            if (::IsWindow(m_hWndPaint)) ::KillTimer(timer->hWnd, timer->uWinTimer);
            // The record is kept so that StartTimer can re-arm it. Its Windows id stays reserved
            // until StopAllTimers or RemoveAllTimers deletes the record.
            timer->bKilled = true;
            return true;
        }
    }
    return false;
}

void CWindowManagerUI::StopAllTimers(CControlUI* pControl)
{
    // Runs from the end because Remove shifts the later entries down; going upward would skip the
    // one after each removal.
    for (int i = m_aTimers.GetSize() - 1; i >= 0; --i) {
        auto* timer = static_cast<TTimerRecord*>(m_aTimers[i]);
        if (timer->pSender != pControl || timer->hWnd != m_hWndPaint) continue;
        if (!timer->bKilled && ::IsWindow(m_hWndPaint)) ::KillTimer(timer->hWnd, timer->uWinTimer);
        delete timer;
        m_aTimers.Remove(i);
    }
}

void CWindowManagerUI::RemoveAllTimers()
{
    for (int i = 0; i < m_aTimers.GetSize(); ++i) {
        auto* timer = static_cast<TTimerRecord*>(m_aTimers[i]);
        if (timer->hWnd == m_hWndPaint && !timer->bKilled && ::IsWindow(m_hWndPaint))
            ::KillTimer(timer->hWnd, timer->uWinTimer);
        delete timer;
    }
    // The array holds plain pointers to records just deleted, so it must be emptied before
    // anything walks it again.
    m_aTimers.Empty();
}

}  // namespace VexaUI
