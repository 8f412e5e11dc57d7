// The text host over the real text services of msftedit.dll: the text
// round trip, one "textchanged" per change, the default formats, property
// bits and extent, the scroll bar ranges, reference counting, links only
// from link records, and a control without text services when the library
// or its entry point is missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "ImportPatch.h"
#include "ui/controls/RichEdit.h"
#include "ui/controls/TxtWinHost.h"

using namespace VexaUI;
using namespace controlstest;

namespace {

// Notifications as "name:type" strings. Take() hands over what was recorded and empties the
// recorder, so each check sees just what came since the one before.
typedef std::vector<std::wstring> Lines;

// A rich edit "re" (attributes as given) in a container bound to a hidden
// window's manager, at (10,10)-(310,210). Font 3 is Tahoma 12.
struct HostFixture {
    // The font is registered before the attributes are applied, so font="3" finds it. The
    // attributes are set before the control joins the container, and the listener is in place
    // before the control exists.
    explicit HostFixture(const wchar_t* attributes = L"")
    {
        host.manager->AddFont(3, L"Tahoma", 12, false, false, false, false);
        host.manager->AddListener(&recorder);
        root = host.Adopt(new CContainerUI, RECT{0, 0, 400, 300});
        re = new CRichEditUI;
        re->SetName(L"re");
        re->ApplyAttributes(attributes);
        root->Add(re);
        re->Arrange(RECT{10, 10, 310, 210}, false);
    }
    // Runs before the members are destroyed, so the controls go while the manager's host and the
    // recorder still exist.
    ~HostFixture() { root->Destroy(); }
    // Null when the control could not get its text services.
    CTxtWinHost* Host() const { return re->GetTextHost(); }

    CHost host;
    CRecorder recorder;
    CContainerUI* root = nullptr;
    CRichEditUI* re = nullptr;
};

std::wstring Text(const CUIString& s)
{
    return s.GetData();
}

}  // namespace

// Changes the text by SetText, by a typed character and by AppendText, and takes the recorder
// after each one. A second notification for the same change would show up as an extra line.
TEST(TextHost, TextRoundTripsWithOneTextChangedPerChange)
{
    HostFixture f;
    ASSERT_NE(nullptr, f.Host());
    ASSERT_NE(nullptr, f.Host()->GetTextServices());
    EXPECT_EQ(1u, f.Host()->GetRefCount()) << "the text services hold no reference of the host";

    const std::wstring text = L"Vexa 加速 ✓ text";
    f.re->SetText(text.c_str());
    EXPECT_EQ(text, Text(f.re->GetText()));
    EXPECT_EQ(long(text.size()), f.re->GetTextLength());
    EXPECT_EQ(Lines{L"re:textchanged"}, f.recorder.Take());
    f.re->SetText(text.c_str());
    EXPECT_EQ(Lines{}, f.recorder.Take()) << "the same text is no change";

    // A character typed into the text services.
    LRESULT result = 0;
    // Puts the caret at the end, so that the typed character is added after the text and does not
    // replace any of it.
    f.re->SetSel(-1, -1);
    EXPECT_EQ(S_OK, f.re->TxSendMessage(WM_CHAR, L'字', 1, &result));
    EXPECT_EQ(text + L"字", Text(f.re->GetText()));
    EXPECT_EQ(Lines{L"re:textchanged"}, f.recorder.Take());

    // Appending goes through the same path.
    f.re->AppendText(L"!");
    EXPECT_EQ(text + L"字!", Text(f.re->GetText()));
    EXPECT_EQ(Lines{L"re:textchanged"}, f.recorder.Take());

    f.re->SetText(L"");
    EXPECT_EQ(L"", Text(f.re->GetText()));
    EXPECT_EQ(0, f.re->GetTextLength());
    EXPECT_EQ(Lines{L"re:textchanged"}, f.recorder.Take());
}

