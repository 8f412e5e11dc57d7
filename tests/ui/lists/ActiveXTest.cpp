// The ActiveX host with the two test objects of activex_test_objects.dll in
// real windows: creation by class, ProgID and module, delayed creation, the
// windowless object in the framework's paint and input, the windowed object's
// window, layered repaint and caret, release order, and the site's faces.
#include <gtest/gtest.h>

#include <ocidl.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "ActiveXTestObjects.h"
#include "tests/ui/controls/FreedMemoryPoison.h"
#include "ListTestSupport.h"
#include "ui/lists/ActiveX.h"

using namespace VexaUI;
using namespace liststest;

namespace {

// The test objects' DLL, loaded once for the exports; the host loads the
// same module through "modulename".
class TestObjects {
public:
    // A failed load returns before the exports are looked up, so the pointers keep their null
    // initialisers. The constructor reports nothing itself; SetUp asks Loaded() and prints the
    // path in its message.
    TestObjects()
    {
        path = vexatest::BinaryPath(L"tests/ui/lists/activex_test_objects.dll");
        module = ::LoadLibraryW(path.c_str());
        if (!module) return;
        // The cast passes through void* because compilers such as GCC can warn about a direct cast
        // between unlike function pointer types. An export that is not found gives null here,
        // which Loaded() catches.
        take = reinterpret_cast<TestObjectsTakeJournalFn>(
            reinterpret_cast<void*>(::GetProcAddress(module, "TestObjectsTakeJournal")));
        setColor = reinterpret_cast<TestObjectsSetColorFn>(
            reinterpret_cast<void*>(::GetProcAddress(module, "TestObjectsSetColor")));
        setCaret = reinterpret_cast<TestObjectsSetCaretFn>(
            reinterpret_cast<void*>(::GetProcAddress(module, "TestObjectsSetCaret")));
    }
    // True when the module and the four-part setup, down to the last export, are present. SetUp
    // asserts it before calling through the pointers, since a call through a null one would crash
    // the test program instead of failing one test.
    bool Loaded() const { return module && take && setColor && setCaret; }
    // What the objects did since the last call.
    Lines Take()
    {
        // Static because 65536 wide characters take 128 KB on Windows, a large piece of a default
        // 1 MB stack. The next call overwrites the text, so it is split into lines before
        // returning. The size passed to the DLL counts characters, not bytes.
        static wchar_t buffer[65536];
        take(buffer, 65536);
        return SplitLines(buffer);
    }

    std::wstring path;
    HMODULE module = nullptr;
    TestObjectsTakeJournalFn take = nullptr;
    TestObjectsSetColorFn setColor = nullptr;
    TestObjectsSetCaretFn setCaret = nullptr;
};

class ActiveXHost : public ::testing::Test {
protected:
    // Prepares COM and the DLL before a test opens a window. A failed assertion here makes gtest
    // skip the test body. The colour, the caret switch and the journal live in the DLL, not in the
    // fixture, so they are reset to keep a previous test from showing through. The closing Take()
    // throws away old lines.
    void SetUp() override
    {
        CWindowManagerUI::SetInstance(::GetModuleHandleW(nullptr));
        ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
        ASSERT_TRUE(objects.Loaded()) << "missing fixture: " << std::string(objects.path.begin(), objects.path.end());
        objects.setColor(TEST_WINDOWED_COLOR);
        objects.setCaret(FALSE);
        objects.Take();
    }
    void TearDown() override { ::CoUninitialize(); }

    // A 200x120 white window holding one ActiveX control "ax" at
    // (20,20)-(120,80) with the given attributes, and a button-like "other".
    std::wstring Layout(const std::wstring& attributes)
    {
        // The control is 100 wide and 60 high, which gives the numbers the tests expect: its
        // middle is at x = 20 + 50 = 70, and its size at its own origin is 0,0,100,60. "other"
        // lies wholly outside it, so it can take the focus or lie under a captured mouse message
        // without overlapping.
        return L"<Window size=\"200,120\"><Container bkcolor=\"#FFFFFFFF\">"
               L"<Control name=\"other\" float=\"true\" pos=\"150,90,190,110\"/>"
               L"<ActiveX name=\"ax\" float=\"true\" pos=\"20,20,120,80\" " +
               attributes + L"/></Container></Window>";
    }
    std::wstring ModuleAttributes(const wchar_t* clsid)
    {
        // The class is written before the module. That works because creation is delayed by
        // default and waits for the layout, when both are known. With the delay switched off, the
        // module has to be set first.
        return std::wstring(L"clsid=\"") + clsid + L"\" modulename=\"" + objects.path + L"\"";
    }

    // The hosted object's site, through the object's own client site.
    template <class I>
    I* Site(CActiveXUI* ax, REFIID iid)
    {
        IOleObject* object = nullptr;
        if (FAILED(ax->QueryHostedInterface(IID_IOleObject, reinterpret_cast<void**>(&object)))) return nullptr;
        IOleClientSite* site = nullptr;
        object->GetClientSite(&site);
        object->Release();
        if (!site) return nullptr;
        I* face = nullptr;
        site->QueryInterface(iid, reinterpret_cast<void**>(&face));
        site->Release();
        return face;
    }

