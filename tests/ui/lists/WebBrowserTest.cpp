// The web browser control: with the platform's browser (which loads no page
// here: only BeforeNavigate2 and NavigateError arrive), and with a fake
// browser and page for what a loaded page would do.
#include <gtest/gtest.h>

#include <exdispid.h>
#include <mshtmhst.h>

#include <cstdlib>
#include <string>

#include "BrowserFakes.h"
#include "ListTestSupport.h"
#include "ui/lists/WebBrowser.h"

using namespace VexaUI;
using namespace liststest;

namespace {

// {F38BC242-B950-11D1-8918-00C04FC2C836}
const GUID kDocHostCommandGroup = {0xF38BC242, 0xB950, 0x11D1, {0x89, 0x18, 0x00, 0xC0, 0x4F, 0xC2, 0xC8, 0x36}};
// {988934A4-064B-11D3-BB80-00104B35E7F9}
const GUID kDownloadManager = {0x988934A4, 0x064B, 0x11D3, {0xBB, 0x80, 0x00, 0x10, 0x4B, 0x35, 0xE7, 0xF9}};
// An address nothing listens on.
const wchar_t kHomePage[] = L"http://127.0.0.1:9/home.html";

// Turns an event argument into text for the recorded lines. A by-reference variant is followed to
// its target, so both ways of passing a URL read the same. A null BSTR counts as the empty string,
// as COM defines it, and another type shows its number, so VT_I4 gives "(type 3)".
std::wstring Text(const VARIANT* v)
{
    if (!v) return L"(null)";
    if (V_VT(v) == VT_BSTR) return V_BSTR(v) ? V_BSTR(v) : L"";
    if (V_VT(v) == (VT_BYREF | VT_VARIANT)) return Text(V_VARIANTREF(v));
    return L"(type " + std::to_wstring(V_VT(v)) + L")";
}

// The count travels through the LPARAM as an int pointer, so the caller's variable must live until
// the enumeration ends. TRUE keeps the enumeration going, since FALSE would stop it at this
// window.
BOOL CALLBACK CountVisible(HWND hWnd, LPARAM count)
{
    if (::IsWindowVisible(hWnd)) ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// Records what the control forwards.
class RecordingHandler : public IWebBrowserHandler {
public:
    // The cancel flag is left untouched, so recording does not stop the navigation and a later
    // NavigateError can still arrive.
    void BeforeNavigate2(IDispatch*, VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT_BOOL*) override
    {
        lines.push_back(L"BeforeNavigate2 " + Text(url));
    }
    void NavigateError(IDispatch*, VARIANT* url, VARIANT*, VARIANT*, VARIANT_BOOL*) override
    {
        lines.push_back(L"NavigateError " + Text(url));
    }
    void NavigateComplete2(IDispatch*, VARIANT* url) override { lines.push_back(L"NavigateComplete2 " + Text(url)); }
    void DocumentComplete(IDispatch*, VARIANT* url) override { lines.push_back(L"DocumentComplete " + Text(url)); }
    void WindowClosing(VARIANT_BOOL child, VARIANT_BOOL*) override
    {
        lines.push_back(L"WindowClosing " + std::to_wstring(child));
    }
    // S_OK without filling the structure is enough here, because the tests check only that the
    // control passes on the handler's answer.
    HRESULT GetHostInfo(DOCHOSTUIINFO*) override
    {
        lines.push_back(L"GetHostInfo");
        return S_OK;
    }
    Lines lines;
};

// Event arguments as the browser sends them: the last argument first.
class EventArgs {
public:
    // The pointer is stored without AddRef and the arguments are never cleared, so the caller
    // keeps ownership and must hold the object through the Invoke. Inserting at the front gives
    // the reversed order: Dispatch(p).RefVariant(&url) puts url in rgvarg[0] and p in rgvarg[1].
    EventArgs& Dispatch(IDispatch* p)
    {
        VARIANT v;
        ::VariantInit(&v);
        V_VT(&v) = VT_DISPATCH;
        V_DISPATCH(&v) = p;
        m_args.insert(m_args.begin(), v);
        return *this;
    }
    // Only the address is kept, so target must outlive each call made with these arguments.
    EventArgs& RefVariant(VARIANT* target)
    {
        VARIANT v;
        ::VariantInit(&v);
        V_VT(&v) = VT_BYREF | VT_VARIANT;
        V_VARIANTREF(&v) = target;
        m_args.insert(m_args.begin(), v);
        return *this;
    }
    EventArgs& RefBool(VARIANT_BOOL* target)
    {
        VARIANT v;
        ::VariantInit(&v);
        V_VT(&v) = VT_BYREF | VT_BOOL;
        V_BOOLREF(&v) = target;
        m_args.insert(m_args.begin(), v);
        return *this;
    }
    EventArgs& Bool(VARIANT_BOOL b)
    {
        VARIANT v;
        ::VariantInit(&v);
        V_VT(&v) = VT_BOOL;
        V_BOOL(&v) = b;
        m_args.insert(m_args.begin(), v);
        return *this;
    }
    // The result points into this object and its vector. Add all arguments first: another
    // insertion can move the array and leave rgvarg stale. Calling it again without changes gives
    // the same pointer, so one set can serve several calls.
    DISPPARAMS* Params()
    {
        m_params.rgvarg = m_args.data();
        m_params.cArgs = UINT(m_args.size());
        m_params.rgdispidNamedArgs = nullptr;
        m_params.cNamedArgs = 0;
        return &m_params;
    }

private:
    std::vector<VARIANT> m_args;
    DISPPARAMS m_params = {};
};

// Gives each test an initialized COM apartment, the fake browser's registered class and an empty
// journal. A test's local window is destroyed when its body ends, before TearDown, so the control
// lets go of its browser while COM is still running.
class WebBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CWindowManagerUI::SetInstance(::GetModuleHandleW(nullptr));
        ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
        CLSID fake = CLSID_NULL;
        ASSERT_EQ(S_OK, ::CLSIDFromString(FAKE_BROWSER_CLSID_TEXT, &fake));
        // Registering the factory in this process lets COM create the fake from the clsid
        // attribute without a registry entry. The cookie is kept for TearDown, which has to revoke
        // the class before it uninitializes COM.
        ASSERT_EQ(S_OK, ::CoRegisterClassObject(fake, FakeBrowserFactory(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                                &m_cookie));
        FakeJournalClear();
    }
    void TearDown() override
    {
        ::CoRevokeClassObject(m_cookie);
        ::CoUninitialize();
    }

    // A window holding one web browser "web" over (10,10)-(290,190), with a
    // handler attached before the first layout creates the browser.
    bool Open(CLayoutWindow& window, const std::wstring& attributes, RecordingHandler* handler)
    {
        // The attributes are pasted into the markup as they are, so callers must pass complete
        // name="value" pairs.
        if (!window.Open(L"<Window size=\"300,200\"><Container bkcolor=\"#FFFFFFFF\">"
                         L"<WebBrowser name=\"web\" float=\"true\" pos=\"10,10,290,190\" " +
                         attributes + L"/></Container></Window>"))
            return false;
        web = window.Find<CWebBrowserUI>(L"web");
        if (!web) return false;
        // The handler has to be set before WaitForPaint: the first layout creates the browser and
        // may start the home page, and events sent before this line would go unrecorded.
        web->SetWebBrowserHandler(handler);
        return window.WaitForPaint();
    }
    static Lines Journal() { return SplitLines(FakeJournal()); }

    // Borrowed from the window passed to Open and valid only while that window lives.
    CWebBrowserUI* web = nullptr;
    DWORD m_cookie = 0;
};

// --- The platform's browser ---

TEST_F(WebBrowserTest, HomePageWithAutoNaviNavigatesOnceAfterCreationAndWithoutItNever)
{
    struct Row {
        const char* what;
        const wchar_t* autonavi;
        int navigations;
    };
    // The third row pins down that the attribute compares exactly: "True" with a capital does not
    // count as true and starts no navigation.
    const Row rows[] = {{"autonavi true", L"true", 1}, {"autonavi false", L"false", 0}, {"autonavi True", L"True", 0}};
    for (const Row& row : rows) {
        RecordingHandler handler;
        CLayoutWindow window;
        ASSERT_TRUE(
            Open(window, std::wstring(L"homepage=\"") + kHomePage + L"\" autonavi=\"" + row.autonavi + L"\"", &handler))
            << row.what;
        ASSERT_NE(nullptr, web->GetWebBrowser2()) << row.what;
        EXPECT_EQ(web, web->QueryByName(L"WebBrowser"));
        EXPECT_EQ(web, web->QueryByName(L"ActiveX"));
        EXPECT_STREQ(L"WebBrowser", web->GetTypeName());
        // No clsid attribute was given, so this checks the class used by default.
        EXPECT_TRUE(CLSID_WebBrowser == web->GetClassId());
        // The browser lives in the host's window, inside the framework window.
        HWND host = web->GetHostWindow();
        ASSERT_NE(nullptr, host) << row.what;
        EXPECT_EQ(window.GetHWND(), ::GetParent(host));
        EXPECT_NE(nullptr, ::GetWindow(host, GW_CHILD)) << "the browser's own window";

        const std::wstring before = std::wstring(L"BeforeNavigate2 ") + kHomePage;
        const std::wstring error = std::wstring(L"NavigateError ") + kHomePage;
        // The error is the last event expected, so once it is there both counts can be read. Where
        // no navigation should start there is nothing to wait for, so messages are pumped for a
        // fixed 700 ms to let an unwanted event show up.
        if (row.navigations > 0)
            EXPECT_TRUE(vexatest::PumpUntil([&] { return Count(handler.lines, error) > 0; })) << row.what;
        else
            vexatest::PumpFor(700);
        EXPECT_EQ(row.navigations, Count(handler.lines, before)) << row.what;
        EXPECT_EQ(row.navigations, Count(handler.lines, error)) << row.what;
        // Held on screen for a person to look at when asked.
        const char* hold = std::getenv("VEXA_HOLD_WINDOW_MS");
        if (hold && row.navigations > 0) vexatest::PumpFor(DWORD(std::atoi(hold)));
    }
}

TEST_F(WebBrowserTest, DocumentCompleteIsForwardedForTheTopDocumentOnly)
{
    RecordingHandler handler;
    CLayoutWindow window;
    ASSERT_TRUE(Open(window, L"", &handler));
    IDispatch* browser = nullptr;
    // Gives an owned reference to the hosted browser's IDispatch, released at the end. The control
    // tells the top document from a frame's by the object sent as the event's first argument, so
    // the test needs the browser's own pointer.
    ASSERT_EQ(S_OK, web->QueryHostedInterface(IID_IDispatch, reinterpret_cast<void**>(&browser)));
    // A second, unrelated browser object plays the frame: its identity differs from the hosted
    // browser, and that alone must keep its event from the handler.
    IDispatch* frame = FakeBrowserCreate();
    auto* sink = static_cast<IDispatch*>(web);

    VARIANT url;
    ::VariantInit(&url);
    V_VT(&url) = VT_BSTR;
    // url owns this string while both argument sets only refer to it, so it may be cleared only
    // after the last Invoke.
    V_BSTR(&url) = ::SysAllocString(L"http://127.0.0.1:9/frame.html");
    EventArgs frameArgs;
    frameArgs.Dispatch(frame).RefVariant(&url);
    EXPECT_EQ(S_OK, sink->Invoke(DISPID_DOCUMENTCOMPLETE, IID_NULL, 0, DISPATCH_METHOD, frameArgs.Params(), nullptr,
                                 nullptr, nullptr));
    EXPECT_TRUE(handler.lines.empty()) << "a frame's document";

    EventArgs topArgs;
    topArgs.Dispatch(browser).RefVariant(&url);
    EXPECT_EQ(S_OK, sink->Invoke(DISPID_DOCUMENTCOMPLETE, IID_NULL, 0, DISPATCH_METHOD, topArgs.Params(), nullptr,
                                 nullptr, nullptr));
    EXPECT_EQ(Lines{L"DocumentComplete http://127.0.0.1:9/frame.html"}, handler.lines);

    // Without a handler the event is answered and dropped.
    web->SetWebBrowserHandler(nullptr);
    EXPECT_EQ(S_OK, sink->Invoke(DISPID_DOCUMENTCOMPLETE, IID_NULL, 0, DISPATCH_METHOD, topArgs.Params(), nullptr,
                                 nullptr, nullptr));
    // The count is still 1, from the call made while the handler was attached.
    EXPECT_EQ(1u, handler.lines.size());
    ::VariantClear(&url);
    frame->Release();
    browser->Release();
}

// --- The COM faces on their own ---

TEST_F(WebBrowserTest, ServicesCommandsAndDispatchAnswerAsTheyMust)
{
    // The control stands alone, with no window, layout or browser, so the answers below must not
    // depend on any of them.
    CWebBrowserUI control;
    RecordingHandler handler;
    auto* dispatch = static_cast<IDispatch*>(&control);
    auto* services = static_cast<IServiceProvider*>(&control);
    auto* commands = static_cast<IOleCommandTarget*>(&control);
    auto* host = static_cast<IDocHostUIHandler*>(&control);

    // Identity: the four faces, nothing else (not even IUnknown).
    struct FaceRow {
        const IID* iid;
        HRESULT hr;
    };
    const FaceRow faces[] = {{&IID_IDocHostUIHandler, S_OK}, {&IID_IDispatch, S_OK},
                             {&IID_IServiceProvider, S_OK},  {&IID_IOleCommandTarget, S_OK},
                             {&IID_IUnknown, E_NOINTERFACE}, {&IID_IOleObject, E_NOINTERFACE}};
    for (const FaceRow& row : faces) {
        void* face = nullptr;
        EXPECT_EQ(row.hr, host->QueryInterface(*row.iid, &face));
        // A successful QueryInterface hands out a reference, which is given back here. The cast
        // from void* holds because each COM interface begins with IUnknown's methods.
        if (face) static_cast<IUnknown*>(face)->Release();
    }

    // The download manager is declined like every other service.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, services->QueryService(kDownloadManager, kDownloadManager, &object));
    EXPECT_EQ(nullptr, object);
    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, services->QueryService(IID_IDispatch, IID_IDispatch, &object));
    EXPECT_EQ(nullptr, object);

