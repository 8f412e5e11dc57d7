// The ActiveX host control: attributes, creation and release of the hosted
// object, its place and visibility, windowless painting and input.
#include "ui/lists/ActiveX.h"

#include <cwchar>
#include <new>

#include "ui/core/DestroyWatch.h"
#include "ui/lists/ActiveXSite.h"
#include "ui/lists/ActiveXWnd.h"

namespace VexaUI {

namespace {

typedef HRESULT(STDAPICALLTYPE* DllGetClassObjectFn)(REFCLSID, REFIID, LPVOID*);

// The range includes WM_MOUSEWHEEL but ends before WM_MOUSEHWHEEL, so horizontal wheel messages do
// not count as mouse input here.
bool IsMouseMessage(UINT uMsg)
{
    return uMsg >= WM_MOUSEMOVE && uMsg <= WM_XBUTTONDBLCLK;
}

bool IsKeyMessage(UINT uMsg)
{
    return uMsg >= WM_KEYFIRST && uMsg <= WM_KEYLAST;
}

// The point a mouse message is about, in the window's client coordinates.
POINT MessagePoint(HWND hWnd, UINT uMsg, LPARAM lParam)
{
    // The casts to short keep the sign: a low word of 0xFFF6 becomes -10, not 65526. Negative
    // coordinates occur during a captured drag left of or above the window, and on monitors placed
    // there.
    POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    // WM_SETCURSOR carries a hit-test code, and the wheel screen coordinates.
    if (uMsg == WM_SETCURSOR) {
        ::GetCursorPos(&pt);
        ::ScreenToClient(hWnd, &pt);
    } else if (uMsg == WM_MOUSEWHEEL) {
        ::ScreenToClient(hWnd, &pt);
    }
    return pt;
}

}  // namespace

CActiveXUI::CActiveXUI()
    : m_clsid(CLSID_NULL),
      m_bCreated(false),
      m_bDelayCreate(true),
      m_pUnk(nullptr),
      m_pControl(nullptr),
      m_hwndHost(nullptr),
      m_bComInitialized(false),
      m_nCreation(0)
{
    // S_FALSE, meaning COM was already initialized on this thread, also counts as success and
    // needs its own CoUninitialize. A failure such as RPC_E_CHANGED_MODE must not be balanced,
    // hence the stored flag.
    m_bComInitialized = SUCCEEDED(::CoInitialize(nullptr));
}

CActiveXUI::~CActiveXUI()
{
    // The hosted object has to go before CoUninitialize, because its interface pointers may not be
    // used once COM is shut down on the thread.
    CActiveXUI::ReleaseHostedObject();
    if (m_bComInitialized) ::CoUninitialize();
}

LPCWSTR CActiveXUI::GetTypeName() const
{
    return L"ActiveX";
}

void* CActiveXUI::QueryByName(LPCWSTR pstrName)
{
    // The result is an untyped pointer to CActiveXUI, so a caller has to cast it back to exactly
    // that type. The comparison is case-sensitive.
    if (pstrName && wcscmp(pstrName, L"ActiveX") == 0) return this;
    return CControlUI::QueryByName(pstrName);
}

UINT CActiveXUI::GetInputFlags()
{
    return ControlFlagTabStop;
}

HWND CActiveXUI::GetHostWindow() const
{
    return m_hwndHost;
}

// Size of the item in HIMETRIC, the unit IOleObject::SetExtent expects: 2540 units to the inch. At
// 96 DPI an item 96 pixels wide gives 2540, and one 200 pixels wide gives 5292 after MulDiv
// rounds.
SIZEL CActiveXUI::ItemExtent() const
{
    SIZEL size = {m_rcItem.right - m_rcItem.left, m_rcItem.bottom - m_rcItem.top};
    HDC hDC = ::GetDC(nullptr);
    const int dpiX = ::GetDeviceCaps(hDC, LOGPIXELSX);
    const int dpiY = ::GetDeviceCaps(hDC, LOGPIXELSY);
    ::ReleaseDC(nullptr, hDC);
    size.cx = ::MulDiv(2540, size.cx, dpiX);
    size.cy = ::MulDiv(2540, size.cy, dpiY);
    return size;
}

// Window of a windowed object, or null while there is no site, the object is windowless or no host
// window exists. Callers use null to skip moving a window.
HWND CActiveXUI::ObjectWindow() const
{
    if (!m_pControl || m_pControl->IsWindowless() || !m_pControl->GetHostWnd()) return nullptr;
    return m_pControl->GetHostWnd()->GetHWND();
}

// With delayed creation this is where the object comes into being, since only now is there a
// rectangle to activate it in. m_bCreated is set even by a failed attempt, so a class that cannot
// be created is not retried on every layout.
void CActiveXUI::Arrange(RECT rc, bool bNeedInvalidate)
{
    CControlUI::Arrange(rc, bNeedInvalidate);
    if (!m_bCreated) {
        // The creation's "showactivex" may destroy this control.
        CDestroyWatch watch(this);
        CreateHostedObject();
        if (watch.Destroyed()) return;
    }
    if (!m_pUnk || !m_pControl) return;
    SIZEL extent = ItemExtent();
    m_pUnk->SetExtent(DVASPECT_CONTENT, &extent);
    if (IOleInPlaceObject* inPlace = m_pControl->GetInPlaceObject()) {
        RECT rcItem = m_rcItem;
        // A windowless object gets its rectangle in the coordinates of the window it is drawn in,
        // a windowed one relative to its own host window. An item at (100, 50, 300, 200) thus
        // becomes (0, 0, 200, 150), while MoveWindow below places the window itself at (100, 50).
        if (!m_pControl->IsWindowless()) ::OffsetRect(&rcItem, -rcItem.left, -rcItem.top);
        inPlace->SetObjectRects(&rcItem, &rcItem);
    }
    if (HWND hWnd = ObjectWindow())
        ::MoveWindow(hWnd, m_rcItem.left, m_rcItem.top, m_rcItem.right - m_rcItem.left, m_rcItem.bottom - m_rcItem.top,
                     TRUE);
}

void CActiveXUI::Move(int dx, int dy, bool bNeedInvalidate)
{
    CControlUI::Move(dx, dy, bNeedInvalidate);
    if (!m_pUnk) return;
    if (HWND hWnd = ObjectWindow())
        ::MoveWindow(hWnd, m_rcItem.left, m_rcItem.top, m_rcItem.right - m_rcItem.left, m_rcItem.bottom - m_rcItem.top,
                     TRUE);
}

void CActiveXUI::SetVisible(bool bVisible)
{
    CControlUI::SetVisible(bVisible);
    // The window follows IsVisible() after the base call, not bVisible, so that hiding by the
    // control itself and hiding by its parent are both taken into account.
    if (m_hwndHost && m_pControl && !m_pControl->IsWindowless())
        ::ShowWindow(m_hwndHost, IsVisible() ? SW_SHOW : SW_HIDE);
}

void CActiveXUI::SetVisibleByParent(bool bVisible)
{
    CControlUI::SetVisibleByParent(bVisible);
    if (m_hwndHost && m_pControl && !m_pControl->IsWindowless())
        ::ShowWindow(m_hwndHost, IsVisible() ? SW_SHOW : SW_HIDE);
}

void CActiveXUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName) return;
    if (!pstrValue) pstrValue = L"";
    if (wcscmp(pstrName, L"clsid") == 0)
        SetClassIdText(pstrValue);
    else if (wcscmp(pstrName, L"modulename") == 0)
        SetModuleName(pstrValue);
    else if (wcscmp(pstrName, L"delaycreate") == 0)
        SetDelayCreate(wcscmp(pstrValue, L"true") == 0);
    else
        CControlUI::SetAttribute(pstrName, pstrValue);
}

