// The clip, placement and focus-loss close of a control's native child window.
#include "ui/controls/NativeChildWindow.h"

#include "ui/core/Control.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

RECT ClipToAncestors(const CControlUI& control, RECT rc)
{
    const RECT empty = {0, 0, 0, 0};
    for (CControlUI* parent = control.GetParent(); parent; parent = parent->GetParent()) {
        if (!parent->IsVisible()) return empty;
        const RECT client = parent->GetClientPos();
        // The cut accumulates: rc {0,0,100,20} under a client area of {10,0,60,50} becomes
        // {10,0,60,20}, and the next ancestor cuts that further.
        if (!::IntersectRect(&rc, &rc, &client)) return empty;
    }
    return rc;
}

void PlaceNativeChild(HWND hWnd, const RECT& rc)
{
    if (::IsRectEmpty(&rc))
        ::ShowWindow(hWnd, SW_HIDE);
    else
        ::SetWindowPos(hWnd, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CloseOnLostFocus(HWND hWnd, CWindowManagerUI* pManager, WPARAM wParam, LPARAM lParam)
{
    const HWND hWndManager = pManager ? pManager->GetWindowHandle() : nullptr;
    // In WM_KILLFOCUS, wParam is the window receiving the focus, or null. The message must go out
    // before WM_CLOSE, because pManager is not used once the close may have deleted the caller's
    // object.
    if (hWndManager && reinterpret_cast<HWND>(wParam) != hWndManager)
        ::SendMessageW(hWndManager, WM_KILLFOCUS, wParam, lParam);
    ::SendMessageW(hWnd, WM_CLOSE, 0, 0);
}

}  // namespace VexaUI
