/* Stand-ins for the web browser, its document, window and script-error
 * event. Only the methods the web browser control calls are filled in; the
 * other table entries stay null and are never reached. */
#define COBJMACROS
#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <exdisp.h>
#include <mshtml.h>
#include <mshtmhst.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include "BrowserFakes.h"

/* {3050F3F0-98B5-11CF-BB82-00AA00BDCE0B} */
static const IID kIID_ICustomDoc = {0x3050F3F0, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};

/* --- Journal --- */

static wchar_t g_journal[32768];
/* Characters in g_journal without the terminator. Log and FakeJournalClear keep
   g_journal[g_journalLength] at zero, so the journal can be read as one string at any time. */
static size_t g_journalLength;

/* Appends one formatted line and a newline to the journal. The buffer and its length are plain
   globals without a lock, so the fakes have to be called from one thread at a time. */
static void Log(const wchar_t* format, ...)
{
    wchar_t line[512];
    va_list args;
    va_start(args, format);
    /* When the text has 511 characters or more, _vsnwprintf writes no terminator; the assignment
       to line[511] supplies it and longer text is cut. */
    _vsnwprintf(line, 511, format, args);
    va_end(args);
    line[511] = L'\0';
    size_t length = wcslen(line);
    /* The 2 stands for the newline and the terminator. A line that does not fit is dropped whole:
       with 32,755 characters held a 10-character line still goes in (32,767 < 32,768), with 32,756
       it does not. */
    if (g_journalLength + length + 2 >= sizeof(g_journal) / sizeof(g_journal[0])) return;
    wcscpy(g_journal + g_journalLength, line);
    g_journalLength += length;
    g_journal[g_journalLength++] = L'\n';
    g_journal[g_journalLength] = L'\0';
}

/* Hands out the live buffer, not a copy: the text changes with the next logged call and is gone
   after FakeJournalClear. */
const wchar_t* FakeJournal(void)
{
    return g_journal;
}

void FakeJournalClear(void)
{
    /* Both have to be reset: the length decides where the next line goes, the first character what
       a reader sees. */
    g_journalLength = 0;
    g_journal[0] = L'\0';
}

/* --- The page: document, window, event --- */

typedef struct FakePage {
    /* Each interface is a member with its own table pointer, and a COM pointer to the page is the
       address of one of these members. PAGE_FROM subtracts the member's offset to get back to the
       page. */
    IHTMLDocument2 IHTMLDocument2_iface;
    ICustomDoc ICustomDoc_iface;
    IHTMLWindow2 IHTMLWindow2_iface;
    IHTMLEventObj IHTMLEventObj_iface;
    /* One count for all four interfaces, so holding the window or the event keeps the document
       alive as well. */
    LONG ref;
    /* Counted reference, null until SetUIHandler is given one. */
    IDocHostUIHandler* handler;
} FakePage;

/* Not a counted reference: the page clears it itself on its last release, and a newer page simply
   replaces it. */
static FakePage* g_page; /* the page get_Document hands out */

static ULONG PageAddRef(FakePage* page)
{
    return (ULONG)InterlockedIncrement(&page->ref);
}

/* On the last release the handler is let go and g_page is cleared before the memory is freed, so
   get_Document cannot hand out a dead page. The test of g_page matters when a newer page has
   already taken its place. */
static ULONG PageRelease(FakePage* page)
{
    LONG ref = InterlockedDecrement(&page->ref);
    if (ref == 0) {
        if (page->handler) IDocHostUIHandler_Release(page->handler);
        if (g_page == page) g_page = NULL;
        Log(L"page:released");
        free(page);
    }
    return (ULONG)ref;
}

/* Serves the document and custom-document interfaces, which therefore report the same IUnknown.
   The window and the event are not offered here; they are reached through get_parentWindow and
   get_event and answer queries themselves. */
static HRESULT PageQuery(FakePage* page, REFIID riid, void** ppv)
{
    *ppv = NULL;
    if (IsEqualIID(riid, &IID_IUnknown) || IsEqualIID(riid, &IID_IDispatch) ||
        IsEqualIID(riid, &IID_IHTMLDocument2) || IsEqualIID(riid, &IID_IHTMLDocument))
        *ppv = &page->IHTMLDocument2_iface;
    else if (IsEqualIID(riid, &kIID_ICustomDoc))
        *ppv = &page->ICustomDoc_iface;
    /* A refused query leaves the output null and the count unchanged. */
    if (!*ppv) return E_NOINTERFACE;
    PageAddRef(page);
    return S_OK;
}