TEST(TextHost, DefaultFormatsFollowTheControl)
{
    struct Row {
        const wchar_t* attributes;
        // In twips, 1440 to the inch: a font 12 pixels high at 96 pixels per inch gives 12 * 1440
        // / 96 = 180. -1 skips the check for rows that name no font.
        LONG yHeight;
        COLORREF colour;
        WORD alignment;
        bool wordWrap;
    };
    const Row rows[] = {
        {L"font=\"3\"", 180, RGB(0, 0, 1), PFA_LEFT, true},  // lfHeight -12; colour 0 is passed as RGB(0,0,1)
        {L"font=\"3\" textcolor=\"#FF000000\"", 180, RGB(0, 0, 1), PFA_LEFT, true},
        {L"font=\"1\" textcolor=\"FF0000\"", 240, RGB(255, 0, 0), PFA_LEFT, true},
        {L"align=\"center\"", -1, RGB(0, 0, 1), PFA_CENTER, true},
        {L"align=\"center right\"", -1, RGB(0, 0, 1), PFA_RIGHT, true},
        {L"autohscroll=\"true\"", -1, RGB(0, 0, 1), PFA_LEFT, false},
        {L"hscrollbar=\"true\"", -1, RGB(0, 0, 1), PFA_LEFT, false},
    };
    for (const Row& row : rows) {
        HostFixture f(row.attributes);
        ASSERT_NE(nullptr, f.Host()) << row.attributes;
        const CHARFORMAT2W& cf = f.Host()->GetCharFormat();
        // The rich edit tells the versions of these structures apart by cbSize, and the mask says
        // which members count. A lost mask bit would leave that default unset even with the right
        // value in the member.
        EXPECT_EQ(116u, cf.cbSize);
        EXPECT_EQ(0xF800000Fu, cf.dwMask);
        if (row.yHeight >= 0) {
            EXPECT_EQ(row.yHeight, cf.yHeight) << row.attributes;
        }
        EXPECT_EQ(row.colour, cf.crTextColor) << row.attributes;
        const PARAFORMAT2& pf = f.Host()->GetParaFormat();
        EXPECT_EQ(188u, pf.cbSize);
        EXPECT_EQ(0x8001003Fu, pf.dwMask);
        EXPECT_EQ(1, pf.cTabCount);
        EXPECT_EQ(720, pf.rgxTabs[0]);
        EXPECT_EQ(row.alignment, pf.wAlignment) << row.attributes;
        EXPECT_EQ(row.wordWrap, f.Host()->IsWordWrap()) << row.attributes;
    }
    // ES_CENTER together with ES_RIGHT is centred.
    HostFixture f;
    // A second host for the same control takes its styles straight from the CREATESTRUCT and not
    // from attributes. Here centre wins, while the attribute "center right" in the table ends up
    // right-aligned.
    CTxtWinHost host;
    CREATESTRUCTW cs = {};
    cs.style = ES_MULTILINE | ES_CENTER | ES_RIGHT;
    ASSERT_TRUE(host.Init(f.re, &cs));
    EXPECT_EQ(PFA_CENTER, host.GetParaFormat().wAlignment);
    // A bold font sets the bold effect.
    f.re->SetFont(2);
    // The font is changed on a control that already has its host, so the stored format must be
    // renewed and not just filled once at the start.
    EXPECT_NE(0u, f.Host()->GetCharFormat().dwEffects & CFE_BOLD);
}