    // No script member: every name is unknown.
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"anything")};
    DISPID id = 0;
    EXPECT_EQ(E_NOTIMPL, dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
    UINT count = 5;
    EXPECT_EQ(E_NOTIMPL, dispatch->GetTypeInfoCount(&count));
    EXPECT_EQ(0u, count);
    IDispatch* external = nullptr;
    // The page's external object is the control's own dispatch face, the one through which script
    // members are looked up and called.
    EXPECT_EQ(S_OK, host->GetExternal(&external));
    EXPECT_EQ(dispatch, external);
    external->Release();

    // Commands: only the script error of the document host's group.
    VARIANT in, out;
    ::VariantInit(&in);
    ::VariantInit(&out);
    EXPECT_EQ(OLECMDERR_E_NOTSUPPORTED, commands->QueryStatus(nullptr, 0, nullptr, nullptr));
    // The group is checked before the command: a null or foreign group gives UNKNOWNGROUP even for
    // the script error id, while the right group with another command gives NOTSUPPORTED. VT_EMPTY
    // afterwards shows that refused calls leave the out value alone.
    EXPECT_EQ(OLECMDERR_E_UNKNOWNGROUP, commands->Exec(nullptr, OLECMDID_SHOWSCRIPTERROR, 0, &in, &out));
    EXPECT_EQ(OLECMDERR_E_UNKNOWNGROUP, commands->Exec(&IID_IDispatch, OLECMDID_SHOWSCRIPTERROR, 0, &in, &out));
    EXPECT_EQ(OLECMDERR_E_NOTSUPPORTED, commands->Exec(&kDocHostCommandGroup, OLECMDID_PRINT, 0, &in, &out));
    EXPECT_EQ(VT_EMPTY, V_VT(&out));
    // An in value that holds no document is not read; the answer still
    // keeps the scripts running.
    struct InRow {
        const char* what;
        VARTYPE vt;
    };
    const InRow inRows[] = {{"empty", VT_EMPTY}, {"a number", VT_I4}, {"a null object", VT_UNKNOWN}};
    for (const InRow& row : inRows) {
        ::VariantInit(&in);
        V_VT(&in) = row.vt;
        V_I4(&in) = 0;
        ::VariantInit(&out);
        EXPECT_EQ(S_OK, commands->Exec(&kDocHostCommandGroup, OLECMDID_SHOWSCRIPTERROR, 0, &in, &out)) << row.what;
        EXPECT_EQ(VT_BOOL, V_VT(&out)) << row.what;
        EXPECT_EQ(VARIANT_TRUE, V_BOOL(&out)) << row.what;
    }
    // The in value is optional but the out value is not: without it the answer has nowhere to go,
    // hence E_POINTER in the next call.
    EXPECT_EQ(S_OK, commands->Exec(&kDocHostCommandGroup, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, &out));
    EXPECT_EQ(E_POINTER, commands->Exec(&kDocHostCommandGroup, OLECMDID_SHOWSCRIPTERROR, 0, nullptr, nullptr));

    // Events: checked for their count and types before anything is read.
    control.SetWebBrowserHandler(&handler);
    VARIANT url;
    ::VariantInit(&url);
    VARIANT_BOOL cancel = VARIANT_FALSE;
    EventArgs shortArgs;
    shortArgs.Dispatch(nullptr).RefVariant(&url);
    // Starts at 99 so that the later check for 0 proves the type mismatch row wrote it.
    UINT argErr = 99;
    struct InvokeRow {
        const char* what;
        DISPID id;
        const IID* iid;
        DISPPARAMS* params;
        HRESULT hr;
    };
    EventArgs closing;
    // In reversed order the cancel reference becomes rgvarg[0] and the child flag rgvarg[1]. The
    // wrong set below has a plain VT_BOOL in rgvarg[0], which is why the reported argument index
    // is 0.
    closing.Bool(VARIANT_TRUE).RefBool(&cancel);
    EventArgs closingWrong;
    closingWrong.Bool(VARIANT_TRUE).Bool(VARIANT_FALSE);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    // The handler stays attached for all rows, so a malformed call that slipped through would add
    // a line of its own. The status text row passes null parameters and still expects S_OK, while
    // BeforeNavigate2 with null parameters must fail on its count.
    const InvokeRow invokes[] = {
        {"an interface other than IID_NULL", DISPID_WINDOWCLOSING, &IID_IDispatch, closing.Params(), E_INVALIDARG},
        {"no parameters at all", DISPID_BEFORENAVIGATE2, &IID_NULL, nullptr, DISP_E_BADPARAMCOUNT},
        {"two arguments where seven belong", DISPID_BEFORENAVIGATE2, &IID_NULL, shortArgs.Params(),
         DISP_E_BADPARAMCOUNT},
        {"zero arguments with a null array", DISPID_NAVIGATEERROR, &IID_NULL, &none, DISP_E_BADPARAMCOUNT},
        {"a plain flag where a reference belongs", DISPID_WINDOWCLOSING, &IID_NULL, closingWrong.Params(),
         DISP_E_TYPEMISMATCH},
        {"status text: answered, not read", DISPID_STATUSTEXTCHANGE, &IID_NULL, nullptr, S_OK},
        {"an id that is neither event nor member", 4711, &IID_NULL, &none, DISP_E_MEMBERNOTFOUND},
        {"window closing", DISPID_WINDOWCLOSING, &IID_NULL, closing.Params(), S_OK},
    };
    for (const InvokeRow& row : invokes)
        EXPECT_EQ(row.hr, dispatch->Invoke(row.id, *row.iid, 0, DISPATCH_METHOD, row.params, nullptr, nullptr, &argErr))
            << row.what;
    EXPECT_EQ(0u, argErr) << "the by-reference flag is argument 0";
    // The -1 is VARIANT_TRUE written as a number.
    EXPECT_EQ(Lines{L"WindowClosing -1"}, handler.lines) << "only the well-formed call was forwarded";

    // Document host calls: the handler's answer, else the defaults.
    EXPECT_EQ(S_OK, host->GetHostInfo(nullptr));
    // From here on there is no handler, so the answers are the control's own. GetHostInfo turns
    // from the handler's S_OK into E_NOTIMPL.
    control.SetWebBrowserHandler(nullptr);
    EXPECT_EQ(E_NOTIMPL, host->GetHostInfo(nullptr));
    EXPECT_EQ(S_FALSE, host->ShowContextMenu(0, nullptr, nullptr, nullptr));
    EXPECT_EQ(S_OK, host->ShowUI(0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(S_FALSE, host->TranslateAccelerator(nullptr, nullptr, 0));
    LPWSTR translated = reinterpret_cast<LPWSTR>(1);
    EXPECT_EQ(E_NOTIMPL, host->TranslateUrl(0, nullptr, &translated));
    EXPECT_EQ(nullptr, translated);
    EXPECT_EQ(S_OK, control.ForwardHostUiCall(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, 0));

    // Keys without a browser.
    MSG msg = {nullptr, WM_KEYDOWN, 'A', 0, 0, {0, 0}};
    // A key message with no browser to pass it to gives E_NOTIMPL, while a message that is not a
    // key gives S_FALSE.
    EXPECT_EQ(LRESULT(E_NOTIMPL), control.TranslateAccelerator(&msg));
    msg.message = WM_MOUSEMOVE;
    EXPECT_EQ(LRESULT(S_FALSE), control.TranslateAccelerator(&msg));
}

TEST_F(WebBrowserTest, ScriptMembersAreFoundByNameAndCalledById)
{
    CWebBrowserUI control;
    static int calls = 0;
    // Answers with the argument count plus 40, so the result proves that both the parameters and
    // the result pointer reached the member: two arguments give 42.
    auto member = [](CWebBrowserUI*, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) {
        ++calls;
        if (result) {
            V_VT(result) = VT_I4;
            V_I4(result) = int(params ? params->cArgs : 0) + 40;
        }
    };
    // Id and name must each be unique. The two refused calls repeat one of them at a time, so
    // neither check can hide behind the other.
    EXPECT_TRUE(control.AddScriptMember(1000, L"notify", member));
    EXPECT_FALSE(control.AddScriptMember(1000, L"other", member)) << "the id is taken";
    EXPECT_FALSE(control.AddScriptMember(1001, L"notify", member)) << "the name is taken";
    auto* dispatch = static_cast<IDispatch*>(&control);
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"notify")};
    DISPID id = 0;
    EXPECT_EQ(S_OK, dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
    EXPECT_EQ(1000, id);
    names[0] = const_cast<LPOLESTR>(L"Notify");
    EXPECT_EQ(E_NOTIMPL, dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id)) << "names compare exactly";
    VARIANT result;
    ::VariantInit(&result);
    EventArgs args;
    args.Bool(VARIANT_TRUE).Bool(VARIANT_FALSE);
    EXPECT_EQ(S_OK, dispatch->Invoke(1000, IID_NULL, 0, DISPATCH_METHOD, args.Params(), &result, nullptr, nullptr));
    EXPECT_EQ(1, calls);
    EXPECT_EQ(42, V_I4(&result));
}

