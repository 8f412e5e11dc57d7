// The container base: the child list and its edits, visibility passed to the
// children, removal with keep, auto and delayed destroy, the layout
// attributes, floating anchors, hit-testing limited to the client area,
// painting inside it, and the keyboard and the wheel routed between the bars.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ScrollTestSupport.h"
#include "test_support.h"
#include "tests/ui/core/WindowTestSupport.h"
#include "ui/controls/Container.h"
#include "ui/controls/ScrollBar.h"
#include "ui/core/Renderer.h"

using namespace VexaUI;
using namespace windowtest;
using namespace scrolltest;

namespace {

typedef std::vector<std::wstring> Lines;

// What happened to the tracked controls, in order: "name:destroyed@index"
// where index is the control's place in its parent's list at that moment.
Lines& Events()
{
    static Lines events;
    return events;
}

// A control that notes its destruction and whether its container still
// listed it then.
class CTrackedUI : public CControlUI {
public:
    explicit CTrackedUI(const wchar_t* name) { m_sName = name; }
    ~CTrackedUI() override
    {
        int index = -2;  // no container parent
        if (m_pParent) {
            auto* list = static_cast<IContainerUI*>(m_pParent->QueryByName(L"IContainer"));
            if (list) index = list->GetItemIndex(this);
        }
        Events().push_back(std::wstring(m_sName.GetData()) + L":destroyed@" + std::to_wstring(index));
    }
};

std::wstring Names(const CContainerUI& c)
{
    std::wstring out;
    for (int i = 0; i < c.GetCount(); ++i) {
        if (!out.empty()) out += L" ";
        out += c.GetItemAt(i)->GetName().GetData();
    }
    return out;
}

// A container that overrides Remove and records the scrolling steps.
class CLoggingContainerUI : public CScrollLogUI {
public:
    CLoggingContainerUI() { passEvents = true; }
    bool Remove(CControlUI* pControl, bool bDoNotDestroy) override
    {
        log.push_back(L"Remove");
        return CContainerUI::Remove(pControl, bDoNotDestroy);
    }
};

// A parent that records the events a container passes on.
class CEventSinkUI : public CContainerUI {
public:
    void HandleEvent(TUIEvent& event) override { passed.push_back(event.Type); }
    std::vector<int> passed;
};

CContainerUI* FourChildren()
{
    auto* c = new CContainerUI;
    for (const wchar_t* name : {L"P", L"Q", L"R", L"S"}) {
        auto* child = new CControlUI;
        child->SetName(name);
        c->Add(child);
    }
    return c;
}

struct WindowSetup : ::testing::Test {
    void SetUp() override
    {
        CWindowManagerUI::SetInstance(::GetModuleHandleW(nullptr));
        Events().clear();
    }
};

using ContainerWindow = WindowSetup;

}  // namespace