TEST(TextHost, PropertyBitsScrollStylesAndExtent)
{
    struct Row {
        const wchar_t* attributes;
        DWORD bits;
    };
    const Row rows[] = {
        // Multi-line and rich by default; the selection hides without ES_NOHIDESEL.
        {L"", TXTBIT_RICHTEXT | TXTBIT_MULTILINE | TXTBIT_HIDESELECTION | TXTBIT_WORDWRAP},
        {L"password=\"true\"",
         TXTBIT_RICHTEXT | TXTBIT_MULTILINE | TXTBIT_USEPASSWORD | TXTBIT_HIDESELECTION | TXTBIT_WORDWRAP},
        {L"password=\"true\" autohscroll=\"true\"",
         TXTBIT_RICHTEXT | TXTBIT_MULTILINE | TXTBIT_USEPASSWORD | TXTBIT_HIDESELECTION},
        {L"readonly=\"true\" rich=\"false\" multiline=\"false\"",
         TXTBIT_READONLY | TXTBIT_HIDESELECTION | TXTBIT_WORDWRAP},
        // Only "false" turns multi-line off; only "true" turns read-only on.
        {L"multiline=\"no\" readonly=\"yes\"",
         TXTBIT_RICHTEXT | TXTBIT_MULTILINE | TXTBIT_HIDESELECTION | TXTBIT_WORDWRAP},
    };
    for (const Row& row : rows) {
        HostFixture f(row.attributes);
        ASSERT_NE(nullptr, f.Host()) << row.attributes;
        DWORD bits = 0;
        EXPECT_EQ(S_OK, f.Host()->TxGetPropertyBits(0xFFFFFFFF, &bits));
        EXPECT_EQ(row.bits, bits) << std::hex << row.bits << " " << bits << " for " << row.attributes;
        // The first argument is a mask of the bits asked for. Asking for one bit must clear the
        // rest of the output, which still holds the full set from the call before.
        EXPECT_EQ(S_OK, f.Host()->TxGetPropertyBits(TXTBIT_MULTILINE, &bits));
        EXPECT_EQ(row.bits & TXTBIT_MULTILINE, bits);
    }

    HostFixture f(L"vscrollbar=\"true\" autovscroll=\"true\"");
    DWORD bars = 0;
    f.Host()->TxGetScrollBars(&bars);
    EXPECT_EQ(DWORD(WS_VSCROLL | ES_DISABLENOSCROLL | ES_AUTOVSCROLL), bars);
    // Switching the vertical bar off also takes ES_DISABLENOSCROLL away, while ES_AUTOVSCROLL is a
    // setting of its own and stays.
    f.re->SetVerticalScrollStyle(false);
    f.Host()->TxGetScrollBars(&bars);
    EXPECT_EQ(DWORD(ES_AUTOVSCROLL), bars);

    // HIMETRIC at the paint device's 96 pixels per inch.
    ASSERT_EQ(96, ::GetDeviceCaps(f.host.manager->GetPaintDC(), LOGPIXELSX));
    // The view is 254 x 100 pixels. At 2540 HIMETRIC units to the inch, 254 * 2540 / 96 is 6720.4
    // and 100 * 2540 / 96 is 2645.8, so the result is rounded to nearest: 6720 and 2646.
    f.Host()->SetViewRect(RECT{20, 30, 274, 130});
    SIZEL extent = {0, 0};
    f.Host()->TxGetExtent(&extent);
    EXPECT_EQ(6720, extent.cx);
    EXPECT_EQ(2646, extent.cy);
    RECT client = {};
    f.Host()->TxGetClientRect(&client);
    EXPECT_EQ(20, client.left);
    EXPECT_EQ(130, client.bottom);
    // The text services asked for a new size: left and top stay.
    REQRESIZE request = {};
    // Just the size of the requested rectangle counts: 100 x 40 placed at (20,30) gives right 120
    // and bottom 70.
    request.rc = RECT{0, 0, 100, 40};
    f.Host()->TxNotify(EN_REQUESTRESIZE, &request);
    f.Host()->TxGetClientRect(&client);
    EXPECT_EQ(20, client.left);
    EXPECT_EQ(30, client.top);
    EXPECT_EQ(120, client.right);
    EXPECT_EQ(70, client.bottom);
}

TEST(TextHost, ScrollBarRangesFollowTheView)
{
    HostFixture f(L"vscrollbar=\"true\"");
    CScrollBarUI* bar = f.re->GetVerticalScrollBar();
    ASSERT_NE(nullptr, bar);
    f.Host()->SetViewRect(RECT{10, 10, 290, 210});
    // 0 to 500 on a view 200 pixels high: 300 to scroll.
    f.Host()->TxSetScrollRange(SB_VERT, 0, 500, TRUE);
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(300, bar->GetScrollRange());
    f.Host()->TxSetScrollPos(SB_VERT, 120, TRUE);
    EXPECT_EQ(120, bar->GetScrollPos());
    // 0 to 150 fits: the bar hides.
    f.Host()->TxSetScrollRange(SB_VERT, 0, 150, TRUE);
    EXPECT_FALSE(bar->IsVisible());
    // An explicit request to show the bar wins over the earlier decision that the text fits.
    f.Host()->TxShowScrollBar(SB_VERT, TRUE);
    EXPECT_TRUE(bar->IsVisible());
    f.Host()->TxShowScrollBar(SB_BOTH, FALSE);
    EXPECT_FALSE(bar->IsVisible());

    // A bar the control does not have is left alone, until enabling makes it.
    EXPECT_EQ(nullptr, f.re->GetHorizontalScrollBar());
    f.Host()->TxSetScrollRange(SB_HORZ, 0, 900, TRUE);
    f.Host()->TxSetScrollPos(SB_HORZ, 50, TRUE);
    EXPECT_EQ(nullptr, f.re->GetHorizontalScrollBar());
    // Enabling is the call that creates a missing bar. The range and position sent before it had
    // no bar to go to and must not create one.
    f.Host()->TxEnableScrollBar(SB_HORZ, ESB_ENABLE_BOTH);
    ASSERT_NE(nullptr, f.re->GetHorizontalScrollBar());
    EXPECT_TRUE(f.re->GetHorizontalScrollBar()->IsVisible());
    EXPECT_EQ(bar, f.re->GetVerticalScrollBar()) << "the vertical bar stays";
    f.Host()->TxEnableScrollBar(SB_BOTH, ESB_DISABLE_BOTH);
    EXPECT_FALSE(f.re->GetHorizontalScrollBar()->IsVisible());
    EXPECT_FALSE(f.re->GetVerticalScrollBar()->IsVisible());
}