// Only a windowless object is drawn from here; a windowed one paints in its own window. The whole
// item is drawn, whatever part needs repainting.
bool CActiveXUI::Paint(HDC hDC, const RECT& /*rcPaint*/, CControlUI* /*pStopControl*/)
{
    if (!m_pControl || !m_pControl->IsWindowless()) return true;
    IViewObject* view = m_pControl->GetView();
    if (!view) return true;
    RECTL bounds = {m_rcItem.left, m_rcItem.top, m_rcItem.right, m_rcItem.bottom};
    view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, hDC, &bounds, &bounds, nullptr, 0);
    return true;
}

void CActiveXUI::SetClassIdText(LPCWSTR pstrCLSID)
{
    wchar_t text[100] = {};
    // At most 99 characters are copied into a zeroed array of 100, so the text is always
    // terminated.
    if (pstrCLSID) wcsncpy(text, pstrCLSID, 99);
    CLSID clsid = CLSID_NULL;
    // Text starting with a brace is read as a class id, anything else as a ProgID. If the lookup
    // fails, SetClassId gets CLSID_NULL and leaves the previous class and object as they were.
    HRESULT hr = text[0] == L'{' ? ::CLSIDFromString(text, &clsid) : ::CLSIDFromProgID(text, &clsid);
    if (FAILED(hr)) clsid = CLSID_NULL;
    SetClassId(clsid);
}