// --- The fake browser and page ---

TEST_F(WebBrowserTest, CreationNavigatesConnectsTheEventsAndSetsSilentMode)
{
    struct Row {
        const char* what;
        std::wstring attributes;
        Lines expected;
    };
    const std::wstring fake =
        std::wstring(L"clsid=\"") + FAKE_BROWSER_CLSID_TEXT + L"\" homepage=\"" + kHomePage + L"\"";
    // Advise comes before Navigate2 so that the events of the first navigation already find the
    // control connected. put_Silent is expected even though no row sets a silent attribute.
    const Row rows[] = {
        {"autonavi",
         fake + L" autonavi=\"true\"",
         {L"browser:Advise", L"browser:Navigate2 http://127.0.0.1:9/home.html", L"browser:put_Silent 0"}},
        {"no autonavi", fake, {L"browser:Advise", L"browser:put_Silent 0"}},
    };
    for (const Row& row : rows) {
        FakeJournalClear();
        {
            // The inner block ends the window's life before the journal is read again, so the
            // second half of the loop sees only what destruction did.
            CLayoutWindow window;
            ASSERT_TRUE(Open(window, row.attributes, nullptr)) << row.what;
            const Lines journal = Journal();
            // Guards the iterator arithmetic below, which would step before the beginning if the
            // journal were shorter than the expected tail.
            ASSERT_GE(journal.size(), row.expected.size()) << row.what;
            // The last steps of the creation, after the in-place activation.
            EXPECT_EQ(row.expected, Lines(journal.end() - long(row.expected.size()), journal.end())) << row.what;
            EXPECT_EQ(1, Count(journal, L"browser:DoVerb -5")) << row.what;
            // The control has several COM bases, so a direct cast to IUnknown would be ambiguous.
            // Going through IDispatch picks the exact face whose address is compared.
            EXPECT_EQ(static_cast<IUnknown*>(static_cast<IDispatch*>(web)), FakeBrowserSink())
                << "the control's dispatch face receives the events";
            FakeJournalClear();
        }
        // Destruction disconnects, closes and lets go of the browser.
        const Lines journal = Journal();
        EXPECT_EQ(1, Count(journal, L"browser:Unadvise 77")) << row.what;
        EXPECT_EQ(1, Count(journal, L"browser:released")) << row.what;
        EXPECT_EQ(nullptr, FakeBrowserSink());
        // Zero live browsers means no reference leaked, which the released line alone would not
        // show if a second browser had been created.
        EXPECT_EQ(0, FakeBrowserCount()) << row.what;
    }
}

