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
    // Stops a removal still running between two deletions and waits for the
    // worker before anything of the window goes; then clears
    // UninstallWndInstance.
    ~CMainWnd();

    LPCWSTR GetWndClassName() const override;
    UINT GetWndClassStyle() const override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // Rounds the window region by the layout's "roundcorner" size; nothing
    // when that size is 0 or the window is minimised.
    virtual void OnSize();

    void OnNotify(VexaUI::TNotifyMsg& msg) override;

    // "windowinit": confirmation, then the progress timer and the worker.
    // Cancel ends the process at once, before anything was changed.
    void BeginUninstall();
    // Hides the window and closes it; the entry point's modal loop ends.
    void HideAndClose();

    // For the worker thread.
    CProgressDriver& Progress() { return m_progress; }
    // The worker's last act: lets the destructor go on.
    void NotifyWorkerEnded();

private:
    LRESULT OnCreate();
    LRESULT OnNcHitTest(LPARAM lParam);

    VexaUI::CWindowManagerUI m_manager;
    CWindowMultiThreadManager m_threads;
    CProgressDriver m_progress;
    HANDLE m_workerEnded;  // manual-reset, set by the worker as it ends
    bool m_workerStarted = false;
};

// The one uninstall window, while it exists; the worker reaches the window's
// handle and progress through it.
extern CMainWnd* UninstallWndInstance;

// The title of the window and of every message box of the uninstaller.
extern const wchar_t kUninstallTitle[];