#define PAGE_FROM(iface, member) CONTAINING_RECORD(iface, FakePage, member)

static HRESULT STDMETHODCALLTYPE Doc_QueryInterface(IHTMLDocument2* This, REFIID riid, void** ppv)
{
    return PageQuery(PAGE_FROM(This, IHTMLDocument2_iface), riid, ppv);
}
static ULONG STDMETHODCALLTYPE Doc_AddRef(IHTMLDocument2* This)
{
    return PageAddRef(PAGE_FROM(This, IHTMLDocument2_iface));
}
static ULONG STDMETHODCALLTYPE Doc_Release(IHTMLDocument2* This)
{
    return PageRelease(PAGE_FROM(This, IHTMLDocument2_iface));
}
/* The returned window is another face of the same page, so the caller's reference is added to the
   page and given back through Window_Release. */
static HRESULT STDMETHODCALLTYPE Doc_get_parentWindow(IHTMLDocument2* This, IHTMLWindow2** p)
{
    FakePage* page = PAGE_FROM(This, IHTMLDocument2_iface);
    Log(L"doc:get_parentWindow");
    *p = &page->IHTMLWindow2_iface;
    PageAddRef(page);
    return S_OK;
}
/* A method that the control starts to call needs an entry here first, since calling through a null
   slot crashes. */
static IHTMLDocument2Vtbl g_docVtbl = {
    .QueryInterface = Doc_QueryInterface,
    .AddRef = Doc_AddRef,
    .Release = Doc_Release,
    .get_parentWindow = Doc_get_parentWindow,
};

static HRESULT STDMETHODCALLTYPE Custom_QueryInterface(ICustomDoc* This, REFIID riid, void** ppv)
{
    return PageQuery(PAGE_FROM(This, ICustomDoc_iface), riid, ppv);
}
static ULONG STDMETHODCALLTYPE Custom_AddRef(ICustomDoc* This)
{
    return PageAddRef(PAGE_FROM(This, ICustomDoc_iface));
}
static ULONG STDMETHODCALLTYPE Custom_Release(ICustomDoc* This)
{
    return PageRelease(PAGE_FROM(This, ICustomDoc_iface));
}
/* The new handler is referenced before the old one is released. In the other order, setting the
   same handler twice could destroy it in between. Null only drops the old one. */
static HRESULT STDMETHODCALLTYPE Custom_SetUIHandler(ICustomDoc* This, IDocHostUIHandler* handler)
{
    FakePage* page = PAGE_FROM(This, ICustomDoc_iface);
    Log(L"doc:SetUIHandler %ls", handler ? L"handler" : L"null");
    if (handler) IDocHostUIHandler_AddRef(handler);
    if (page->handler) IDocHostUIHandler_Release(page->handler);
    page->handler = handler;
    return S_OK;
}
static ICustomDocVtbl g_customVtbl = {
    .QueryInterface = Custom_QueryInterface,
    .AddRef = Custom_AddRef,
    .Release = Custom_Release,
    .SetUIHandler = Custom_SetUIHandler,
};

/* Unlike PageQuery it returns this interface for IUnknown and refuses the document's, so the
   window appears as an object of its own although it shares the page's count. */
static HRESULT STDMETHODCALLTYPE Window_QueryInterface(IHTMLWindow2* This, REFIID riid, void** ppv)
{
    FakePage* page = PAGE_FROM(This, IHTMLWindow2_iface);
    *ppv = NULL;
    if (!IsEqualIID(riid, &IID_IUnknown) && !IsEqualIID(riid, &IID_IDispatch) &&
        !IsEqualIID(riid, &IID_IHTMLWindow2))
        return E_NOINTERFACE;
    *ppv = This;
    PageAddRef(page);
    return S_OK;
}
static ULONG STDMETHODCALLTYPE Window_AddRef(IHTMLWindow2* This)
{
    return PageAddRef(PAGE_FROM(This, IHTMLWindow2_iface));
}
static ULONG STDMETHODCALLTYPE Window_Release(IHTMLWindow2* This)
{
    return PageRelease(PAGE_FROM(This, IHTMLWindow2_iface));
}
static HRESULT STDMETHODCALLTYPE Window_get_event(IHTMLWindow2* This, IHTMLEventObj** p)
{
    FakePage* page = PAGE_FROM(This, IHTMLWindow2_iface);
    Log(L"window:get_event");
    *p = &page->IHTMLEventObj_iface;
    PageAddRef(page);
    return S_OK;
}
static IHTMLWindow2Vtbl g_windowVtbl = {
    .QueryInterface = Window_QueryInterface,
    .AddRef = Window_AddRef,
    .Release = Window_Release,
    .get_event = Window_get_event,
};

