// The thin wrapper around one native window from which every window of the
// framework and the programs derives: class registration, creation, message
// routing to a virtual handler, the modal loop and small conveniences.
#pragma once

#include <windows.h>

namespace VexaUI {

class CControlUI;

class CWindowWnd {
public:
    CWindowWnd();
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWND() const { return m_hWnd; }

    // Registers the class when needed and creates the window with this
    // object as creation parameter; null on failure.
    HWND CreateAt(HWND hwndParent, LPCWSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y, int cx, int cy,
                  HMENU hMenu = nullptr);
    HWND Create(HWND hwndParent, LPCWSTR pstrName, DWORD dwStyle, DWORD dwExStyle, RECT rc, HMENU hMenu = nullptr);
    bool RegisterWindowClass();
    bool RegisterSuperclass();

    // Nothing for a window that is gone.
    void Show(bool bShow = true, bool bTakeFocus = true);
    // Shows the window and runs a message loop until it is gone or WM_QUIT
    // arrives. The owner is disabled meanwhile if it was enabled, and enabled
    // again only then; the focus goes back to the window that had it (else
    // the owner). Returns the modal result.
    int ShowModal();
    int ShowModalEx(bool bShow, bool bTakeFocus);
    // Stores the result and posts WM_CLOSE; nothing for a window that is gone.
    // In the window's own modal loop that WM_CLOSE comes next, before
    // anything queued earlier: an answered box returns its answer first.
    void Close(int nRet = 0);
    // Centres over the owner (or the work area), kept inside the work area.
    void CenterWindow();
    // Loads the icon resource at the large and the small size and sets both.
    void SetIcon(UINT nRes);
    int GetModalResult() const { return m_nModalResult; }

    LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
    // Puts the saved window procedure back when the window was subclassed.
    void Unsubclass();

    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ControlProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // The virtual operations keep their order.
    virtual LPCWSTR GetWndClassName() const = 0;
    // A system class to superclass, or null for a plain class.
    virtual LPCWSTR GetBaseWndClassName() const;
    virtual UINT GetWndClassStyle() const;
    // The saved procedure handles what the derived window leaves.
    virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // Called once after WM_NCDESTROY, when the object has no window any more.
    virtual void OnWindowGone(HWND hWnd);
    // True when neither the control nor any ancestor takes input: a point
    // over it may be treated as caption.
    virtual bool IsInertControl(CControlUI* pControl);

protected:
    // Not virtual: a window is destroyed by its owner or by itself in
    // OnWindowGone, always as its own class.
    ~CWindowWnd() = default;

    HWND m_hWnd;
    WNDPROC m_OldWndProc;
    bool m_bSubclassed;
    int m_nModalResult;

private:
    HWND FocusBeforeModal() const;
    int RunModalLoop(HWND hWndOwner, HWND hWndFocus);

    // Close has posted a WM_CLOSE that the modal loop has not taken yet.
    bool m_bClosePosted = false;
    // The focus when the window was created: a window created visible has
    // taken it by the time it is shown modal.
    HWND m_hWndFocusAtCreate;
};

}  // namespace VexaUI
