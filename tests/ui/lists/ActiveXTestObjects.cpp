// activex_test_objects.dll: two small ActiveX objects for the host's tests,
// made through DllGetClassObject. The windowless one asks for windowless
// activation and answers QueryHitPoint; the windowed one lives in a pane
// window inside the host's window. Both write what happens to a journal.
#include <windows.h>
#include <ole2.h>
#include <ocidl.h>

#include <cstdio>
#include <string>

#include "ActiveXTestObjects.h"

namespace {

// Set by DllMain at process attach. CreateWindowExW needs the same instance that registered
// kPaneClass, otherwise the class lookup for the pane fails.
HMODULE g_module = nullptr;
// Shared by both kinds of object, so their lines stand in the order the calls came. It grows until
// TestObjectsTakeJournal clears it.
std::wstring g_journal;
COLORREF g_color = TEST_WINDOWED_COLOR;
bool g_caret = false;
LONG g_objects = 0;

// Appends one formatted line to the journal. Text beyond 255 characters is cut, and the newline is
// added after the cut, so even a long entry ends its line.
void Log(const wchar_t* format, ...)
{
    wchar_t line[256];
    va_list args;
    va_start(args, format);
    _vsnwprintf(line, 255, format, args);
    va_end(args);
    // _vsnwprintf writes no terminator when the text fills all 255 places, so the last element is
    // set by hand before the line is read as a string.
    line[255] = L'\0';
    g_journal += line;
    g_journal += L'\n';
}

// FillRect leaves out the right and bottom edges, so two rectangles sharing an edge meet without
// overlapping.
void Fill(HDC hDC, const RECT& rc, COLORREF color)
{
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FillRect(hDC, &rc, brush);
    ::DeleteObject(brush);
}

RECT FromRectL(LPCRECTL rc)
{
    RECT r = {rc->left, rc->top, rc->right, rc->bottom};
    return r;
}

// What both objects share: identity, the client site, the object-level
// calls of IOleObject and IOleControl, and a journal prefix.
class CTestObject : public IOleObject, public IOleControl {
public:
    // The prefix is kept as a pointer and not copied, so it must outlive the object. The derived
    // classes pass string literals.
    explicit CTestObject(const wchar_t* prefix) : m_prefix(prefix)
    {
        ::InterlockedIncrement(&g_objects);
        Log(L"%ls:create", m_prefix);
    }
    // Virtual because Release deletes through this base class. The derived destructor runs first,
    // so the in-place and outer sites are released before the "destroyed" line is written.
    virtual ~CTestObject()
    {
        if (m_site) m_site->Release();
        Log(L"%ls:destroyed", m_prefix);
        ::InterlockedDecrement(&g_objects);
    }

    STDMETHOD_(ULONG, AddRef)() override { return ULONG(++m_ref); }
    STDMETHOD_(ULONG, Release)() override
    {
        // The new count is held in a local because m_ref is gone once the object has deleted
        // itself.
        const LONG ref = --m_ref;
        if (ref == 0) delete this;
        return ULONG(ref);
    }