/* The position decides the dispatch id: index + 1, so errorLine is 1, errorMessage 4 and errorUrl
   5. Event_Invoke relies on errorMessage being 4, so a change of order has to be made there too. */
static const wchar_t* const kEventProperties[] = {L"errorLine", L"errorCharacter", L"errorCode", L"errorMessage",
                                                  L"errorUrl"};

static HRESULT STDMETHODCALLTYPE Event_QueryInterface(IHTMLEventObj* This, REFIID riid, void** ppv)
{
    FakePage* page = PAGE_FROM(This, IHTMLEventObj_iface);
    *ppv = NULL;
    if (!IsEqualIID(riid, &IID_IUnknown) && !IsEqualIID(riid, &IID_IDispatch) &&
        !IsEqualIID(riid, &IID_IHTMLEventObj))
        return E_NOINTERFACE;
    *ppv = This;
    PageAddRef(page);
    return S_OK;
}
static ULONG STDMETHODCALLTYPE Event_AddRef(IHTMLEventObj* This)
{
    return PageAddRef(PAGE_FROM(This, IHTMLEventObj_iface));
}
static ULONG STDMETHODCALLTYPE Event_Release(IHTMLEventObj* This)
{
    return PageRelease(PAGE_FROM(This, IHTMLEventObj_iface));
}
/* Looks up the first name only, with case significant. It logs before searching, so unknown names
   appear in the journal as well, and a missing name is written as a dash. */
static HRESULT STDMETHODCALLTYPE Event_GetIDsOfNames(IHTMLEventObj* This, REFIID riid, LPOLESTR* names, UINT count,
                                                     LCID lcid, DISPID* ids)
{
    Log(L"event:GetIDsOfNames %ls %u %lu", count > 0 && names[0] ? names[0] : L"-", count, (unsigned long)lcid);
    for (int i = 0; i < 5; ++i) {
        if (count > 0 && names[0] && wcscmp(names[0], kEventProperties[i]) == 0) {
            ids[0] = i + 1;
            return S_OK;
        }
    }
    return DISP_E_UNKNOWNNAME;
}
/* Answers by id alone: 4 gives a text, any other id the number 7. The result is overwritten
   without being cleared, so the caller has to pass one that owns nothing. */
static HRESULT STDMETHODCALLTYPE Event_Invoke(IHTMLEventObj* This, DISPID id, REFIID riid, LCID lcid, WORD flags,
                                              DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep, UINT* argErr)
{
    /* The flags must equal DISPATCH_PROPERTYGET exactly to be logged as get; a combination reads
       as other. An argument count of 99 marks a null params pointer. */
    Log(L"event:Invoke %ld %ls %u args", (long)id, flags == DISPATCH_PROPERTYGET ? L"get" : L"other",
        params ? params->cArgs : 99u);
    if (!result) return S_OK;
    /* A text for the message, so the control must free what it reads. */
    if (id == 4) {
        /* The string now belongs to the caller, who frees it with VariantClear or SysFreeString. */
        V_VT(result) = VT_BSTR;
        V_BSTR(result) = SysAllocString(L"Object expected");
    } else {
        V_VT(result) = VT_I4;
        V_I4(result) = 7;
    }
    return S_OK;
}
static IHTMLEventObjVtbl g_eventVtbl = {
    .QueryInterface = Event_QueryInterface,
    .AddRef = Event_AddRef,
    .Release = Event_Release,
    .GetIDsOfNames = Event_GetIDsOfNames,
    .Invoke = Event_Invoke,
};

/* Makes the page that get_Document will return from now on. The count of 1 belongs to the caller;
   g_page adds none, so the document disappears from the browser once the last holder releases it. */
IUnknown* FakePageCreate(void)
{
    FakePage* page = (FakePage*)calloc(1, sizeof(FakePage));
    page->IHTMLDocument2_iface.lpVtbl = &g_docVtbl;
    page->ICustomDoc_iface.lpVtbl = &g_customVtbl;
    page->IHTMLWindow2_iface.lpVtbl = &g_windowVtbl;
    page->IHTMLEventObj_iface.lpVtbl = &g_eventVtbl;
    page->ref = 1;
    g_page = page;
    return (IUnknown*)&page->IHTMLDocument2_iface;
}