    TestObjects objects;
};

// Registers the windowless object under CLSID_TestRegistered and its ProgID
// for the time of a test, in the prefix's machine classes.
class ScopedRegistration {
public:
    explicit ScopedRegistration(const std::wstring& dll)
    {
        // Three values are written: the server path, its threading model and the link from ProgID
        // to class. The && chain stops at the first failure and leaves ok false. "Apartment" fits
        // the single-threaded apartment that CoInitialize(nullptr) enters, so COM creates the
        // object directly on the test's thread, without a proxy.
        const std::wstring server = L"Software\\Classes\\CLSID\\" TEST_REGISTERED_CLSID_TEXT L"\\InprocServer32";
        ok = Set(server, nullptr, dll) && Set(server, L"ThreadingModel", L"Apartment") &&
             Set(L"Software\\Classes\\" TEST_REGISTERED_PROGID L"\\CLSID", nullptr, TEST_REGISTERED_CLSID_TEXT);
    }
    // Runs whatever the value of ok, so a registration that stopped halfway is removed too.
    // Deleting a key that does not exist merely returns an error, which is ignored. The class key
    // is deleted as a whole tree, with InprocServer32 below it.
    ~ScopedRegistration()
    {
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\CLSID\\" TEST_REGISTERED_CLSID_TEXT);
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\" TEST_REGISTERED_PROGID);
    }
    bool ok = false;

private:
    // Creates the key if it is absent, or opens it, then writes one string. A null name writes the
    // key's default value, which is where COM looks for the server path and the class of a ProgID.
    static bool Set(const std::wstring& key, const wchar_t* name, const std::wstring& value)
    {
        HKEY hKey = nullptr;
        if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &hKey, nullptr) !=
            ERROR_SUCCESS)
            return false;
        // The size is in bytes and includes the terminating null, as REG_SZ data should:
        // "Apartment" has 9 characters, so (9 + 1) * 2 = 20 bytes. The result is kept in rc so
        // that the key is closed on failure as well.
        const LONG rc = ::RegSetValueExW(hKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                         DWORD((value.size() + 1) * sizeof(wchar_t)));
        ::RegCloseKey(hKey);
        return rc == ERROR_SUCCESS;
    }
};

// Takes the journal from inside the first "showactivex", which splits the creation in two:
// seenAtShow holds what came before the notification, and the test's next Take() holds what came
// after it.
class Listener : public INotifyUI {
public:
    explicit Listener(TestObjects& objects) : m_objects(objects) {}
    void OnNotify(TNotifyMsg& msg) override
    {
        // The seen flag matters for the later controls of the same window. Their notifications
        // arrive here too, and taking the journal again would swallow the lines that the test
        // itself is about to count.
        if (msg.sType == L"showactivex" && !seen) {
            seen = true;
            seenAtShow = m_objects.Take();
        }
    }
    bool seen = false;
    Lines seenAtShow;

private:
    TestObjects& m_objects;
};

TEST_F(ActiveXHost, CreatedByBracedClassProgIdAndModuleWithFallbackToTheRegistry)
{
    // Lives until the end of the test, so the rows that go through the registry find the class.
    // The windowless class of the other rows is not registered by it, which is what makes a module
    // without that class fail.
    ScopedRegistration registration(objects.path);
    ASSERT_TRUE(registration.ok);
    struct Row {
        const char* what;
        std::wstring attributes;
        bool created;
        CLSID clsid;
    };
    // created and clsid are separate expectations. With ole32.dll the text is a valid class
    // identifier, so the control keeps that class although no object results. An unknown ProgID or
    // a cut-off identifier leaves CLSID_NULL.
    const Row rows[] = {
        {"braced class through the registry", L"clsid=\"" TEST_REGISTERED_CLSID_TEXT L"\"", true, CLSID_TestRegistered},
        {"ProgID through the registry", L"clsid=\"" TEST_REGISTERED_PROGID L"\"", true, CLSID_TestRegistered},
        {"module's DllGetClassObject, class registered nowhere", ModuleAttributes(TEST_WINDOWLESS_CLSID_TEXT), true,
         CLSID_TestWindowless},
        {"module that does not load: the registry",
         L"clsid=\"" TEST_REGISTERED_CLSID_TEXT L"\" modulename=\"Z:\\nowhere\\missing.dll\"", true,
         CLSID_TestRegistered},
        {"module without the class, registered nowhere",
         L"clsid=\"" TEST_WINDOWLESS_CLSID_TEXT L"\" modulename=\"ole32.dll\"", false, CLSID_TestWindowless},
        {"unknown ProgID", L"clsid=\"VexaTest.NoSuchObject\"", false, CLSID_NULL},
        {"text that is no class identifier", L"clsid=\"{6C1B7F4A-2E1D\"", false, CLSID_NULL},
    };
    for (const Row& row : rows) {
        CLayoutWindow window;
        ASSERT_TRUE(window.Open(Layout(row.attributes))) << row.what;
        auto* ax = window.Find<CActiveXUI>(L"ax");
        ASSERT_NE(nullptr, ax) << row.what;
        EXPECT_EQ(ax, ax->QueryByName(L"ActiveX")) << row.what;
        EXPECT_STREQ(L"ActiveX", ax->GetTypeName());
        EXPECT_TRUE(row.clsid == ax->GetClassId()) << row.what;
        // Delayed by default: nothing exists before the first layout.
        IUnknown* unknown = nullptr;
        EXPECT_EQ(E_PENDING, ax->QueryHostedInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)));
        // The first paint brings the layout with it, and the layout performs the delayed creation.
        // The same query that answered E_PENDING above is therefore repeated after it.
        ASSERT_TRUE(window.WaitForPaint()) << row.what;
        const HRESULT hr = ax->QueryHostedInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
        EXPECT_EQ(row.created ? S_OK : E_PENDING, hr) << row.what;
        // A successful query added a reference. Holding on to it would keep the object alive after
        // its window is gone. In the rows without an object the pointer is still null.
        if (unknown) unknown->Release();
        // Emptied once per row. The previous row's window closes after its own Take(), so its
        // release lines can turn up in this journal; counting just "wl:create" leaves them out of
        // the result.
        const Lines journal = objects.Take();
        EXPECT_EQ(row.created ? 1 : 0, Count(journal, L"wl:create")) << row.what;
        if (row.created) {
            EXPECT_EQ(window.GetHWND(), ax->GetHostWindow()) << row.what;
        }
    }
    // A null result pointer is refused before the question whether an object exists: this control
    // has none, and would otherwise answer E_PENDING.
    EXPECT_EQ(E_POINTER, CActiveXUI().QueryHostedInterface(IID_IUnknown, nullptr));
}