    // --- IOleObject ---
    STDMETHOD(SetClientSite)(IOleClientSite* pClientSite) override
    {
        Log(L"%ls:SetClientSite(%ls)", m_prefix, pClientSite ? L"site" : L"null");
        // The new site is referenced before the old one is released. If the same site is set again
        // and this object holds its last reference, the other order would destroy it. Null just
        // drops the old site.
        if (pClientSite) pClientSite->AddRef();
        if (m_site) m_site->Release();
        m_site = pClientSite;
        return S_OK;
    }
    // Hands out a reference the caller must release. Without a site the caller gets null and
    // E_FAIL.
    STDMETHOD(GetClientSite)(IOleClientSite** ppClientSite) override
    {
        *ppClientSite = m_site;
        if (m_site) m_site->AddRef();
        return m_site ? S_OK : E_FAIL;
    }
    STDMETHOD(SetHostNames)(LPCOLESTR szContainerApp, LPCOLESTR /*szContainerObj*/) override
    {
        Log(L"%ls:SetHostNames(%ls)", m_prefix, szContainerApp ? szContainerApp : L"null");
        return S_OK;
    }
    STDMETHOD(SetMoniker)(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHOD(GetMoniker)(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHOD(InitFromData)(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetClipboardData)(DWORD, IDataObject**) override { return E_NOTIMPL; }
    STDMETHOD(EnumVerbs)(IEnumOLEVERB**) override { return E_NOTIMPL; }
    STDMETHOD(Update)() override { return S_OK; }
    STDMETHOD(IsUpToDate)() override { return S_OK; }
    STDMETHOD(GetUserClassID)(CLSID*) override { return E_NOTIMPL; }
    STDMETHOD(GetUserType)(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    // One extent is kept whatever aspect is named, and GetExtent returns it unchanged. It is 0 by
    // 0 until the host sets it, and neither Draw method looks at it.
    STDMETHOD(SetExtent)(DWORD, SIZEL* psizel) override
    {
        m_extent = *psizel;
        return S_OK;
    }
    STDMETHOD(GetExtent)(DWORD, SIZEL* psizel) override
    {
        *psizel = m_extent;
        return S_OK;
    }
    STDMETHOD(Advise)(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(Unadvise)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(EnumAdvise)(IEnumSTATDATA**) override { return E_NOTIMPL; }
    // Reports no OLEMISC flags for any aspect, so the host learns nothing special about either
    // object from here.
    STDMETHOD(GetMiscStatus)(DWORD, DWORD* pdwStatus) override
    {
        *pdwStatus = 0;
        return S_OK;
    }
    STDMETHOD(SetColorScheme)(LOGPALETTE*) override { return E_NOTIMPL; }

    // --- IOleControl ---
    STDMETHOD(GetControlInfo)(CONTROLINFO*) override { return E_NOTIMPL; }
    STDMETHOD(OnMnemonic)(MSG*) override { return S_OK; }
    STDMETHOD(OnAmbientPropertyChange)(DISPID) override { return S_OK; }
    STDMETHOD(FreezeEvents)(BOOL) override { return S_OK; }

protected:
    const wchar_t* m_prefix;
    // Starts at 1: the creator owns the first reference and must release it, as
    // CFactory::CreateInstance does.
    LONG m_ref = 1;
    // Holds a counted reference, taken in SetClientSite and released there or in the destructor.
    IOleClientSite* m_site = nullptr;
    SIZEL m_extent = {0, 0};
};

// --- The windowless object ---

class CWindowlessObject : public CTestObject,
                          public IOleInPlaceObjectWindowless,
                          public IViewObjectEx,
                          public IObjectWithSite {
public:
    CWindowlessObject() : CTestObject(L"wl") {}
    // Covers an object dropped without Close: the in-place site is released but not told of a
    // deactivation. After Close the pointer is null, so nothing is released twice.
    ~CWindowlessObject() override
    {
        if (m_inPlaceSite) m_inPlaceSite->Release();
        if (m_outerSite) m_outerSite->Release();
    }

    // Each answer is cast to the base that carries that interface, since every base has its own
    // vtable pointer. IUnknown always goes through IOleObject, because COM compares that pointer
    // to tell whether two interfaces belong to one object.
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        if (riid == IID_IUnknown || riid == IID_IOleObject)
            *ppv = static_cast<IOleObject*>(this);
        else if (riid == IID_IOleControl)
            *ppv = static_cast<IOleControl*>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject || riid == IID_IOleInPlaceObjectWindowless)
            *ppv = static_cast<IOleInPlaceObjectWindowless*>(this);
        else if (riid == IID_IViewObject || riid == IID_IViewObject2 || riid == IID_IViewObjectEx)
            *ppv = static_cast<IViewObjectEx*>(this);
        else if (riid == IID_IObjectWithSite)
            *ppv = static_cast<IObjectWithSite*>(this);
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // Each interface base declares its own AddRef and Release. Overriding them here sends them all
    // to the one count in CTestObject.
    STDMETHOD_(ULONG, AddRef)() override { return CTestObject::AddRef(); }
    STDMETHOD_(ULONG, Release)() override { return CTestObject::Release(); }

    STDMETHOD(DoVerb)(LONG iVerb, LPMSG, IOleClientSite* pActiveSite, LONG, HWND, LPCRECT) override
    {
        Log(L"wl:DoVerb(%ld)", iVerb);
        // Other verbs, a repeated activation and a call without a site succeed without doing
        // anything; only the journal line shows they came.
        if (iVerb != OLEIVERB_INPLACEACTIVATE || m_inPlaceSite || !pActiveSite) return S_OK;
        IOleInPlaceSiteWindowless* site = nullptr;
        if (FAILED(pActiveSite->QueryInterface(IID_IOleInPlaceSiteWindowless, reinterpret_cast<void**>(&site))))
            return E_FAIL;
        // A site refuses with S_FALSE, which SUCCEEDED would accept, so the answer is compared
        // with S_OK itself.
        if (site->CanWindowlessActivate() != S_OK) {
            site->Release();
            return E_FAIL;
        }
        BOOL noRedraw = FALSE;
        const HRESULT hr = site->OnInPlaceActivateEx(&noRedraw, ACTIVATE_WINDOWLESS);
        Log(L"wl:activated(%08lX)", hr);
        // Ask for the window context once, as real objects do, and let go.
        IOleInPlaceFrame* frame = nullptr;
        IOleInPlaceUIWindow* doc = nullptr;
        RECT pos = {}, clip = {};
        OLEINPLACEFRAMEINFO info = {};
        // The structure's size must be filled in before the call, as the site may check it.
        info.cb = sizeof(info);
        if (SUCCEEDED(site->GetWindowContext(&frame, &doc, &pos, &clip, &info))) {
            // The frame and document windows come back with references of their own, and either
            // may be null.
            if (frame) frame->Release();
            if (doc) doc->Release();
        }
        // Takes over the reference from QueryInterface. From here a second activation does
        // nothing, until Close gives the site back.
        m_inPlaceSite = site;
        return hr;
    }
    STDMETHOD(Close)(DWORD) override
    {
        Log(L"wl:Close");
        if (m_inPlaceSite) {
            IOleInPlaceSiteWindowless* site = m_inPlaceSite;
            // The member is cleared before the site is called, so a Close coming back from inside
            // the notification finds no site and cannot deactivate or release twice. A later
            // DoVerb can activate again.
            m_inPlaceSite = nullptr;
            site->OnInPlaceDeactivateEx(TRUE);
            site->Release();
        }
        return S_OK;
    }

    // --- IOleInPlaceObjectWindowless ---
    STDMETHOD(GetWindow)(HWND*) override { return E_FAIL; }
    STDMETHOD(ContextSensitiveHelp)(BOOL) override { return E_NOTIMPL; }
    STDMETHOD(InPlaceDeactivate)() override { return S_OK; }
    STDMETHOD(UIDeactivate)() override { return S_OK; }
    // Only journals the position: there is no window to move, and Draw and QueryHitPoint get their
    // bounds from the caller.
    STDMETHOD(SetObjectRects)(LPCRECT lprcPosRect, LPCRECT) override
    {
        Log(L"wl:SetObjectRects(%ld,%ld,%ld,%ld)", lprcPosRect->left, lprcPosRect->top, lprcPosRect->right,
            lprcPosRect->bottom);
        return S_OK;
    }
    STDMETHOD(ReactivateAndUndo)() override { return E_NOTIMPL; }
    STDMETHOD(OnWindowMessage)(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult) override
    {
        // The halves of lParam go through short so that negative coordinates keep their sign: a
        // low word of FFFB is written as -5. Messages that carry no point get the same two
        // numbers.
        Log(L"wl:msg(%04X,%d,%d)", msg, int(short(LOWORD(lParam))), int(short(HIWORD(lParam))));
        *plResult = 0;
        return S_OK;
    }
    STDMETHOD(GetDropTarget)(IDropTarget**) override { return E_NOTIMPL; }

    // --- IViewObjectEx ---
    STDMETHOD(Draw)
    (DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC hdcDraw, LPCRECTL lprcBounds, LPCRECTL,
     BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override
    {
        RECT rc = FromRectL(lprcBounds);
        RECT left = rc, right = rc;
        // The halves share one edge, measured from rc.left so that bounds away from zero work.
        // Bounds from 10 to 50 split at 30; an odd width of 5 gives 2 pixels to the left and 3 to
        // the right.
        left.right = right.left = rc.left + (rc.right - rc.left) / 2;
        Fill(hdcDraw, left, TEST_HIT_COLOR);
        Fill(hdcDraw, right, TEST_MISS_COLOR);
        return S_OK;
    }
    STDMETHOD(GetColorSet)(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override { return S_FALSE; }
    STDMETHOD(Freeze)(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(Unfreeze)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetAdvise)(DWORD, DWORD, IAdviseSink*) override { return E_NOTIMPL; }
    STDMETHOD(GetAdvise)(DWORD*, DWORD*, IAdviseSink**) override { return E_NOTIMPL; }
    // The IViewObject2 overload. The stored extent is answered by the two-parameter GetExtent
    // inherited from CTestObject.
    STDMETHOD(GetExtent)(DWORD, LONG, DVTARGETDEVICE*, LPSIZEL) override { return E_NOTIMPL; }
    STDMETHOD(GetRect)(DWORD, LPRECTL) override { return E_NOTIMPL; }
    STDMETHOD(GetViewStatus)(DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(QueryHitPoint)(DWORD, LPCRECT pRectBounds, POINT ptlLoc, LONG, DWORD* pHitResult) override
    {
        RECT left = *pRectBounds;
        // Splits the same way as Draw, so the hit area matches the left colour. With bounds from
        // 10 to 50, x = 29 hits and x = 30 is outside, because PtInRect leaves out the right edge.
        // Points above or below the bounds are outside too.
        left.right = left.left + (left.right - left.left) / 2;
        *pHitResult = ::PtInRect(&left, ptlLoc) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
        return S_OK;
    }
    STDMETHOD(QueryHitRect)(DWORD, LPCRECT, LPCRECT, LONG, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(GetNaturalExtent)(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, LPSIZEL) override
    {
        return E_NOTIMPL;
    }

    // --- IObjectWithSite ---
    STDMETHOD(SetSite)(IUnknown* pUnkSite) override
    {
        Log(L"wl:SetSite(%ls)", pUnkSite ? L"site" : L"null");
        // Same order as in SetClientSite: reference the new site first, in case it is the one
        // already held.
        if (pUnkSite) pUnkSite->AddRef();
        if (m_outerSite) m_outerSite->Release();
        m_outerSite = pUnkSite;
        return S_OK;
    }
    STDMETHOD(GetSite)(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        return m_outerSite ? m_outerSite->QueryInterface(riid, ppv) : E_FAIL;
    }

private:
    IOleInPlaceSiteWindowless* m_inPlaceSite = nullptr;
    IUnknown* m_outerSite = nullptr;
};

// --- The windowed object ---

const wchar_t kPaneClass[] = L"VexaTestActiveXPane";

// Paints the whole client area in the colour current at that moment. BeginPaint also validates the
// update region; without it Windows would keep sending WM_PAINT.
LRESULT CALLBACK PaneProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC hDC = ::BeginPaint(hWnd, &ps);
        RECT rc;
        ::GetClientRect(hWnd, &rc);
        Fill(hDC, rc, g_color);
        ::EndPaint(hWnd, &ps);
        return 0;
    }
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

class CWindowedObject : public CTestObject, public IOleInPlaceObject, public IViewObject2 {
public:
    CWindowedObject() : CTestObject(L"wd") {}
    ~CWindowedObject() override
    {
        if (m_inPlaceSite) m_inPlaceSite->Release();
    }

    // Knows neither the windowless interfaces, IViewObjectEx nor IObjectWithSite, so a host asking
    // for them gets E_NOINTERFACE.
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        if (riid == IID_IUnknown || riid == IID_IOleObject)
            *ppv = static_cast<IOleObject*>(this);
        else if (riid == IID_IOleControl)
            *ppv = static_cast<IOleControl*>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject)
            *ppv = static_cast<IOleInPlaceObject*>(this);
        else if (riid == IID_IViewObject || riid == IID_IViewObject2)
            *ppv = static_cast<IViewObject2*>(this);
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return CTestObject::AddRef(); }
    STDMETHOD_(ULONG, Release)() override { return CTestObject::Release(); }

    STDMETHOD(DoVerb)(LONG iVerb, LPMSG, IOleClientSite* pActiveSite, LONG, HWND, LPCRECT) override
    {
        Log(L"wd:DoVerb(%ld)", iVerb);
        // Must come before the next check, which would answer S_OK for this verb without telling
        // the site. Before activation it falls through to exactly that.
        if (iVerb == OLEIVERB_UIACTIVATE && m_inPlaceSite) return m_inPlaceSite->OnUIActivate();
        if (iVerb != OLEIVERB_INPLACEACTIVATE || m_inPlaceSite || !pActiveSite) return S_OK;
        IOleInPlaceSite* site = nullptr;
        if (FAILED(pActiveSite->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&site)))) return E_FAIL;
        HWND hWndHost = nullptr;
        HRESULT hr = site->CanInPlaceActivate();
        if (hr == S_OK) hr = site->OnInPlaceActivate();
        if (SUCCEEDED(hr)) hr = site->GetWindow(&hWndHost);
        // Stays empty when there is no host window. The class name in the journal shows which
        // window the site offered as parent.
        wchar_t className[64] = L"";
        if (hWndHost) ::GetClassNameW(hWndHost, className, 64);
        Log(L"wd:activated(%08lX,%ls)", hr, className);
        // The site was not stored yet, so it is released here. No pane exists and m_inPlaceSite
        // stays null, so a later verb can try again.
        if (FAILED(hr)) {
            site->Release();
            return hr;
        }
        m_inPlaceSite = site;
        // Uses the rectangle last given to SetObjectRects, in the host's client coordinates; the
        // one passed to DoVerb is ignored. (10,20,110,60) makes a pane of 100 by 40 at 10,20.
        // Without an earlier SetObjectRects the pane has no size until one arrives.
        m_pane =
            ::CreateWindowExW(0, kPaneClass, L"pane", WS_CHILD | WS_VISIBLE, m_pos.left, m_pos.top,
                              m_pos.right - m_pos.left, m_pos.bottom - m_pos.top, hWndHost, nullptr, g_module, nullptr);
        // A message queue has a single caret, so creating this one replaces a caret that another
        // window of the thread had.
        if (g_caret && m_pane) {
            ::CreateCaret(m_pane, nullptr, 1, 12);
            ::SetCaretPos(6, 4);
            ::ShowCaret(m_pane);
        }
        return S_OK;
    }
    STDMETHOD(Close)(DWORD) override
    {
        Log(L"wd:Close");
        // The pane goes before the site is told, so during OnInPlaceDeactivate GetWindow already
        // answers null and E_FAIL.
        if (m_pane) {
            if (g_caret) ::DestroyCaret();
            ::DestroyWindow(m_pane);
            m_pane = nullptr;
        }
        if (m_inPlaceSite) {
            IOleInPlaceSite* site = m_inPlaceSite;
            // Cleared first for the same reason as in the windowless Close: a nested call must not
            // release the site again.
            m_inPlaceSite = nullptr;
            site->OnInPlaceDeactivate();
            site->Release();
        }
        return S_OK;
    }

    // --- IOleInPlaceObject ---
    STDMETHOD(GetWindow)(HWND* phwnd) override
    {
        *phwnd = m_pane;
        return m_pane ? S_OK : E_FAIL;
    }
    STDMETHOD(ContextSensitiveHelp)(BOOL) override { return E_NOTIMPL; }
    STDMETHOD(InPlaceDeactivate)() override { return S_OK; }
    STDMETHOD(UIDeactivate)() override { return S_OK; }
    STDMETHOD(SetObjectRects)(LPCRECT lprcPosRect, LPCRECT) override
    {
        Log(L"wd:SetObjectRects(%ld,%ld,%ld,%ld)", lprcPosRect->left, lprcPosRect->top, lprcPosRect->right,
            lprcPosRect->bottom);
        // Kept even while there is no pane, because DoVerb creates the pane from it. The clip
        // rectangle is ignored.
        m_pos = *lprcPosRect;
        if (m_pane)
            ::MoveWindow(m_pane, m_pos.left, m_pos.top, m_pos.right - m_pos.left, m_pos.bottom - m_pos.top, TRUE);
        return S_OK;
    }
    STDMETHOD(ReactivateAndUndo)() override { return E_NOTIMPL; }

    // --- IViewObject2 ---
    STDMETHOD(Draw)
    (DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC hdcDraw, LPCRECTL lprcBounds, LPCRECTL,
     BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override
    {
        // Fills the caller's bounds directly and needs no pane, so it also works before
        // activation.
        Fill(hdcDraw, FromRectL(lprcBounds), g_color);
        return S_OK;
    }
    STDMETHOD(GetColorSet)(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override { return S_FALSE; }
    STDMETHOD(Freeze)(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(Unfreeze)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetAdvise)(DWORD, DWORD, IAdviseSink*) override { return E_NOTIMPL; }
    STDMETHOD(GetAdvise)(DWORD*, DWORD*, IAdviseSink**) override { return E_NOTIMPL; }
    STDMETHOD(GetExtent)(DWORD, LONG, DVTARGETDEVICE*, LPSIZEL) override { return E_NOTIMPL; }

private:
    // Counted reference held from a successful activation until Close or destruction; non-null
    // also means "already active" to DoVerb.
    IOleInPlaceSite* m_inPlaceSite = nullptr;
    HWND m_pane = nullptr;
    RECT m_pos = {0, 0, 0, 0};
};

// --- Class factory ---

class CFactory : public IClassFactory {
public:
    explicit CFactory(REFCLSID clsid) : m_clsid(clsid) {}
    virtual ~CFactory() = default;
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ULONG(++m_ref); }
    STDMETHOD_(ULONG, Release)() override
    {
        const LONG ref = --m_ref;
        if (ref == 0) delete this;
        return ULONG(ref);
    }
    STDMETHOD(CreateInstance)(IUnknown* pOuter, REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        // Neither object can forward its IUnknown to an outer one, so aggregation is refused.
        if (pOuter) return CLASS_E_NOAGGREGATION;
        IOleObject* object = nullptr;
        // The windowless class and the registered class both end in the else branch;
        // DllGetClassObject has already turned away other class ids.
        if (m_clsid == CLSID_TestWindowed)
            object = new CWindowedObject;
        else
            object = new CWindowlessObject;
        // The object is born with one reference and QueryInterface adds the caller's, so the
        // Release leaves the caller as sole owner. If the interface is unknown, that Release
        // destroys the object, and the journal shows both its creation and its end.
        const HRESULT hr = object->QueryInterface(riid, ppv);
        object->Release();
        return hr;
    }
    // Needs no lock count, since DllCanUnloadNow refuses in any case.
    STDMETHOD(LockServer)(BOOL) override { return S_OK; }

private:
    CLSID m_clsid;
    LONG m_ref = 1;
};

}  // namespace

extern "C" {

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    *ppv = nullptr;
    if (rclsid != CLSID_TestWindowless && rclsid != CLSID_TestWindowed && rclsid != CLSID_TestRegistered)
        return CLASS_E_CLASSNOTAVAILABLE;
    // Same handover as in CreateInstance: an unsupported riid leaves no owner, and the factory
    // deletes itself at the Release.
    auto* factory = new CFactory(rclsid);
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

STDAPI DllCanUnloadNow()
{
    // The tests keep reading the journal; never unload.
    return S_FALSE;
}

int TestObjectsTakeJournal(wchar_t* buffer, int capacity)
{
    // A refused call leaves the journal as it was, so nothing is lost.
    if (!buffer || capacity <= 0) return 0;
    // Capacity counts characters, with one kept for the terminator that copy does not write. A
    // journal of 25 characters and a capacity of 10 gives 9 characters and a terminator at index
    // 9. The other 16 are dropped by the clear below.
    const int length = int(g_journal.size()) < capacity - 1 ? int(g_journal.size()) : capacity - 1;
    g_journal.copy(buffer, size_t(length));
    buffer[length] = L'\0';
    g_journal.clear();
    return length;
}

// Does not repaint an existing pane: the new colour shows at its next WM_PAINT or Draw.
void TestObjectsSetColor(COLORREF color)
{
    g_color = color;
}

// Read when the windowed object activates, so a pane that is already open gets no caret from this
// call.
void TestObjectsSetCaret(BOOL caret)
{
    g_caret = caret != FALSE;
}

BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = hInstance;
        // Zeroed fields leave the class without a background brush, so erasing paints nothing and
        // the pane's colour comes from PaneProc alone.
        WNDCLASSW wc = {};
        wc.lpfnWndProc = PaneProc;
        wc.hInstance = hInstance;
        wc.lpszClassName = kPaneClass;
        // A null instance asks for the system's cursor. The cast is needed because the type of
        // IDC_ARROW depends on whether UNICODE is defined, while LoadCursorW takes a wide pointer.
        wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        ::RegisterClassW(&wc);
    }
    return TRUE;
}

}  // extern "C"
