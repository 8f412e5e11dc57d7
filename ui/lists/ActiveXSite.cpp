// The site of a hosted ActiveX object: its life, its faces' identity, and the
// client-site, control-site, object-with-site and container faces.
#include "ui/lists/ActiveXSite.h"

#include <new>

#include "ui/lists/ActiveX.h"
#include "ui/lists/ActiveXEnum.h"

namespace VexaUI {

// Stands between a hosted object and its owning control, keeping the references and state flags
// that the in-place code shares. All interfaces run on one reference count, and the object reaches
// them through QueryInterface. Calls that need the control go through m_pOwner, a plain pointer
// that becomes null when the owner detaches, so those methods test it first. Requests with no
// support here answer E_NOTIMPL, and some notifications are simply accepted.
CActiveXCtrl::CActiveXCtrl(CActiveXUI* pOwner)
    : m_dwRef(1),
      m_pOwner(pOwner),
      m_pWindow(nullptr),
      m_pUnkSite(nullptr),
      m_pViewObject(nullptr),
      m_pInPlaceObject(nullptr),
      m_bLocked(false),
      m_bFocused(false),
      m_bCaptured(false),
      m_bUIActivated(false),
      m_bInPlaceActive(false),
      m_bWindowless(true)
{
}

CActiveXCtrl::~CActiveXCtrl()
{
    // DestroyWindow sends messages before it returns, so the host window goes first, while the
    // references released below are still held.
    DestroyActiveXWnd();
    if (m_pUnkSite) m_pUnkSite->Release();
    if (m_pViewObject) m_pViewObject->Release();
    if (m_pInPlaceObject) m_pInPlaceObject->Release();
}

void CActiveXCtrl::SetView(IViewObject* pView)
{
    // Taking the new reference first keeps the view alive when the same pointer is set again. Null
    // clears it.
    if (pView) pView->AddRef();
    if (m_pViewObject) m_pViewObject->Release();
    m_pViewObject = pView;
}

STDMETHODIMP CActiveXCtrl::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    // COM identity requires the same pointer for IID_IUnknown whichever interface is asked. The
    // site has several IUnknown bases, so one fixed base must answer; the window and in-place
    // identifiers share it.
    if (riid == IID_IUnknown || riid == IID_IOleInPlaceSiteWindowless || riid == IID_IOleInPlaceSiteEx ||
        riid == IID_IOleInPlaceSite || riid == IID_IOleWindow)
        *ppvObject = static_cast<IOleInPlaceSiteWindowless*>(this);
    else if (riid == IID_IOleClientSite)
        *ppvObject = static_cast<IOleClientSite*>(this);
    else if (riid == IID_IOleControlSite)
        *ppvObject = static_cast<IOleControlSite*>(this);
    else if (riid == IID_IObjectWithSite)
        *ppvObject = static_cast<IObjectWithSite*>(this);
    else if (riid == IID_IOleContainer)
        *ppvObject = static_cast<IOleContainer*>(this);
    if (!*ppvObject) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CActiveXCtrl::AddRef()
{
    return ULONG(++m_dwRef);
}

STDMETHODIMP_(ULONG) CActiveXCtrl::Release()
{
    const LONG ref = --m_dwRef;
    if (ref == 0) delete this;
    return ULONG(ref);
}

// --- IObjectWithSite ---

STDMETHODIMP CActiveXCtrl::SetSite(IUnknown* pUnkSite)
{
    // The new site is referenced before the old one is released, for the case that both are the
    // same. Null removes the site.
    if (pUnkSite) pUnkSite->AddRef();
    if (m_pUnkSite) m_pUnkSite->Release();
    m_pUnkSite = pUnkSite;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetSite(REFIID riid, LPVOID* ppvSite)
{
    if (!ppvSite) return E_POINTER;
    *ppvSite = nullptr;
    if (!m_pUnkSite) return E_FAIL;
    // A successful query adds a reference that the caller must release; a failure code is passed
    // on unchanged.
    return m_pUnkSite->QueryInterface(riid, ppvSite);
}

// --- IOleClientSite ---

STDMETHODIMP CActiveXCtrl::SaveObject()
{
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::GetMoniker(DWORD /*dwAssign*/, DWORD /*dwWhichMoniker*/, IMoniker** ppmk)
{
    // The out pointer is cleared even though the call fails, so the caller is not left with an
    // undefined value.
    if (ppmk) *ppmk = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::GetContainer(IOleContainer** ppContainer)
{
    if (!ppContainer) return E_POINTER;
    *ppContainer = nullptr;
    HRESULT hr = E_NOTIMPL;
    // A container offered by the outer site wins. With no outer site, hr keeps its starting
    // E_NOTIMPL, so the next line falls back to this site's own container interface.
    if (m_pUnkSite) hr = m_pUnkSite->QueryInterface(IID_IOleContainer, reinterpret_cast<void**>(ppContainer));
    if (FAILED(hr)) hr = QueryInterface(IID_IOleContainer, reinterpret_cast<void**>(ppContainer));
    return hr;
}

STDMETHODIMP CActiveXCtrl::ShowObject()
{
    if (!m_pOwner) return E_UNEXPECTED;
    // Without a host window GetDC would give the whole screen.
    if (!m_pOwner->m_hwndHost) return E_FAIL;
    HDC hDC = ::GetDC(m_pOwner->m_hwndHost);
    if (!hDC) return E_FAIL;
    // Without a view nothing is drawn, yet the call still succeeds.
    if (m_pViewObject) {
        const RECT& rc = m_pOwner->GetPos();
        RECTL bounds = {rc.left, rc.top, rc.right, rc.bottom};
        // The index -1 asks for the whole object rather than one part of it.
        m_pViewObject->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, hDC, &bounds, &bounds, nullptr, 0);
    }
    ::ReleaseDC(m_pOwner->m_hwndHost, hDC);
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::OnShowWindow(BOOL /*fShow*/)
{
    return E_NOTIMPL;
}

STDMETHODIMP CActiveXCtrl::RequestNewObjectLayout()
{
    return E_NOTIMPL;
}

// --- IOleControlSite ---

STDMETHODIMP CActiveXCtrl::OnControlInfoChanged()
{
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::LockInPlaceActive(BOOL /*fLock*/)
{
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::GetExtendedControl(IDispatch** ppDisp)
{
    if (!ppDisp) return E_POINTER;
    *ppDisp = nullptr;
    if (!m_pOwner) return E_UNEXPECTED;
    if (!m_pOwner->m_pUnk) return E_UNEXPECTED;
    // The object's own IDispatch serves as the extended control; no wrapper adds container
    // properties. The caller owns the returned reference.
    return m_pOwner->m_pUnk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(ppDisp));
}

STDMETHODIMP CActiveXCtrl::TransformCoords(POINTL* /*pPtlHimetric*/, POINTF* /*pPtfContainer*/, DWORD /*dwFlags*/)
{
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::TranslateAccelerator(MSG* /*pMsg*/, DWORD /*grfModifiers*/)
{
    return S_FALSE;
}

STDMETHODIMP CActiveXCtrl::OnFocus(BOOL fGotFocus)
{
    // Only the flag changes here; GetFocus on the in-place side reports it.
    m_bFocused = fGotFocus != FALSE;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::ShowPropertyFrame()
{
    return E_NOTIMPL;
}

// --- IOleContainer ---

STDMETHODIMP CActiveXCtrl::EnumObjects(DWORD /*grfFlags*/, IEnumUnknown** ppenum)
{
    if (!ppenum) return E_POINTER;
    *ppenum = nullptr;
    if (!m_pOwner) return E_UNEXPECTED;
    *ppenum = new (std::nothrow) CActiveXEnum(m_pOwner->m_pUnk);
    // The enumerator is born with one reference, which passes to the caller, so there is no AddRef
    // here.
    return *ppenum ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CActiveXCtrl::LockContainer(BOOL fLock)
{
    m_bLocked = fLock != FALSE;
    return S_OK;
}

STDMETHODIMP CActiveXCtrl::ParseDisplayName(IBindCtx* /*pbc*/, LPOLESTR /*pszDisplayName*/, ULONG* /*pchEaten*/,
                                            IMoniker** /*ppmkOut*/)
{
    return E_NOTIMPL;
}

}  // namespace VexaUI