TEST_F(ActiveXHost, DelayCreateOffCreatesWhenTheClassOrTheFlagArrivesAndShowActiveXPrecedesActivation)
{
    Listener listener(objects);  // outlives the window's manager
    CLayoutWindow window;
    ASSERT_TRUE(window.Open(L"<Window size=\"200,120\"><Container name=\"root\"/></Window>"));
    ASSERT_TRUE(window.WaitForPaint());
    window.manager.AddListener(&listener);
    auto* root = window.Find<CContainerUI>(L"root");

    // Written before the class: created the moment the class is applied.
    auto* first = new CActiveXUI;
    ASSERT_TRUE(root->Add(first));
    // The module has to come before the class here. With the delay off, applying the class creates
    // at once, and this class can be found through the module alone.
    first->SetAttribute(L"modulename", objects.path.c_str());
    first->SetAttribute(L"delaycreate", L"false");
    EXPECT_TRUE(objects.Take().empty());
    EXPECT_TRUE(listener.seenAtShow.empty());
    first->SetAttribute(L"clsid", TEST_WINDOWLESS_CLSID_TEXT);
    // "showactivex" comes after the site and host names, before DoVerb.
    EXPECT_EQ((Lines{L"wl:create", L"wl:SetClientSite(site)", L"wl:SetHostNames(UIActiveX)"}), listener.seenAtShow);
    const Lines rest = objects.Take();
    // Fatal, because front() and back() on an empty vector are undefined.
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(L"wl:DoVerb(-5)", rest.front());
    EXPECT_EQ(L"wl:SetSite(site)", rest.back());

    // Written after the class: created when the flag is switched off.
    auto* second = new CActiveXUI;
    ASSERT_TRUE(root->Add(second));
    second->SetAttribute(L"modulename", objects.path.c_str());
    second->SetAttribute(L"clsid", TEST_WINDOWLESS_CLSID_TEXT);
    EXPECT_TRUE(objects.Take().empty());
    // The class is already known, so switching the flag is itself the trigger. This is the reverse
    // of the first control, where the flag came first and the class triggered the creation.
    second->SetAttribute(L"delaycreate", L"false");
    EXPECT_EQ(1, Count(objects.Take(), L"wl:create"));
    // Unchanged again: nothing.
    second->SetAttribute(L"delaycreate", L"false");
    EXPECT_TRUE(objects.Take().empty());

    // A new class on a live control releases the old object first.
    second->SetAttribute(L"clsid", TEST_WINDOWLESS_CLSID_TEXT);
    const Lines again = objects.Take();
    // Guards the iterator arithmetic below, which needs five lines. The lines after the fifth
    // belong to the new object's activation and are not compared here.
    ASSERT_GE(again.size(), 5u);
    EXPECT_EQ((Lines{L"wl:SetSite(null)", L"wl:Close", L"wl:SetClientSite(null)", L"wl:destroyed", L"wl:create"}),
              Lines(again.begin(), again.begin() + 5));

    // The default (delayed): nothing until the next layout.
    auto* third = new CActiveXUI;
    ASSERT_TRUE(root->Add(third));
    third->SetAttribute(L"modulename", objects.path.c_str());
    third->SetAttribute(L"clsid", TEST_WINDOWLESS_CLSID_TEXT);
    EXPECT_TRUE(objects.Take().empty());
    // The condition empties the journal each time it is evaluated, so it is true just for the
    // batch that holds the one creation line. Two creations in the same batch would count 2, and
    // the wait would end in a failure.
    ASSERT_TRUE(vexatest::PumpUntil([&] { return Count(objects.Take(), L"wl:create") == 1; }));
}

// The receiver of "showactivex" removes the control, or gives it its class
// once more (a creation inside the creation): the creation that raised the
// notification ends there. Before, it went on to activate through the freed
// control, or activated the new object a second time.
TEST_F(ActiveXHost, CreationEndsWhenTheShowActiveXReceiverRemovesOrRecreates)
{
    struct Row {
        const char* what;
        bool remove;    // else created again
        bool atLayout;  // else created by the class attribute
    };
    const Row rows[] = {
        {"removed, created by the class attribute", true, false},
        {"removed, created at the first layout", true, true},
        {"created again", false, false},
    };
    struct Receiver : INotifyUI {
        void OnNotify(TNotifyMsg& msg) override
        {
            // An empty act means that the receiver is not armed or has already run. In the
            // recreating row the inner creation raises "showactivex" again, while the first
            // notification is still on the stack, and that second one has to pass without effect.
            if (!act || msg.sType != L"showactivex") return;
            // The function is moved to a local before the call, so it stays alive while it runs
            // and a nested notification cannot start it again. The explicit null is needed because
            // a moved-from std::function is not guaranteed to be empty.
            const std::function<void(CActiveXUI*)> once = std::move(act);
            act = nullptr;
            once(static_cast<CActiveXUI*>(msg.pSender));
        }
        std::function<void(CActiveXUI*)> act;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Receiver receiver;  // outlives the window
        // Declared before the window, hence destroyed after it, so it is still in place while the
        // window and its controls are torn down.
        poisontest::TFreedMemoryPoison poison;
        CLayoutWindow window;
        ASSERT_TRUE(window.Open(L"<Window size=\"200,120\"><Container name=\"root\"/></Window>"));
        ASSERT_TRUE(window.WaitForPaint());
        window.manager.AddListener(&receiver);
        auto* root = window.Find<CContainerUI>(L"root");
        ASSERT_NE(nullptr, root);
        auto* ax = new CActiveXUI;
        ax->SetName(L"ax");
        ASSERT_TRUE(root->Add(ax));
        ax->SetAttribute(L"modulename", objects.path.c_str());
        if (row.remove)
            receiver.act = [root](CActiveXUI* sender) { root->Remove(sender); };
        else
            receiver.act = [](CActiveXUI* sender) {
                // Makes the class attribute on the next line create immediately, inside the
                // notification. Otherwise the second creation would wait for a layout and the
                // nesting that this row tests would not occur.
                sender->SetDelayCreate(false);
                sender->SetAttribute(L"clsid", TEST_WINDOWLESS_CLSID_TEXT);
            };
        if (row.atLayout) {
            ax->SetAttribute(L"clsid", TEST_WINDOWLESS_CLSID_TEXT);
            ::InvalidateRect(window.GetHWND(), nullptr, FALSE);
            // act is cleared just before the function is called, but both happen within one
            // notification. When the condition next looks at it between messages, the removal has
            // therefore finished.
            EXPECT_TRUE(vexatest::PumpUntil([&] { return !receiver.act; }));
        } else {
            ax->SetAttribute(L"delaycreate", L"false");
            ax->SetAttribute(L"clsid", TEST_WINDOWLESS_CLSID_TEXT);
        }
        EXPECT_FALSE(receiver.act) << "the receiver ran";
        const Lines journal = objects.Take();
        // After a removal ax points to a control that no longer exists, so this branch looks it up
        // by name and leaves the pointer alone. The other branch may use ax, because recreation
        // replaces the object and not the control.
        if (row.remove) {
            EXPECT_EQ(nullptr, window.Find<CActiveXUI>(L"ax"));
            EXPECT_EQ(1, Count(journal, L"wl:create"));
            EXPECT_EQ(0, Count(journal, L"wl:DoVerb(-5)")) << "never activated";
            EXPECT_EQ(1, Count(journal, L"wl:destroyed"));
            EXPECT_LT(0, poisontest::TFreedMemoryPoison::Poisoned());
        } else {
            // The expected course is: first object created, notification, first object destroyed,
            // second created and activated, then a return to the outer creation, which must stop.
            // Going on from there would give a second DoVerb(-5).
            EXPECT_EQ(2, Count(journal, L"wl:create"));
            EXPECT_EQ(1, Count(journal, L"wl:destroyed")) << "the first object";
            EXPECT_EQ(1, Count(journal, L"wl:DoVerb(-5)")) << "only the object that stays is activated, once";
            IOleObject* object = nullptr;
            EXPECT_TRUE(SUCCEEDED(ax->QueryHostedInterface(IID_IOleObject, reinterpret_cast<void**>(&object))));
            if (object) object->Release();
        }
        ::InvalidateRect(window.GetHWND(), nullptr, FALSE);
        ::UpdateWindow(window.GetHWND());
    }
}