/* Takes the pointer returned by FakePageCreate: it is cast back without a query, so another
   interface of the page would give a wrong address. The handler is returned without an added
   reference and is null when none is set. */
IUnknown* FakePageUiHandler(IUnknown* unknown)
{
    FakePage* page = PAGE_FROM((IHTMLDocument2*)unknown, IHTMLDocument2_iface);
    return (IUnknown*)page->handler;
}

/* --- The browser --- */

typedef struct FakeBrowser {
    /* Seven interfaces in one allocation, on the same pattern as FakePage, with BROWSER_FROM
       leading back from each member. */
    IOleObject IOleObject_iface;
    IOleControl IOleControl_iface;
    IWebBrowser2 IWebBrowser2_iface;
    IConnectionPointContainer IConnectionPointContainer_iface;
    IConnectionPoint IConnectionPoint_iface;
    IOleInPlaceActiveObject IOleInPlaceActiveObject_iface;
    IOleInPlaceObject IOleInPlaceObject_iface;
    LONG ref;
    /* Counted reference, replaced by SetClientSite and dropped at the latest when the browser is
       freed. */
    IOleClientSite* site;
    /* Doubles as the state flag: non-null means active in place. DoVerb sets it, Close clears it. */
    IOleInPlaceSite* inPlaceSite;
} FakeBrowser;

/* One event sink shared by all fake browsers, with a counted reference held from Advise until
   Unadvise or the next Advise. Freeing a browser does not release it. */
static IUnknown* g_sink;
/* Browsers alive now: raised in NewBrowser, lowered on the last release. */
static LONG g_browsers;

/* Borrowed pointer, null while nothing is advised; a caller that keeps it past Unadvise needs its
   own reference. */
IUnknown* FakeBrowserSink(void)
{
    return g_sink;
}

/* Zero after a control is gone shows that each browser made so far has been fully released. */
LONG FakeBrowserCount(void)
{
    return g_browsers;
}

#define BROWSER_FROM(iface, member) CONTAINING_RECORD(iface, FakeBrowser, member)

static ULONG BrowserAddRef(FakeBrowser* browser)
{
    return (ULONG)InterlockedIncrement(&browser->ref);
}

/* The last release drops both site references but does not call OnInPlaceDeactivate; only Close
   tells the site. A journal with browser:released and no browser:Close before it shows that the
   owner skipped the call. */
static ULONG BrowserRelease(FakeBrowser* browser)
{
    LONG ref = InterlockedDecrement(&browser->ref);
    if (ref == 0) {
        if (browser->site) IOleClientSite_Release(browser->site);
        if (browser->inPlaceSite) IOleInPlaceSite_Release(browser->inPlaceSite);
        Log(L"browser:released");
        InterlockedDecrement(&g_browsers);
        free(browser);
    }
    return (ULONG)ref;
}

/* Base interfaces are answered by the member that derives from them, such as IOleWindow by
   IOleInPlaceObject and IDispatch by IWebBrowser2. IUnknown gives the IOleObject member whichever
   of these interfaces is asked, as COM identity requires. The connection point is left out and
   comes only from FindConnectionPoint. */
static HRESULT BrowserQuery(FakeBrowser* browser, REFIID riid, void** ppv)
{
    *ppv = NULL;
    if (IsEqualIID(riid, &IID_IUnknown) || IsEqualIID(riid, &IID_IOleObject))
        *ppv = &browser->IOleObject_iface;
    else if (IsEqualIID(riid, &IID_IOleControl))
        *ppv = &browser->IOleControl_iface;
    else if (IsEqualIID(riid, &IID_IDispatch) || IsEqualIID(riid, &IID_IWebBrowser2) ||
             IsEqualIID(riid, &IID_IWebBrowserApp) || IsEqualIID(riid, &IID_IWebBrowser))
        *ppv = &browser->IWebBrowser2_iface;
    else if (IsEqualIID(riid, &IID_IConnectionPointContainer))
        *ppv = &browser->IConnectionPointContainer_iface;
    else if (IsEqualIID(riid, &IID_IOleInPlaceActiveObject))
        *ppv = &browser->IOleInPlaceActiveObject_iface;
    else if (IsEqualIID(riid, &IID_IOleInPlaceObject) || IsEqualIID(riid, &IID_IOleWindow))
        *ppv = &browser->IOleInPlaceObject_iface;
    if (!*ppv) return E_NOINTERFACE;
    BrowserAddRef(browser);
    return S_OK;
}

