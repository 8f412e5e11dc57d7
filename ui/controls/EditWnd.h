// The native window an edit opens while it has the focus: a superclass of
// the system "Edit" class laid over the edit's text area. It copies every
// change back into its edit, closes itself when it loses the keyboard focus
// and deletes itself when its window is gone.
#pragma once

#include <windows.h>

#include "ui/core/WindowWnd.h"

namespace VexaUI {

class CEditUI;
class CWindowManagerUI;

class CEditWnd final : public CWindowWnd {
public:
    CEditWnd();
    // Deletes the brush. Deleted by OnWindowGone, or by the edit when the
    // window could not be created.
    ~CEditWnd();

    // Creates the window as a child of the owner's window over its text
    // area, sets it up from the owner (font, limit, password, text,
    // selection) and gives it the keyboard focus. False when the window
    // could not be created; the object is then intact and the caller
    // deletes it.
    bool CreateNativeEdit(CEditUI* pOwner);
    // The item rectangle less the text padding, cut by every ancestor's
    // client area; empty when an ancestor is hidden or nothing is left.
    RECT CalcEditRect() const;
    // The owner is going away: forget it and destroy the window (which
    // deletes this object).
    void CloseForOwner();

    LPCWSTR GetWndClassName() const override;
    LPCWSTR GetBaseWndClassName() const override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // Repaints the owner, leaves the manager's native windows, clears the
    // owner's pointer and deletes this object.
    void OnWindowGone(HWND hWnd) override;

private:
    CWindowManagerUI* Manager() const;
    void CopyTextBack();
    LRESULT OnCtlColor(HDC hDC);
    LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam);

    CEditUI* m_pOwner;
    HBRUSH m_hBkBrush;
    bool m_bInit;
    bool m_bDrawCaret;
    bool m_bCreating;  // inside CreateNativeEdit's window creation
    bool m_bClosing;   // the window is being closed: no second close
};

}  // namespace VexaUI
