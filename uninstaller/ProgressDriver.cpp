/*
 * Turns timer ticks into bar and label changes. The worker reports through atomic flags, OnTimer
 * passes them with the bar's width to NextProgressTick and carries out the action that comes back.
 * Begin must run first, as it supplies the controls and starts the timer.
 */
#include "uninstaller/ProgressDriver.h"

#include <cwchar>

#include "ui/core/Control.h"
#include "uninstaller/ProgressRule.h"

void CProgressDriver::Begin(HWND hWnd, VexaUI::CControlUI* bar, VexaUI::CControlUI* percent)
{
    m_bar = bar;
    m_percent = percent;
    m_listDone = false;
    m_shortcutDone = false;
    m_cancelled = false;
    ::SetTimer(hWnd, TIMER_UNINSTALL_PROGRESS, kProgressPeriodMs, nullptr);
}

void CProgressDriver::OnTimer(HWND hWnd)
{
    // A layout without the bar has nothing to show; the worker still runs
    // and the window must still close.
    const int width = m_bar ? m_bar->GetFixedWidth() : kProgressFull;
    // Without a bar the width counts as full, yet both marks still wait for their flags.
    const ProgressTick tick = NextProgressTick(width, m_listDone, m_shortcutDone, m_allDone);
    if (m_percent) {
        wchar_t text[16];
        std::swprintf(text, 16, L"%d%%", tick.percent);
        m_percent->SetText(text);
    }
    switch (tick.action) {
    case ProgressAction::Advance:
    case ProgressAction::Hold:
        if (m_bar) m_bar->SetFixedWidth(tick.width);
        break;
    case ProgressAction::Wait:
        ::KillTimer(hWnd, TIMER_UNINSTALL_PROGRESS);
        break;
    case ProgressAction::Finish:
        ::PostMessageW(hWnd, UM_UNINSTALL_DONE, 0, 0);
        ::KillTimer(hWnd, TIMER_UNINSTALL_PROGRESS);
        break;
    }
}

void CProgressDriver::OnResume(HWND hWnd)
{
    // Otherwise a resume message handled after Cancel would set the timer again.
    if (m_cancelled) return;
    ::KillTimer(hWnd, TIMER_UNINSTALL_PROGRESS);
    ::SetTimer(hWnd, TIMER_UNINSTALL_PROGRESS, kProgressPeriodMs, nullptr);
}

void CProgressDriver::Cancel(HWND hWnd)
{
    m_cancelled = true;
    ::KillTimer(hWnd, TIMER_UNINSTALL_PROGRESS);
}

void CProgressDriver::MarkListDone(HWND hWnd)
{
    m_listDone = true;
    ::PostMessageW(hWnd, UM_RESUME_PROGRESS, 0, 0);
}

void CProgressDriver::MarkShortcutDone(HWND hWnd)
{
    m_shortcutDone = true;
    ::PostMessageW(hWnd, UM_RESUME_PROGRESS, 0, 0);
}

void CProgressDriver::MarkAllDone()
{
    // No message is needed: at a full bar Hold leaves the timer running, so a later tick sees the
    // flag.
    m_allDone = true;
}
