/*
 * Gives message boxes and small dialogs their common window behaviour: a frame without system
 * drawing, a drag band, closing with result 0, and a tip that clears itself.
 * HandleMessageBoxMessage tries the frame messages first, then creation and keys, then the
 * manager, and last the base window. ShowSmallDialogTip starts the timer that OnSmallDialogTimer
 * answers.
 */
#include "client/windows/SmallDialog.h"

#include "client/windows/MessageBoxHitTest.h"
#include "ui/controls/Label.h"
#include "ui/core/Control.h"
#include "ui/core/DialogBuilder.h"
#include "ui/core/WindowManager.h"
#include "ui/core/WindowWnd.h"

namespace {

const DWORD kTipErrorColor = 0xFFFF0000;
const DWORD kTipColor = 0xFF299ABA;

}  // namespace

void CreateSmallWindow(HWND window, VexaUI::CWindowManagerUI& manager, const wchar_t* layout,
                       VexaUI::INotifyUI* listener, int dragBand)
{
    LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    // WS_CAPTION contains WS_BORDER, so the thin border goes with the title bar.
    style &= ~static_cast<LONG_PTR>(WS_CAPTION);
    style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    SetWindowLongPtrW(window, GWL_STYLE, style);
    manager.AttachWindow(window);
    if (dragBand > 0) manager.SetCaptionRect(RECT{0, 0, 0, dragBand});
    VexaUI::CDialogBuilder builder;
    VexaUI::CControlUI* root = builder.Create(layout, nullptr, nullptr, &manager);
    // If the layout yields no root, the listener is not added either.
    if (root) {
        manager.AttachRoot(root);
        manager.AddListener(listener);
    }
}

bool HandleSmallWindowFrame(VexaUI::CWindowWnd& window, VexaUI::CWindowManagerUI& manager, UINT uMsg, WPARAM wParam,
                            LPARAM lParam, LRESULT& result)
{
    switch (uMsg) {
    // Answering 0 to WM_NCCALCSIZE makes the client area fill the whole window, and the unhandled
    // WM_NCPAINT would draw a system frame over it. The drag band counts as a caption, so a double
    // click there would otherwise reach the system's maximise handling.
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
    case WM_NCLBUTTONDBLCLK:
        result = 0;
        return true;
    case WM_NCHITTEST:
        result = MessageBoxNcHitTest(window.GetHWND(), manager, lParam);
        return true;
    case WM_SYSCOMMAND:
        result = SmallDialogSysCommand(window, wParam, lParam);
        return true;
    default:
        return false;
    }
}

LRESULT HandleMessageBoxMessage(VexaUI::CWindowWnd& box, VexaUI::CWindowManagerUI& manager, const wchar_t* layout,
                                VexaUI::INotifyUI* listener, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleSmallWindowFrame(box, manager, uMsg, wParam, lParam, result)) return result;
    switch (uMsg) {
    case WM_CREATE:
        CreateSmallWindow(box.GetHWND(), manager, layout, listener, kMessageBoxDragBand);
        return 0;
    case WM_KEYDOWN:
        // Only Escape acts; Enter on a focused button does not press it.
        if (wParam == VK_ESCAPE) box.Close(0);
        return 0;
    default:
        break;
    }
    if (manager.HandleWindowMessage(uMsg, wParam, lParam, result)) return result;
    // The qualified name bypasses the virtual call: the box's own HandleMessage leads here, so a
    // virtual call would recurse without end.
    return box.VexaUI::CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

LRESULT SmallDialogSysCommand(VexaUI::CWindowWnd& window, WPARAM wParam, LPARAM lParam)
{
    // The low four bits are the system's own.
    switch (wParam & 0xFFF0) {
    case SC_CLOSE:
        window.Close(0);
        return 0;
    // Swallowed, so that Alt or F10 does not put the window into menu mode.
    case SC_KEYMENU:
        return 0;
    default:
        return window.VexaUI::CWindowWnd::HandleMessage(WM_SYSCOMMAND, wParam, lParam);
    }
}

void OnSmallDialogTimer(VexaUI::CWindowManagerUI& manager, VexaUI::CControlUI* tip, const VexaUI::TNotifyMsg& msg)
{
    if (msg.wParam != TIMER_TIP_CLEAR) return;
    manager.StopAllTimers(msg.pSender);
    if (tip) tip->SetText(L"");
}

void ShowSmallDialogTip(VexaUI::CWindowManagerUI& manager, VexaUI::CControlUI* tip, bool error,
                        const std::wstring& text)
{
    if (!tip) return;
    // An earlier tip's timer must end first, or it would clear the new text before its full
    // kTipClearMs.
    manager.StopAllTimers(tip);
    if (text.empty()) {
        tip->SetText(L"");
        return;
    }
    tip->SetText(text.c_str());
    if (auto* label = static_cast<VexaUI::CLabelUI*>(tip->QueryByName(L"Label")))
        label->SetTextColor(error ? kTipErrorColor : kTipColor);
    manager.StartTimer(tip, TIMER_TIP_CLEAR, kTipClearMs);
}