bool CActiveXUI::SetClassId(REFCLSID clsid)
{
    if (clsid == CLSID_NULL) return false;
    // Clearing the flag makes the next Arrange create the new class. Until then the old object
    // stays in place; CreateHostedObject releases it first.
    m_bCreated = false;
    m_clsid = clsid;
    if (!m_bDelayCreate) CreateHostedObject();
    return true;
}

void CActiveXUI::SetDelayCreate(bool bDelayCreate)
{
    if (m_bDelayCreate == bDelayCreate) return;
    // Turning the delay off creates the object at once if a class is already known. If the class
    // comes later, SetClassId does the creation instead.
    if (!bDelayCreate && !m_bCreated && m_clsid != CLSID_NULL) {
        // Created before the flag is stored, as a layout written with the
        // class first expects.
        m_bDelayCreate = bDelayCreate;
        CreateHostedObject();
        return;
    }
    m_bDelayCreate = bDelayCreate;
}

void CActiveXUI::SetModuleName(LPCWSTR pstrText)
{
    // Read only during creation, so a new name does not affect an object that already exists.
    m_sModuleName = pstrText;
}

HRESULT CActiveXUI::QueryHostedInterface(REFIID iid, void** ppRet)
{
    if (!ppRet) return E_POINTER;
    *ppRet = nullptr;
    // E_PENDING tells the caller that no object exists yet, as opposed to one that lacks the
    // interface. On success the caller owns the returned reference.
    if (!m_pUnk) return E_PENDING;
    return m_pUnk->QueryInterface(iid, ppRet);
}

// Harmless when nothing is hosted, so both the destructor and CreateHostedObject call it
// unconditionally. The object is detached from its sites, closed and released before the site is,
// because Close may still call back into the site.
void CActiveXUI::ReleaseHostedObject()
{
    m_hwndHost = nullptr;
    if (m_pUnk) {
        IObjectWithSite* withSite = nullptr;
        if (SUCCEEDED(m_pUnk->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&withSite))) && withSite) {
            withSite->SetSite(nullptr);
            withSite->Release();
        }
        m_pUnk->Close(OLECLOSE_NOSAVE);
        m_pUnk->SetClientSite(nullptr);
        m_pUnk->Release();
        m_pUnk = nullptr;
    }
    if (m_pControl) {
        CActiveXCtrl* site = m_pControl;
        // The member is cleared before the site is called, so code reached from there finds no
        // site on this control.
        m_pControl = nullptr;
        site->DetachOwner();
        site->Release();
    }
    if (m_pManager) m_pManager->RemoveMessageFilter(this);
}

