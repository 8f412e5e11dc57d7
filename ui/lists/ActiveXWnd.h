// The child window a windowed ActiveX object lives in. In a layered window it
// is printed into the window's picture at every paint, refreshed every 50 ms,
// with the object's caret drawn blinking on top.
#pragma once

#include <windows.h>

#include "ui/core/WindowWnd.h"

namespace VexaUI {

class CActiveXCtrl;

class CActiveXWnd final : public CWindowWnd {
public:
    // Repaint timer of the window in a layered framework window.
    static const UINT_PTR TIMER_REPAINT = 20;
    static const UINT REPAINT_PERIOD_MS = 50;

    explicit CActiveXWnd(CActiveXCtrl* pOwner);
    // Deleted by the site; the window is gone by then.
    ~CActiveXWnd() = default;

    // Creates the window, invisible-sized, as a child of hWndParent.
    HWND Init(HWND hWndParent);

    LPCWSTR GetWndClassName() const override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // Leaves the manager's native windows; the site deletes this object.
    void OnWindowGone(HWND hWnd) override;

private:
    // Asks the object to run a verb in this window.
    void DoVerb(LONG iVerb);
    // Draws the object's view, and the blinking caret, into the device context.
    void PrintInto(HDC hDC);

    CActiveXCtrl* m_pOwner;
    int m_iTick;
    bool m_bCaretVisible;
};

}  // namespace VexaUI
