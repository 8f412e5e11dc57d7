// The edit's native window: creation and set-up, placement, the change
// copy-back, reflected colours, the layered caret and the closing rules.
#include "ui/controls/EditWnd.h"

#include <vector>

#include "ui/controls/CaretTimer.h"
#include "ui/controls/Edit.h"
#include "ui/controls/NativeChildWindow.h"
#include "ui/core/Renderer.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

namespace {

// Messages the window manager reflects back to the child that sent them.
const UINT kReflectedCommand = WM_COMMAND + 0x2000;
const UINT kReflectedColorEdit = WM_CTLCOLOREDIT + 0x2000;
const UINT kReflectedColorStatic = WM_CTLCOLORSTATIC + 0x2000;

// Opaque black is reserved (it reads as "no colour" in layered images); the
// nearest other colour stands in for it.
DWORD AvoidBlack(DWORD argb)
{
    return (argb == 0 || argb == 0xFF000000) ? 0xFF000001 : argb;
}

COLORREF ToColorRef(DWORD argb)
{
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

}  // namespace

CEditWnd::CEditWnd()
    : m_pOwner(nullptr), m_hBkBrush(nullptr), m_bInit(false), m_bDrawCaret(false), m_bCreating(false), m_bClosing(false)
{
}

CEditWnd::~CEditWnd()
{
    if (m_hBkBrush) ::DeleteObject(m_hBkBrush);
}

LPCWSTR CEditWnd::GetWndClassName() const
{
    return L"EditWnd";
}

LPCWSTR CEditWnd::GetBaseWndClassName() const
{
    return L"Edit";
}

CWindowManagerUI* CEditWnd::Manager() const
{
    return m_pOwner ? m_pOwner->GetManager() : nullptr;
}

RECT CEditWnd::CalcEditRect() const
{
    if (!m_pOwner) return RECT{0, 0, 0, 0};
    RECT rc = m_pOwner->GetPos();
    const RECT pad = m_pOwner->GetTextPadding();
    rc.left += pad.left;
    rc.top += pad.top;
    rc.right -= pad.right;
    rc.bottom -= pad.bottom;
    return ClipToAncestors(*m_pOwner, rc);
}

bool CEditWnd::CreateNativeEdit(CEditUI* pOwner)
{
    m_pOwner = pOwner;
    CWindowManagerUI* manager = Manager();
    if (!manager) return false;
    const RECT rc = CalcEditRect();

    UINT style = pOwner->GetEditStyle() | WS_CHILD | ES_AUTOHSCROLL;
    const UINT textStyle = pOwner->GetTextStyle();
    if ((textStyle & DT_CENTER) != 0)
        style |= ES_CENTER;
    else if ((textStyle & DT_RIGHT) != 0)
        style |= ES_RIGHT;
    if (pOwner->IsPassword()) style |= ES_PASSWORD;

    // A window that is destroyed while it is being created must not delete
    // this object under the creation call (OnWindowGone waits for it).
    m_bCreating = true;
    const HWND hWnd = Create(manager->GetWindowHandle(), nullptr, style, 0, rc);
    m_bCreating = false;
    if (!hWnd || !::IsWindow(hWnd)) {
        m_hWnd = nullptr;
        return false;
    }

    HFONT font = pOwner->GetFont() == -1 ? nullptr : manager->GetFont(pOwner->GetFont());
    if (!font) font = manager->GetDefaultFontRecord()->hFont;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SendMessage(EM_LIMITTEXT, pOwner->GetMaxChars(), 0);
    if (pOwner->IsPassword()) SendMessage(EM_SETPASSWORDCHAR, pOwner->GetPasswordChar(), 0);
    // The initial text is not a change: m_bInit is still false.
    ::SetWindowTextW(hWnd, pOwner->GetText().GetData());
    SendMessage(EM_SETMODIFY, FALSE, 0);
    // The control's text padding already places the window.
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    ::EnableWindow(hWnd, pOwner->IsEnabled());
    SendMessage(EM_SETREADONLY, pOwner->IsReadOnly(), 0);
    ::ShowWindow(hWnd, SW_SHOWNOACTIVATE);
    ::SetFocus(hWnd);
    const int length = ::GetWindowTextLengthW(hWnd);
    if (pOwner->IsAutoSelectAll())
        SendMessage(EM_SETSEL, 0, length == 0 ? 1 : length);
    else
        SendMessage(EM_SETSEL, length, length);
    m_bInit = true;
    return true;
}

void CEditWnd::CloseForOwner()
{
    CWindowManagerUI* manager = Manager();
    if (manager && m_hWnd) manager->RemoveNativeWindow(m_hWnd);
    m_pOwner = nullptr;
    m_bClosing = true;
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);  // OnWindowGone deletes this object
    else
        delete this;
}

void CEditWnd::OnWindowGone(HWND hWnd)
{
    CWindowManagerUI* manager = Manager();
    if (m_pOwner) m_pOwner->Invalidate();
    if (m_hBkBrush) ::DeleteObject(m_hBkBrush);
    m_hBkBrush = nullptr;
    if (manager) manager->RemoveNativeWindow(hWnd);
    // While the window is still being created, CreateNativeEdit reports the
    // failure and the edit deletes this object.
    if (m_bCreating) return;
    if (m_pOwner) m_pOwner->m_pWindow = nullptr;
    delete this;
}