/* IOleObject */
static HRESULT STDMETHODCALLTYPE Ole_QueryInterface(IOleObject* This, REFIID riid, void** ppv)
{
    return BrowserQuery(BROWSER_FROM(This, IOleObject_iface), riid, ppv);
}
static ULONG STDMETHODCALLTYPE Ole_AddRef(IOleObject* This)
{
    return BrowserAddRef(BROWSER_FROM(This, IOleObject_iface));
}
static ULONG STDMETHODCALLTYPE Ole_Release(IOleObject* This)
{
    return BrowserRelease(BROWSER_FROM(This, IOleObject_iface));
}
/* References the new site before releasing the old, so passing the same one again is harmless. The
   browser keeps its site alive until null or another site is set, or until the browser itself is
   freed. */
static HRESULT STDMETHODCALLTYPE Ole_SetClientSite(IOleObject* This, IOleClientSite* site)
{
    FakeBrowser* browser = BROWSER_FROM(This, IOleObject_iface);
    Log(L"browser:SetClientSite %ls", site ? L"site" : L"null");
    if (site) IOleClientSite_AddRef(site);
    if (browser->site) IOleClientSite_Release(browser->site);
    browser->site = site;
    return S_OK;
}
static HRESULT STDMETHODCALLTYPE Ole_SetHostNames(IOleObject* This, LPCOLESTR app, LPCOLESTR obj)
{
    return S_OK;
}
/* Ends in-place activation if there is one. A second call only logs, because the field is already
   null. */
static HRESULT STDMETHODCALLTYPE Ole_Close(IOleObject* This, DWORD option)
{
    FakeBrowser* browser = BROWSER_FROM(This, IOleObject_iface);
    Log(L"browser:Close");
    if (browser->inPlaceSite) {
        IOleInPlaceSite* site = browser->inPlaceSite;
        /* Cleared before the callback, so a site that calls back into the browser finds it
           inactive already. The local pointer keeps the reference until the callback has returned. */
        browser->inPlaceSite = NULL;
        IOleInPlaceSite_OnInPlaceDeactivate(site);
        IOleInPlaceSite_Release(site);
    }
    return S_OK;
}
/* Only in-place activation has an effect. Other verbs, a null site and a browser that is already
   active are logged and succeed without another OnInPlaceActivate. */
static HRESULT STDMETHODCALLTYPE Ole_DoVerb(IOleObject* This, LONG verb, LPMSG msg, IOleClientSite* active,
                                            LONG index, HWND parent, LPCRECT rect)
{
    FakeBrowser* browser = BROWSER_FROM(This, IOleObject_iface);
    Log(L"browser:DoVerb %ld", verb);
    if (verb != OLEIVERB_INPLACEACTIVATE || browser->inPlaceSite || !active) return S_OK;
    IOleInPlaceSite* site = NULL;
    /* The query adds a reference. It passes to the browser on success and is released below when
       the site refuses activation. */
    if (FAILED(IOleClientSite_QueryInterface(active, &IID_IOleInPlaceSite, (void**)&site))) return E_FAIL;
    HRESULT hr = IOleInPlaceSite_OnInPlaceActivate(site);
    /* The site's own error goes back to the caller and the browser stays inactive, so a later
       DoVerb can try again. */
    if (FAILED(hr)) {
        IOleInPlaceSite_Release(site);
        return hr;
    }
    browser->inPlaceSite = site;
    return S_OK;
}
static HRESULT STDMETHODCALLTYPE Ole_SetExtent(IOleObject* This, DWORD aspect, SIZEL* size)
{
    return S_OK;
}
static HRESULT STDMETHODCALLTYPE Ole_GetMiscStatus(IOleObject* This, DWORD aspect, DWORD* status)
{
    *status = 0;
    return S_OK;
}
static IOleObjectVtbl g_oleVtbl = {
    .QueryInterface = Ole_QueryInterface,
    .AddRef = Ole_AddRef,
    .Release = Ole_Release,
    .SetClientSite = Ole_SetClientSite,
    .SetHostNames = Ole_SetHostNames,
    .Close = Ole_Close,
    .DoVerb = Ole_DoVerb,
    .SetExtent = Ole_SetExtent,
    .GetMiscStatus = Ole_GetMiscStatus,
};

