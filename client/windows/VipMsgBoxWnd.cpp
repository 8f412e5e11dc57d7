#include "client/windows/VipMsgBoxWnd.h"

#include "client/windows/MessageBoxHitTest.h"
#include "ui/core/Control.h"
#include "ui/core/DialogBuilder.h"

using namespace VexaUI;

CVipMsgBoxWnd::CVipMsgBoxWnd(const wchar_t* text) : text_(text ? text : L"") {}

CVipMsgBoxWnd::~CVipMsgBoxWnd() = default;

LPCWSTR CVipMsgBoxWnd::GetWndClassName() const { return L"CVipMsgBoxWnd"; }

UINT CVipMsgBoxWnd::GetWndClassStyle() const { return CS_DBLCLKS; }

LRESULT CVipMsgBoxWnd::OnCreate() {
  LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
  style &= ~static_cast<LONG_PTR>(WS_CAPTION);
  style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  SetWindowLongPtrW(m_hWnd, GWL_STYLE, style);
  manager_.AttachWindow(m_hWnd);
  manager_.SetCaptionRect(RECT{0, 0, 0, kMessageBoxDragBand});
  CDialogBuilder builder;
  CControlUI* root = builder.Create(L"vip.xml", nullptr, nullptr, &manager_);
  if (root) {
    manager_.AttachRoot(root);
    manager_.AddListener(this);
  }
  return 0;
}

LRESULT CVipMsgBoxWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  bool handled = true;
  LRESULT result = 0;
  switch (uMsg) {
    case WM_CREATE:
      result = OnCreate();
      break;
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
    case WM_NCLBUTTONDBLCLK:
      break;
    case WM_NCHITTEST:
      result = MessageBoxNcHitTest(m_hWnd, manager_, lParam);
      break;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) Close(0);
      break;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        Close(0);
      } else if ((wParam & 0xFFF0) != SC_KEYMENU) {
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
      }
      break;
    default:
      handled = false;
  }
  if (handled) return result;
  if (manager_.HandleWindowMessage(uMsg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CVipMsgBoxWnd::OnWindowInit() {
  CenterWindow();
  if (CControlUI* tip = manager_.FindControlByName(L"tip_lab")) tip->SetText(text_.c_str());
}

void CVipMsgBoxWnd::OnNotify(TNotifyMsg& msg) {
  if (msg.sType == L"windowinit") {
    OnWindowInit();
    return;
  }
  if (msg.sType != L"click" || !msg.pSender) return;
  const CUIString name = msg.pSender->GetName();
  if (name == L"close_btn")
    Close(0);
  else if (name == L"ok_btn")
    Close(1);
}

int ShowVipMsgBox(HWND owner, const wchar_t* text) {
  CVipMsgBoxWnd prompt(text);
  prompt.CreateAt(owner, L"Vexa VPN", 0x16C00000, 0, 0, 0, 388, 204);
  return prompt.ShowModalEx(true, false);
}