TEST_F(ActiveXHost, WindowlessObjectIsDrawnInThePaintAndGetsInputOnlyWhereItIsHit)
{
    CLayoutWindow window;
    ASSERT_TRUE(window.Open(Layout(ModuleAttributes(TEST_WINDOWLESS_CLSID_TEXT))));
    auto* ax = window.Find<CActiveXUI>(L"ax");
    auto* other = window.Find<CControlUI>(L"other");
    ASSERT_TRUE(window.WaitForPaint());
    // Lets messages still queued after the first paint run, so that activation and layout have
    // both written their lines before the journal is counted.
    vexatest::PumpFor(50);
    Lines journal = objects.Take();
    EXPECT_EQ(1, Count(journal, L"wl:activated(00000000)"));
    // At activation and again by the layout: in window coordinates.
    EXPECT_LE(1, Count(journal, L"wl:SetObjectRects(20,20,120,80)"));
    // The form with the origin at 0,0 belongs to an object inside its own host window. A
    // windowless object shares the framework's window and would draw in the wrong place with it.
    EXPECT_EQ(0, Count(journal, L"wl:SetObjectRects(0,0,100,60)"));
    EXPECT_EQ(window.GetHWND(), ax->GetHostWindow());
    EXPECT_EQ(nullptr, ::FindWindowExW(window.GetHWND(), nullptr, L"ActiveXWnd", nullptr));

    // The off-screen picture: red where the object is hit, blue where not,
    // the white window around it.
    struct PixelRow {
        const char* what;
        int x, y;
        COLORREF color;
    };
    // The points sit on both sides of the edges, with right and bottom exclusive. The control
    // spans x 20 to 119 and y 20 to 79, and the colour changes at 20 + 100 / 2 = 70: 69 is the
    // last red column, 70 the first blue one, while 19 and row 80 show the window.
    const PixelRow pixels[] = {
        {"left half", 21, 21, TEST_HIT_COLOR},   {"left half, bottom", 69, 79, TEST_HIT_COLOR},
        {"right half", 70, 21, TEST_MISS_COLOR}, {"right half, bottom", 119, 79, TEST_MISS_COLOR},
        {"outside", 19, 50, RGB(255, 255, 255)}, {"below", 50, 80, RGB(255, 255, 255)},
    };
    HBITMAP offscreen = window.manager.GetOffscreenBitmap();
    // The top byte is masked off, so this compares colours without their alpha. DibRgb is needed
    // because a COLORREF has red in its lowest byte, whereas a 32-bit DIB pixel has blue there.
    for (const PixelRow& row : pixels)
        EXPECT_EQ(DibRgb(row.color), Pixel(offscreen, row.x, row.y) & 0x00FFFFFF) << row.what;
    // Held on screen for a person to look at when asked.
    if (const char* hold = std::getenv("VEXA_HOLD_WINDOW_MS")) vexatest::PumpFor(DWORD(std::atoi(hold)));

    HWND hWnd = window.GetHWND();
    // SendMessageW returns after the window has handled the message, so the journal taken next
    // shows what this message caused. Narrowing it to "wl:msg" keeps other activity of the object,
    // such as drawing, out of the exact comparison.
    auto send = [&](UINT msg, WPARAM wParam, LPARAM lParam) {
        ::SendMessageW(hWnd, msg, wParam, lParam);
        return Only(objects.Take(), L"wl:msg");
    };
    struct InputRow {
        const char* what;
        bool focusOther;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        Lines expected;
    };
    // The order of the rows matters, as focus carries over from one to the next. The press on the
    // left half gives the control the focus, and the key row after it leaves focusOther false to
    // keep it. Expected lines give the message number in hex, then the low and high words of
    // lParam: a WM_MOUSEMOVE (0x0200) at 30,40 becomes "0200,30,40".
    const InputRow input[] = {
        {"key while another control has the focus", true, WM_KEYDOWN, 'A', 0, {}},
        {"move over the right half: not hit", true, WM_MOUSEMOVE, 0, MAKELPARAM(100, 40), {}},
        {"press on the right half: not hit", true, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 40), {}},
        {"release", false, WM_LBUTTONUP, 0, MAKELPARAM(100, 40), {}},
        {"move over the left half", true, WM_MOUSEMOVE, 0, MAKELPARAM(30, 40), {L"wl:msg(0200,30,40)"}},
        {"press on the left half", true, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40), {L"wl:msg(0201,30,40)"}},
        {"key now that the control has the focus", false, WM_KEYDOWN, 'A', 0, {L"wl:msg(0100,0,0)"}},
        {"a message of no interest", false, WM_NULL, 0, 0, {}},
    };
    for (const InputRow& row : input) {
        if (row.focusOther) window.manager.SetFocusControl(other);
        EXPECT_EQ(row.expected, send(row.msg, row.wParam, row.lParam)) << row.what;
        if (row.msg == WM_LBUTTONDOWN && !row.expected.empty()) {
            EXPECT_EQ(ax, window.manager.GetFocus()) << "a hit press takes the framework focus";
        }
    }
    EXPECT_TRUE(ax->IsFocused());

    // WM_SETCURSOR carries a hit-test code and the wheel a screen point: the
    // object is asked about the cursor's place in the window.
    auto cursorAt = [&](int x, int y) {
        // Really moves the pointer, since for these messages the hit is decided by where the
        // cursor stands. The result is the same point in screen coordinates, packed the way
        // WM_MOUSEWHEEL carries it.
        POINT pt = {x, y};
        ::ClientToScreen(hWnd, &pt);
        ::SetCursorPos(pt.x, pt.y);
        return MAKELPARAM(pt.x, pt.y);
    };
    // Read as a point, this value would be (1,512), from HTCLIENT = 1 and WM_MOUSEMOVE = 0x0200 =
    // 512, which lies outside the control. A hit test on lParam would thus miss even with the
    // cursor over the left half.
    const LPARAM setCursor = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    cursorAt(30, 40);
    EXPECT_EQ(Lines{L"wl:msg(0020,1,512)"}, send(WM_SETCURSOR, WPARAM(hWnd), setCursor));
    cursorAt(100, 40);
    EXPECT_EQ(Lines{}, send(WM_SETCURSOR, WPARAM(hWnd), setCursor));
    const LPARAM wheelLeft = cursorAt(30, 40);
    // The object receives the wheel's screen point unchanged, not converted to the window. The
    // words are read as signed because screen coordinates are negative on a monitor left of or
    // above the primary one.
    const std::wstring wheelLine = L"wl:msg(020A," + std::to_wstring(short(LOWORD(wheelLeft))) + L"," +
                                   std::to_wstring(short(HIWORD(wheelLeft))) + L")";
    EXPECT_EQ(Lines{wheelLine}, send(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), wheelLeft));
    EXPECT_EQ(Lines{}, send(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), cursorAt(100, 40)));

    // While the object holds the capture every mouse message is its own.
    IOleInPlaceSiteWindowless* site = Site<IOleInPlaceSiteWindowless>(ax, IID_IOleInPlaceSiteWindowless);
    ASSERT_NE(nullptr, site);
    EXPECT_EQ(S_FALSE, site->GetCapture());
    EXPECT_EQ(S_OK, site->SetCapture(TRUE));
    EXPECT_EQ(S_OK, site->GetCapture());
    EXPECT_EQ(hWnd, ::GetCapture());
    // The point lies outside the control and over "other", so it can reach the object through the
    // capture alone. The same message is sent again after the release and must produce nothing.
    EXPECT_EQ((Lines{L"wl:msg(0200,180,100)"}), send(WM_MOUSEMOVE, 0, MAKELPARAM(180, 100)));
    EXPECT_EQ(S_OK, site->SetCapture(FALSE));
    EXPECT_EQ(nullptr, ::GetCapture());
    EXPECT_EQ(Lines{}, send(WM_MOUSEMOVE, 0, MAKELPARAM(180, 100)));
    // A windowless object has no device context of its own.
    HDC hDC = reinterpret_cast<HDC>(1);
    // hDC starts as a non-null dummy so that the next check proves the site cleared it, and did
    // not merely leave it untouched.
    EXPECT_EQ(S_FALSE, site->GetDC(nullptr, 0, &hDC));
    EXPECT_EQ(nullptr, hDC);
    site->Release();

    // With the mouse switched off for the control the object gets no mouse.
    ax->SetMouseEnabled(false);
    // The same press that reached the object earlier in the table, so the disabled mouse is the
    // one thing that can account for the empty result.
    EXPECT_EQ(Lines{}, send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40)));
}

