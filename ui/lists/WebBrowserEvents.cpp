// The web browser control's dispatch face: the browser's DWebBrowserEvents2
// events, forwarded to the handler, and the members scripts may call.
#include "ui/lists/WebBrowser.h"

#include <exdispid.h>

#include <initializer_list>

namespace VexaUI {

namespace {

// Checks the count and the types of an event's arguments, given in the
// event's order (they arrive last one first). On a mismatch the answer is in
// hr and, for a type, the index of the argument in puArgErr.
bool CheckArguments(DISPPARAMS* params, std::initializer_list<VARTYPE> types, UINT* puArgErr, HRESULT& hr)
{
    if (!params || params->cArgs != types.size() || (params->cArgs > 0 && !params->rgvarg)) {
        hr = DISP_E_BADPARAMCOUNT;
        return false;
    }
    UINT index = params->cArgs;
    for (VARTYPE type : types) {
        --index;
        const VARTYPE actual = V_VT(&params->rgvarg[index]);
        // A DWORD flag is sent as VT_I4 by some browsers and VT_UI4 by others.
        const bool same = actual == type || (type == VT_UI4 && actual == VT_I4);
        // A by-reference argument must point at something.
        const bool present = (type & VT_BYREF) == 0 || params->rgvarg[index].byref != nullptr;
        if (!same || !present) {
            if (puArgErr) *puArgErr = index;
            hr = DISP_E_TYPEMISMATCH;
            return false;
        }
    }
    return true;
}

const VARTYPE kRefVariant = VT_VARIANT | VT_BYREF;
const VARTYPE kRefBool = VT_BOOL | VT_BYREF;

}  // namespace

STDMETHODIMP CWebBrowserUI::GetTypeInfoCount(UINT* pctinfo)
{
    if (pctinfo) *pctinfo = 0;
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserUI::GetTypeInfo(UINT /*iTInfo*/, LCID /*lcid*/, ITypeInfo** /*ppTInfo*/)
{
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserUI::GetIDsOfNames(REFIID /*riid*/, LPOLESTR* rgszNames, UINT cNames, LCID /*lcid*/,
                                          DISPID* rgDispId)
{
    if (!rgszNames || cNames == 0 || !rgszNames[0] || !rgDispId) return E_NOTIMPL;
    for (int i = 0; i < m_aScriptMembers.GetSize(); ++i) {
        auto* member = static_cast<TScriptMember*>(m_aScriptMembers[i]);
        if (member->sName == rgszNames[0]) {
            rgDispId[0] = member->dispid;
            return S_OK;
        }
    }
    return E_NOTIMPL;
}

STDMETHODIMP CWebBrowserUI::Invoke(DISPID dispIdMember, REFIID riid, LCID /*lcid*/, WORD /*wFlags*/,
                                   DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    if (riid != IID_NULL) return E_INVALIDARG;
    HRESULT hr = S_OK;
    if (DispatchBrowserEvent(dispIdMember, pDispParams, puArgErr, hr)) return hr;
    TScriptMember* member = FindScriptMember(dispIdMember);
    if (!member) return DISP_E_MEMBERNOTFOUND;
    member->pfn(this, pDispParams, pVarResult, pExcepInfo, puArgErr);
    return S_OK;
}

bool CWebBrowserUI::DispatchBrowserEvent(DISPID dispIdMember, DISPPARAMS* p, UINT* puArgErr, HRESULT& hr)
{
    hr = S_OK;
    switch (dispIdMember) {
    case DISPID_STATUSTEXTCHANGE:
        return true;
    case DISPID_COMMANDSTATECHANGE:
        if (CheckArguments(p, {VT_I4, VT_BOOL}, puArgErr, hr) && m_pHandler)
            m_pHandler->CommandStateChange(V_I4(&p->rgvarg[1]), V_BOOL(&p->rgvarg[0]));
        return true;
    case DISPID_BEFORENAVIGATE2:
        if (CheckArguments(p, {VT_DISPATCH, kRefVariant, kRefVariant, kRefVariant, kRefVariant, kRefVariant, kRefBool},
                           puArgErr, hr) &&
            m_pHandler)
            m_pHandler->BeforeNavigate2(V_DISPATCH(&p->rgvarg[6]), V_VARIANTREF(&p->rgvarg[5]),
                                        V_VARIANTREF(&p->rgvarg[4]), V_VARIANTREF(&p->rgvarg[3]),
                                        V_VARIANTREF(&p->rgvarg[2]), V_VARIANTREF(&p->rgvarg[1]),
                                        V_BOOLREF(&p->rgvarg[0]));
        return true;
    case DISPID_NAVIGATECOMPLETE2:
        // Every loaded document gets the control as its UI handler, whatever
        // the event carries.
        AttachUiHandlerToDocument();
        if (CheckArguments(p, {VT_DISPATCH, kRefVariant}, puArgErr, hr) && m_pHandler)
            m_pHandler->NavigateComplete2(V_DISPATCH(&p->rgvarg[1]), V_VARIANTREF(&p->rgvarg[0]));
        return true;
    case DISPID_DOCUMENTCOMPLETE:
        // A frame's document completes before the page's: only the page's own
        // completion is passed on.
        if (CheckArguments(p, {VT_DISPATCH, kRefVariant}, puArgErr, hr) && m_pHandler &&
            IsHostedBrowser(V_DISPATCH(&p->rgvarg[1])))
            m_pHandler->DocumentComplete(V_DISPATCH(&p->rgvarg[1]), V_VARIANTREF(&p->rgvarg[0]));
        return true;
    case DISPID_WINDOWCLOSING:
        if (CheckArguments(p, {VT_BOOL, kRefBool}, puArgErr, hr) && m_pHandler)
            m_pHandler->WindowClosing(V_BOOL(&p->rgvarg[1]), V_BOOLREF(&p->rgvarg[0]));
        return true;
    case DISPID_NAVIGATEERROR:
        if (CheckArguments(p, {VT_DISPATCH, kRefVariant, kRefVariant, kRefVariant, kRefBool}, puArgErr, hr) &&
            m_pHandler)
            m_pHandler->NavigateError(V_DISPATCH(&p->rgvarg[4]), V_VARIANTREF(&p->rgvarg[3]),
                                      V_VARIANTREF(&p->rgvarg[2]), V_VARIANTREF(&p->rgvarg[1]),
                                      V_BOOLREF(&p->rgvarg[0]));
        return true;
    case DISPID_NEWWINDOW3:
        if (CheckArguments(p, {VT_DISPATCH | VT_BYREF, kRefBool, VT_UI4, VT_BSTR, VT_BSTR}, puArgErr, hr) && m_pHandler)
            m_pHandler->NewWindow3(V_DISPATCHREF(&p->rgvarg[4]), V_BOOLREF(&p->rgvarg[3]), V_UI4(&p->rgvarg[2]),
                                   V_BSTR(&p->rgvarg[1]), V_BSTR(&p->rgvarg[0]));
        return true;
    default:
        return false;
    }
}

void CWebBrowserUI::AttachUiHandlerToDocument()
{
    if (!m_pWebBrowser2) return;
    IDispatch* document = nullptr;
    if (FAILED(m_pWebBrowser2->get_Document(&document)) || !document) return;
    ICustomDoc* custom = nullptr;
    if (SUCCEEDED(document->QueryInterface(__uuidof(ICustomDoc), reinterpret_cast<void**>(&custom))) && custom) {
        custom->SetUIHandler(static_cast<IDocHostUIHandler*>(this));
        custom->Release();
    }
    document->Release();
}

bool CWebBrowserUI::IsHostedBrowser(IDispatch* pDisp) const
{
    if (!pDisp || !m_pWebBrowser2) return false;
    // COM identity: the same object answers the same IUnknown.
    IUnknown* event = nullptr;
    IUnknown* hosted = nullptr;
    pDisp->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&event));
    m_pWebBrowser2->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&hosted));
    const bool same = event && event == hosted;
    if (event) event->Release();
    if (hosted) hosted->Release();
    return same;
}

}  // namespace VexaUI