/* IOleControl */
static HRESULT STDMETHODCALLTYPE Control_QueryInterface(IOleControl* This, REFIID riid, void** ppv)
{
    return BrowserQuery(BROWSER_FROM(This, IOleControl_iface), riid, ppv);
}
static ULONG STDMETHODCALLTYPE Control_AddRef(IOleControl* This)
{
    return BrowserAddRef(BROWSER_FROM(This, IOleControl_iface));
}
static ULONG STDMETHODCALLTYPE Control_Release(IOleControl* This)
{
    return BrowserRelease(BROWSER_FROM(This, IOleControl_iface));
}
static IOleControlVtbl g_controlVtbl = {
    .QueryInterface = Control_QueryInterface,
    .AddRef = Control_AddRef,
    .Release = Control_Release,
};

/* IWebBrowser2 */
static HRESULT STDMETHODCALLTYPE Web_QueryInterface(IWebBrowser2* This, REFIID riid, void** ppv)
{
    return BrowserQuery(BROWSER_FROM(This, IWebBrowser2_iface), riid, ppv);
}
static ULONG STDMETHODCALLTYPE Web_AddRef(IWebBrowser2* This)
{
    return BrowserAddRef(BROWSER_FROM(This, IWebBrowser2_iface));
}
static ULONG STDMETHODCALLTYPE Web_Release(IWebBrowser2* This)
{
    return BrowserRelease(BROWSER_FROM(This, IWebBrowser2_iface));
}
/* The address is logged only if it is a BSTR variant. Any non-null option pointer adds the words
   with options, even if it points to an empty variant. */
static HRESULT STDMETHODCALLTYPE Web_Navigate2(IWebBrowser2* This, VARIANT* url, VARIANT* flags, VARIANT* target,
                                               VARIANT* postData, VARIANT* headers)
{
    Log(L"browser:Navigate2 %ls%ls", url && V_VT(url) == VT_BSTR ? V_BSTR(url) : L"(not text)",
        flags || target || postData || headers ? L" with options" : L"");
    return S_OK;
}
/* Returns g_page for whichever browser is asked. Without a page the result is S_FALSE and a null
   document; S_FALSE passes SUCCEEDED, so callers have to test the pointer too. */
static HRESULT STDMETHODCALLTYPE Web_get_Document(IWebBrowser2* This, IDispatch** document)
{
    Log(L"browser:get_Document");
    *document = NULL;
    if (!g_page) return S_FALSE;
    *document = (IDispatch*)&g_page->IHTMLDocument2_iface;
    /* The reference for the caller, who ends it through Doc_Release. */
    PageAddRef(g_page);
    return S_OK;
}
static HRESULT STDMETHODCALLTYPE Web_put_Silent(IWebBrowser2* This, VARIANT_BOOL silent)
{
    /* VARIANT_TRUE is -1, so switching silent mode on reads browser:put_Silent -1 in the journal. */
    Log(L"browser:put_Silent %d", (int)silent);
    return S_OK;
}
static IWebBrowser2Vtbl g_webVtbl = {
    .QueryInterface = Web_QueryInterface,
    .AddRef = Web_AddRef,
    .Release = Web_Release,
    .Navigate2 = Web_Navigate2,
    .get_Document = Web_get_Document,
    .put_Silent = Web_put_Silent,
};

/* IConnectionPointContainer and IConnectionPoint */
static HRESULT STDMETHODCALLTYPE Cpc_QueryInterface(IConnectionPointContainer* This, REFIID riid, void** ppv)
{
    return BrowserQuery(BROWSER_FROM(This, IConnectionPointContainer_iface), riid, ppv);
}
static ULONG STDMETHODCALLTYPE Cpc_AddRef(IConnectionPointContainer* This)
{
    return BrowserAddRef(BROWSER_FROM(This, IConnectionPointContainer_iface));
}
static ULONG STDMETHODCALLTYPE Cpc_Release(IConnectionPointContainer* This)
{
    return BrowserRelease(BROWSER_FROM(This, IConnectionPointContainer_iface));
}
/* Knows the DWebBrowserEvents2 events only. The point is part of the browser, so the reference
   added here keeps the whole browser alive until the point is released. */
static HRESULT STDMETHODCALLTYPE Cpc_FindConnectionPoint(IConnectionPointContainer* This, REFIID riid,
                                                         IConnectionPoint** point)
{
    FakeBrowser* browser = BROWSER_FROM(This, IConnectionPointContainer_iface);
    *point = NULL;
    if (!IsEqualIID(riid, &DIID_DWebBrowserEvents2)) return CONNECT_E_NOCONNECTION;
    *point = &browser->IConnectionPoint_iface;
    BrowserAddRef(browser);
    return S_OK;
}
static IConnectionPointContainerVtbl g_cpcVtbl = {
    .QueryInterface = Cpc_QueryInterface,
    .AddRef = Cpc_AddRef,
    .Release = Cpc_Release,
    .FindConnectionPoint = Cpc_FindConnectionPoint,
};

