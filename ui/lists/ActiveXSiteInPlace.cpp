// The in-place faces of the ActiveX site: activation (windowless or in a host
// window), the window context, and the windowless object's capture, focus,
// device contexts and invalidation.
#include "ui/lists/ActiveXSite.h"

#include <new>

#include "ui/core/WindowManager.h"
#include "ui/lists/ActiveX.h"
#include "ui/lists/ActiveXFrame.h"
#include "ui/lists/ActiveXWnd.h"

namespace VexaUI {

namespace {

// Moves a hosted object in and out of in-place activity and serves its window, capture, focus and
// drawing requests. OnInPlaceActivateEx tries the windowless interface when asked and otherwise
// falls back to a host window; m_bWindowless records the outcome. The owner's m_hwndHost then
// names either the manager's window or the host window, and most later requests act on it.
// Deactivation releases the in-place interface and destroys any host window.
HWND ManagerWindow(CActiveXUI* owner)
{
    CWindowManagerUI* manager = owner ? owner->GetManager() : nullptr;
    return manager ? manager->GetWindowHandle() : nullptr;
}

}  // namespace

HRESULT CActiveXCtrl::CreateActiveXWnd()
{
    // An existing window counts as success, so GetWindow may create it early and activation can
    // call here again.
    if (m_pWindow) return S_OK;
    if (!m_pOwner) return E_UNEXPECTED;
    m_pWindow = new (std::nothrow) CActiveXWnd(this);
    if (!m_pWindow) return E_OUTOFMEMORY;
    HWND hWnd = m_pWindow->Init(ManagerWindow(m_pOwner));
    if (!hWnd) {
        // The half-made object is dropped and the pointer cleared, otherwise the test at the top
        // would report success on the next call.
        delete m_pWindow;
        m_pWindow = nullptr;
        return E_FAIL;
    }
    m_pOwner->m_hwndHost = hWnd;
    return S_OK;
}

void CActiveXCtrl::DestroyActiveXWnd()
{
    if (!m_pWindow) return;
    CActiveXWnd* window = m_pWindow;
    // The pointer is cleared before DestroyWindow, which sends messages synchronously. A nested
    // call then returns at the top instead of deleting the window object twice.
    m_pWindow = nullptr;
    HWND hWnd = window->GetHWND();
    // The owner's handle is cleared only if it still names this window. After the owner has
    // detached, this step is skipped but the window is still destroyed.
    if (m_pOwner && m_pOwner->m_hwndHost == hWnd) m_pOwner->m_hwndHost = nullptr;
    // The window may already be gone, for instance together with its parent, so the handle is
    // checked first.
    if (hWnd && ::IsWindow(hWnd)) ::DestroyWindow(hWnd);
    delete window;
}

// --- IOleWindow ---

STDMETHODIMP CActiveXCtrl::GetWindow(HWND* phwnd)
{
    if (!phwnd) return E_POINTER;
    *phwnd = nullptr;
    if (!m_pOwner) return E_UNEXPECTED;
    // A windowed object may ask for its window before it is activated.
    if (!m_pOwner->m_hwndHost) CreateActiveXWnd();
    // The handle decides the result, so a failed creation ends here as E_FAIL.
    if (!m_pOwner->m_hwndHost) return E_FAIL;
    *phwnd = m_pOwner->m_hwndHost;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::ContextSensitiveHelp(BOOL /*fEnterMode*/)
{
    return S_OK;
}

// --- IOleInPlaceSite ---

STDMETHODIMP CActiveXCtrl::CanInPlaceActivate()
{
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnInPlaceActivate()
{
    BOOL noRedraw = FALSE;
    // Flags of 0 lack ACTIVATE_WINDOWLESS, so this older entry point leads to a host window.
    return OnInPlaceActivateEx(&noRedraw, 0);
}

STDMETHODIMP CActiveXCtrl::OnUIActivate()
{
    m_bUIActivated = true;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
                                            LPRECT lprcClipRect, LPOLEINPLACEFRAMEINFO lpFrameInfo)
{
    // Every out pointer is checked before any is written, so a bad call changes nothing.
    if (!ppFrame || !ppDoc || !lprcPosRect || !lprcClipRect || !lpFrameInfo) return E_POINTER;
    *ppFrame = nullptr;
    *ppDoc = nullptr;
    if (!m_pOwner) return E_UNEXPECTED;
    // GetClientRect gives coordinates relative to the host window, so both rectangles start at
    // 0,0.
    if (m_pWindow && m_pWindow->GetHWND()) {
        ::GetClientRect(m_pWindow->GetHWND(), lprcPosRect);
        ::GetClientRect(m_pWindow->GetHWND(), lprcClipRect);
    }
    // The frame's initial reference goes to the caller through ppFrame, and its Release later
    // frees the frame and its table.
    auto* frame = new (std::nothrow) CActiveXFrameWnd(m_pOwner);
    if (!frame) return E_OUTOFMEMORY;
    *ppFrame = frame;
    lpFrameInfo->cb = sizeof(OLEINPLACEFRAMEINFO);
    lpFrameInfo->fMDIApp = FALSE;
    lpFrameInfo->hwndFrame = ManagerWindow(m_pOwner);
    // The frame owns the table, so repeated calls leave nothing behind.
    lpFrameInfo->haccel = frame->GetAcceleratorTable();
    // Must match the one entry that the frame's constructor puts in its table.
    lpFrameInfo->cAccelEntries = 1;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::Scroll(SIZE /*scrollExtant*/)
{
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::OnUIDeactivate(BOOL /*fUndoable*/)
{
    m_bUIActivated = false;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnInPlaceDeactivate()
{
    return OnInPlaceDeactivateEx(TRUE);
}

STDMETHODIMP CActiveXCtrl::DiscardUndoState()
{
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::DeactivateAndUndo()
{
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::OnPosRectChange(LPCRECT /*lprcPosRect*/)
{
    return E_NOTIMPL;
}

// --- IOleInPlaceSiteEx ---

STDMETHODIMP CActiveXCtrl::OnInPlaceActivateEx(BOOL* /*pfNoRedraw*/, DWORD dwFlags)
{
    // The hosted object must already be stored in the owner, since it is queried for its in-place
    // interface below.
    if (!m_pOwner || !m_pOwner->m_pUnk) return E_UNEXPECTED;
    ::OleLockRunning(m_pOwner->m_pUnk, TRUE, FALSE);
    CWindowManagerUI* manager = m_pOwner->GetManager();
    // A second activation must not leak the first one's interface.
    if (m_pInPlaceObject) {
        m_pInPlaceObject->Release();
        m_pInPlaceObject = nullptr;
    }
    // Starting from failure sends a request without the windowless flag straight into the host
    // window branch below.
    HRESULT hr = E_FAIL;
    if ((dwFlags & ACTIVATE_WINDOWLESS) != 0) {
        m_bWindowless = true;
        hr = m_pOwner->m_pUnk->QueryInterface(IID_IOleInPlaceObjectWindowless,
                                              reinterpret_cast<void**>(&m_pInPlaceObject));
        m_pOwner->m_hwndHost = ManagerWindow(m_pOwner);
        // The filter hands messages to the windowless interface, so it is
        // registered only when the object has one, and only once.
        if (SUCCEEDED(hr) && m_pInPlaceObject && manager) {
            manager->RemoveMessageFilter(m_pOwner);
            manager->AddMessageFilter(m_pOwner);
        }
    }
    // Reached when windowless activation was not asked for, or when the object lacks that
    // interface. The flag is corrected before the rectangles are worked out.
    if (FAILED(hr) || !m_pInPlaceObject) {
        m_bWindowless = false;
        hr = CreateActiveXWnd();
        if (FAILED(hr)) return hr;
        hr = m_pOwner->m_pUnk->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_pInPlaceObject));
    }
    if (m_pInPlaceObject) {
        RECT rcItem = m_pOwner->GetPos();
        // A host window has its own origin, so an item at 40,30,240,130 becomes 0,0,200,100. A
        // windowless object keeps 40,30,240,130, its place in the manager's window.
        if (!m_bWindowless) ::OffsetRect(&rcItem, -rcItem.left, -rcItem.top);
        m_pInPlaceObject->SetObjectRects(&rcItem, &rcItem);
    }
    // Active only if the interface query succeeded; a host window alone is not enough.
    m_bInPlaceActive = SUCCEEDED(hr);
    return hr;
}

STDMETHODIMP CActiveXCtrl::OnInPlaceDeactivateEx(BOOL /*fNoRedraw*/)
{
    m_bInPlaceActive = false;
    if (m_pInPlaceObject) {
        m_pInPlaceObject->Release();
        m_pInPlaceObject = nullptr;
    }
    // Returns at once for an object that has no host window.
    DestroyActiveXWnd();
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::RequestUIActivate()
{
    return S_OK;
}

// --- IOleInPlaceSiteWindowless ---

STDMETHODIMP CActiveXCtrl::CanWindowlessActivate()
{
    // This only permits windowless activation; the object's flag and interface decide it in
    // OnInPlaceActivateEx.
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetCapture()
{
    if (!m_pOwner) return E_UNEXPECTED;
    return m_bCaptured ? S_OK : S_FALSE;
}

STDMETHODIMP CActiveXCtrl::SetCapture(BOOL fCapture)
{
    if (!m_pOwner) return E_UNEXPECTED;
    m_bCaptured = fCapture != FALSE;
    // For a windowless object the capture goes to the manager's window. The flag is what
    // GetCapture later reports.
    if (m_bCaptured && m_pOwner->m_hwndHost)
        ::SetCapture(m_pOwner->m_hwndHost);
    else if (!m_bCaptured)
        ::ReleaseCapture();
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetFocus()
{
    if (!m_pOwner) return E_UNEXPECTED;
    return m_bFocused ? S_OK : S_FALSE;
}

STDMETHODIMP CActiveXCtrl::SetFocus(BOOL fFocus)
{
    if (!m_pOwner) return E_UNEXPECTED;
    // Only gaining focus is passed to the control; losing it just clears the flag. The flag is
    // written last, so the requested state stands after the control's own focus handling.
    if (fFocus) m_pOwner->SetFocus();
    m_bFocused = fFocus != FALSE;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetDC(LPCRECT /*pRect*/, DWORD grfFlags, HDC* phDC)
{
    if (!phDC) return E_POINTER;
    *phDC = nullptr;
    if (!m_pOwner) return E_UNEXPECTED;
    // A windowless object draws in the framework's paint instead.
    if (m_bWindowless) return S_FALSE;
    if (!m_pOwner->m_hwndHost) return E_FAIL;
    *phDC = ::GetDC(m_pOwner->m_hwndHost);
    if (!*phDC) return E_FAIL;
    // The fill is moved to 0,0 because the device context belongs to the host window. FillRect
    // accepts a system colour index plus one in place of a brush.
    if ((grfFlags & OLEDC_PAINTBKGND) != 0) {
        RECT rcItem = m_pOwner->GetPos();
        ::OffsetRect(&rcItem, -rcItem.left, -rcItem.top);
        ::FillRect(*phDC, &rcItem, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    }
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::ReleaseDC(HDC hDC)
{
    // Must name the window that GetDC took the device context from.
    if (!m_pOwner) return E_UNEXPECTED;
    ::ReleaseDC(m_pOwner->m_hwndHost, hDC);
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::InvalidateRect(LPCRECT pRect, BOOL fErase)
{
    if (!m_pOwner) return E_UNEXPECTED;
    if (!m_pOwner->m_hwndHost) return E_FAIL;
    CWindowManagerUI* manager = m_pOwner->GetManager();
    if (m_bWindowless && manager) {
        // Through the manager, which also repaints a layered window; no
        // rectangle means the whole object.
        RECT rc = pRect ? *pRect : m_pOwner->GetPos();
        manager->Invalidate(rc);
        return S_OK;
    }
    // With a null rectangle, Windows invalidates the whole client area.
    return ::InvalidateRect(m_pOwner->m_hwndHost, pRect, fErase) ? S_OK : E_FAIL;
}

STDMETHODIMP CActiveXCtrl::InvalidateRgn(HRGN hRGN, BOOL fErase)
{
    if (!m_pOwner) return E_UNEXPECTED;
    if (!m_pOwner->m_hwndHost) return E_FAIL;
    // The region goes straight to the window, and a null region means its whole client area.
    return ::InvalidateRgn(m_pOwner->m_hwndHost, hRGN, fErase) ? S_OK : E_FAIL;
}

STDMETHODIMP CActiveXCtrl::ScrollRect(INT /*dx*/, INT /*dy*/, LPCRECT /*pRectScroll*/, LPCRECT /*pRectClip*/)
{
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::AdjustRect(LPRECT /*prc*/)
{
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnDefWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult)
{
    if (!m_pOwner) return E_UNEXPECTED;
    // Default handling runs on the window in m_hwndHost, which is the manager's for a windowless
    // object. The result is optional for the caller.
    const LRESULT result = ::DefWindowProcW(m_pOwner->m_hwndHost, msg, wParam, lParam);
    if (plResult) *plResult = result;
    return S_OK;
}

}  // namespace VexaUI
