#include "client/windows/SmallDialog.h"

#include "ui/controls/Label.h"
#include "ui/core/Control.h"
#include "ui/core/WindowManager.h"
#include "ui/core/WindowWnd.h"

namespace {

const DWORD kTipErrorColor = 0xFFFF0000;
const DWORD kTipColor = 0xFF299ABA;

}  // namespace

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