TEST_F(ActiveXHost, WindowedObjectLivesInAHostWindowThatFollowsMovesAndHiding)
{
    CLayoutWindow window;
    ASSERT_TRUE(window.Open(L"<Window size=\"200,120\"><Container bkcolor=\"#FFFFFFFF\">"
                            L"<Container name=\"box\" float=\"true\" pos=\"0,0,200,120\">"
                            L"<ActiveX name=\"ax\" float=\"true\" pos=\"20,20,120,80\" " +
                            ModuleAttributes(TEST_WINDOWED_CLSID_TEXT) + L"/></Container></Container></Window>"));
    auto* ax = window.Find<CActiveXUI>(L"ax");
    auto* box = window.Find<CContainerUI>(L"box");
    ASSERT_TRUE(window.WaitForPaint());
    const Lines journal = objects.Take();
    EXPECT_EQ(1, Count(journal, L"wd:activated(00000000,ActiveXWnd)"));
    // At activation and again by the layout: at the host window's origin.
    EXPECT_LE(1, Count(journal, L"wd:SetObjectRects(0,0,100,60)"));
    EXPECT_EQ(0, Count(journal, L"wd:SetObjectRects(20,20,120,80)"));

    HWND host = ax->GetHostWindow();
    ASSERT_NE(nullptr, host);
    EXPECT_NE(window.GetHWND(), host);
    wchar_t className[64] = L"";
    ::GetClassNameW(host, className, 64);
    EXPECT_STREQ(L"ActiveXWnd", className);
    EXPECT_EQ(window.GetHWND(), ::GetParent(host));
    // The mask keeps the high word, which holds the general window styles. The low word is left to
    // the window class and is not part of the expectation.
    EXPECT_EQ(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
              DWORD(::GetWindowLongPtrW(host, GWL_STYLE)) & 0xFFFF0000);
    EXPECT_EQ(L"20,20,120,80", RectText(RectInParent(host)));
    HWND pane = ::GetWindow(host, GW_CHILD);
    ASSERT_NE(nullptr, pane);
    EXPECT_EQ(L"0,0,100,60", RectText(RectInParent(pane)));
    if (const char* hold = std::getenv("VEXA_HOLD_WINDOW_MS")) vexatest::PumpFor(DWORD(std::atoi(hold)));

    // Moved by its container, and placed again by a layout.
    ax->Move(10, 5);
    // Move takes an offset, not a position: 20,20,120,80 shifted by 10,5 gives 30,25,130,85. The
    // host window is checked without pumping messages, so it has to follow within the call, unlike
    // the new pos below, which waits for a layout.
    EXPECT_EQ(L"30,25,130,85", RectText(RectInParent(host)));
    ax->SetAttribute(L"pos", L"40,30,160,100");
    ASSERT_TRUE(vexatest::PumpUntil([&] { return RectText(RectInParent(host)) == L"40,30,160,100"; }))
        << RectText(RectInParent(host));
    // The object is told its new size at the host's origin: 160 - 40 = 120 wide and 100 - 30 = 70
    // high. This also empties the journal, so the later count of DoVerb(-4) starts from here.
    EXPECT_EQ(1, Count(objects.Take(), L"wd:SetObjectRects(0,0,120,70)"));
    EXPECT_EQ(L"0,0,120,70", RectText(RectInParent(pane)));

    // Hidden and shown with the control and with its parent.
    ax->SetVisible(false);
    EXPECT_FALSE(::IsWindowVisible(host));
    ax->SetVisible(true);
    EXPECT_TRUE(::IsWindowVisible(host));
    // The host window's parent is the framework window, not the box, so Windows does not hide it
    // along with the box. The framework has to pass the change down to the control, and that is
    // what is checked.
    box->SetVisible(false);
    EXPECT_FALSE(::IsWindowVisible(host));
    box->SetVisible(true);
    EXPECT_TRUE(::IsWindowVisible(host));

    // The keyboard focus in the host window UI-activates the object once.
    ::SetFocus(host);
    vexatest::PumpFor(20);
    ::SetFocus(window.GetHWND());
    ::SetFocus(host);
    vexatest::PumpFor(20);
    // The focus entered the host window twice, with a trip to the main window in between, yet one
    // activation is expected: an object that is already UI-active is not activated again.
    EXPECT_EQ(1, Count(objects.Take(), L"wd:DoVerb(-4)"));

    // The site hands a windowed object a device context of its window.
    IOleInPlaceSiteWindowless* site = Site<IOleInPlaceSiteWindowless>(ax, IID_IOleInPlaceSiteWindowless);
    ASSERT_NE(nullptr, site);
    HDC hDC = nullptr;
    EXPECT_EQ(S_OK, site->GetDC(nullptr, 0, &hDC));
    EXPECT_EQ(host, ::WindowFromDC(hDC));
    // Hands the device context back through the same site that gave it out, which completes the
    // pair begun by GetDC.
    EXPECT_EQ(S_OK, site->ReleaseDC(hDC));
    site->Release();
}

