// The native picker a date field opens while it has the focus: a superclass
// of the system date picker laid over the field's visible area. It hands the
// date back when it loses the focus, closes itself and deletes itself when
// its window is gone.
#pragma once

#include <windows.h>

#include "ui/core/WindowWnd.h"

namespace VexaUI {

class CDateTimeUI;
class CWindowManagerUI;

class CDateTimeWnd final : public CWindowWnd {
public:
    CDateTimeWnd();
    ~CDateTimeWnd() = default;

    // Creates the window when needed (a child of the owner's window over its
    // visible area, in its font), sets the owner's date (today's when the
    // owner's text is empty), shows it and gives it the keyboard focus. A
    // window that cannot be created leaves the object without one.
    void Init(CDateTimeUI* pOwner);
    // The owner's rectangle cut by every ancestor's client area; empty when
    // an ancestor is hidden or nothing is left.
    RECT CalcVisibleRect() const;
    // The owner is going away: forget it and destroy the window (which
    // deletes this object), or delete the object when it has no window.
    void CloseForOwner();

    LPCWSTR GetWndClassName() const override;
    LPCWSTR GetBaseWndClassName() const override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // Leaves the manager's native windows, clears the owner's pointer and
    // deletes this object.
    void OnWindowGone(HWND hWnd) override;

private:
    CWindowManagerUI* Manager() const;
    LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam);

    CDateTimeUI* m_pOwner;
    bool m_bCreating;  // inside Init's window creation
    bool m_bClosing;   // the window is being closed: no second close
};

}  // namespace VexaUI
