// The in-place frame of a hosted ActiveX object.
#include "ui/lists/ActiveXFrame.h"

#include "ui/lists/ActiveX.h"

namespace VexaUI {

// Answers an in-place object's questions about the frame around it: the window is the framework
// manager's, tool space is refused, and menus, borders and status text are accepted without
// effect. Each instance makes its accelerator table at construction and keeps it until the last
// Release deletes the frame. The owner pointer is used only to find the manager's window, while
// the active object is held by a counted reference that SetActiveObject swaps.
CActiveXFrameWnd::CActiveXFrameWnd(CActiveXUI* pOwner)
    : m_dwRef(1), m_pOwner(pOwner), m_pActiveObject(nullptr), m_hAccel(nullptr)
{
    ACCEL accel = {0, 0, 0};
    // CreateAcceleratorTableW needs at least one entry, so one zeroed entry is passed.
    m_hAccel = ::CreateAcceleratorTableW(&accel, 1);
}

CActiveXFrameWnd::~CActiveXFrameWnd()
{
    if (m_pActiveObject) m_pActiveObject->Release();
    // The frame information of GetWindowContext points at this table; it
    // lives exactly as long as the frame that was handed out with it.
    if (m_hAccel) ::DestroyAcceleratorTable(m_hAccel);
}

STDMETHODIMP CActiveXFrameWnd::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    if (riid == IID_IUnknown || riid == IID_IOleWindow || riid == IID_IOleInPlaceUIWindow ||
        riid == IID_IOleInPlaceFrame)
        *ppvObject = static_cast<IOleInPlaceFrame*>(this);
    if (!*ppvObject) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXFrameWnd::AddRef()
{
    return ULONG(++m_dwRef);
}

STDMETHODIMP_(ULONG) CActiveXFrameWnd::Release()
{
    const LONG ref = --m_dwRef;
    // The count is copied to a local first, because no member may be read after the delete.
    if (ref == 0) delete this;
    return ULONG(ref);
}

STDMETHODIMP CActiveXFrameWnd::GetWindow(HWND* phwnd)
{
    if (!phwnd) return E_POINTER;
    if (!m_pOwner) return E_UNEXPECTED;
    // An owner without a manager gives a null window together with S_OK.
    CWindowManagerUI* manager = m_pOwner->GetManager();
    *phwnd = manager ? manager->GetWindowHandle() : nullptr;
    return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::ContextSensitiveHelp(BOOL /*fEnterMode*/)
{
    return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::GetBorder(LPRECT /*lprectBorder*/)
{
    return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::RequestBorderSpace(LPCBORDERWIDTHS /*pborderwidths*/)
{
    return INPLACE_E_NOTOOLSPACE;
}

STDMETHODIMP CActiveXFrameWnd::SetBorderSpace(LPCBORDERWIDTHS /*pborderwidths*/)
{
    return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::SetActiveObject(IOleInPlaceActiveObject* pActiveObject, LPCOLESTR /*pszObjName*/)
{
    // AddRef comes before Release, so setting the same object again cannot drop its last
    // reference. Null just lets go of the old one.
    if (pActiveObject) pActiveObject->AddRef();
    if (m_pActiveObject) m_pActiveObject->Release();
    m_pActiveObject = pActiveObject;
    return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::InsertMenus(HMENU /*hmenuShared*/, LPOLEMENUGROUPWIDTHS /*lpMenuWidths*/)
{
    return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::SetMenu(HMENU /*hmenuShared*/, HOLEMENU /*holemenu*/, HWND /*hwndActiveObject*/)
{
    return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::RemoveMenus(HMENU /*hmenuShared*/)
{
    return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::SetStatusText(LPCOLESTR /*pszStatusText*/)
{
    return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::EnableModeless(BOOL /*fEnable*/)
{
    return S_OK;
}

STDMETHODIMP CActiveXFrameWnd::TranslateAccelerator(LPMSG /*lpmsg*/, WORD /*wID*/)
{
    // S_FALSE reports that the frame did not use the keystroke.
    return S_FALSE;
}

}  // namespace VexaUI