TEST_F(ActiveXHost, WindowedObjectIsRepaintedInALayeredWindowWithItsCaretBlinking)
{
    // Switched on before the window opens, so the setting is already in place when the object
    // creates its pane.
    objects.setCaret(TRUE);
    CLayoutWindow window;
    ASSERT_TRUE(window.Open(Layout(ModuleAttributes(TEST_WINDOWED_CLSID_TEXT)), 40, 40, true));
    auto* ax = window.Find<CActiveXUI>(L"ax");
    ASSERT_TRUE(window.manager.IsLayered());
    ASSERT_TRUE(vexatest::PumpUntil([&] { return ax->GetHostWindow() != nullptr; }));
    // The full 0xFF alpha is part of the expectation here, because in a layered window a pixel
    // with lower alpha would let the desktop show through. The sample point 60,60 is inside the
    // control and well clear of the caret.
    const DWORD green = 0xFF000000 | DibRgb(TEST_WINDOWED_COLOR);
    ASSERT_TRUE(vexatest::PumpUntil([&] { return Pixel(window.manager.GetOffscreenBitmap(), 60, 60) == green; }))
        << std::hex << Pixel(window.manager.GetOffscreenBitmap(), 60, 60);

    // Nobody invalidates anything: the host window's 50 ms timer brings the
    // object's new colour into the layered picture.
    objects.setColor(RGB(200, 100, 0));
    // Worked out: 200 is 0xC8 and 100 is 0x64, so the pixel is 0xFFC86400 in the red, green, blue
    // order of a 32-bit DIB.
    const DWORD orange = 0xFF000000 | DibRgb(RGB(200, 100, 0));
    ASSERT_TRUE(vexatest::PumpUntil([&] { return Pixel(window.manager.GetOffscreenBitmap(), 60, 60) == orange; }));

    // The pane's caret at (6,4), 12 high, blinks in the picture: window
    // coordinates (26,24) to (26,35).
    // The renderer draws black as 0x000001 so that it stays opaque.
    const DWORD black = 0xFF000001;
    int dark = 0, clear = 0;
    // Thirty samples 50 ms apart cover about 1.5 seconds. At the usual Windows blink time of 530
    // ms that is nearly three phases of some ten samples each, so asking for five of both colours
    // leaves room for an unlucky start and slow pumping.
    for (int i = 0; i < 30; ++i) {
        vexatest::PumpFor(50);
        // Column 26 is the control's left edge 20 plus the caret's 6, and row 30 lies inside its
        // span of 24 to 35.
        const DWORD pixel = Pixel(window.manager.GetOffscreenBitmap(), 26, 30);
        if (pixel == black) ++dark;
        if (pixel == orange) ++clear;
        EXPECT_TRUE(pixel == black || pixel == orange) << std::hex << pixel;
    }
    EXPECT_GE(dark, 5);
    EXPECT_GE(clear, 5);
    EXPECT_EQ(orange, Pixel(window.manager.GetOffscreenBitmap(), 27, 30)) << "one pixel wide";
}