/* Answers for the connection point alone: a query for a browser interface fails here, so there is
   no way back from the point to the browser. */
static HRESULT STDMETHODCALLTYPE Cp_QueryInterface(IConnectionPoint* This, REFIID riid, void** ppv)
{
    FakeBrowser* browser = BROWSER_FROM(This, IConnectionPoint_iface);
    *ppv = NULL;
    if (!IsEqualIID(riid, &IID_IUnknown) && !IsEqualIID(riid, &IID_IConnectionPoint)) return E_NOINTERFACE;
    *ppv = This;
    BrowserAddRef(browser);
    return S_OK;
}
static ULONG STDMETHODCALLTYPE Cp_AddRef(IConnectionPoint* This)
{
    return BrowserAddRef(BROWSER_FROM(This, IConnectionPoint_iface));
}
static ULONG STDMETHODCALLTYPE Cp_Release(IConnectionPoint* This)
{
    return BrowserRelease(BROWSER_FROM(This, IConnectionPoint_iface));
}
/* Accepts a sink only if it offers IDispatch, through which browser events are delivered. A
   refused sink leaves the earlier one connected. */
static HRESULT STDMETHODCALLTYPE Cp_Advise(IConnectionPoint* This, IUnknown* sink, DWORD* cookie)
{
    IDispatch* dispatch = NULL;
    if (FAILED(IUnknown_QueryInterface(sink, &IID_IDispatch, (void**)&dispatch))) {
        Log(L"browser:Advise refused");
        return CONNECT_E_CANNOTCONNECT;
    }
    Log(L"browser:Advise");
    /* Only one connection exists at a time, so a new sink replaces the old. The reference gained
       by the query moves into g_sink, which is why there is no further AddRef. */
    if (g_sink) IUnknown_Release(g_sink);
    g_sink = (IUnknown*)dispatch;
    *cookie = 77;
    return S_OK;
}
/* Succeeds once for each Advise: after Unadvise(77) a second Unadvise(77) finds no sink and
   returns CONNECT_E_NOCONNECTION. A wrong cookie leaves the sink in place. */
static HRESULT STDMETHODCALLTYPE Cp_Unadvise(IConnectionPoint* This, DWORD cookie)
{
    Log(L"browser:Unadvise %lu", (unsigned long)cookie);
    if (cookie != 77 || !g_sink) return CONNECT_E_NOCONNECTION;
    IUnknown_Release(g_sink);
    g_sink = NULL;
    return S_OK;
}
static IConnectionPointVtbl g_cpVtbl = {
    .QueryInterface = Cp_QueryInterface,
    .AddRef = Cp_AddRef,
    .Release = Cp_Release,
    .Advise = Cp_Advise,
    .Unadvise = Cp_Unadvise,
};

/* IOleInPlaceActiveObject */
static HRESULT STDMETHODCALLTYPE Active_QueryInterface(IOleInPlaceActiveObject* This, REFIID riid, void** ppv)
{
    return BrowserQuery(BROWSER_FROM(This, IOleInPlaceActiveObject_iface), riid, ppv);
}
static ULONG STDMETHODCALLTYPE Active_AddRef(IOleInPlaceActiveObject* This)
{
    return BrowserAddRef(BROWSER_FROM(This, IOleInPlaceActiveObject_iface));
}
static ULONG STDMETHODCALLTYPE Active_Release(IOleInPlaceActiveObject* This)
{
    return BrowserRelease(BROWSER_FROM(This, IOleInPlaceActiveObject_iface));
}
/* S_OK tells the caller that the key has been used. A Tab press, WM_KEYDOWN with wParam 9, is
   logged as 0100 9. */
static HRESULT STDMETHODCALLTYPE Active_TranslateAccelerator(IOleInPlaceActiveObject* This, LPMSG msg)
{
    Log(L"browser:TranslateAccelerator %04X %u", msg->message, (unsigned)msg->wParam);
    return S_OK;
}
static IOleInPlaceActiveObjectVtbl g_activeVtbl = {
    .QueryInterface = Active_QueryInterface,
    .AddRef = Active_AddRef,
    .Release = Active_Release,
    .TranslateAccelerator = Active_TranslateAccelerator,
};

