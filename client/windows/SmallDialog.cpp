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
                       VexaUI::INotifyUI* listener, int dragBand) {
  LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  style &= ~static_cast<LONG_PTR>(WS_CAPTION);
  style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  SetWindowLongPtrW(window, GWL_STYLE, style);
  manager.AttachWindow(window);
  if (dragBand > 0) manager.SetCaptionRect(RECT{0, 0, 0, dragBand});
  VexaUI::CDialogBuilder builder;
  VexaUI::CControlUI* root = builder.Create(layout, nullptr, nullptr, &manager);
  if (root) {
    manager.AttachRoot(root);
    manager.AddListener(listener);
  }
}

bool HandleSmallWindowFrame(VexaUI::CWindowWnd& window, VexaUI::CWindowManagerUI& manager, UINT uMsg,
                            WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (uMsg) {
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

LRESULT SmallDialogSysCommand(VexaUI::CWindowWnd& window, WPARAM wParam, LPARAM lParam) {
  // The low four bits are the system's own.
  switch (wParam & 0xFFF0) {
    case SC_CLOSE:
      window.Close(0);
      return 0;
    case SC_KEYMENU:
      return 0;
    default:
      return window.VexaUI::CWindowWnd::HandleMessage(WM_SYSCOMMAND, wParam, lParam);
  }
}

void ShowSmallDialogTip(VexaUI::CWindowManagerUI& manager, VexaUI::CControlUI* tip, bool error,
                        const std::wstring& text) {
  if (!tip) return;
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