// Reordering and index edits on P Q R S: each row gives the edit, its result
// and the order afterwards.
TEST(ContainerList, ReorderTable)
{
    struct Row {
        const char* what;
        std::function<bool(CContainerUI&)> edit;
        bool result;
        const wchar_t* order;
    };
    auto child = [](CContainerUI& c, int i) { return c.GetItemAt(i); };
    CControlUI stranger;
    const Row rows[] = {
        {"MoveItems R,2 to 0", [&](CContainerUI& c) { return c.MoveItems(child(c, 2), 2, 0); }, true, L"R S P Q"},
        {"MoveItems P,2 to 2", [&](CContainerUI& c) { return c.MoveItems(child(c, 0), 2, 2); }, true, L"R S P Q"},
        {"MoveItems Q,2 to 1 (already there)", [&](CContainerUI& c) { return c.MoveItems(child(c, 1), 2, 1); }, true,
         L"P Q R S"},
        {"MoveItems Q,1 to 3", [&](CContainerUI& c) { return c.MoveItems(child(c, 1), 1, 3); }, true, L"P R S Q"},
        {"MoveItems R,3: run past the end", [&](CContainerUI& c) { return c.MoveItems(child(c, 2), 3, 0); }, false,
         L"P Q R S"},
        {"MoveItems P,2 to 3: target past the end", [&](CContainerUI& c) { return c.MoveItems(child(c, 0), 2, 3); },
         false, L"P Q R S"},
        {"MoveItems negative count", [&](CContainerUI& c) { return c.MoveItems(child(c, 0), -1, 2); }, false,
         L"P Q R S"},
        {"MoveItems negative index", [&](CContainerUI& c) { return c.MoveItems(child(c, 0), 1, -1); }, false,
         L"P Q R S"},
        {"MoveItems null", [&](CContainerUI& c) { return c.MoveItems(nullptr, 1, 2); }, false, L"P Q R S"},
        {"MoveItems stranger", [&](CContainerUI& c) { return c.MoveItems(&stranger, 1, 2); }, false, L"P Q R S"},
        {"SetItemIndex S to 0", [&](CContainerUI& c) { return c.SetItemIndex(child(c, 3), 0); }, true, L"S P Q R"},
        {"SetItemIndex P to 3", [&](CContainerUI& c) { return c.SetItemIndex(child(c, 0), 3); }, true, L"Q R S P"},
        {"SetItemIndex P to 4", [&](CContainerUI& c) { return c.SetItemIndex(child(c, 0), 4); }, false, L"P Q R S"},
        {"SetItemIndex P to -1", [&](CContainerUI& c) { return c.SetItemIndex(child(c, 0), -1); }, false, L"P Q R S"},
        {"SetItemIndex stranger", [&](CContainerUI& c) { return c.SetItemIndex(&stranger, 0); }, false, L"P Q R S"},
        {"AddAt count appends",
         [&](CContainerUI& c) {
             auto* t = new CControlUI;
             t->SetName(L"T");
             return c.AddAt(t, 4);
         },
         true, L"P Q R S T"},
        {"AddAt 0",
         [&](CContainerUI& c) {
             auto* t = new CControlUI;
             t->SetName(L"T");
             return c.AddAt(t, 0);
         },
         true, L"T P Q R S"},
        {"RemoveAt 1", [&](CContainerUI& c) { return c.RemoveAt(1); }, true, L"P R S"},
        {"RemoveAt 4", [&](CContainerUI& c) { return c.RemoveAt(4); }, false, L"P Q R S"},
        {"Remove stranger", [&](CContainerUI& c) { return c.Remove(&stranger); }, false, L"P Q R S"},
        {"Remove null", [&](CContainerUI& c) { return c.Remove(nullptr); }, false, L"P Q R S"},
    };
    for (const Row& row : rows) {
        CContainerUI* c = FourChildren();
        EXPECT_EQ(row.result, row.edit(*c)) << row.what;
        EXPECT_EQ(row.order, Names(*c)) << row.what;
        EXPECT_EQ(nullptr, c->GetItemAt(-1)) << row.what;
        EXPECT_EQ(nullptr, c->GetItemAt(c->GetCount())) << row.what;
        c->Destroy();
    }

    // AddAt out of range leaves the control untouched: not listed, no parent.
    CContainerUI* c = FourChildren();
    CControlUI loose;
    EXPECT_FALSE(c->AddAt(&loose, 5));
    EXPECT_FALSE(c->AddAt(&loose, -1));
    EXPECT_FALSE(c->Add(nullptr));
    EXPECT_EQ(-1, c->GetItemIndex(&loose));
    EXPECT_EQ(nullptr, loose.GetParent());
    c->Destroy();
}

