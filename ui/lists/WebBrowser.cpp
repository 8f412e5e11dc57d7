// The web browser control: attributes, creation and release of the browser,
// navigation, the event connection, COM identity and keyboard accelerators.
#include "ui/lists/WebBrowser.h"

#include <cwchar>
#include <new>

namespace VexaUI {

// Hosts the platform's browser through the ActiveX base class and ties its COM interfaces to the
// control's lifetime. CreateHostedObject builds the base object first, then hooks the keyboard,
// fetches the browser interface, connects the events and may navigate; ReleaseHostedObject undoes
// this and leaves the base object until last. Both share m_pWebBrowser2, where null means there is
// no browser to navigate or send keys to, and m_dwCookie, where 0 means no event connection.
// Script members live in an owned array that is searched by id or name.
CWebBrowserUI::CWebBrowserUI()
    : m_bSilent(false), m_pWebBrowser2(nullptr), m_dwRef(0), m_dwCookie(0), m_bAutoNavi(false), m_pHandler(nullptr)
{
    m_clsid = CLSID_WebBrowser;
}

CWebBrowserUI::~CWebBrowserUI()
{
    // The cast gives delete the real type, so the destructor of the member's name string runs too.
    for (int i = 0; i < m_aScriptMembers.GetSize(); ++i) delete static_cast<TScriptMember*>(m_aScriptMembers[i]);
    m_aScriptMembers.Empty();
    CWebBrowserUI::ReleaseHostedObject();
}

LPCWSTR CWebBrowserUI::GetTypeName() const
{
    return L"WebBrowser";
}

void* CWebBrowserUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"WebBrowser") == 0) return this;
    return CActiveXUI::QueryByName(pstrName);
}

void CWebBrowserUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName) return;
    // A null value acts as empty text, which keeps wcscmp valid: "homepage" is then cleared and
    // "autonavi" turns off.
    if (!pstrValue) pstrValue = L"";
    if (wcscmp(pstrName, L"homepage") == 0)
        SetHomePage(pstrValue);
    else if (wcscmp(pstrName, L"autonavi") == 0)
        SetAutoNavigation(wcscmp(pstrValue, L"true") == 0);
    else
        CActiveXUI::SetAttribute(pstrName, pstrValue);
}

void CWebBrowserUI::ReleaseHostedObject()
{
    m_bCreated = false;
    if (m_pManager) m_pManager->RemoveAccelerator(this);
    // This must come before the base release below, because disconnecting asks the hosted object
    // for its connection points.
    ConnectEventSink(false);
    // The browser goes with the hosted object: a new class must not leave
    // the old one attached.
    if (m_pWebBrowser2) {
        m_pWebBrowser2->Release();
        m_pWebBrowser2 = nullptr;
    }
    CActiveXUI::ReleaseHostedObject();
}

bool CWebBrowserUI::CreateHostedObject()
{
    // On failure nothing has been hooked or connected yet, so there is nothing to undo.
    if (!CActiveXUI::CreateHostedObject()) return false;
    if (m_pManager) m_pManager->AddAccelerator(this);
    QueryHostedInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&m_pWebBrowser2));
    // Connected before the first navigation: the browser raises
    // BeforeNavigate2 from inside Navigate2.
    ConnectEventSink(true);
    if (m_bAutoNavi && !m_sHomePage.IsEmpty()) NavigateTo(m_sHomePage.GetData());
    // COM's true is -1, not 1, hence the explicit mapping from bool.
    if (m_pWebBrowser2) m_pWebBrowser2->put_Silent(m_bSilent ? VARIANT_TRUE : VARIANT_FALSE);
    return true;
}

HRESULT CWebBrowserUI::ForwardHostUiCall(IMoniker* pmk, IBindCtx* pbc, DWORD dwBindVerb, LONG grfBINDF,
                                         BINDINFO* pBindInfo, LPCOLESTR pszHeaders, LPCOLESTR pszRedir, UINT uiCP)
{
    if (!m_pHandler) return S_OK;
    return m_pHandler->Download(pmk, pbc, dwBindVerb, grfBINDF, pBindInfo, pszHeaders, pszRedir, uiCP);
}

void CWebBrowserUI::NavigateTo(LPCWSTR pstrUrl)
{
    if (!pstrUrl || !m_pWebBrowser2) return;
    VARIANT url;
    ::VariantInit(&url);
    // The type tag makes VariantClear free the string, which the variant owns until after the
    // call.
    V_VT(&url) = VT_BSTR;
    V_BSTR(&url) = ::SysAllocString(pstrUrl);
    m_pWebBrowser2->Navigate2(&url, nullptr, nullptr, nullptr, nullptr);
    ::VariantClear(&url);
}

