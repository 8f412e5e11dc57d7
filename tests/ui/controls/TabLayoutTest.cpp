// The tab layout: pages added, inserted and removed (the index bypass kept),
// arrangement of the current page, and selection in a real window with
// "tabselect", the focus and "selectedid" from a layout file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/WindowTestSupport.h"
#include "FreedMemoryPoison.h"
#include "LayoutTestSupport.h"
#include "ui/controls/TabLayout.h"
#include "ui/core/DialogBuilder.h"

using namespace VexaUI;
using namespace windowtest;
using layouttest::CSizedUI;
using layouttest::Describe;

namespace {

// Which pages are visible, as a string of 0 and 1.
std::string Shown(CTabLayoutUI& tabs)
{
    std::string out;
    for (int i = 0; i < tabs.GetCount(); ++i) out += tabs.GetItemAt(i)->IsVisible() ? '1' : '0';
    return out;
}

TEST(TabLayout, PagesAddedInsertedAndRemoved)
{
    CTabLayoutUI tabs;
    EXPECT_EQ(-1, tabs.GetCurSel());
    CControlUI* p0 = new CControlUI;
    CControlUI* p1 = new CControlUI;
    CControlUI* p2 = new CControlUI;
    ASSERT_TRUE(tabs.Add(p0));
    ASSERT_TRUE(tabs.Add(p1));
    ASSERT_TRUE(tabs.Add(p2));
    EXPECT_EQ(0, tabs.GetCurSel()) << "the first visible page";
    EXPECT_EQ("100", Shown(tabs));
    EXPECT_FALSE(tabs.Add(nullptr));

    EXPECT_TRUE(tabs.SelectItem(1, false));
    EXPECT_EQ("010", Shown(tabs));
    EXPECT_FALSE(tabs.SelectItem(3, false)) << "out of range";
    EXPECT_FALSE(tabs.SelectItem(-1, false));
    EXPECT_EQ(1, tabs.GetCurSel());

    // Inserted before the current page: hidden, and the same page stays current.
    CControlUI* q = new CControlUI;
    ASSERT_TRUE(tabs.AddAt(q, 0));
    EXPECT_EQ(2, tabs.GetCurSel());
    EXPECT_EQ(p1, tabs.GetItemAt(tabs.GetCurSel()));
    EXPECT_EQ("0010", Shown(tabs));
    CControlUI outside;
    EXPECT_FALSE(tabs.AddAt(&outside, 9)) << "refused, and not taken";

    // Removing a page before the current one lowers the index.
    ASSERT_TRUE(tabs.Remove(q));
    EXPECT_EQ(1, tabs.GetCurSel());
    EXPECT_EQ(p1, tabs.GetItemAt(1));
    // Removing the current page shows the first one.
    ASSERT_TRUE(tabs.Remove(p1));
    EXPECT_EQ(0, tabs.GetCurSel());
    EXPECT_EQ("10", Shown(tabs));
    EXPECT_FALSE(tabs.Remove(nullptr));

    // Removal by index goes past the tab layout: the index is left behind.
    ASSERT_TRUE(tabs.SelectItem(1, false));
    ASSERT_TRUE(tabs.RemoveAt(0));
    EXPECT_EQ(1, tabs.GetCurSel()) << "kept as it was, now past the last page";
    EXPECT_EQ(1, tabs.GetCount());

    tabs.RemoveAll();
    EXPECT_EQ(-1, tabs.GetCurSel());
    EXPECT_EQ(0, tabs.GetCount());
    // A page added to an empty layout that is hidden itself becomes current.
    CControlUI* hidden = new CControlUI;
    hidden->SetVisible(false);
    ASSERT_TRUE(tabs.Add(hidden));
    EXPECT_EQ(-1, tabs.GetCurSel()) << "a hidden page is not taken as the current one";
    ASSERT_TRUE(tabs.Add(new CControlUI));
    EXPECT_EQ(1, tabs.GetCurSel());
}

TEST(TabLayout, OnlyTheCurrentPageIsArranged)
{
    struct Row {
        const char* what;
        const wchar_t* page;
        RECT expected;  // relative to the layout at (10,20), 200 x 100, inset 1,2,3,4
    };
    const Row rows[] = {
        {"fills the area less the inset", L"", {1, 2, 197, 96}},
        {"less its padding", L"padding=\"2,3,4,5\"", {3, 5, 193, 91}},
        {"its own size", L"measure=\"50,40\"", {1, 2, 51, 42}},
        {"clamped to its max", L"maxwidth=\"60\" maxheight=\"30\"", {1, 2, 61, 32}},
        {"raised to its min", L"measure=\"5,5\" minwidth=\"20\" minheight=\"10\"", {1, 2, 21, 12}},
    };
    for (const Row& row : rows) {
        CTabLayoutUI tabs;
        auto* other = new CSizedUI;
        auto* page = new CSizedUI;
        page->ApplyAttributes(row.page);
        tabs.Add(other);
        tabs.Add(page);
        tabs.SetInset(RECT{1, 2, 3, 4});
        ASSERT_TRUE(tabs.SelectItem(1, false));
        tabs.Arrange(RECT{10, 20, 210, 120}, false);
        RECT got = page->GetPos();
        ::OffsetRect(&got, -10, -20);
        EXPECT_EQ(Describe(row.expected), Describe(got)) << row.what;
        EXPECT_EQ(Describe(RECT{0, 0, 0, 0}), Describe(other->GetPos())) << row.what << ": hidden pages stay";
    }
}

struct Recorder : INotifyUI {
    void OnNotify(TNotifyMsg& msg) override
    {
        if (msg.sType == L"tabselect")
            seen.push_back(std::to_string(int(msg.wParam)) + "<-" + std::to_string(int(msg.lParam)));
    }
    std::vector<std::string> seen;
};

class TabWindow : public ::testing::Test {
protected:
    void Open(const wchar_t* layout)
    {
        CWindowManagerUI::SetInstance(::GetModuleHandleW(nullptr));
        window.manager.AddListener(&recorder);
        window.build = [layout](CWindowManagerUI& manager) {
            CDialogBuilder builder;
            return builder.Create(layout, nullptr, nullptr, &manager);
        };
        ASSERT_NE(nullptr, window.CreateAt(nullptr, L"tabs", WS_POPUP | WS_VISIBLE, 0, 60, 60, 200, 100));
        Paint();
        tabs = static_cast<CTabLayoutUI*>(window.manager.FindControlByName(L"tabs"));
        ASSERT_NE(nullptr, tabs);
    }
    // The focus moves on at the paint after the layout the selection asked for.
    void Paint()
    {
        for (int i = 0; i < 2; ++i) {
            ::UpdateWindow(window.GetHWND());
            Pump();
        }
    }

