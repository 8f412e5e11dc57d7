// Drives the uninstall window's progress bar from its 10 ms timer and hands
// the worker's step results over to the UI thread.
//
// The worker sets a step flag and then posts UM_RESUME_PROGRESS; only the UI
// thread touches the timer. A tick that read a flag as unset and stopped the
// timer therefore always runs before the resume message that follows the
// flag, so the bar can never be left waiting.
#pragma once

#include <windows.h>

#include <atomic>

namespace VexaUI {
class CControlUI;
}

// The timer of the progress bar.
constexpr UINT_PTR TIMER_UNINSTALL_PROGRESS = 4098;
constexpr UINT kProgressPeriodMs = 10;
// Posted by the timer handler to its own window when everything is done.
constexpr UINT UM_UNINSTALL_DONE = 2028;
// Posted by the worker after a step: restart the progress timer.
constexpr UINT UM_RESUME_PROGRESS = 2029;

class CProgressDriver {
public:
    CProgressDriver() = default;
    CProgressDriver(const CProgressDriver&) = delete;
    CProgressDriver& operator=(const CProgressDriver&) = delete;

    // UI thread. Keeps the bar (whose fixed width is the value) and the
    // percentage label, clears the list and shortcut flags and starts the
    // timer on the window.
    void Begin(HWND hWnd, VexaUI::CControlUI* bar, VexaUI::CControlUI* percent);
    // UI thread, on WM_TIMER TIMER_UNINSTALL_PROGRESS: one tick of the rule;
    // when the bar is full and all is done, posts UM_UNINSTALL_DONE.
    void OnTimer(HWND hWnd);
    // UI thread, on UM_RESUME_PROGRESS: restarts the timer.
    void OnResume(HWND hWnd);
    // UI thread: stops the timer for good; the bar stays where it is and
    // later resume messages change nothing.
    void Cancel(HWND hWnd);

    // Worker thread: a step has finished; the flag is set before the window
    // is asked to resume.
    void MarkListDone(HWND hWnd);
    void MarkShortcutDone(HWND hWnd);
    void MarkAllDone();

private:
    VexaUI::CControlUI* m_bar = nullptr;
    VexaUI::CControlUI* m_percent = nullptr;
    std::atomic<bool> m_listDone{false};
    std::atomic<bool> m_shortcutDone{false};
    std::atomic<bool> m_allDone{false};
    bool m_cancelled = false;
};
