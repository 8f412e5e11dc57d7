/*
 * Answers the hit test of a window without a system caption, from the manager's caption rectangle
 * and the control under the point.
 */
#include "client/windows/MessageBoxHitTest.h"

#include <windowsx.h>
#include <wchar.h>

#include "ui/core/Control.h"
#include "ui/core/WindowManager.h"

LRESULT MessageBoxNcHitTest(HWND window, VexaUI::CWindowManagerUI& manager, LPARAM lParam)
{
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(window, &pt);
    RECT client = {};
    GetClientRect(window, &client);
    const RECT caption = manager.GetCaptionRect();
    // The rectangle's left and right are insets from the client's edges: {0, 0, 0, 35} spans the
    // full width, and y 34 drags while 35 does not.
    if (pt.x >= client.left + caption.left && pt.x < client.right - caption.right && pt.y >= caption.top &&
        pt.y < caption.bottom) {
        VexaUI::CControlUI* control = manager.FindControlAt(pt);
        if (control && wcscmp(control->GetTypeName(), L"Button") != 0) return HTCAPTION;
    }
    return HTCLIENT;
}