namespace {

// Counts destructions in a variable outside the object, since the object can no longer be asked
// once it is deleted. That variable must outlive the host.
struct CCountingHost : CTxtWinHost {
    explicit CCountingHost(int* deaths) : m_deaths(deaths) {}
    ~CCountingHost() override { ++*m_deaths; }
    int* m_deaths;
};

}  // namespace

TEST(TextHost, TheLastReleaseDeletesTheHostOnce)
{
    HostFixture f;
    int deaths = 0;
    auto* host = new CCountingHost(&deaths);
    ASSERT_TRUE(host->Init(f.re, nullptr));
    EXPECT_EQ(1u, host->GetRefCount());
    void* face = nullptr;
    EXPECT_EQ(S_OK, host->QueryInterface(kIidTextHost, &face));
    // The cast gives the address of the ITextHost part, which is what the caller receives. As a
    // plain void pointer the host's own address could differ from it.
    EXPECT_EQ(static_cast<ITextHost*>(host), face);
    EXPECT_EQ(S_OK, host->QueryInterface(IID_IUnknown, &face));
    // A refused query clears the output pointer and takes no reference. The count is therefore 1 +
    // 2 successful queries = 3, and the releases return 2, 1 and 0.
    EXPECT_EQ(E_NOINTERFACE, host->QueryInterface(kIidTextServices, &face));
    EXPECT_EQ(nullptr, face);
    EXPECT_EQ(2u, host->Release());
    EXPECT_EQ(1u, host->Release());
    EXPECT_EQ(0, deaths);
    EXPECT_EQ(0u, host->Release());
    EXPECT_EQ(1, deaths);
}

namespace {

// Globals, because a hook procedure gets no argument through which a test could pass its own data.
std::vector<UINT> g_notifyCodes;
std::vector<LONG> g_selectionStarts;
HHOOK g_notifyHook = nullptr;

LRESULT CALLBACK WatchNotify(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* msg = reinterpret_cast<const CWPSTRUCT*>(lParam);
    // WH_CALLWNDPROC sees a sent message before the window procedure does. The header's code is
    // checked before the cast, because the record behind an NMHDR differs with the code.
    if (code == HC_ACTION && msg->message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(msg->lParam);
        g_notifyCodes.push_back(header->code);
        if (header->code == EN_SELCHANGE)
            g_selectionStarts.push_back(reinterpret_cast<const SELCHANGE*>(header)->chrg.cpMin);
    }
    return ::CallNextHookEx(g_notifyHook, code, wParam, lParam);
}

}  // namespace

// In SELCHANGE the first character of the selection sits right after the header, where ENLINK has
// its message. A handler that skipped the check of the code would read a selection start of 513 as
// a left button press.
TEST(TextHost, LinkIsRaisedOnlyForALinkRecordOfAPress)
{
    HostFixture f;
    // A selection that starts at character 513 (== WM_LBUTTONDOWN) is no link.
    f.re->SetText(std::wstring(600, L'x').c_str());
    // Without ENM_SELCHANGE the text services would not report the selection at all. The Take()
    // after it drops the notification caused by SetText.
    f.re->SetEventMask(ENM_CHANGE | ENM_SELCHANGE);
    f.recorder.Take();
    g_notifyHook = ::SetWindowsHookExW(WH_CALLWNDPROC, WatchNotify, nullptr, ::GetCurrentThreadId());
    f.re->SetSel(513, 520);
    ::UnhookWindowsHookEx(g_notifyHook);
    // Proves that the record really passed through the window. Without this, the empty recorder
    // below could simply mean that nothing was sent.
    ASSERT_FALSE(g_selectionStarts.empty()) << "the selection change reached the window";
    EXPECT_EQ(513, g_selectionStarts.back());
    EXPECT_EQ(Lines{}, f.recorder.Take());

    // Link records: a press raises "link" with the record, others nothing.
    std::vector<LPARAM> links;
    f.recorder.onNotify = [&](TNotifyMsg& msg) {
        if (msg.sType == L"link") links.push_back(msg.lParam);
    };
    ENLINK link = {};
    link.msg = WM_LBUTTONDOWN;
    link.chrg = CHARRANGE{3, 8};
    f.re->OnTxNotify(EN_LINK, &link);
    ASSERT_EQ(1u, links.size());
    // The notification carries the caller's own record and not a copy, so a receiver may use the
    // pointer just while it is being notified.
    EXPECT_EQ(reinterpret_cast<LPARAM>(&link), links[0]);
    EXPECT_EQ(f.host.Window(), link.nmhdr.hwndFrom) << "forwarded to the window as WM_NOTIFY";
    EXPECT_EQ(UINT(EN_LINK), link.nmhdr.code);
    link.msg = WM_RBUTTONDOWN;
    f.re->OnTxNotify(EN_LINK, &link);
    link.msg = WM_MOUSEMOVE;
    f.re->OnTxNotify(EN_LINK, &link);
    // Null records must be accepted for both codes, again without raising a link.
    f.re->OnTxNotify(EN_LINK, nullptr);
    f.re->OnTxNotify(EN_SELCHANGE, nullptr);
    EXPECT_EQ(1u, links.size());
}