TEST_F(ActiveXHost, ReleaseTakesTheObjectDownInOrderAndTheSiteWithIt)
{
    struct Row {
        const char* what;
        const wchar_t* clsid;
        std::wstring prefix;
        Lines expected;
    };
    const Row rows[] = {
        {"windowless",
         TEST_WINDOWLESS_CLSID_TEXT,
         L"wl:",
         {L"wl:SetSite(null)", L"wl:Close", L"wl:SetClientSite(null)"}},
        {"windowed", TEST_WINDOWED_CLSID_TEXT, L"wd:", {L"wd:Close", L"wd:SetClientSite(null)"}},
    };
    for (const Row& row : rows) {
        {
            CLayoutWindow window;
            ASSERT_TRUE(window.Open(Layout(ModuleAttributes(row.clsid))));
            auto* ax = window.Find<CActiveXUI>(L"ax");
            ASSERT_TRUE(window.WaitForPaint());
            HWND host = ax->GetHostWindow();
            ASSERT_NE(nullptr, host);
            // Held across the release on purpose. Without this reference the site would go away
            // together with the hosted object, and its behaviour after losing its owner could not
            // be observed.
            IOleInPlaceSite* site = Site<IOleInPlaceSite>(ax, IID_IOleInPlaceSite);
            ASSERT_NE(nullptr, site);
            objects.Take();

            ax->ReleaseHostedObject();
            // The whole list is compared, so order and completeness both count. "destroyed" is
            // absent because the site still refers to the object until the reference held here is
            // released.
            EXPECT_EQ(row.expected, objects.Take()) << row.what;
            EXPECT_EQ(nullptr, ax->GetHostWindow());
            if (host != window.GetHWND()) {
                EXPECT_FALSE(::IsWindow(host)) << row.what;
            }
            // The site lives on only for the reference we hold, answers
            // nothing without its owner, and still holds the object's view:
            // the object ends with the site's last reference.
            HWND hWnd = nullptr;
            EXPECT_EQ(E_UNEXPECTED, site->GetWindow(&hWnd));
            EXPECT_EQ(0u, site->Release()) << "the last reference: the site is deleted";
            EXPECT_EQ(Lines{row.prefix + L"destroyed"}, objects.Take()) << row.what;
            // No filter is left behind.
            ::SendMessageW(window.GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
            EXPECT_TRUE(objects.Take().empty());

            // A failed creation is not retried by later layouts.
            ax->SetModuleName(L"ole32.dll");
            // ole32.dll loads but does not provide this class, and the class is not registered, so
            // the next layout's attempt fails. That brings the control into the failed state from
            // which the following steps start.
            ax->SetClassId(CLSID_TestWindowless);
            window.manager.InvalidateAll();
            ax->RequestParentLayout();
            vexatest::PumpFor(100);
            EXPECT_TRUE(objects.Take().empty());

            // The window goes first and the control with a live object later,
            // as when a framework window closes.
            ax->SetModuleName(objects.path.c_str());
            ax->SetDelayCreate(false);
            ax->SetAttribute(L"clsid", row.clsid);
            // The count of one also means, in the windowless row, that switching the delay off
            // does not by itself retry the class that failed before. Applying the class attribute
            // starts the new attempt.
            EXPECT_EQ(1, Count(objects.Take(), row.prefix + L"create")) << row.what;
            ::DestroyWindow(window.GetHWND());
        }
        // Placed after the inner block because the control, and with it the object, may outlast
        // the native window until the window object leaves its scope.
        EXPECT_EQ(1, Count(objects.Take(), row.prefix + L"destroyed")) << row.what;
    }
}

TEST_F(ActiveXHost, WindowContextHandsOutFramesThatOwnTheirAcceleratorTable)
{
    CLayoutWindow window;
    ASSERT_TRUE(window.Open(Layout(ModuleAttributes(TEST_WINDOWLESS_CLSID_TEXT))));
    auto* ax = window.Find<CActiveXUI>(L"ax");
    ASSERT_TRUE(window.WaitForPaint());
    IOleInPlaceSite* site = Site<IOleInPlaceSite>(ax, IID_IOleInPlaceSite);
    ASSERT_NE(nullptr, site);

    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* doc = nullptr;
    RECT pos = {1, 2, 3, 4}, clip = {1, 2, 3, 4};
    OLEINPLACEFRAMEINFO info = {};
    // The frame pointer and the info structure are both required, and a null for either is
    // refused.
    EXPECT_EQ(E_POINTER, site->GetWindowContext(nullptr, &doc, &pos, &clip, &info));
    EXPECT_EQ(E_POINTER, site->GetWindowContext(&frame, &doc, &pos, &clip, nullptr));

    // Wine counts no user objects (GetGuiResources answers 0), so each
    // table's handle is checked: alive with its frame, gone after it.
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(S_OK, site->GetWindowContext(&frame, &doc, &pos, &clip, &info));
        ASSERT_NE(nullptr, frame);
        EXPECT_EQ(nullptr, doc);
        // With a null buffer CopyAcceleratorTableW copies nothing and returns the number of
        // entries, or 0 for a handle that is not a live table. That makes it a probe for whether
        // the table exists.
        EXPECT_EQ(1, ::CopyAcceleratorTableW(info.haccel, nullptr, 0)) << "alive while the frame is";
        if (i == 0) {
            EXPECT_EQ(sizeof(OLEINPLACEFRAMEINFO), info.cb);
            EXPECT_FALSE(info.fMDIApp);
            EXPECT_EQ(window.GetHWND(), info.hwndFrame);
            EXPECT_EQ(1u, info.cAccelEntries);
            // A windowless object has no host window: the rectangles stay.
            EXPECT_EQ(L"1,2,3,4", RectText(pos));
            HWND hWnd = nullptr;
            EXPECT_EQ(S_OK, frame->GetWindow(&hWnd));
            EXPECT_EQ(window.GetHWND(), hWnd);
            EXPECT_EQ(INPLACE_E_NOTOOLSPACE, frame->RequestBorderSpace(nullptr));
            EXPECT_EQ(S_FALSE, frame->TranslateAccelerator(nullptr, 0));
            IOleWindow* oleWindow = nullptr;
            EXPECT_EQ(S_OK, frame->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&oleWindow)));
            // This reference must go before the frame's own Release() below, which expects to drop
            // the last one and return 0.
            if (oleWindow) oleWindow->Release();
        }
        const HACCEL accel = info.haccel;
        // Zero shows that the site keeps no reference to the frames it hands out. The caller
        // therefore ends the frame, and the frame takes its accelerator table with it; the caller
        // does not destroy the table itself.
        EXPECT_EQ(0u, frame->Release());
        EXPECT_EQ(0, ::CopyAcceleratorTableW(accel, nullptr, 0)) << "destroyed with the frame";
    }
    site->Release();
}

