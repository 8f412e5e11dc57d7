// The web browser control as host of the loaded documents: the document host
// UI calls (forwarded to the handler), the service provider and the command
// target that answers script errors quietly.
#include "ui/lists/WebBrowser.h"

#include <mshtml.h>

namespace VexaUI {

namespace {

// CGID_DocHostCommandHandler: the group of the document host's commands.
const GUID kDocHostCommandGroup = {0xF38BC242, 0xB950, 0x11D1, {0x89, 0x18, 0x00, 0xC0, 0x4F, 0xC2, 0xC8, 0x36}};

// Read from the script error's event; the values only need to be readable.
const wchar_t* const kScriptErrorProperties[] = {L"errorLine", L"errorCharacter", L"errorCode", L"errorMessage",
                                                 L"errorUrl"};

}  // namespace

// --- IDocHostUIHandler ---

STDMETHODIMP CWebBrowserUI::ShowContextMenu(DWORD dwID, POINT* ppt, IUnknown* pcmdtReserved, IDispatch* pdispReserved)
{
    // Each fallback here equals the default in IWebBrowserHandler, so a control without a handler
    // answers as one whose handler overrides nothing.
    if (!m_pHandler) return S_FALSE;
    return m_pHandler->ShowContextMenu(dwID, ppt, pcmdtReserved, pdispReserved);
}

STDMETHODIMP CWebBrowserUI::GetHostInfo(DOCHOSTUIINFO* pInfo)
{
    // pInfo is left as the browser filled it, so its own settings stay in force.
    if (!m_pHandler) return E_NOTIMPL;
    return m_pHandler->GetHostInfo(pInfo);
}

STDMETHODIMP CWebBrowserUI::ShowUI(DWORD dwID, IOleInPlaceActiveObject* pActiveObject,
                                   IOleCommandTarget* pCommandTarget, IOleInPlaceFrame* pFrame,
                                   IOleInPlaceUIWindow* pDoc)
{
    // S_OK, not E_NOTIMPL: the browser takes it that the host looks after menus and toolbars, and
    // adds none itself.
    if (!m_pHandler) return S_OK;
    return m_pHandler->ShowUI(dwID, pActiveObject, pCommandTarget, pFrame, pDoc);
}

STDMETHODIMP CWebBrowserUI::HideUI()
{
    if (!m_pHandler) return S_OK;
    return m_pHandler->HideUI();
}

STDMETHODIMP CWebBrowserUI::UpdateUI()
{
    if (!m_pHandler) return S_OK;
    return m_pHandler->UpdateUI();
}

STDMETHODIMP CWebBrowserUI::EnableModeless(BOOL fEnable)
{
    if (!m_pHandler) return E_NOTIMPL;
    return m_pHandler->EnableModeless(fEnable);
}

STDMETHODIMP CWebBrowserUI::OnDocWindowActivate(BOOL fActivate)
{
    if (!m_pHandler) return E_NOTIMPL;
    return m_pHandler->OnDocWindowActivate(fActivate);
}

STDMETHODIMP CWebBrowserUI::OnFrameWindowActivate(BOOL fActivate)
{
    if (!m_pHandler) return E_NOTIMPL;
    return m_pHandler->OnFrameWindowActivate(fActivate);
}

STDMETHODIMP CWebBrowserUI::ResizeBorder(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow, BOOL fFrameWindow)
{
    if (!m_pHandler) return E_NOTIMPL;
    return m_pHandler->ResizeBorder(prcBorder, pUIWindow, fFrameWindow);
}

STDMETHODIMP CWebBrowserUI::TranslateAccelerator(LPMSG lpMsg, const GUID* pguidCmdGroup, DWORD nCmdID)
{
    // S_FALSE means the key was not taken, so the browser goes on to handle it; S_OK would swallow
    // the keystroke.
    if (!m_pHandler) return S_FALSE;
    return m_pHandler->TranslateAccelerator(lpMsg, pguidCmdGroup, nCmdID);
}

STDMETHODIMP CWebBrowserUI::GetOptionKeyPath(LPOLESTR* pchKey, DWORD dw)
{
    if (!m_pHandler) return E_NOTIMPL;
    return m_pHandler->GetOptionKeyPath(pchKey, dw);
}

STDMETHODIMP CWebBrowserUI::GetDropTarget(IDropTarget* pDropTarget, IDropTarget** ppDropTarget)
{
    if (!m_pHandler) return S_FALSE;
    return m_pHandler->GetDropTarget(pDropTarget, ppDropTarget);
}

// Gives the page's scripts their window.external object: the control's own IDispatch. The handler
// is not asked.
STDMETHODIMP CWebBrowserUI::GetExternal(IDispatch** ppDispatch)
{
    if (!ppDispatch) return E_POINTER;
    *ppDispatch = static_cast<IDispatch*>(this);
    // The caller gets a reference of its own and will release it; without this the control's count
    // would fall one too low.
    AddRef();
    return S_OK;
}

STDMETHODIMP CWebBrowserUI::TranslateUrl(DWORD dwTranslate, LPWSTR pchURLIn, LPWSTR* ppchURLOut)
{
    // Cleared before the handler test, so the browser finds null rather than a stray pointer both
    // without a handler and with one that leaves the pointer alone.
    if (ppchURLOut) *ppchURLOut = nullptr;
    if (!m_pHandler) return E_NOTIMPL;
    return m_pHandler->TranslateUrl(dwTranslate, pchURLIn, ppchURLOut);
}

STDMETHODIMP CWebBrowserUI::FilterDataObject(IDataObject* pDO, IDataObject** ppDORet)
{
    // Null for the same reason as in TranslateUrl: the default FilterDataObject never writes it.
    if (ppDORet) *ppDORet = nullptr;
    if (!m_pHandler) return E_NOTIMPL;
    return m_pHandler->FilterDataObject(pDO, ppDORet);
}

// --- IServiceProvider ---

// The download manager is declined too: the control has no object with that
// interface's layout, and the browser then downloads as it would alone.
STDMETHODIMP CWebBrowserUI::QueryService(REFGUID /*guidService*/, REFIID /*riid*/, void** ppvObject)
{
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

// --- IOleCommandTarget ---

STDMETHODIMP CWebBrowserUI::QueryStatus(const GUID* /*pguidCmdGroup*/, ULONG /*cCmds*/, OLECMD /*prgCmds*/[],
                                        OLECMDTEXT* /*pCmdText*/)
{
    // No command is announced here, not even the script error that Exec answers; prgCmds stays as
    // the caller filled it.
    return OLECMDERR_E_NOTSUPPORTED;
}

STDMETHODIMP CWebBrowserUI::Exec(const GUID* pguidCmdGroup, DWORD nCmdID, DWORD /*nCmdexecopt*/, VARIANT* pvaIn,
                                 VARIANT* pvaOut)
{
    // The null test must come first, since the comparison reads through the pointer.
    if (!pguidCmdGroup || *pguidCmdGroup != kDocHostCommandGroup) return OLECMDERR_E_UNKNOWNGROUP;
    // A different code from the one above: the group is known, but this command of it is not
    // handled.
    if (nCmdID != OLECMDID_SHOWSCRIPTERROR) return OLECMDERR_E_NOTSUPPORTED;
    // Stays S_OK when the in value holds no object. V_UNKNOWN below also serves VT_DISPATCH,
    // because an IDispatch pointer is an IUnknown pointer too.
    HRESULT hr = S_OK;
    // The in value must hold the document before anything is read from it.
    if (pvaIn && (V_VT(pvaIn) == VT_UNKNOWN || V_VT(pvaIn) == VT_DISPATCH) && V_UNKNOWN(pvaIn))
        hr = ReadScriptError(V_UNKNOWN(pvaIn));
    // Tested only after the error has been read; without an out value there is nowhere to put the
    // answer, and E_POINTER replaces whatever the reading returned.
    if (!pvaOut) return E_POINTER;
    // Keep running the page's scripts, and show no dialog.
    V_VT(pvaOut) = VT_BOOL;
    V_BOOL(pvaOut) = VARIANT_TRUE;
    return hr;
}

// Walks from the document to its window and on to the window's current event, then gets each
// listed property by name. pDocument is borrowed from the caller's VARIANT and not released here.
HRESULT CWebBrowserUI::ReadScriptError(IUnknown* pDocument)
{
    IHTMLDocument2* document = nullptr;
    HRESULT hr = pDocument->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&document));
    // A call that succeeds but yields no object becomes E_NOINTERFACE, so the caller does not
    // mistake it for success.
    if (FAILED(hr) || !document) return FAILED(hr) ? hr : E_NOINTERFACE;
    IHTMLWindow2* window = nullptr;
    hr = document->get_parentWindow(&window);
    // Released before the result is tested, so the early return below leaks nothing; the window is
    // treated the same way.
    document->Release();
    if (FAILED(hr) || !window) return FAILED(hr) ? hr : E_NOINTERFACE;
    IHTMLEventObj* event = nullptr;
    hr = window->get_event(&event);
    window->Release();
    if (FAILED(hr) || !event) return FAILED(hr) ? hr : E_NOINTERFACE;
    for (const wchar_t* property : kScriptErrorProperties) {
        // GetIDsOfNames wants a non-const name but only reads it.
        LPOLESTR name = const_cast<LPOLESTR>(property);
        DISPID dispid = DISPID_UNKNOWN;
        // Asked by name because IHTMLEventObj declares no members for the error properties.
        hr = event->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_SYSTEM_DEFAULT, &dispid);
        // One unknown property does not keep the others from being read.
        if (FAILED(hr)) continue;
        DISPPARAMS noArgs = {nullptr, nullptr, 0, 0};
        // Initialised before Invoke, so clearing it is valid even when the call fails and writes
        // nothing; the clearing frees any string the property returned.
        VARIANT value;
        ::VariantInit(&value);
        hr = event->Invoke(dispid, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_PROPERTYGET, &noArgs, &value, nullptr,
                           nullptr);
        ::VariantClear(&value);
    }
    event->Release();
    return hr;
}

}  // namespace VexaUI
