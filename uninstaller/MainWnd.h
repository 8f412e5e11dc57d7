// The uninstaller's only window: asks for confirmation, runs the removal on
// one worker thread and shows its progress until it closes itself.
// Same class name as the client's main window, but its own class.
#pragma once

#include <windows.h>

#include "client/services/common/WorkerThreads.h"
#include "ui/core/WindowManager.h"
#include "ui/core/WindowWnd.h"
#include "uninstaller/ProgressDriver.h"

class CMainWnd : public VexaUI::CWindowWnd, public VexaUI::INotifyUI {
public:
    // Sets UninstallWndInstance.
    CMainWnd();
    // Stops a removal still running between two deletions and waits a
    // bounded time for the worker's thread to end; then clears
    // UninstallWndInstance. A stopped worker touches nothing of the window
    // any more, so giving up the wait is safe.
    ~CMainWnd();

    LPCWSTR GetWndClassName() const override;
    UINT GetWndClassStyle() const override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // Rounds the window region by the layout's "roundcorner" size; nothing
    // when that size is 0 or the window is minimised.
    virtual void OnSize();

    void OnNotify(VexaUI::TNotifyMsg& msg) override;

    // "windowinit": confirmation, then the progress timer and the worker.
    // Cancel ends the process at once, before anything was changed. When the
    // worker cannot be started, the bar is stopped where it began, a box
    // says that nothing was removed and the window closes.
    void BeginUninstall();
    // Hides the window and closes it; the entry point's modal loop ends.
    void HideAndClose();

    // For the worker thread, only through the post gate while the worker
    // has not been stopped.
    CProgressDriver& Progress() { return m_progress; }

private:
    LRESULT OnCreate();
    LRESULT OnNcHitTest(LPARAM lParam);

    VexaUI::CWindowManagerUI m_manager;
    CWindowMultiThreadManager m_threads;
    CProgressDriver m_progress;
};

// The one uninstall window, while it exists; the worker reaches the window's
// handle and progress through it.
extern CMainWnd* UninstallWndInstance;

// The title of the window and of every message box of the uninstaller.
extern const wchar_t kUninstallTitle[];
// The box shown when the removal's worker cannot be started.
extern const wchar_t kUninstallNotStarted[];