TEST_F(WebBrowserTest, NavigateComplete2MakesTheControlTheDocumentsUiHandler)
{
    RecordingHandler handler;
    CLayoutWindow window;
    ASSERT_TRUE(Open(window, std::wstring(L"clsid=\"") + FAKE_BROWSER_CLSID_TEXT + L"\"", &handler));
    IUnknown* page = FakePageCreate();
    // Cleared after opening, so the journal holds only what the event causes and can be compared
    // whole.
    FakeJournalClear();

    VARIANT url;
    ::VariantInit(&url);
    V_VT(&url) = VT_BSTR;
    V_BSTR(&url) = ::SysAllocString(L"http://127.0.0.1:9/page.html");
    EventArgs args;
    args.Dispatch(web->GetWebBrowser2()).RefVariant(&url);
    EXPECT_EQ(S_OK, static_cast<IDispatch*>(web)->Invoke(DISPID_NAVIGATECOMPLETE2, IID_NULL, 0, DISPATCH_METHOD,
                                                         args.Params(), nullptr, nullptr, nullptr));
    // The control fetches the document from the browser that sent the event and then registers
    // itself with it, in that order.
    EXPECT_EQ((Lines{L"browser:get_Document", L"doc:SetUIHandler handler"}), Journal());
    EXPECT_EQ(static_cast<IUnknown*>(static_cast<IDocHostUIHandler*>(web)), FakePageUiHandler(page));
    EXPECT_EQ(Lines{L"NavigateComplete2 http://127.0.0.1:9/page.html"}, handler.lines);

    // The page now asks the control as its host; the handler answers.
    auto* uiHandler = reinterpret_cast<IDocHostUIHandler*>(FakePageUiHandler(page));
    DOCHOSTUIINFO info = {};
    EXPECT_EQ(S_OK, uiHandler->GetHostInfo(&info));
    EXPECT_EQ(L"GetHostInfo", handler.lines.back());
    ::VariantClear(&url);
    page->Release();
}