namespace {

// The platform's functions while the import table points elsewhere.
decltype(&::LoadLibraryW) g_loadLibrary = nullptr;
// The replacements call the platform through these saved pointers. Calling it by name would go
// through the patched import table and end up in the replacement again.
decltype(&::GetProcAddress) g_getProcAddress = nullptr;

HMODULE WINAPI NoTextServicesLibrary(LPCWSTR name)
{
    // Refuses just this one library, in any letter case, and sets the error a missing file would
    // give. Other loads still work, so the rest of the window code is not disturbed.
    if (name && _wcsicmp(name, L"msftedit.dll") == 0) {
        ::SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return g_loadLibrary(name);
}

FARPROC WINAPI NoCreateTextServices(HMODULE module, LPCSTR name)
{
    // The name may be an ordinal, a small number passed in place of a pointer. The high word is
    // tested first because strcmp on an ordinal would read from an invalid address.
    if (HIWORD(reinterpret_cast<ULONG_PTR>(name)) != 0 && strcmp(name, "CreateTextServices") == 0) return nullptr;
    return g_getProcAddress(module, name);
}

// What is left of a control without text services: calls return a defined result and do nothing,
// no notification is raised, and the background is still painted.
void ExpectNoTextServices(const char* why)
{
    HostFixture f(L"bkcolor=\"#FF00FF00\" tipvalue=\"tip\"");
    EXPECT_EQ(nullptr, f.Host()) << why;
    EXPECT_EQ(L"", Text(f.re->GetText())) << why;
    EXPECT_EQ(0, f.re->GetTextLength()) << why;
    f.re->SetText(L"kept");
    EXPECT_EQ(L"", Text(f.re->GetText())) << why;
    EXPECT_EQ(Lines{}, f.recorder.Take()) << why;
    // A marker value: the call must report S_FALSE and leave the result untouched.
    LRESULT result = 7;
    EXPECT_EQ(S_FALSE, f.re->TxSendMessage(WM_CHAR, L'a', 0, &result)) << why;
    EXPECT_EQ(7, result);
    CHARFORMAT2W cf = {};
    EXPECT_FALSE(f.re->SetSelectionCharFormat(cf)) << why;
    // Painting shows the background.
    CCanvas canvas(400, 300, 0xFFFFFFFF);
    canvas.Paint(*f.re);
    EXPECT_EQ(0x00FF00u, canvas.At(100, 100) & 0xFFFFFF) << why;
    bool handled = false;
    // handled stays false, so the message remains free for others to process.
    EXPECT_EQ(0, f.re->FilterMessage(WM_CHAR, L'a', 0, handled));
    EXPECT_FALSE(handled);
}

}  // namespace

TEST(TextHost, WithoutTheLibraryOrItsEntryPointTheControlHasNoTextServices)
{
    {
        // The patch lasts until the end of its block, so the second case runs with LoadLibraryW
        // restored. The original pointer has to be stored before a fixture is created, as the
        // replacement passes other library names on to it.
        CImportPatch patch("kernel32.dll", "LoadLibraryW", reinterpret_cast<void*>(&NoTextServicesLibrary));
        ASSERT_TRUE(patch.IsActive());
        g_loadLibrary = patch.Original<decltype(&::LoadLibraryW)>();
        ExpectNoTextServices("library missing");
    }
    {
        CImportPatch patch("kernel32.dll", "GetProcAddress", reinterpret_cast<void*>(&NoCreateTextServices));
        ASSERT_TRUE(patch.IsActive());
        g_getProcAddress = patch.Original<decltype(&::GetProcAddress)>();
        ExpectNoTextServices("entry point missing");
    }
    // With both back the same control has its text services.
    HostFixture f;
    // Also shows that a failed attempt is not remembered: the next control looks up the library
    // and its entry point again.
    EXPECT_NE(nullptr, f.Host());
}