// Removal destroys a child only after it left the list; keep, auto-destroy
// off and delayed destroy leave it alive; RemoveAt goes around an
// overridden Remove.
TEST_F(ContainerWindow, RemovalKeepsDestroysOrDefers)
{
    CTestWindow window;
    CLoggingContainerUI* root = nullptr;
    window.build = [&](CWindowManagerUI&) {
        root = new CLoggingContainerUI;
        for (const wchar_t* name : {L"a", L"b", L"c", L"d", L"e"}) root->Add(new CTrackedUI(name));
        return root;
    };
    ASSERT_NE(nullptr, window.CreateAt(nullptr, L"remove", WS_POPUP, 0, 0, 0, 100, 100));
    CControlUI* a = root->GetItemAt(0);
    CControlUI* b = root->GetItemAt(1);
    ASSERT_EQ(a, window.manager.FindControlByName(L"a"));

    // Destroyed at once, and no longer listed when its destructor runs.
    EXPECT_TRUE(root->Remove(a, false));
    EXPECT_EQ((Lines{L"a:destroyed@-1"}), Events());
    EXPECT_EQ(nullptr, window.manager.FindControlByName(L"a"));

    // Keep: alive, out of the list, parent and manager unchanged.
    Events().clear();
    EXPECT_TRUE(root->Remove(b, true));
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(-1, root->GetItemIndex(b));
    EXPECT_EQ(root, b->GetParent());
    EXPECT_EQ(&window.manager, b->GetManager());

    // Auto-destroy off does the same for a removal without keep.
    root->SetAutoDestroy(false);
    CControlUI* c = root->GetItemAt(0);
    EXPECT_TRUE(root->Remove(c, false));
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(root, c->GetParent());
    root->SetAutoDestroy(true);

    // RemoveAt takes the base's removal: the override never sees it.
    root->log.clear();
    EXPECT_TRUE(root->RemoveAt(0));
    EXPECT_TRUE(root->log.empty());
    EXPECT_EQ((Lines{L"d:destroyed@-1"}), Events());
    EXPECT_TRUE(root->Remove(root->GetItemAt(0), true));
    EXPECT_EQ((Lines{L"Remove"}), root->log);
    EXPECT_EQ(0, root->GetCount());

    // Delayed destroy: the manager deletes the children at its next
    // deferred-work message; RemoveAll empties the list first.
    Events().clear();
    for (CControlUI* kept : {b, c}) root->Add(kept);
    root->SetDelayedDestroy(true);
    root->RemoveAll();
    EXPECT_EQ(0, root->GetCount());
    EXPECT_TRUE(Events().empty()) << "not before the manager's deferred deletion";
    vexatest::PumpFor(50);
    EXPECT_EQ((Lines{L"b:destroyed@-2", L"c:destroyed@-2"}), Events()) << "handed to the manager, detached";

    // The container's own destruction deletes its children at once, delayed
    // destroy or not, each already out of the list.
    Events().clear();
    root->SetDelayedDestroy(false);
    auto* inner = new CContainerUI;
    inner->SetDelayedDestroy(true);
    inner->Add(new CTrackedUI(L"x"));
    inner->Add(new CTrackedUI(L"y"));
    root->Add(inner);
    EXPECT_TRUE(root->Remove(inner, false));
    EXPECT_EQ((Lines{L"x:destroyed@-1", L"y:destroyed@-1"}), Events());
}

// A child added to a hidden container reports hidden until the container is
// shown, without a further call; bound containers bind what they get.
TEST_F(ContainerWindow, HiddenContainerAndBinding)
{
    CTestWindow window;
    CContainerUI* panel = nullptr;
    window.build = [&](CWindowManagerUI&) {
        auto* root = new CContainerUI;
        panel = new CContainerUI;
        root->Add(panel);
        return root;
    };
    ASSERT_NE(nullptr, window.CreateAt(nullptr, L"hidden", WS_POPUP, 0, 0, 0, 100, 100));
    panel->SetVisible(false);
    auto* child = new CContainerUI;
    auto* grandchild = new CControlUI;
    grandchild->SetName(L"grandchild");
    child->Add(grandchild);
    EXPECT_EQ(nullptr, grandchild->GetManager()) << "an unbound container only lists";
    ASSERT_TRUE(panel->Add(child));
    EXPECT_EQ(&window.manager, grandchild->GetManager());
    EXPECT_EQ(panel, child->GetParent());
    EXPECT_EQ(grandchild, window.manager.FindControlByName(L"grandchild"));
    EXPECT_FALSE(child->IsVisible());
    EXPECT_FALSE(grandchild->IsVisible());
    panel->SetVisible(true);
    EXPECT_TRUE(child->IsVisible());
    EXPECT_TRUE(grandchild->IsVisible());
    panel->SetVisible(false);
    EXPECT_FALSE(grandchild->IsVisible());
    // A child's own hidden flag survives the parent being shown again.
    child->SetVisible(false);
    panel->SetVisible(true);
    EXPECT_FALSE(child->IsVisible());
    EXPECT_FALSE(grandchild->IsVisible());
}