/* IOleInPlaceObject */
static HRESULT STDMETHODCALLTYPE InPlace_QueryInterface(IOleInPlaceObject* This, REFIID riid, void** ppv)
{
    return BrowserQuery(BROWSER_FROM(This, IOleInPlaceObject_iface), riid, ppv);
}
static ULONG STDMETHODCALLTYPE InPlace_AddRef(IOleInPlaceObject* This)
{
    return BrowserAddRef(BROWSER_FROM(This, IOleInPlaceObject_iface));
}
static ULONG STDMETHODCALLTYPE InPlace_Release(IOleInPlaceObject* This)
{
    return BrowserRelease(BROWSER_FROM(This, IOleInPlaceObject_iface));
}
/* Accepts any position without recording it, so the journal cannot show whether the control moved
   the browser. */
static HRESULT STDMETHODCALLTYPE InPlace_SetObjectRects(IOleInPlaceObject* This, LPCRECT pos, LPCRECT clip)
{
    return S_OK;
}
static IOleInPlaceObjectVtbl g_inPlaceVtbl = {
    .QueryInterface = InPlace_QueryInterface,
    .AddRef = InPlace_AddRef,
    .Release = InPlace_Release,
    .SetObjectRects = InPlace_SetObjectRects,
};

/* calloc leaves both sites null, which means not hosted and not active. The count of 1 belongs to
   the caller, and the table pointers have to be set before any interface is handed out. */
static FakeBrowser* NewBrowser(void)
{
    FakeBrowser* browser = (FakeBrowser*)calloc(1, sizeof(FakeBrowser));
    browser->IOleObject_iface.lpVtbl = &g_oleVtbl;
    browser->IOleControl_iface.lpVtbl = &g_controlVtbl;
    browser->IWebBrowser2_iface.lpVtbl = &g_webVtbl;
    browser->IConnectionPointContainer_iface.lpVtbl = &g_cpcVtbl;
    browser->IConnectionPoint_iface.lpVtbl = &g_cpVtbl;
    browser->IOleInPlaceActiveObject_iface.lpVtbl = &g_activeVtbl;
    browser->IOleInPlaceObject_iface.lpVtbl = &g_inPlaceVtbl;
    browser->ref = 1;
    InterlockedIncrement(&g_browsers);
    return browser;
}

/* Makes a browser without the factory, so no browser:created line appears. The caller holds its
   only reference. */
IDispatch* FakeBrowserCreate(void)
{
    return (IDispatch*)&NewBrowser()->IWebBrowser2_iface;
}

/* The class factory */
static HRESULT STDMETHODCALLTYPE Factory_QueryInterface(IClassFactory* This, REFIID riid, void** ppv)
{
    *ppv = NULL;
    if (!IsEqualIID(riid, &IID_IUnknown) && !IsEqualIID(riid, &IID_IClassFactory)) return E_NOINTERFACE;
    *ppv = This;
    /* No reference is added, because the factory is a static object that is not freed. */
    return S_OK;
}
/* Fixed values from here and from Release: no count is kept, and unbalanced calls go unnoticed. */
static ULONG STDMETHODCALLTYPE Factory_AddRef(IClassFactory* This)
{
    return 2;
}
static ULONG STDMETHODCALLTYPE Factory_Release(IClassFactory* This)
{
    return 1;
}
/* Creates a browser and returns the interface asked for, logging browser:created even if the query
   then fails. */
static HRESULT STDMETHODCALLTYPE Factory_CreateInstance(IClassFactory* This, IUnknown* outer, REFIID riid,
                                                        void** ppv)
{
    *ppv = NULL;
    if (outer) return CLASS_E_NOAGGREGATION;
    FakeBrowser* browser = NewBrowser();
    Log(L"browser:created");
    HRESULT hr = BrowserQuery(browser, riid, ppv);
    /* Drops the creation reference. After a successful query one reference remains, the caller's;
       after a failed one the count reaches 0, so the browser is freed and browser:released follows
       in the journal. */
    BrowserRelease(browser);
    return hr;
}
static HRESULT STDMETHODCALLTYPE Factory_LockServer(IClassFactory* This, BOOL lock)
{
    return S_OK;
}
static IClassFactoryVtbl g_factoryVtbl = {
    .QueryInterface = Factory_QueryInterface,
    .AddRef = Factory_AddRef,
    .Release = Factory_Release,
    .CreateInstance = Factory_CreateInstance,
    .LockServer = Factory_LockServer,
};
static IClassFactory g_factory = {&g_factoryVtbl};

/* The same object on each call, valid for the whole run and needing no release. */
IClassFactory* FakeBrowserFactory(void)
{
    return &g_factory;
}