    CTestWindow window;
    Recorder recorder;
    CTabLayoutUI* tabs = nullptr;
};

TEST_F(TabWindow, SelectionNotifiesMovesTheFocusAndArrangesThePage)
{
    Open(L"<Window><TabLayout name=\"tabs\" selectedid=\"1\">"
         L"<Container name=\"p0\"/><Container name=\"p1\"/><Container name=\"p2\"/></TabLayout></Window>");
    EXPECT_EQ(1, tabs->GetCurSel()) << "selectedid applied after the pages were added";
    EXPECT_EQ((std::vector<std::string>{"1<-0"}), recorder.seen) << "raised while the builder had the manager";
    EXPECT_EQ("010", Shown(*tabs));
    EXPECT_EQ(Describe(RECT{0, 0, 200, 100}), Describe(window.manager.FindControlByName(L"p1")->GetPos()));
    EXPECT_STREQ(L"1", tabs->GetCustomAttribute(L"selectedid")) << "passed on to the container as well";

    // Each page gets a Tab stop; the selection moves the focus into the page.
    for (int i = 0; i < 3; ++i) {
        auto* stop = new CProbeUI(L"Probe", ControlFlagTabStop);
        stop->SetName((L"stop" + std::to_wstring(i)).c_str());
        stop->SetAttribute(L"height", L"20");
        static_cast<CContainerUI*>(tabs->GetItemAt(i))->Add(stop);
    }
    recorder.seen.clear();
    ASSERT_TRUE(tabs->SelectItem(2));
    Paint();
    EXPECT_EQ((std::vector<std::string>{"2<-1"}), recorder.seen);
    EXPECT_EQ("001", Shown(*tabs));
    EXPECT_EQ(window.manager.FindControlByName(L"stop2"), window.manager.GetFocus());
    EXPECT_EQ(Describe(RECT{0, 0, 200, 100}), Describe(window.manager.FindControlByName(L"p2")->GetPos()));

    EXPECT_TRUE(tabs->SelectItem(2)) << "the current page";
    EXPECT_TRUE(tabs->SelectItem(0, false));
    EXPECT_FALSE(tabs->SelectItem(3));
    Paint();
    EXPECT_EQ((std::vector<std::string>{"2<-1"}), recorder.seen) << "nothing for the current page or without notify";
    EXPECT_EQ(window.manager.FindControlByName(L"stop0"), window.manager.GetFocus());

    // Removing the current page shows the first one, without a notification.
    ASSERT_TRUE(tabs->SelectItem(1, false));
    ASSERT_TRUE(tabs->Remove(tabs->GetItemAt(1)));
    Paint();
    EXPECT_EQ(0, tabs->GetCurSel());
    EXPECT_EQ("10", Shown(*tabs));
    EXPECT_EQ(Describe(RECT{0, 0, 200, 100}), Describe(window.manager.FindControlByName(L"p0")->GetPos()));
    EXPECT_EQ((std::vector<std::string>{"2<-1"}), recorder.seen);
}

// The receiver of the new page's "setfocus", or of "tabselect" when the
// page is chosen by "selectedid", destroys the tab layout: the selection
// ends there (before, the layout went on through its freed page list, or
// stored the attribute in the freed layout). The window goes on working.
TEST_F(TabWindow, LayoutDestroyedByTheReceiverOfItsSelection)
{
    struct TRow {
        const char* what;
        const wchar_t* sender;  // null: the tab layout
        const wchar_t* type;
        bool byAttribute;
    };
    const TRow rows[] = {
        {"setfocus of the page chosen by SelectItem", L"p1", L"setfocus", false},
        {"setfocus of the page chosen by selectedid", L"p1", L"setfocus", true},
        {"tabselect of selectedid", nullptr, L"tabselect", true},
    };
    struct TDestroyer : INotifyUI {
        void OnNotify(TNotifyMsg& msg) override
        {
            if (!box || msg.pSender != sender || msg.sType != type.c_str()) return;
            CContainerUI* once = box;
            box = nullptr;
            once->Remove(tabs);
        }
        CContainerUI* box = nullptr;
        CControlUI* tabs = nullptr;
        CControlUI* sender = nullptr;
        std::wstring type;
    } destroyer;  // outlives the window
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        poisontest::TFreedMemoryPoison poison;
        CTestWindow window;
        CWindowManagerUI::SetInstance(::GetModuleHandleW(nullptr));
        window.build = [](CWindowManagerUI& manager) {
            CDialogBuilder builder;
            return builder.Create(L"<Window><VerticalLayout name=\"box\"><TabLayout name=\"tabs\">"
                                  L"<Container name=\"p0\"/><Container name=\"p1\"/></TabLayout>"
                                  L"<Container name=\"after\"/></VerticalLayout></Window>",
                                  nullptr, nullptr, &manager);
        };
        ASSERT_NE(nullptr, window.CreateAt(nullptr, L"tabs", WS_POPUP | WS_VISIBLE, 0, 60, 60, 200, 100));
        window.manager.AddListener(&destroyer);
        ::UpdateWindow(window.GetHWND());
        Pump();
        auto* tabs = static_cast<CTabLayoutUI*>(window.manager.FindControlByName(L"tabs"));
        ASSERT_NE(nullptr, tabs);
        destroyer.box = static_cast<CContainerUI*>(window.manager.FindControlByName(L"box"));
        destroyer.tabs = tabs;
        destroyer.sender = row.sender ? window.manager.FindControlByName(row.sender) : tabs;
        destroyer.type = row.type;
        if (row.byAttribute)
            tabs->SetAttribute(L"selectedid", L"1");
        else
            EXPECT_TRUE(tabs->SelectItem(1));
        EXPECT_EQ(nullptr, destroyer.box) << "the receiver ran";
        EXPECT_EQ(nullptr, window.manager.FindControlByName(L"tabs"));
        EXPECT_EQ(nullptr, window.manager.FindControlByName(L"p1"));
        EXPECT_LT(0, poisontest::TFreedMemoryPoison::Poisoned());
        ::InvalidateRect(window.GetHWND(), nullptr, FALSE);
        ::UpdateWindow(window.GetHWND());
        Pump();
        EXPECT_NE(nullptr, window.manager.FindControlByName(L"after"));
    }
}

TEST_F(TabWindow, SelectedIdOutOfRangeKeepsTheFirstVisiblePage)
{
    Open(L"<Window><TabLayout name=\"tabs\" selectedid=\"7\">"
         L"<Container/><Container/><Container/></TabLayout></Window>");
    EXPECT_EQ(0, tabs->GetCurSel());
    EXPECT_EQ("100", Shown(*tabs));
    EXPECT_TRUE(recorder.seen.empty());
}

}  // namespace