bool CActiveXUI::CreateHostedObject()
{
    ReleaseHostedObject();
    m_bCreated = true;
    // Each attempt gets its own number, which lets an outer creation notice that a nested one has
    // replaced its object.
    ++m_nCreation;

    IUnknown* created = nullptr;
    HRESULT hr = E_FAIL;
    // A named module is asked for the class directly, which works without registration. If
    // loading, the export lookup or the factory fails, creation falls back to the registered class
    // through CoCreateInstance.
    if (!m_sModuleName.IsEmpty()) {
        HMODULE module = ::LoadLibraryW(m_sModuleName.GetData());
        auto getClassObject = module ? reinterpret_cast<DllGetClassObjectFn>(
                                           reinterpret_cast<void*>(::GetProcAddress(module, "DllGetClassObject")))
                                     : nullptr;
        if (getClassObject) {
            IClassFactory* factory = nullptr;
            hr = getClassObject(m_clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
            if (SUCCEEDED(hr) && factory) {
                hr = factory->CreateInstance(nullptr, IID_IOleObject, reinterpret_cast<void**>(&created));
                factory->Release();
            } else if (SUCCEEDED(hr)) {
                // A factory call that succeeds but returns no pointer is turned into a failure.
                hr = E_FAIL;
            }
        }
    }
    if (FAILED(hr) || !created) {
        created = nullptr;
        hr = ::CoCreateInstance(m_clsid, nullptr, CLSCTX_ALL, IID_IOleControl, reinterpret_cast<void**>(&created));
    }
    if (FAILED(hr) || !created) return false;
    hr = created->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&m_pUnk));
    created->Release();
    if (FAILED(hr) || !m_pUnk) {
        m_pUnk = nullptr;
        return false;
    }

    m_pControl = new (std::nothrow) CActiveXCtrl(this);
    if (!m_pControl) return false;
    DWORD status = 0;
    m_pUnk->GetMiscStatus(DVASPECT_CONTENT, &status);
    IOleClientSite* clientSite = nullptr;
    m_pControl->QueryInterface(IID_IOleClientSite, reinterpret_cast<void**>(&clientSite));

    // Objects with OLEMISC_SETCLIENTSITEFIRST need their site before InitNew, for instance to read
    // ambient properties while initializing. The others get it after.
    if ((status & OLEMISC_SETCLIENTSITEFIRST) != 0) m_pUnk->SetClientSite(clientSite);
    IPersistStreamInit* persist = nullptr;
    if (SUCCEEDED(m_pUnk->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist))) && persist) {
        hr = persist->InitNew();
        persist->Release();
        if (FAILED(hr)) {
            if (clientSite) clientSite->Release();
            return false;
        }
    }
    if ((status & OLEMISC_SETCLIENTSITEFIRST) == 0) m_pUnk->SetClientSite(clientSite);

    IViewObject* view = nullptr;
    // The richest interface is tried first. Each one derives from the next, so a single
    // IViewObject pointer can hold any of them; FilterMessage later needs IViewObjectEx for hit
    // testing.
    hr = m_pUnk->QueryInterface(IID_IViewObjectEx, reinterpret_cast<void**>(&view));
    if (FAILED(hr) || !view) hr = m_pUnk->QueryInterface(IID_IViewObject2, reinterpret_cast<void**>(&view));
    if (FAILED(hr) || !view) hr = m_pUnk->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view));
    if (FAILED(hr)) view = nullptr;
    m_pControl->SetView(view);
    if (view) view->Release();

    m_pUnk->SetHostNames(L"UIActiveX", nullptr);
    if (m_pManager) {
        // The notification's receiver may destroy this control, or release
        // or re-create the object; this creation then ends here.
        const unsigned creation = m_nCreation;
        CDestroyWatch watch(this);
        m_pManager->RaiseNotification(this, L"showactivex", 0, 0, false);
        // Destroyed() has to be tested first, since the other operands read members of this
        // control. clientSite is a local reference and can be released even when the control is
        // gone.
        if (watch.Destroyed() || m_nCreation != creation || !m_pUnk || !m_pControl) {
            if (clientSite) clientSite->Release();
            return false;
        }
    }
    if ((status & OLEMISC_INVISIBLEATRUNTIME) == 0) {
        RECT rcItem = m_rcItem;
        HWND hWndParent = m_pManager ? m_pManager->GetWindowHandle() : nullptr;
        hr = m_pUnk->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, clientSite, 0, hWndParent, &rcItem);
    }
    if (clientSite) clientSite->Release();
    // Activation runs the object's own code and calls back into the site, so the pointer is
    // checked again before use.
    if (!m_pUnk) return false;

    IObjectWithSite* withSite = nullptr;
    if (SUCCEEDED(m_pUnk->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&withSite))) && withSite) {
        withSite->SetSite(static_cast<IOleClientSite*>(m_pControl));
        withSite->Release();
    }
    return SUCCEEDED(hr);
}

