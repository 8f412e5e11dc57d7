// The host window of a windowed ActiveX object.
#include "ui/lists/ActiveXWnd.h"

#include "ui/core/Renderer.h"
#include "ui/core/WindowManager.h"
#include "ui/lists/ActiveX.h"
#include "ui/lists/ActiveXSite.h"

namespace VexaUI {

namespace {

// Ticks of the repaint timer per half caret blink (10 x 50 ms).
const int kTicksPerBlink = 10;

}  // namespace

CActiveXWnd::CActiveXWnd(CActiveXCtrl* pOwner) : m_pOwner(pOwner), m_iTick(0), m_bCaretVisible(false) {}

HWND CActiveXWnd::Init(HWND hWndParent)
{
    // WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN; the owner
    // moves it to the control's place.
    return CreateAt(hWndParent, L"UIActiveX", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, 0);
}

LPCWSTR CActiveXWnd::GetWndClassName() const
{
    return L"ActiveXWnd";
}

// Undoes the AddNativeWindow calls made in HandleMessage, using the handle passed in. Nothing
// happens when the owner, its control or the manager is null.
void CActiveXWnd::OnWindowGone(HWND hWnd)
{
    CActiveXUI* owner = m_pOwner ? m_pOwner->GetOwner() : nullptr;
    CWindowManagerUI* manager = owner ? owner->GetManager() : nullptr;
    if (manager) manager->RemoveNativeWindow(hWnd);
}

void CActiveXWnd::DoVerb(LONG iVerb)
{
    CActiveXUI* owner = m_pOwner ? m_pOwner->GetOwner() : nullptr;
    if (!owner) return;
    IOleObject* object = nullptr;
    if (FAILED(owner->QueryHostedInterface(IID_IOleObject, reinterpret_cast<void**>(&object))) || !object) return;
    IOleClientSite* site = nullptr;
    // The result is not checked: when the query gives no site, the verb runs with a null one and
    // there is nothing to release.
    m_pOwner->QueryInterface(IID_IOleClientSite, reinterpret_cast<void**>(&site));
    RECT rcItem = owner->GetPos();
    object->DoVerb(iVerb, nullptr, site, 0, m_hWnd, &rcItem);
    if (site) site->Release();
    object->Release();
}

void CActiveXWnd::PrintInto(HDC hDC)
{
    // The view is drawn first and the caret over it. Without a view the background stays as it is,
    // though the caret may still be drawn.
    IViewObject* view = m_pOwner ? m_pOwner->GetView() : nullptr;
    CActiveXUI* owner = m_pOwner ? m_pOwner->GetOwner() : nullptr;
    RECT rcClient = {0, 0, 0, 0};
    ::GetClientRect(m_hWnd, &rcClient);
    if (view) {
        RECTL bounds = {rcClient.left, rcClient.top, rcClient.right, rcClient.bottom};
        view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, hDC, &bounds, nullptr, nullptr, 0);
    }
    if (!m_bCaretVisible || !owner || !owner->GetManager()) return;
    // A layered window shows no system caret: draw the thread's caret
    // ourselves when it lies in the control.
    GUITHREADINFO info = {};
    // GetGUIThreadInfo fails unless cbSize holds the structure's size.
    info.cbSize = sizeof(info);
    if (!::GetGUIThreadInfo(::GetCurrentThreadId(), &info) || !info.hwndCaret) return;
    // rcCaret is in client coordinates of hwndCaret, while the control's rectangle is compared in
    // those of the manager's window, so the point goes by way of the screen. Only the caret's top
    // left corner is tested.
    POINT ptCaret = {info.rcCaret.left, info.rcCaret.top};
    ::ClientToScreen(info.hwndCaret, &ptCaret);
    ::ScreenToClient(owner->GetManager()->GetWindowHandle(), &ptCaret);
    if (!::PtInRect(&owner->GetPos(), ptCaret)) return;
    // The caret may sit in a child of this window: draw it where it is here.
    RECT rcCaret = info.rcCaret;
    ::MapWindowPoints(info.hwndCaret, m_hWnd, reinterpret_cast<POINT*>(&rcCaret), 2);
    // Left serves for both ends, so the line is vertical whatever the caret's width: left 12, top
    // 4, right 14, bottom 20 gives a line from (12,4) to (12,20).
    const RECT line = {rcCaret.left, rcCaret.top, rcCaret.left, rcCaret.bottom};
    CRenderer::DrawLine(hDC, line, 1, 0xFF000000);
}

LRESULT CActiveXWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CActiveXUI* owner = m_pOwner ? m_pOwner->GetOwner() : nullptr;
    CWindowManagerUI* manager = owner ? owner->GetManager() : nullptr;
    switch (uMsg) {
    case WM_CREATE:
        if (manager) {
            manager->AddNativeWindow(owner, m_hWnd);
            // Layering is tested here at creation only, so a window that becomes layered later
            // gets no timer. Windows removes the timer together with the window.
            if (manager->IsLayered()) ::SetTimer(m_hWnd, TIMER_REPAINT, REPAINT_PERIOD_MS, nullptr);
        }
        return 0;
    case WM_TIMER:
        if (wParam != TIMER_REPAINT) break;
        if (manager && manager->IsLayered()) {
            // Registering again makes the manager repaint our area, which
            // prints this window into the layered picture.
            manager->AddNativeWindow(owner, m_hWnd);
            // The count runs from 1 to 10, so the caret flips about every 500 ms and a full blink
            // takes about one second.
            if (++m_iTick >= kTicksPerBlink) {
                m_iTick = 0;
                m_bCaretVisible = !m_bCaretVisible;
            }
        }
        return 0;
    // Nothing is drawn here, but the BeginPaint and EndPaint pair must stay: it validates the
    // update region, and without it Windows would keep sending WM_PAINT.
    case WM_PAINT: {
        PAINTSTRUCT ps = {};
        ::BeginPaint(m_hWnd, &ps);
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_PRINT:
        PrintInto(reinterpret_cast<HDC>(wParam));
        return 1;
    case WM_SETFOCUS:
        if (m_pOwner) {
            m_pOwner->SetFocused(true);
            if (!m_pOwner->IsUIActive()) DoVerb(OLEIVERB_UIACTIVATE);
        }
        return 0;
    case WM_KILLFOCUS:
        if (m_pOwner) m_pOwner->SetFocused(false);
        return 0;
    case WM_ERASEBKGND:
        // Answering 1 tells Windows the background is done, so nothing is filled in behind the
        // view; without a view the base class handles the message.
        if (m_pOwner && m_pOwner->GetView()) return 1;
        break;
    case WM_MOUSEACTIVATE: {
        IOleObject* object = nullptr;
        if (!owner || FAILED(owner->QueryHostedInterface(IID_IOleObject, reinterpret_cast<void**>(&object))) || !object)
            return 0;
        // The result of GetMiscStatus is not checked. Status starts at 0, so unless the call sets
        // flags the object counts as one that may be activated.
        DWORD status = 0;
        object->GetMiscStatus(DVASPECT_CONTENT, &status);
        object->Release();
        if ((status & OLEMISC_NOUIACTIVATE) != 0) return 0;
        if (m_pOwner && !m_pOwner->IsInPlaceActive()) DoVerb(OLEIVERB_INPLACEACTIVATE);
        break;
    }
    // Ends here, since DefWindowProc would pass the wheel message up to the parent window.
    case WM_MOUSEWHEEL:
        return 0;
    default:
        break;
    }
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

}  // namespace VexaUI
