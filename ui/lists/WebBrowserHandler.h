// What a web browser control forwards to an optional handler object: the
// browser's events and the document host's questions. Each default is the
// control's own answer when no handler is set.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <mshtmhst.h>
#include <urlmon.h>

namespace VexaUI {

class IWebBrowserHandler {
public:
    // --- Browser events (the arguments in the event's order) ---
    virtual void BeforeNavigate2(IDispatch* pDisp, VARIANT* url, VARIANT* flags, VARIANT* targetFrameName,
                                 VARIANT* postData, VARIANT* headers, VARIANT_BOOL* cancel)
    {
    }
    virtual void NavigateError(IDispatch* pDisp, VARIANT* url, VARIANT* frame, VARIANT* statusCode,
                               VARIANT_BOOL* cancel)
    {
    }
    virtual void NavigateComplete2(IDispatch* pDisp, VARIANT* url) {}
    // Only for the top-level document, never for a frame inside it.
    virtual void DocumentComplete(IDispatch* pDisp, VARIANT* url) {}
    virtual void NewWindow3(IDispatch** ppDisp, VARIANT_BOOL* cancel, DWORD flags, BSTR urlContext, BSTR url) {}
    virtual void CommandStateChange(long command, VARIANT_BOOL enable) {}
    virtual void WindowClosing(VARIANT_BOOL isChildWindow, VARIANT_BOOL* cancel) {}

    // --- Document host calls (IDocHostUIHandler's, answered for the control) ---
    // S_FALSE: the browser shows its own menu.
    virtual HRESULT ShowContextMenu(DWORD dwID, POINT* ppt, IUnknown* pcmdtReserved, IDispatch* pdispReserved)
    {
        return S_FALSE;
    }
    virtual HRESULT GetHostInfo(DOCHOSTUIINFO* pInfo) { return E_NOTIMPL; }
    virtual HRESULT ShowUI(DWORD dwID, IOleInPlaceActiveObject* pActiveObject, IOleCommandTarget* pCommandTarget,
                           IOleInPlaceFrame* pFrame, IOleInPlaceUIWindow* pDoc)
    {
        return S_OK;
    }
    virtual HRESULT HideUI() { return S_OK; }
    virtual HRESULT UpdateUI() { return S_OK; }
    virtual HRESULT EnableModeless(BOOL fEnable) { return E_NOTIMPL; }
    virtual HRESULT OnDocWindowActivate(BOOL fActivate) { return E_NOTIMPL; }
    virtual HRESULT OnFrameWindowActivate(BOOL fActivate) { return E_NOTIMPL; }
    virtual HRESULT ResizeBorder(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow, BOOL fFrameWindow)
    {
        return E_NOTIMPL;
    }
    virtual HRESULT TranslateAccelerator(LPMSG lpMsg, const GUID* pguidCmdGroup, DWORD nCmdID) { return S_FALSE; }
    virtual HRESULT GetOptionKeyPath(LPOLESTR* pchKey, DWORD dw) { return E_NOTIMPL; }
    virtual HRESULT GetDropTarget(IDropTarget* pDropTarget, IDropTarget** ppDropTarget) { return S_FALSE; }
    // The control sets the out pointer to null before asking.
    virtual HRESULT TranslateUrl(DWORD dwTranslate, LPWSTR pchURLIn, LPWSTR* ppchURLOut) { return E_NOTIMPL; }
    virtual HRESULT FilterDataObject(IDataObject* pDO, IDataObject** ppDORet) { return E_NOTIMPL; }

    // --- Downloads handed to the control ---
    virtual HRESULT Download(IMoniker* pmk, IBindCtx* pbc, DWORD dwBindVerb, LONG grfBINDF, BINDINFO* pBindInfo,
                             LPCOLESTR pszHeaders, LPCOLESTR pszRedir, UINT uiCP)
    {
        return S_OK;
    }

protected:
    ~IWebBrowserHandler() = default;
};

}  // namespace VexaUI
