#include "client/windows/SmallDialog.h"

#include "ui/core/WindowWnd.h"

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