TEST_F(ActiveXHost, SiteFacesAndTheContainersEnumerator)
{
    CLayoutWindow window;
    ASSERT_TRUE(window.Open(Layout(ModuleAttributes(TEST_WINDOWLESS_CLSID_TEXT))));
    auto* ax = window.Find<CActiveXUI>(L"ax");
    ASSERT_TRUE(window.WaitForPaint());
    IOleClientSite* site = Site<IOleClientSite>(ax, IID_IOleClientSite);
    ASSERT_NE(nullptr, site);

    // One identity for every face of the site.
    IUnknown* identity = nullptr;
    // COM compares objects by their IUnknown pointer, so a query for it must give the same address
    // whichever interface it starts from. The loop goes to each listed interface and back to check
    // that.
    ASSERT_EQ(S_OK, site->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)));
    const IID faces[] = {IID_IOleClientSite, IID_IOleInPlaceSiteWindowless, IID_IOleInPlaceSiteEx, IID_IOleInPlaceSite,
                         IID_IOleWindow,     IID_IOleControlSite,           IID_IObjectWithSite,   IID_IOleContainer};
    for (const IID& iid : faces) {
        IUnknown* face = nullptr;
        ASSERT_EQ(S_OK, site->QueryInterface(iid, reinterpret_cast<void**>(&face)));
        IUnknown* back = nullptr;
        face->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back));
        EXPECT_EQ(identity, back);
        back->Release();
        face->Release();
    }
    // A non-null dummy: a refused query must also set the result to null, or a caller that tests
    // the pointer would use garbage. The moniker below is prepared in the same way.
    IUnknown* none = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(E_NOINTERFACE, site->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&none)));
    EXPECT_EQ(nullptr, none);

    IOleControlSite* controlSite = nullptr;
    ASSERT_EQ(S_OK, site->QueryInterface(IID_IOleControlSite, reinterpret_cast<void**>(&controlSite)));
    EXPECT_EQ(S_FALSE, controlSite->TranslateAccelerator(nullptr, 0));
    EXPECT_EQ(E_POINTER, controlSite->GetExtendedControl(nullptr));
    controlSite->Release();
    IMoniker* moniker = reinterpret_cast<IMoniker*>(1);
    EXPECT_EQ(E_NOTIMPL, site->GetMoniker(0, 0, &moniker));
    EXPECT_EQ(nullptr, moniker);

    // The container enumerates the one object, once.
    IOleContainer* container = nullptr;
    ASSERT_EQ(S_OK, site->GetContainer(&container));
    IEnumUnknown* enumerator = nullptr;
    ASSERT_EQ(S_OK, container->EnumObjects(OLECONTF_EMBEDDINGS, &enumerator));
    IUnknown* object = nullptr;
    // Fetched from the control so that the enumerator's result can be compared by identity with
    // the object actually hosted.
    ASSERT_EQ(S_OK, ax->QueryHostedInterface(IID_IUnknown, reinterpret_cast<void**>(&object)));

    IUnknown* cells[2] = {nullptr, nullptr};
    // An arbitrary non-zero start value, to show that the count is written even when the call
    // fails.
    ULONG fetched = 9;
    EXPECT_EQ(E_POINTER, enumerator->Next(1, nullptr, &fetched));
    EXPECT_EQ(0u, fetched);
    fetched = 9;
    EXPECT_EQ(S_OK, enumerator->Next(0, cells, &fetched)) << "nothing asked, nothing handed out";
    EXPECT_EQ(0u, fetched);
    EXPECT_EQ(nullptr, cells[0]);
    EXPECT_EQ(S_OK, enumerator->Next(1, cells, &fetched));
    EXPECT_EQ(1u, fetched);
    EXPECT_EQ(object, cells[0]);
    // Next hands out an added reference, which the receiver must release. The cell is then cleared
    // so that the stale pointer is not taken for a new result.
    if (cells[0]) cells[0]->Release();
    cells[0] = nullptr;
    EXPECT_EQ(S_FALSE, enumerator->Next(1, cells, &fetched));
    EXPECT_EQ(0u, fetched);
    EXPECT_EQ(S_OK, enumerator->Reset());
    // With one object for two cells the call hands out that one, reports it in fetched and answers
    // S_FALSE, so S_FALSE does not mean that nothing was delivered. The reference in the first
    // cell still has to be released.
    EXPECT_EQ(S_FALSE, enumerator->Next(2, cells, &fetched)) << "one of two";
    EXPECT_EQ(1u, fetched);
    if (cells[0]) cells[0]->Release();
    EXPECT_EQ(S_OK, enumerator->Reset());
    EXPECT_EQ(S_OK, enumerator->Skip(1));
    // The count pointer may be null when a single element is asked for. Skip(1) has already passed
    // the one object, so nothing is left to hand out.
    EXPECT_EQ(S_FALSE, enumerator->Next(1, cells, nullptr));
    IEnumUnknown* clone = nullptr;
    EXPECT_EQ(E_NOTIMPL, enumerator->Clone(&clone));
    // The references taken in this test are given back before the window closes, so that the
    // object and its site can end with the control.
    enumerator->Release();
    container->Release();
    object->Release();
    identity->Release();
    site->Release();
}

}  // namespace