// Each row applies an attribute list to a fresh container and reads back.
TEST(ContainerAttributes, Table)
{
    struct Row {
        const wchar_t* attributes;
        std::function<std::wstring(CContainerUI&)> get;
        const wchar_t* expected;
    };
    auto inset = [](CContainerUI& c) { return RectText(c.GetInset()); };
    auto aligns = [](CContainerUI& c) {
        return std::to_wstring(c.GetChildAlign()) + L"," + std::to_wstring(c.GetChildVAlign());
    };
    auto bars = [](CContainerUI& c) {
        std::wstring out = c.GetVerticalScrollBar() ? L"v" : L"-";
        out += c.GetHorizontalScrollBar() ? L"h" : L"-";
        if (c.GetVerticalScrollBar()) out += L" vw" + std::to_wstring(c.GetVerticalScrollBar()->GetFixedWidth());
        if (c.GetHorizontalScrollBar()) out += L" hh" + std::to_wstring(c.GetHorizontalScrollBar()->GetFixedHeight());
        return out;
    };
    const Row rows[] = {
        {L"inset=\"5\"", inset, L"5,0,0,0"},
        {L"inset=\"4,2,4,2\"", inset, L"4,2,4,2"},
        {L"inset=\"1,2\"", inset, L"1,2,0,0"},
        {L"childpadding=\"6\"", [](CContainerUI& c) { return std::to_wstring(c.GetChildPadding()); }, L"6"},
        {L"childpadding=\"-3\"", [](CContainerUI& c) { return std::to_wstring(c.GetChildPadding()); }, L"0"},
        {L"childalign=\"center\" childvalign=\"vcenter\"", aligns, L"1,4"},
        {L"childalign=\"right\" childvalign=\"bottom\"", aligns, L"2,8"},
        {L"childalign=\"right\" childalign=\"middle\" childvalign=\"Bottom\"", aligns, L"2,0"},
        {L"mousechild=\"false\"", [](CContainerUI& c) { return std::to_wstring(c.IsMouseChildEnabled()); }, L"0"},
        {L"mousechild=\"True\"", [](CContainerUI& c) { return std::to_wstring(c.IsMouseChildEnabled()); }, L"0"},
        {L"vscrollbar=\"true\"", bars, L"v- vw16"},
        {L"hscrollbar=\"true\"", bars, L"-h hh16"},
        {L"vscrollbar=\"true\" hscrollbar=\"true\" vscrollbar=\"false\"", bars, L"-h hh16"},
        {L"vscrollbar=\"TRUE\"", bars, L"--"},
        {L"name=\"box\"", [](CContainerUI& c) { return std::wstring(c.GetName().GetData()); }, L"box"},
    };
    for (const Row& row : rows) {
        CContainerUI c;
        c.ApplyAttributes(row.attributes);
        EXPECT_EQ(row.expected, row.get(c)) << row.attributes;
    }

    // A style applies only to a bar that exists at that moment. Its text
    // holds quotes, so it comes straight to SetAttribute, as the builder
    // gives an element's own attributes.
    CContainerUI before;
    before.SetAttribute(L"vscrollbarstyle", L"width=\"9\" linesize=\"3\"");
    before.SetAttribute(L"vscrollbar", L"true");
    EXPECT_EQ(16, before.GetVerticalScrollBar()->GetFixedWidth());
    CContainerUI after;
    after.SetAttribute(L"vscrollbar", L"true");
    after.SetAttribute(L"vscrollbarstyle", L"width=\"9\" linesize=\"3\"");
    after.SetAttribute(L"hscrollbarstyle", L"height=\"7\"");
    EXPECT_EQ(9, after.GetVerticalScrollBar()->GetFixedWidth());
    EXPECT_EQ(3, after.GetVerticalScrollBar()->GetLineSize());
    EXPECT_EQ(nullptr, after.GetHorizontalScrollBar());
}