TEST_F(WebBrowserTest, ScriptErrorIsReadAndAnsweredTrueWithoutADialog)
{
    CLayoutWindow window;
    ASSERT_TRUE(Open(window, std::wstring(L"clsid=\"") + FAKE_BROWSER_CLSID_TEXT + L"\"", nullptr));
    IUnknown* page = FakePageCreate();
    FakeJournalClear();
    // Counts the visible top-level windows of this thread. A script error dialog opened here would
    // raise the number, so the count is taken before and after.
    auto countWindows = [] {
        int n = 0;
        ::EnumThreadWindows(::GetCurrentThreadId(), CountVisible, reinterpret_cast<LPARAM>(&n));
        return n;
    };
    const int windowsBefore = countWindows();

    VARIANT in, out;
    ::VariantInit(&in);
    ::VariantInit(&out);
    V_VT(&in) = VT_UNKNOWN;
    // Lent without AddRef, so in is never cleared. Clearing it would release a reference the test
    // still needs for its own Release at the end.
    V_UNKNOWN(&in) = page;
    EXPECT_EQ(S_OK, static_cast<IOleCommandTarget*>(web)->Exec(&kDocHostCommandGroup, OLECMDID_SHOWSCRIPTERROR,
                                                               OLECMDEXECOPT_DODEFAULT, &in, &out));
    EXPECT_EQ(VT_BOOL, V_VT(&out));
    EXPECT_EQ(VARIANT_TRUE, V_BOOL(&out)) << "the page's scripts keep running";
    // The control goes from the page to its window and then to the event object. There it looks up
    // each property by name and reads it by the id it got, before turning to the next one.
    const Lines expected = {
        L"doc:get_parentWindow",
        L"window:get_event",
        L"event:GetIDsOfNames errorLine 1 2048",
        L"event:Invoke 1 get 0 args",
        L"event:GetIDsOfNames errorCharacter 1 2048",
        L"event:Invoke 2 get 0 args",
        L"event:GetIDsOfNames errorCode 1 2048",
        L"event:Invoke 3 get 0 args",
        L"event:GetIDsOfNames errorMessage 1 2048",
        L"event:Invoke 4 get 0 args",
        L"event:GetIDsOfNames errorUrl 1 2048",
        L"event:Invoke 5 get 0 args",
    };
    EXPECT_EQ(expected, Journal());
    // Pumping gives a dialog that was only posted or delayed the time to appear before the second
    // count.
    vexatest::PumpFor(200);
    EXPECT_EQ(windowsBefore, countWindows()) << "no dialog";
    // Every reference the control took was given back.
    FakeJournalClear();
    // This is the test's own reference. The page reports its release only when the count reaches
    // zero, so a reference kept by the control would leave the journal empty.
    page->Release();
    EXPECT_EQ(Lines{L"page:released"}, Journal());
}