void CEditWnd::CopyTextBack()
{
    if (!m_bInit || !m_pOwner) return;
    // Sized from the window at every change, on the heap: the text can be
    // longer than any fixed buffer (no limit, or a large paste).
    const int length = ::GetWindowTextLengthW(m_hWnd);
    std::vector<wchar_t> text(size_t(length > 0 ? length : 0) + 1, L'\0');
    ::GetWindowTextW(m_hWnd, text.data(), int(text.size()));
    CEditUI* owner = m_pOwner;
    CWindowManagerUI* manager = Manager();
    owner->CLabelUI::SetText(text.data());
    if (manager && manager->IsLayered()) owner->Invalidate();
    // Last: a listener may destroy the edit, and with it this window.
    if (manager) manager->RaiseNotification(owner, L"textchanged");
}

LRESULT CEditWnd::OnCtlColor(HDC hDC)
{
    CWindowManagerUI* manager = Manager();
    if (!manager) return 0;
    // Each new look must reach the layered image: re-registering
    // invalidates the window's area there.
    if (manager->IsLayered() && !manager->IsPainting()) manager->AddNativeWindow(m_pOwner, m_hWnd);
    DWORD background = m_pOwner->GetNativeBkColor();
    if (background == 0xFF000000) background = 0xFF000001;
    if (background == 0xFFFFFFFF) return 0;
    ::SetBkMode(hDC, TRANSPARENT);
    ::SetTextColor(hDC, ToColorRef(AvoidBlack(m_pOwner->GetTextColor())));
    if (background < 0xFF000000) {
        // Translucent: the window's picture behind the edit under the colour.
        if (m_hBkBrush) ::DeleteObject(m_hBkBrush);
        m_hBkBrush = nullptr;
        const RECT rc = manager->GetNativeWindowRect(m_hWnd);
        HBITMAP behind = CRenderer::RenderToBitmap(manager, rc, m_pOwner, background);
        if (behind) {
            m_hBkBrush = ::CreatePatternBrush(behind);
            ::DeleteObject(behind);
        }
    } else if (!m_hBkBrush) {
        m_hBkBrush = ::CreateSolidBrush(ToColorRef(background));
    }
    return reinterpret_cast<LRESULT>(m_hBkBrush);
}

LRESULT CEditWnd::OnKillFocus(WPARAM wParam, LPARAM lParam)
{
    const LRESULT lRes = ::DefWindowProcW(m_hWnd, WM_KILLFOCUS, wParam, lParam);
    if (m_bClosing || !m_pOwner) return lRes;
    m_bClosing = true;
    // The close deletes this object: nothing of it is touched afterwards.
    CloseOnLostFocus(m_hWnd, Manager(), wParam, lParam);
    return lRes;
}

LRESULT CEditWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CWindowManagerUI* manager = Manager();
    switch (uMsg) {
    case WM_CREATE:
        if (manager) {
            manager->AddNativeWindow(m_pOwner, m_hWnd);
            if (manager->IsLayered()) ::SetTimer(m_hWnd, TIMER_CARET, ::GetCaretBlinkTime(), nullptr);
        }
        break;
    case WM_KILLFOCUS:
        return OnKillFocus(wParam, lParam);
    case WM_CLOSE:
        m_bClosing = true;
        break;
    case kReflectedCommand:
        if (HIWORD(wParam) == EN_CHANGE)
            CopyTextBack();
        else if (HIWORD(wParam) == EN_UPDATE)
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            if (manager) manager->RaiseNotification(m_pOwner, L"return");
            return 0;
        }
        break;
    case kReflectedColorEdit:
    case kReflectedColorStatic:
        return OnCtlColor(reinterpret_cast<HDC>(wParam));
    case WM_PAINT:
        if (manager && manager->IsLayered()) manager->AddNativeWindow(m_pOwner, m_hWnd);
        break;
    case WM_PRINT: {
        if (!manager || !manager->IsLayered()) break;
        // The edit's own printing may leave its line's clip on the DC.
        const HDC hDC = reinterpret_cast<HDC>(wParam);
        const int saved = ::SaveDC(hDC);
        const LRESULT lRes = CWindowWnd::HandleMessage(uMsg, wParam, lParam);
        ::RestoreDC(hDC, saved);
        // A printed window shows no system caret: draw it.
        if (m_pOwner && m_pOwner->IsEnabled() && m_bDrawCaret) {
            RECT rcClient = {0, 0, 0, 0};
            ::GetClientRect(m_hWnd, &rcClient);
            POINT pt = {0, 0};
            ::GetCaretPos(&pt);
            const RECT line = {pt.x, pt.y + 1, pt.x, pt.y + (rcClient.bottom - rcClient.top) - 1};
            CRenderer::DrawLine(hDC, line, 1, 0xFF000000, PS_SOLID);
        }
        return lRes;
    }
    case WM_TIMER:
        if (wParam == TIMER_CARET) {
            m_bDrawCaret = !m_bDrawCaret;
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
            return 0;
        }
        break;
    case WM_CONTEXTMENU:
        if (!m_pOwner || !m_pOwner->IsContextMenuUsed()) return 0;
        break;
    default:
        break;
    }
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

}  // namespace VexaUI