// The plain arrangement: every child gets the client area clamped to its
// limits; a floating child is placed by its anchors in the whole rectangle.
TEST(ContainerArrange, ClientAreaLimitsAndFloatingAnchors)
{
    CContainerUI c;
    c.SetInset(RECT{10, 5, 10, 5});
    auto* fill = new CControlUI;
    auto* narrow = new CControlUI;
    narrow->SetMaxWidth(50);
    narrow->SetMinHeight(300);
    auto* floating = new CControlUI;
    floating->SetFloat(true);
    floating->SetFloatPercent(0.5, 0, 0.5, 0);
    floating->SetFloatOffset(-20, 10);
    floating->SetFixedWidth(40);
    floating->SetFixedHeight(30);
    auto* hidden = new CControlUI;
    hidden->SetVisible(false);
    for (CControlUI* child : {fill, narrow, floating, hidden}) c.Add(child);
    // Without a manager children are only listed; binding gives them their
    // parent, which floating placement is relative to.
    c.SetManager(nullptr, nullptr, false);
    c.Arrange(RECT{100, 50, 300, 150});
    EXPECT_EQ(L"110,55,290,145", RectText(fill->GetPos()));
    EXPECT_EQ(L"110,55,160,355", RectText(narrow->GetPos()));
    // Anchors (0.5, 0, 0.5, 0), offset (-20, 10), 40 x 30 in a 200-wide
    // container: (80, 10, 120, 40) relative to its top-left corner.
    EXPECT_EQ(L"80,10,120,40", RectText(floating->GetRelativePos()));
    EXPECT_EQ(L"180,60,220,90", RectText(floating->GetPos()));
    EXPECT_EQ(L"0,0,0,0", RectText(hidden->GetPos()));
    EXPECT_EQ(L"110,55,290,145", RectText(c.GetClientPos()));
    // Anchors cut toward zero: 0.333 of 200 is 66.
    floating->SetFloatPercent(0.333, 0.5, 0.999, 0.5);
    floating->SetFloatOffset(0, 0);
    floating->SetFixedWidth(0);
    floating->SetFixedHeight(0);
    c.Arrange(RECT{100, 50, 300, 150});
    EXPECT_EQ(L"66,50,199,50", RectText(floating->GetRelativePos()));
}

// Hit-testing reaches a child only where the point lies in the client area
// (floating children excepted), the bars before the children.
TEST(ContainerSearch, HitTestLimitedToClientArea)
{
    CContainerUI c;
    c.SetInset(RECT{10, 10, 10, 10});
    c.EnableScrollBar(true, false);
    auto* tall = new CControlUI;
    tall->SetMinHeight(200);
    tall->SetMinWidth(200);
    auto* corner = new CControlUI;
    corner->SetFloat(true);
    corner->SetFloatOffset(0, 0);
    corner->SetFixedWidth(10);
    corner->SetFixedHeight(10);
    c.Add(tall);
    c.Add(corner);
    c.SetManager(nullptr, nullptr, false);
    c.Arrange(RECT{0, 0, 100, 100});
    c.GetVerticalScrollBar()->Arrange(RECT{74, 10, 90, 90});
    ASSERT_EQ(L"10,10,74,90", RectText(c.GetClientPos()));
    ASSERT_EQ(L"10,10,210,210", RectText(tall->GetPos()));

    struct Row {
        POINT pt;
        CControlUI* expected;
    };
    CControlUI* bar = c.GetVerticalScrollBar();
    const Row rows[] = {
        {{50, 50}, tall}, {{50, 95}, &c}, {{95, 50}, &c}, {{80, 50}, bar}, {{5, 5}, corner}, {{150, 150}, nullptr},
    };
    for (const Row& row : rows) {
        POINT pt = row.pt;
        CControlUI* found =
            c.FindControl(CWindowManagerUI::HitTestVisitor, &pt, FindVisible | FindHitTest | FindTopFirst);
        EXPECT_EQ(row.expected, found) << row.pt.x << "," << row.pt.y;
    }
    // Without mouse-child the container answers for its children.
    c.SetMouseChildEnabled(false);
    POINT pt = {50, 50};
    EXPECT_EQ(&c, c.FindControl(CWindowManagerUI::HitTestVisitor, &pt, FindVisible | FindHitTest | FindTopFirst));
    // Without the mouse the container and its bars are skipped.
    c.SetMouseChildEnabled(true);
    c.SetMouseEnabled(false);
    EXPECT_FALSE(bar->IsMouseEnabled());
    pt = {80, 50};
    EXPECT_EQ(nullptr, c.FindControl(CWindowManagerUI::HitTestVisitor, &pt, FindVisible | FindHitTest | FindTopFirst));
}

