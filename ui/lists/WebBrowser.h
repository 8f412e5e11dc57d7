// The platform's web browser control hosted as an ActiveX object: home page
// navigation, the browser's events, the document host of every loaded page,
// quiet script errors, and keys for the browser while it has the focus.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <docobj.h>
#include <exdisp.h>
#include <mshtmhst.h>
#include <servprov.h>

#include "ui/core/UIPtrArray.h"
#include "ui/core/UIString.h"
#include "ui/core/WindowManager.h"
#include "ui/lists/ActiveX.h"
#include "ui/lists/WebBrowserHandler.h"

namespace VexaUI {

class CWebBrowserUI;

// A member that page scripts call on the control's external object.
typedef void (*ScriptMemberFn)(CWebBrowserUI* pControl, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                               EXCEPINFO* pExcepInfo, UINT* puArgErr);

class CWebBrowserUI : public CActiveXUI,
                      public IDocHostUIHandler,
                      public IServiceProvider,
                      public IOleCommandTarget,
                      public IDispatch,
                      public ITranslateAccelerator {
public:
    // The class is preset to the platform's web browser.
    CWebBrowserUI();
    // Drops the script members, the browser and its connections, then the
    // hosted object.
    ~CWebBrowserUI() override;

    LPCWSTR GetTypeName() const override;
    // This control for "WebBrowser", else the host's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    // "homepage", "autonavi"; other names go to the host.
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    // Leaves the accelerators, disconnects the events and lets go of the
    // browser and the hosted object, so a new class starts clean.
    void ReleaseHostedObject() override;
    // The host's creation, then the accelerator hook, the browser interface,
    // the events, the home page (with auto navigation) and silent mode.
    bool CreateHostedObject() override;
    // Hands a download to the handler's Download; S_OK without a handler.
    virtual HRESULT ForwardHostUiCall(IMoniker* pmk, IBindCtx* pbc, DWORD dwBindVerb, LONG grfBINDF,
                                      BINDINFO* pBindInfo, LPCOLESTR pszHeaders, LPCOLESTR pszRedir, UINT uiCP);

    // Navigates the browser; nothing for a null address or without a browser.
    void NavigateTo(LPCWSTR pstrUrl);
    // Advises or unadvises the control as the browser's event sink.
    HRESULT ConnectEventSink(bool bConnect);

    void SetHomePage(LPCWSTR pstrUrl) { m_sHomePage = pstrUrl; }
    const CUIString& GetHomePage() const { return m_sHomePage; }
    void SetAutoNavigation(bool bAuto) { m_bAutoNavi = bAuto; }
    bool IsAutoNavigation() const { return m_bAutoNavi; }
    // Not owned; null forwards nothing.
    void SetWebBrowserHandler(IWebBrowserHandler* pHandler) { m_pHandler = pHandler; }
    IWebBrowserHandler* GetWebBrowserHandler() const { return m_pHandler; }
    // The hosted browser's interface (no reference added), or null.
    IWebBrowser2* GetWebBrowser2() const { return m_pWebBrowser2; }
    // Lets page scripts call a name through the external object; false for
    // a null or empty name, a null function, or a name or id already taken.
    bool AddScriptMember(DISPID dispid, LPCWSTR pstrName, ScriptMemberFn pfn);

    // --- IUnknown (every COM face) ---
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;

    // --- IDispatch: the browser's events and the script members ---
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override;
    STDMETHOD(GetTypeInfo)(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    STDMETHOD(Invoke)
    (DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
     EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

    // --- IDocHostUIHandler ---
    STDMETHOD(ShowContextMenu)(DWORD dwID, POINT* ppt, IUnknown* pcmdtReserved, IDispatch* pdispReserved) override;
    STDMETHOD(GetHostInfo)(DOCHOSTUIINFO* pInfo) override;
    STDMETHOD(ShowUI)
    (DWORD dwID, IOleInPlaceActiveObject* pActiveObject, IOleCommandTarget* pCommandTarget, IOleInPlaceFrame* pFrame,
     IOleInPlaceUIWindow* pDoc) override;
    STDMETHOD(HideUI)() override;
    STDMETHOD(UpdateUI)() override;
    STDMETHOD(EnableModeless)(BOOL fEnable) override;
    STDMETHOD(OnDocWindowActivate)(BOOL fActivate) override;
    STDMETHOD(OnFrameWindowActivate)(BOOL fActivate) override;
    STDMETHOD(ResizeBorder)(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow, BOOL fFrameWindow) override;
    STDMETHOD(TranslateAccelerator)(LPMSG lpMsg, const GUID* pguidCmdGroup, DWORD nCmdID) override;
    STDMETHOD(GetOptionKeyPath)(LPOLESTR* pchKey, DWORD dw) override;
    STDMETHOD(GetDropTarget)(IDropTarget* pDropTarget, IDropTarget** ppDropTarget) override;
    // Always the control's own dispatch face (the script members).
    STDMETHOD(GetExternal)(IDispatch** ppDispatch) override;
    STDMETHOD(TranslateUrl)(DWORD dwTranslate, LPWSTR pchURLIn, LPWSTR* ppchURLOut) override;
    STDMETHOD(FilterDataObject)(IDataObject* pDO, IDataObject** ppDORet) override;

    // --- IServiceProvider: no service is offered ---
    STDMETHOD(QueryService)(REFGUID guidService, REFIID riid, void** ppvObject) override;

    // --- IOleCommandTarget: script errors are answered quietly ---
    STDMETHOD(QueryStatus)(const GUID* pguidCmdGroup, ULONG cCmds, OLECMD prgCmds[], OLECMDTEXT* pCmdText) override;
    STDMETHOD(Exec)
    (const GUID* pguidCmdGroup, DWORD nCmdID, DWORD nCmdexecopt, VARIANT* pvaIn, VARIANT* pvaOut) override;

    // --- ITranslateAccelerator: keys go to the browser first while the
    // keyboard focus is inside it; 0 (S_OK) when it took the key ---
    LRESULT TranslateAccelerator(MSG* pMsg) override;

protected:
    struct TScriptMember {
        DISPID dispid;
        CUIString sName;
        ScriptMemberFn pfn;
    };

    // The member with this id, or null.
    TScriptMember* FindScriptMember(DISPID dispid) const;
    // Runs one of the browser's events; false for ids that are not events.
    bool DispatchBrowserEvent(DISPID dispIdMember, DISPPARAMS* pDispParams, UINT* puArgErr, HRESULT& hr);
    // Gives the browser's current document this control as UI handler.
    void AttachUiHandlerToDocument();
    // True when the event's object is the hosted browser itself.
    bool IsHostedBrowser(IDispatch* pDisp) const;
    // Reads the script error's details from the document's current event.
    HRESULT ReadScriptError(IUnknown* pDocument);

    bool m_bSilent;
    CUIPtrArray m_aScriptMembers;
    IWebBrowser2* m_pWebBrowser2;
    LONG m_dwRef;
    DWORD m_dwCookie;
    CUIString m_sHomePage;
    bool m_bAutoNavi;
    IWebBrowserHandler* m_pHandler;
};

}  // namespace VexaUI