TEST_F(WebBrowserTest, RecreationReleasesTheOldBrowserAndHooksKeysOnce)
{
    CLayoutWindow window;
    ASSERT_TRUE(Open(window, std::wstring(L"clsid=\"") + FAKE_BROWSER_CLSID_TEXT + L"\"", nullptr));
    IWebBrowser2* first = web->GetWebBrowser2();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1, FakeBrowserCount());
    FakeJournalClear();

    // With delayed creation off, setting the clsid creates the new browser within SetAttribute
    // itself: the journal is read straight afterwards, with no messages pumped in between.
    web->SetAttribute(L"delaycreate", L"false");
    web->SetAttribute(L"clsid", FAKE_BROWSER_CLSID_TEXT);
    const Lines journal = Journal();
    // The old browser is disconnected, closed, parted from its site and released before the new
    // one is created, so the two never live side by side. Only the start is compared, since the
    // steps of the new creation follow.
    const Lines expectedStart = {L"browser:Unadvise 77", L"browser:Close", L"browser:SetClientSite null",
                                 L"browser:released", L"browser:created"};
    ASSERT_GE(journal.size(), expectedStart.size());
    EXPECT_EQ(expectedStart, Lines(journal.begin(), journal.begin() + long(expectedStart.size())));
    EXPECT_EQ(1, FakeBrowserCount()) << "the old browser is gone";
    EXPECT_NE(nullptr, web->GetWebBrowser2());

    // Keys typed while the browser's window has the focus reach the browser
    // first, once; elsewhere it is not asked.
    HWND host = web->GetHostWindow();
    ASSERT_NE(nullptr, host);
    FakeJournalClear();
    ::SetFocus(host);
    ASSERT_EQ(host, ::GetFocus());
    ::PostMessageW(host, WM_KEYDOWN, 'A', 0);
    ::PostMessageW(host, WM_MOUSEMOVE, 0, 0);
    windowtest::Pump();
    // 0100 is WM_KEYDOWN in hexadecimal and 65 is 'A'. A single line shows that the recreation did
    // not leave a second key hook behind, and that the mouse move posted with the key was not
    // offered to the browser.
    EXPECT_EQ(Lines{L"browser:TranslateAccelerator 0100 65"}, Only(Journal(), L"browser:TranslateAccelerator"));
    // The same key goes to the framework window, which now has the focus, so the browser must not
    // be asked at all.
    FakeJournalClear();
    ::SetFocus(window.GetHWND());
    ::PostMessageW(window.GetHWND(), WM_KEYDOWN, 'A', 0);
    windowtest::Pump();
    EXPECT_TRUE(Only(Journal(), L"browser:TranslateAccelerator").empty());
}

}  // namespace