// Painting on a 32-bit DIB: non-floating children stay inside the client
// area, a floating child may cover the inset, the bar is drawn over them.
TEST_F(ContainerWindow, PaintKeepsChildrenInTheClientArea)
{
    CTestWindow window;
    CContainerUI* box = nullptr;
    window.build = [&](CWindowManagerUI&) {
        box = new CContainerUI;
        box->SetBkColor(0xFFFFFFFF);
        box->SetInset(RECT{10, 10, 10, 10});
        auto* red = new CControlUI;
        red->SetBkColor(0xFFFF0000);
        red->SetMinHeight(300);
        box->Add(red);
        auto* blue = new CControlUI;
        blue->SetBkColor(0xFF0000FF);
        blue->SetFloat(true);
        blue->SetFixedWidth(8);
        blue->SetFixedHeight(8);
        box->Add(blue);
        box->EnableScrollBar(true, false);
        box->GetVerticalScrollBar()->SetThumbColor(0xFF00FF00);
        box->GetVerticalScrollBar()->SetBkColor(0xFF404040);
        return box;
    };
    ASSERT_NE(nullptr, window.CreateAt(nullptr, L"paint", WS_POPUP, 0, 0, 0, 100, 100));
    box->Arrange(RECT{0, 0, 100, 100});
    box->GetVerticalScrollBar()->SetScrollRange(0);
    box->GetVerticalScrollBar()->Arrange(RECT{74, 10, 90, 90});

    LPBYTE bits = nullptr;
    HDC hdc = ::CreateCompatibleDC(nullptr);
    HBITMAP bmp = CRenderer::CreateDibSection32(hdc, 100, 100, &bits);
    ASSERT_NE(nullptr, bmp);
    HGDIOBJ old = ::SelectObject(hdc, bmp);
    const RECT all = {0, 0, 100, 100};
    EXPECT_TRUE(box->PaintWithCover(hdc, all, nullptr));
    ::SelectObject(hdc, old);
    int w = 0, h = 0;
    const std::vector<DWORD> px = ReadPixels(bmp, w, h);
    ::DeleteObject(bmp);
    ::DeleteDC(hdc);
    auto at = [&](int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF; };
    EXPECT_EQ(0xFF0000u, at(40, 50)) << "child inside the client area";
    EXPECT_EQ(0xFFFFFFu, at(40, 95)) << "child cut at the bottom inset";
    EXPECT_EQ(0xFFFFFFu, at(95, 50)) << "right inset";
    EXPECT_EQ(0x0000FFu, at(4, 4)) << "floating child over the inset";
    EXPECT_EQ(0x00FF00u, at(80, 50)) << "thumb of the bar over the child area";
}