// Passes window messages on to a windowless object, which has no window to receive them itself.
// Returning 0 with bHandled untouched means the message was not for the object.
LRESULT CActiveXUI::FilterMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    if (!m_pControl || !m_pControl->IsInPlaceActive() || !m_pControl->IsWindowless()) return 0;
    IOleInPlaceObject* inPlace = m_pControl->GetInPlaceObject();
    if (!inPlace) return 0;

    bool markHandled = true;
    if (IsMouseMessage(uMsg) || uMsg == WM_SETCURSOR) {
        if (IsMouseMessage(uMsg) && !IsMouseEnabled()) return 0;
        // While the object holds the capture the hit test is skipped, so a drag that leaves the
        // item still delivers its moves and the button release.
        if (!m_pControl->IsCaptured()) {
            IViewObjectEx* viewEx = nullptr;
            IViewObject* view = m_pControl->GetView();
            if (!view || FAILED(view->QueryInterface(IID_IViewObjectEx, reinterpret_cast<void**>(&viewEx))) || !viewEx)
                return 0;
            DWORD hit = HITRESULT_OUTSIDE;
            const POINT pt = MessagePoint(m_pManager ? m_pManager->GetWindowHandle() : nullptr, uMsg, lParam);
            viewEx->QueryHitPoint(DVASPECT_CONTENT, &m_rcItem, pt, 0, &hit);
            viewEx->Release();
            if (hit != HITRESULT_HIT) return 0;
        }
        if (uMsg == WM_SETCURSOR) {
            // The object sees the message, but bHandled ends up false even if it reports S_OK.
            markHandled = false;
        } else if (uMsg == WM_LBUTTONDOWN || uMsg == WM_LBUTTONDBLCLK || uMsg == WM_RBUTTONDOWN) {
            if (m_pManager && !m_pManager->IsNoActivate()) ::SetFocus(m_pManager->GetWindowHandle());
            SetFocus();
        }
    } else if (IsKeyMessage(uMsg)) {
        if (!IsFocused()) return 0;
    } else if (uMsg == WM_HELP || uMsg == WM_CONTEXTMENU) {
        markHandled = false;
    } else {
        return 0;
    }
    // The site may have been released while the focus moved.
    if (!m_pControl || !m_pControl->GetInPlaceObject()) return 0;
    // The downcast relies on the IsWindowless() check at the top: only a windowless object
    // provides this interface.
    auto* windowless = static_cast<IOleInPlaceObjectWindowless*>(m_pControl->GetInPlaceObject());
    LRESULT lResult = 0;
    // Compared with S_OK rather than tested with SUCCEEDED, because S_FALSE is a success code that
    // means the object did not process the message.
    if (windowless->OnWindowMessage(uMsg, wParam, lParam, &lResult) == S_OK) bHandled = markHandled;
    return lResult;
}

}  // namespace VexaUI