HRESULT CWebBrowserUI::ConnectEventSink(bool bConnect)
{
    // Nothing to take down when no connection was made.
    if (!bConnect && m_dwCookie == 0) return S_OK;
    IConnectionPointContainer* container = nullptr;
    HRESULT hr = QueryHostedInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
    // A success code with a null pointer becomes E_NOINTERFACE, so the caller never takes it for a
    // connection.
    if (FAILED(hr) || !container) return FAILED(hr) ? hr : E_NOINTERFACE;
    IConnectionPoint* point = nullptr;
    hr = container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point);
    container->Release();
    if (FAILED(hr) || !point) return FAILED(hr) ? hr : E_NOINTERFACE;
    if (bConnect) {
        // The cast picks one COM base: the class inherits several, so a direct conversion to
        // IUnknown would be ambiguous.
        hr = point->Advise(static_cast<IDispatch*>(this), &m_dwCookie);
        if (FAILED(hr)) m_dwCookie = 0;
    } else {
        hr = point->Unadvise(m_dwCookie);
        // Cleared even if Unadvise fails, so a later disconnect returns early instead of reusing
        // the old cookie.
        m_dwCookie = 0;
    }
    point->Release();
    return hr;
}

// Ids and names must be unique because lookups stop at the first match. The id must also differ
// from the browser events' ids, which Invoke tries first.
bool CWebBrowserUI::AddScriptMember(DISPID dispid, LPCWSTR pstrName, ScriptMemberFn pfn)
{
    if (!pstrName || !*pstrName || !pfn || FindScriptMember(dispid)) return false;
    for (int i = 0; i < m_aScriptMembers.GetSize(); ++i)
        if (static_cast<TScriptMember*>(m_aScriptMembers[i])->sName == pstrName) return false;
    auto* member = new (std::nothrow) TScriptMember{dispid, CUIString(pstrName), pfn};
    if (!member) return false;
    // The array owns the member only once Add succeeds; otherwise it is deleted here.
    if (m_aScriptMembers.Add(member)) return true;
    delete member;
    return false;
}

CWebBrowserUI::TScriptMember* CWebBrowserUI::FindScriptMember(DISPID dispid) const
{
    for (int i = 0; i < m_aScriptMembers.GetSize(); ++i) {
        auto* member = static_cast<TScriptMember*>(m_aScriptMembers[i]);
        if (member->dispid == dispid) return member;
    }
    return nullptr;
}

STDMETHODIMP CWebBrowserUI::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    // Each cast selects the base whose method table the caller will use; a plain pointer to the
    // control could name the wrong one.
    if (riid == IID_IDocHostUIHandler)
        *ppvObject = static_cast<IDocHostUIHandler*>(this);
    else if (riid == IID_IDispatch)
        *ppvObject = static_cast<IDispatch*>(this);
    else if (riid == IID_IServiceProvider)
        *ppvObject = static_cast<IServiceProvider*>(this);
    else if (riid == IID_IOleCommandTarget)
        *ppvObject = static_cast<IOleCommandTarget*>(this);
    if (!*ppvObject) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CWebBrowserUI::AddRef()
{
    return ULONG(::InterlockedIncrement(&m_dwRef));
}

// The control's life belongs to the framework: the count reaching 0 deletes
// nothing.
STDMETHODIMP_(ULONG) CWebBrowserUI::Release()
{
    return ULONG(::InterlockedDecrement(&m_dwRef));
}

LRESULT CWebBrowserUI::TranslateAccelerator(MSG* pMsg)
{
    // S_FALSE means the key was not taken.
    if (!pMsg || pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return S_FALSE;
    if (!m_pWebBrowser2) return E_NOTIMPL;
    HWND hWndHost = GetHostWindow();
    bool inside = false;
    // Climbs from the focused window through its parents: with focus on a grandchild of the host,
    // the third step matches and ends the loop. A null focus or host leaves the result false.
    for (HWND hWnd = ::GetFocus(); hWnd && hWndHost && !inside; hWnd = ::GetParent(hWnd)) inside = hWnd == hWndHost;
    if (!inside) return S_FALSE;
    IOleInPlaceActiveObject* active = nullptr;
    if (FAILED(m_pWebBrowser2->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&active))) ||
        !active)
        return S_FALSE;
    const HRESULT hr = active->TranslateAccelerator(pMsg);
    active->Release();
    return hr;
}

}  // namespace VexaUI