// Keys and wheel turns, routed by which bars are usable and where the mouse
// is; whatever is not used goes on to the parent.
TEST(ContainerInput, KeysAndWheelBetweenTheBars)
{
    struct Row {
        const char* what;
        bool vertical;
        bool horizontal;
        int type;
        WORD key;      // virtual key for KeyDown
        WPARAM wheel;  // 0 away from the user, 1 toward
        POINT pt;
        Lines expected;
        bool passed;  // reached the parent
    };
    const POINT inside = {50, 50};
    const POINT overH = {50, 95};
    const Row rows[] = {
        {"PageDown key, vertical", true, true, UIEVENT_KEYDOWN, VK_NEXT, 0, inside, {L"PageDown"}, false},
        {"PageUp key", true, false, UIEVENT_KEYDOWN, VK_PRIOR, 0, inside, {L"PageUp"}, false},
        {"End key", true, false, UIEVENT_KEYDOWN, VK_END, 0, inside, {L"ScrollToBottom"}, false},
        {"Home key", true, false, UIEVENT_KEYDOWN, VK_HOME, 0, inside, {L"ScrollToTop"}, false},
        {"Up key", true, false, UIEVENT_KEYDOWN, VK_UP, 0, inside, {L"LineUp"}, false},
        {"Down key", true, false, UIEVENT_KEYDOWN, VK_DOWN, 0, inside, {L"LineDown"}, false},
        {"Left key with a vertical bar", true, true, UIEVENT_KEYDOWN, VK_LEFT, 0, inside, {}, true},
        {"Right key with a vertical bar", true, true, UIEVENT_KEYDOWN, VK_RIGHT, 0, inside, {}, true},
        {"Left key, horizontal only", false, true, UIEVENT_KEYDOWN, VK_LEFT, 0, inside, {L"LineLeft"}, false},
        {"Right key, horizontal only", false, true, UIEVENT_KEYDOWN, VK_RIGHT, 0, inside, {L"LineRight"}, false},
        {"PageDown key, horizontal only", false, true, UIEVENT_KEYDOWN, VK_NEXT, 0, inside, {L"PageRight"}, false},
        {"PageUp key, horizontal only", false, true, UIEVENT_KEYDOWN, VK_PRIOR, 0, inside, {L"PageLeft"}, false},
        {"End key, horizontal only", false, true, UIEVENT_KEYDOWN, VK_END, 0, inside, {L"EndRight"}, false},
        {"Home key, horizontal only", false, true, UIEVENT_KEYDOWN, VK_HOME, 0, inside, {L"HomeLeft"}, false},
        {"Down key, horizontal only", false, true, UIEVENT_KEYDOWN, VK_DOWN, 0, inside, {}, true},
        {"Down key, no bar", false, false, UIEVENT_KEYDOWN, VK_DOWN, 0, inside, {}, true},
        {"wheel toward the user", true, true, UIEVENT_SCROLLWHEEL, 0, 1, inside, {L"LineDown"}, false},
        {"wheel away", true, true, UIEVENT_SCROLLWHEEL, 0, 0, inside, {L"LineUp"}, false},
        {"wheel over the horizontal bar", true, true, UIEVENT_SCROLLWHEEL, 0, 1, overH, {L"LineRight"}, false},
        {"wheel away over the horizontal bar", true, true, UIEVENT_SCROLLWHEEL, 0, 0, overH, {L"LineLeft"}, false},
        {"wheel, horizontal only", false, true, UIEVENT_SCROLLWHEEL, 0, 1, inside, {L"LineRight"}, false},
        {"wheel, no bar", false, false, UIEVENT_SCROLLWHEEL, 0, 1, inside, {}, true},
        {"wheel with another low word", true, true, UIEVENT_SCROLLWHEEL, 0, 2, inside, {}, true},
    };
    for (const Row& row : rows) {
        CEventSinkUI parent;
        auto* c = new CLoggingContainerUI;
        parent.Add(c);
        parent.SetManager(nullptr, nullptr, false);
        c->EnableScrollBar(true, true);
        c->Arrange(RECT{0, 0, 100, 100});
        c->GetVerticalScrollBar()->Arrange(RECT{84, 0, 100, 84});
        c->GetHorizontalScrollBar()->Arrange(RECT{0, 84, 84, 100});
        c->GetVerticalScrollBar()->SetVisible(row.vertical);
        c->GetHorizontalScrollBar()->SetVisible(row.horizontal);
        TUIEvent event = {};
        event.Type = row.type;
        event.chKey = row.key;
        event.wParam = row.wheel;
        event.ptMouse = row.pt;
        c->HandleEvent(event);
        EXPECT_EQ(row.expected, c->log) << row.what;
        EXPECT_EQ(row.passed ? 1u : 0u, parent.passed.size()) << row.what;
    }

    // A disabled bar is not usable; a container without the keyboard keeps
    // no keys; without the mouse its wheel goes straight to the parent.
    CEventSinkUI parent;
    auto* c = new CLoggingContainerUI;
    parent.Add(c);
    parent.SetManager(nullptr, nullptr, false);
    c->EnableScrollBar(true, false);
    c->GetVerticalScrollBar()->SetEnabled(false);
    TUIEvent down = {};
    down.Type = UIEVENT_KEYDOWN;
    down.chKey = VK_DOWN;
    c->HandleEvent(down);
    c->GetVerticalScrollBar()->SetEnabled(true);
    c->SetKeyboardEnabled(false);
    c->HandleEvent(down);
    c->SetMouseEnabled(false);
    TUIEvent wheel = {};
    wheel.Type = UIEVENT_SCROLLWHEEL;
    wheel.wParam = 1;
    c->HandleEvent(wheel);
    EXPECT_TRUE(c->log.empty());
    EXPECT_EQ((std::vector<int>{UIEVENT_KEYDOWN, UIEVENT_KEYDOWN, UIEVENT_SCROLLWHEEL}), parent.passed);
}
