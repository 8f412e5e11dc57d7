// The control base: defaults, the attribute table, tree search, layout
// arithmetic, the event path, names, covers and destruction.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ControlTestTree.h"
#include "tests/ui/controls/FreedMemoryPoison.h"

using namespace VexaUI;
using controltest::CTestParent;

namespace {

// Joins the values with commas, so a whole rectangle is compared in one check and a failure prints
// all its numbers. An empty list gives an empty string.
std::wstring Ints(std::initializer_list<long long> values)
{
    std::wstring out;
    for (long long v : values) {
        if (!out.empty()) out += L',';
        out += std::to_wstring(v);
    }
    return out;
}

// Pads to eight lower-case digits, so expected colours in the tables must be written in that form,
// alpha included.
std::wstring Hex(DWORD v)
{
    wchar_t buf[16];
    std::swprintf(buf, 16, L"%08x", unsigned(v));
    return buf;
}

// %g drops trailing zeros, so a half prints as 0.5 and a zero as 0.
std::wstring Fractions(const TPercentInfo& p)
{
    wchar_t buf[64];
    std::swprintf(buf, 64, L"%g,%g,%g,%g", p.left, p.top, p.right, p.bottom);
    return buf;
}

// A std::wstring must not be built from a null pointer, so a missing attribute gets a visible text
// of its own.
std::wstring Text(LPCWSTR s)
{
    return s ? s : L"(null)";
}

}  // namespace

TEST(ControlBase, NewControlDefaults)
{
    // The control has neither parent nor manager, so the values below come from construction
    // alone.
    CControlUI c;
    EXPECT_TRUE(c.IsVisible());
    EXPECT_TRUE(c.IsEnabled());
    EXPECT_TRUE(c.IsMouseEnabled());
    EXPECT_TRUE(c.IsKeyboardEnabled());
    EXPECT_FALSE(c.IsFloat());
    EXPECT_FALSE(c.IsFocused());
    EXPECT_EQ(9999, c.GetMaxWidth());
    EXPECT_EQ(9999, c.GetMaxHeight());
    EXPECT_EQ(300, c.GetToolTipWidth());
    EXPECT_TRUE(c.IsLayoutNeeded());
    EXPECT_STREQ(L"Control", c.GetTypeName());
    // Without a name set, the type name finds the control itself, and the next check shows that
    // the case must match.
    EXPECT_EQ(&c, c.QueryByName(L"Control"));
    EXPECT_EQ(nullptr, c.QueryByName(L"control"));
}

// Each row applies an attribute list (as the builder stores defaults) and
// reads one property back.
TEST(ControlBase, AttributeTable)
{
    struct Row {
        const wchar_t* attributes;
        std::function<std::wstring(CControlUI&)> get;
        const wchar_t* expected;
    };
    // GetFixedXY returns a size whose cx holds the left and cy the top offset. The output order is
    // left, top, width, height.
    auto fixed = [](CControlUI& c) {
        return Ints({c.GetFixedXY().cx, c.GetFixedXY().cy, c.GetFixedWidth(), c.GetFixedHeight()});
    };
    auto padding = [](CControlUI& c) {
        RECT r = c.GetPadding();
        return Ints({r.left, r.top, r.right, r.bottom});
    };
    auto borders = [](CControlUI& c) {
        RECT r = c.GetBorderSizes();
        return Ints({r.left, r.top, r.right, r.bottom});
    };
    auto round = [](CControlUI& c) { return Ints({c.GetBorderRound().cx, c.GetBorderRound().cy}); };
    auto floating = [](CControlUI& c) {
        return Fractions(c.GetFloatPercent()) + (c.IsFloat() ? L" float" : L" fixed");
    };
    // The pos attribute gives edges, while fixed prints sizes: 10,20,110,70 becomes 10,20 with
    // width 110 - 10 = 100 and height 70 - 20 = 50. Attributes apply from left to right, so a
    // repeated name shows what a later value does: width -1 leaves the earlier 30 in place. A
    // maximum below the minimum is raised to it, hence 80 for the pair 80 and 50.
    const Row rows[] = {
        {L"pos=\"10,20,110,70\"", fixed, L"10,20,100,50"},
        {L"pos=\"10,20\"", fixed, L"10,20,0,0"},
        {L"pos=\"\"", fixed, L"0,0,0,0"},
        {L"padding=\"1,2,3,4\"", padding, L"1,2,3,4"},
        {L"padding=\"5\"", padding, L"5,0,0,0"},
        {L"bkcolor=\"#FF00FF00\"", [](CControlUI& c) { return Hex(c.GetBkColor()); }, L"ff00ff00"},
        {L"bkcolor1=\"FF00FF00\"", [](CControlUI& c) { return Hex(c.GetBkColor()); }, L"ff00ff00"},
        {L"bkcolor=\" #FF00FF00\"", [](CControlUI& c) { return Hex(c.GetBkColor()); }, L"ff00ff00"},
        {L"bkcolor2=\"#80123456\"", [](CControlUI& c) { return Hex(c.GetBkColor2()); }, L"80123456"},
        {L"bkcolor3=\"#FF0000FF\"", [](CControlUI& c) { return Hex(c.GetBkColor3()); }, L"ff0000ff"},
        {L"bordercolor=\"#FFABCDEF\"", [](CControlUI& c) { return Hex(c.GetBorderColor()); }, L"ffabcdef"},
        {L"focusbordercolor=\"FF010203\"", [](CControlUI& c) { return Hex(c.GetFocusBorderColor()); }, L"ff010203"},
        {L"colorhsl=\"true\"", [](CControlUI& c) { return std::wstring(c.IsColorHsl() ? L"on" : L"off"); }, L"on"},
        {L"bordersize=\"2\"", borders, L"2,2,2,2"},
        {L"bordersize=\"1,0,1,0\"", borders, L"1,0,1,0"},
        {L"bordersize=\"1,0\"", borders, L"1,0,0,0"},
        {L"borderstyle=\"1\"", [](CControlUI& c) { return Ints({c.GetBorderStyle()}); }, L"1"},
        {L"borderround=\"5\"", round, L"5,0"},
        {L"borderround=\"4,6\"", round, L"4,6"},
        {L"width=\"30\" height=\"40\"", fixed, L"0,0,30,40"},
        {L"width=\"30\" width=\"-1\"", fixed, L"0,0,30,0"},
        {L"width=\"\"", fixed, L"0,0,0,0"},
        {L"minwidth=\"80\" maxwidth=\"50\"", [](CControlUI& c) { return Ints({c.GetMaxWidth()}); }, L"80"},
        {L"minheight=\"-1\" maxheight=\"20\"",
         [](CControlUI& c) {
             // The negative minimum comes out as 0 and so does not disturb the maximum of 20.
             return Ints({c.GetMinHeight(), c.GetMaxHeight()});
         },
         L"0,20"},
        {L"name=\"ok\" text=\"Go\" userdata=\"u\"",
         [](CControlUI& c) {
             return std::wstring(c.GetName().GetData()) + L"|" + c.GetText().GetData() + L"|" +
                    c.GetUserData().GetData();
         },
         L"ok|Go|u"},
        {L"tooltip=\"a<n>b<n>c\"", [](CControlUI& c) { return std::wstring(c.GetToolTip().GetData()); },
         L"a\r\nb\r\nc"},
        {L"tag=\"42\"", [](CControlUI& c) { return Ints({(long long)c.GetTag()}); }, L"42"},
        {L"shortcut=\"xyz\"", [](CControlUI& c) { return std::wstring(1, c.GetShortcut()); }, L"x"},
        {L"menu=\"true\"", [](CControlUI& c) { return Ints({c.IsContextMenuUsed()}); }, L"1"},
        {L"enabled=\"false\" mouse=\"0\" keyboard=\"true\"",
         [](CControlUI& c) {
             // Here mouse="0" counts as false. The keyboard reads as off although it was set to
             // true, because the control is disabled.
             return Ints({c.IsEnabled(), c.IsMouseEnabled(), c.IsKeyboardEnabled()});
         },
         L"0,0,0"},
        {L"keyboard=\"false\"",
         [](CControlUI& c) {
             // The dependence runs one way: switching the keyboard off leaves the control enabled.
             return Ints({c.IsEnabled(), c.IsKeyboardEnabled()});
         },
         L"1,0"},
        {L"keyboard=\"false\" keyboard=\"true\"",
         [](CControlUI& c) {
             return Ints({c.IsEnabled(), c.IsKeyboardEnabled()});
         },
         L"1,1"},
        {L"keyboard=\"TRUE\"", [](CControlUI& c) { return Ints({c.IsKeyboardEnabled()}); }, L"0"},
        {L"visible=\"TRUE\"", [](CControlUI& c) { return Ints({c.IsVisible()}); }, L"0"},
        {L"visible=\"false\" visible=\"true\"", [](CControlUI& c) { return Ints({c.IsVisible()}); }, L"1"},
        {L"float=\"0.5,0,0.5,0\"", floating, L"0.5,0,0.5,0 float"},
        {L"float=\"0.5,0\"", floating, L"0.5,0,0,0 float"},
        {L"float=\"true\"", floating, L"0,0,0,0 float"},
        {L"float=\"1\"", floating, L"0,0,0,0 fixed"},
        {L"autocalwidth=\"TRUE\" AutoCalHeight=\"True\"",
         [](CControlUI& c) {
             // These two accept true in any case, as does the second attribute's name, whereas
             // keyboard and visible above treat TRUE as false.
             return Ints({c.IsAutoCalcWidth(), c.IsAutoCalcHeight()});
         },
         L"1,1"},
        {L"virtualwnd=\"page\"", [](CControlUI& c) { return std::wstring(c.GetVirtualWnd().GetData()); }, L"page"},
        {L"foo=\"1\" foo=\"2\"", [](CControlUI& c) { return Text(c.GetCustomAttribute(L"foo")); }, L"1"},
        {L"bar=\"\"", [](CControlUI& c) { return Text(c.GetCustomAttribute(L"bar")); }, L"(null)"},
        // Two spaces: the second name begins with a space and is nobody's.
        {L"width=\"5\"  height=\"6\"",
         [fixed](CControlUI& c) { return fixed(c) + L"|" + Text(c.GetCustomAttribute(L" height")); }, L"0,0,5,0|6"},
        {L"width=\"5\" height=6", fixed, L"0,0,5,0"},
        {L"width=\"5\",height=\"6\"", fixed, L"0,0,5,0"},
    };
    // Each row gets a fresh control, so no attribute carries over and rows can be added or moved
    // freely.
    for (const Row& row : rows) {
        CControlUI c;
        c.ApplyAttributes(row.attributes);
        EXPECT_EQ(row.expected, row.get(c)) << row.attributes;
    }
}

namespace {

// Holds the controls in the order the search asked about them. It must be cleared before each
// search.
std::vector<CControlUI*> g_visited;
// The control that Record accepts. While it is null no control matches, so a search walks
// everything its flags allow.
CControlUI* g_answer = nullptr;
// Makes Record answer for this control too; under FindUpdateTest such an answer skips the control
// instead of ending the search.
CControlUI* g_skipByUpdateTest = nullptr;

// Notes the control before deciding, so the one that ends a search is also in the list. The data
// pointer is ignored; the hit-test rows pass their point for FindControl's own use.
CControlUI* Record(CControlUI* control, void*)
{
    g_visited.push_back(control);
    if (control == g_skipByUpdateTest) return control;
    return control == g_answer ? control : nullptr;
}

}  // namespace

TEST(ControlBase, FindControlFlagsAndOrder)
{
    // root (0,0,100,100) with children a, b, c side by side; a has a cover.
    auto* root = new CTestParent;
    auto* a = new CControlUI;
    auto* b = new CControlUI;
    auto* c = new CControlUI;
    auto* cover = new CControlUI;
    root->Add(a);
    root->Add(b);
    root->Add(c);
    a->SetCover(cover);
    // No manager is attached in this test, and each control gets its rectangle by hand. The cover
    // has the same rectangle as a, so inA hits both.
    root->Arrange(RECT{0, 0, 100, 100});
    a->Arrange(RECT{0, 0, 30, 100});
    b->Arrange(RECT{30, 0, 60, 100});
    c->Arrange(RECT{60, 0, 100, 100});
    cover->Arrange(RECT{0, 0, 30, 100});
    POINT inA = {10, 10};
    POINT inB = {40, 10};

    struct Row {
        const char* what;
        std::function<void()> setUp;
        UINT flags;
        void* data;
        std::vector<CControlUI*> expected;
    };
    // By default the children come in the order they were added, each cover just before its
    // control, and the root last. FindSelfFirst puts a control before its cover and children.
    // FindTopFirst reverses the children, but the cover still comes before a.
    const Row rows[] = {
        {"self last", [] {}, 0, nullptr, {cover, a, b, c, root}},
        {"self first", [] {}, FindSelfFirst, nullptr, {root, a, cover, b, c}},
        {"top first", [] {}, FindTopFirst, nullptr, {c, b, cover, a, root}},
        {"invisible skipped with its cover", [&] { a->SetVisible(false); }, FindVisible, nullptr, {b, c, root}},
        {"disabled skipped", [&] { b->SetEnabled(false); }, FindEnabled, nullptr, {cover, a, c, root}},
        {"hit test", [] {}, FindHitTest, &inB, {b, root}},
        {"not mouse enabled: cover still searched",
         [&] { a->SetMouseEnabled(false); },
         FindHitTest,
         &inA,
         {cover, root}},
        {"update test skips a control that answers",
         [&] { g_skipByUpdateTest = b; },
         FindUpdateTest,
         nullptr,
         {root, a, cover, cover, a, b, c, c, root}},
    };
    for (const Row& row : rows) {
        // The rows share one tree, so whatever an earlier setUp changed is put back first. A new
        // setUp that touches another property needs its own reset here.
        a->SetVisible(true);
        b->SetEnabled(true);
        a->SetMouseEnabled(true);
        g_skipByUpdateTest = nullptr;
        row.setUp();
        g_visited.clear();
        g_answer = nullptr;
        // Null is right for the update-test row too: the answer for b skips b and does not become
        // the result.
        EXPECT_EQ(nullptr, root->FindControl(Record, row.data, row.flags)) << row.what;
        EXPECT_EQ(row.expected, g_visited) << row.what;
    }

    // The first answer ends the search.
    g_visited.clear();
    g_skipByUpdateTest = nullptr;
    g_answer = b;
    // The walk stops at b, so neither c nor root is asked.
    EXPECT_EQ(b, root->FindControl(Record, nullptr, 0));
    EXPECT_EQ((std::vector<CControlUI*>{cover, a, b}), g_visited);
    // No manager was given this root, so the test destroys it itself.
    root->Destroy();
}

TEST(ControlBase, ArrangeFloatingAndCoverArithmetic)
{
    CWindowManagerUI manager;
    auto* root = new CTestParent;
    auto* child = new CControlUI;
    root->Add(child);
    manager.AttachRoot(root);
    root->Arrange(RECT{100, 50, 300, 250});

    // Floating without anchors: relative to the parent.
    child->SetFloat(true);
    // The parent starts at 100,50, so 10,10,60,30 lands at 110,60,160,80. The fixed values keep
    // the offsets within the parent, with size 50 x 20.
    child->Arrange(RECT{10, 10, 60, 30});
    RECT pos = child->GetPos();
    EXPECT_EQ(Ints({110, 60, 160, 80}), Ints({pos.left, pos.top, pos.right, pos.bottom}));
    EXPECT_EQ(Ints({10, 10, 50, 20}),
              Ints({child->GetFixedXY().cx, child->GetFixedXY().cy, child->GetFixedWidth(), child->GetFixedHeight()}));

    // With anchors at half the parent's width (200): the fixed values are
    // taken back from the anchor point.
    child->SetFloatPercent(0.5, 0, 0.5, 0.25);
    // The parent is 200 x 200, so the anchors are left 100, top 0, right 100 and bottom 50. The
    // offsets are 110 - 100 = 10 and 10 - 0 = 10. The width is (160 - 100) - 10 = 50, and the
    // height is (60 - 50) - 10 = 0.
    child->Arrange(RECT{110, 10, 160, 60});
    EXPECT_EQ(Ints({10, 10, 50, 0}),
              Ints({child->GetFixedXY().cx, child->GetFixedXY().cy, child->GetFixedWidth(), child->GetFixedHeight()}));

    // A reversed rectangle collapses to zero size.
    child->SetFloat(false);
    // Right 20 and bottom 30 lie before left 40 and top 40, so both are moved up to 40; the left
    // top corner stays.
    child->Arrange(RECT{40, 40, 20, 30});
    pos = child->GetPos();
    EXPECT_EQ(Ints({40, 40, 40, 40}), Ints({pos.left, pos.top, pos.right, pos.bottom}));
    EXPECT_FALSE(child->IsLayoutNeeded());

    // A cover that does not float: width and height clamped to its minimum,
    // then to its maximum.
    auto* cover = new CControlUI;
    cover->SetMinWidth(20);
    cover->SetMaxWidth(60);
    cover->SetMinHeight(30);
    child->SetCover(cover);
    // SetCover hands over parent and manager at once, before the next arrangement.
    EXPECT_EQ(child, cover->GetParent());
    EXPECT_EQ(&manager, cover->GetManager());
    struct CoverRow {
        RECT rc;
        RECT expected;
    };
    // The first row caps the width at 60 and leaves the height at 100. In the second, 5 x 5 grows
    // to the minimum of 20 x 30, so the edges become 5 + 20 = 25 and 5 + 30 = 35.
    const CoverRow coverRows[] = {
        {{0, 0, 100, 100}, {0, 0, 60, 100}},
        {{5, 5, 10, 10}, {5, 5, 25, 35}},
    };
    for (const CoverRow& row : coverRows) {
        // With false the call does not invalidate. That matters here, as these rectangles lie
        // outside the root's 100,50,300,250, and an invalidation with nothing visible would end
        // the call before the cover is placed.
        child->Arrange(row.rc, false);
        pos = cover->GetPos();
        EXPECT_EQ(Ints({row.expected.left, row.expected.top, row.expected.right, row.expected.bottom}),
                  Ints({pos.left, pos.top, pos.right, pos.bottom}));
    }

    // A floating cover is anchored in its control: the centre of a 100 x 100
    // control, offset -10, -10, 20 x 20.
    auto* floating = new CControlUI;
    // The anchor is the centre of 100,100,200,200, that is 150,150. Adding -10 and 10 gives 140 to
    // 160 on both axes.
    floating->ApplyAttributes(L"float=\"0.5,0.5,0.5,0.5\" pos=\"-10,-10,10,10\"");
    child->SetCover(floating);
    child->Arrange(RECT{100, 100, 200, 200}, false);
    pos = floating->GetPos();
    EXPECT_EQ(Ints({140, 140, 160, 160}), Ints({pos.left, pos.top, pos.right, pos.bottom}));

    // Invalidation that finds nothing visible ends the call before the cover.
    child->Arrange(RECT{400, 400, 500, 500}, false);
    // This call invalidates by default, and neither the old nor the new rectangle meets the root.
    // The cover therefore stays at 450 - 10 to 450 + 10 from the call before, instead of moving to
    // 640 to 660.
    child->Arrange(RECT{600, 600, 700, 700});
    pos = floating->GetPos();
    EXPECT_EQ(Ints({440, 440, 460, 460}), Ints({pos.left, pos.top, pos.right, pos.bottom}));

    // A hidden control's cover is hidden with it.
    child->SetVisible(false);
    EXPECT_FALSE(floating->IsVisible());
    child->SetVisible(true);
    EXPECT_TRUE(floating->IsVisible());
}

namespace {

// Counts handler runs; each part of the test sets it to 0 first.
int g_sizeCalls = 0;

// Size handlers receive the control itself. The nested Arrange sets yet another size, so if it ran
// the handlers again the recursion would have no end.
bool ReArrangeOnSize(void* param)
{
    ++g_sizeCalls;
    auto* control = static_cast<CControlUI*>(param);
    control->Arrange(RECT{0, 0, 5, 5});
    return true;
}

std::vector<std::wstring> g_notes;

// Formats a notification as type, wParam in decimal and lParam in hex, parted by colons. The
// expected notes must be built with the same format.
bool RecordNote(void* param)
{
    auto* msg = static_cast<TNotifyMsg*>(param);
    wchar_t buf[128];
    std::swprintf(buf, 128, L"%ls:%llu:%llx", msg->sType.GetData(), (unsigned long long)msg->wParam,
                  (unsigned long long)msg->lParam);
    g_notes.push_back(buf);
    return true;
}

// Answering false ends the event at its target: the control does not handle it and the parent does
// not see it.
bool Swallow(void*)
{
    return false;
}

}  // namespace

TEST(ControlBase, SizeHandlersRunOnceWhenTheyReArrange)
{
    CWindowManagerUI manager;
    auto* root = new CTestParent;
    manager.AttachRoot(root);
    root->SizeHandlers += MakeStaticDelegate(ReArrangeOnSize);
    g_sizeCalls = 0;
    root->Arrange(RECT{0, 0, 50, 50});
    // The handler's own Arrange does not count as a second run.
    EXPECT_EQ(1, g_sizeCalls);

    // Without a manager nothing past the rectangle happens.
    CControlUI loose;
    loose.SizeHandlers += MakeStaticDelegate(ReArrangeOnSize);
    g_sizeCalls = 0;
    loose.Arrange(RECT{0, 0, 10, 10});
    EXPECT_EQ(0, g_sizeCalls);
    // The flag stays set because an arrangement without a manager does not finish the layout,
    // unlike the managed control in the arithmetic test.
    EXPECT_TRUE(loose.IsLayoutNeeded());
}

TEST(ControlBase, EventRoutingAndSwallowing)
{
    CWindowManagerUI manager;
    auto* root = new CTestParent;
    auto* child = new CControlUI;
    root->Add(child);
    manager.AttachRoot(root);
    child->NotifyHandlers += MakeStaticDelegate(RecordNote);

    // An event either travels to the parent, which logs its type in received, or turns into a
    // notification, or stays with the control. The two vectors tell these outcomes apart; both are
    // empty when it is swallowed or simply stays.
    struct Row {
        const char* what;
        int type;
        bool menu;
        bool swallow;
        std::vector<int> parentGets;
        std::vector<std::wstring> notes;
    };
    // The child's address serves as lParam, so the notes prove that the value arrives unchanged.
    // It differs from run to run, which is why the expected texts are formatted here and not
    // written as literals.
    const LPARAM pointer = reinterpret_cast<LPARAM>(child);
    wchar_t menuNote[64];
    std::swprintf(menuNote, 64, L"menu:7:%llx", (unsigned long long)pointer);
    wchar_t timerNote[64];
    std::swprintf(timerNote, 64, L"timer:7:%llx", (unsigned long long)pointer);
    const Row rows[] = {
        {"button bubbles", UIEVENT_BUTTONDOWN, false, false, {UIEVENT_BUTTONDOWN}, {}},
        {"wheel bubbles", UIEVENT_SCROLLWHEEL, false, false, {UIEVENT_SCROLLWHEEL}, {}},
        {"handler swallows", UIEVENT_BUTTONDOWN, false, true, {}, {}},
        {"timer notifies, stays", UIEVENT_TIMER, false, false, {}, {timerNote}},
        {"context menu without menu bubbles", UIEVENT_CONTEXTMENU, false, false, {UIEVENT_CONTEXTMENU}, {}},
        {"context menu with menu notifies", UIEVENT_CONTEXTMENU, true, false, {}, {menuNote}},
        {"cursor stays", UIEVENT_SETCURSOR, false, false, {}, {}},
    };
    for (const Row& row : rows) {
        // Set for each row, since the child is shared and the context menu rows differ in just
        // this flag.
        child->SetContextMenuUsed(row.menu);
        root->received.clear();
        g_notes.clear();
        auto* target = child;
        CControlUI* swallowing = nullptr;
        if (row.swallow) {
            // The swallowing handler goes on a control of its own. On the shared child it would
            // also stop the events of all later rows.
            swallowing = new CControlUI;
            root->Add(swallowing);
            swallowing->EventHandlers += MakeStaticDelegate(Swallow);
            target = swallowing;
        }
        TUIEvent event = {};
        event.Type = row.type;
        event.pSender = target;
        event.wParam = 7;
        event.lParam = pointer;
        target->DispatchEvent(event);
        EXPECT_EQ(row.parentGets, root->received) << row.what;
        EXPECT_EQ(row.notes, g_notes) << row.what;
    }

    // Focus events set and clear the flag without travelling.
    root->received.clear();
    // The control's flag and the manager's focus pointer must change together, so both are checked
    // here and again after hiding.
    child->SetFocus();
    EXPECT_TRUE(child->IsFocused());
    EXPECT_EQ(child, manager.GetFocus());
    // Hiding the focused control drops the window's focus.
    child->SetVisible(false);
    EXPECT_EQ(nullptr, manager.GetFocus());
    EXPECT_FALSE(child->IsFocused());
    EXPECT_TRUE(root->received.empty());
}

namespace {

// Takes a control out of its test parent and destroys it.
void DestroyInParent(CControlUI* control)
{
    // The control leaves its parent first, so the parent keeps no pointer to a destroyed child.
    // The cast holds because these tests put their controls into a CTestParent.
    static_cast<CTestParent*>(control->GetParent())->Remove(control);
    control->Destroy();
}

bool DestroySizedControl(void* param)
{
    // The parameter of a size handler is the control, whereas an event handler gets the event and
    // finds the control in pSender. Returning true afterwards asks the caller to go on, which is
    // the case under test.
    DestroyInParent(static_cast<CControlUI*>(param));
    return true;
}

bool DestroyEventTarget(void* param)
{
    DestroyInParent(static_cast<TUIEvent*>(param)->pSender);
    return true;
}

}  // namespace

// A size or event handler that destroys its own control, answering "go on":
// the control's arrangement and its event path end there (before, the
// arrangement went on with the freed control's flags, parent and cover, and
// the event went on to the freed control's HandleEvent).
TEST(ControlBase, HandlersThatDestroyTheirControl)
{
    struct TRow {
        const char* what;
        bool size;
    };
    const TRow rows[] = {{"a size handler", true}, {"an event handler", false}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        // Declared before the manager, so it is destroyed after it and covers the manager's
        // teardown as well.
        poisontest::TFreedMemoryPoison poison;
        CWindowManagerUI manager;
        auto* root = new CTestParent;
        auto* child = new CControlUI;
        child->SetName(L"child");
        root->Add(child);
        manager.AttachRoot(root);
        root->Arrange(RECT{0, 0, 100, 100});
        // Proves that the name was registered, without which the null result after the destruction
        // would mean nothing.
        ASSERT_EQ(child, manager.FindControlByName(L"child"));
        if (row.size) {
            child->SizeHandlers += MakeStaticDelegate(DestroySizedControl);
            // The rectangle has a new size, so the size handler runs and destroys the child inside
            // this call. From here on the child pointer must not be used.
            child->Arrange(RECT{10, 10, 60, 60});
        } else {
            child->EventHandlers += MakeStaticDelegate(DestroyEventTarget);
            TUIEvent event = {};
            // A button press normally bubbles to the parent, so an empty received list shows that
            // the path really ended.
            event.Type = UIEVENT_BUTTONDOWN;
            event.pSender = child;
            child->DispatchEvent(event);
        }
        EXPECT_LT(0, poisontest::TFreedMemoryPoison::Poisoned()) << "the child is gone";
        // Asks the manager by name, because the child itself can no longer be asked.
        EXPECT_EQ(nullptr, manager.FindControlByName(L"child"));
        EXPECT_TRUE(root->received.empty()) << "nothing bubbled up from the destroyed control";
    }
}

TEST(ControlBase, NamesCoversAndVirtualWindowsWithoutAndWithManager)
{
    // Without a manager the builder's calls store and dereference nothing.
    auto* page = new CTestParent;
    auto* inner = new CControlUI;
    page->Add(inner);
    page->SetVirtualWnd(L"page");
    // The inner control has no virtual window of its own yet and reports its parent's.
    EXPECT_STREQ(L"page", inner->GetVirtualWnd().GetData());
    inner->SetName(L"inner");
    EXPECT_STREQ(L"inner", inner->GetName().GetData());
    auto* cover = new CControlUI;
    // Static, so that the lambda below can reach it without a capture. It is set to 0 separately
    // because a repeated run in the same process would find the old count.
    static int inits;
    inits = 0;
    cover->InitHandlers += MakeStaticDelegate([](void*) {
        ++inits;
        return true;
    });
    inner->SetCover(cover);
    EXPECT_EQ(inner, cover->GetParent());
    EXPECT_EQ(nullptr, cover->GetManager());
    // Setting the cover initialises it once, even though there is no manager yet.
    EXPECT_EQ(1, inits);

    // Bound to a manager: names are registered, renamed and refused when taken.
    CWindowManagerUI manager;
    // Attaching the root registers names that were set earlier and passes the manager down to the
    // children and their covers.
    manager.AttachRoot(page);
    EXPECT_EQ(inner, manager.FindControlByName(L"inner"));
    EXPECT_EQ(&manager, cover->GetManager());
    inner->SetName(L"renamed");
    EXPECT_STREQ(L"renamed", inner->GetName().GetData());
    EXPECT_EQ(inner, manager.FindControlByName(L"renamed"));
    EXPECT_EQ(nullptr, manager.FindControlByName(L"inner"));
    // The name belongs to inner, so the cover is refused and stays unnamed; the holder is not
    // replaced.
    cover->SetName(L"renamed");
    EXPECT_TRUE(cover->GetName().IsEmpty());
    // The page's virtual window was set without a manager and has not switched this on. Setting
    // one on a bound control does.
    EXPECT_TRUE(manager.IsVirtualWindowNamesEnabled() == false);
    inner->SetVirtualWnd(L"own");
    EXPECT_TRUE(manager.IsVirtualWindowNamesEnabled());
    // A control's own virtual window comes before the one it had from its parent.
    EXPECT_STREQ(L"own", inner->GetVirtualWnd().GetData());
}

namespace {

// Keeps names, not pointers, as the controls are gone by the time the list is compared.
std::vector<std::wstring> g_destroyed;

// Reads the name inside the handler, so destroy handlers must run while the control's name is
// still intact.
bool RecordDestroy(void* param)
{
    g_destroyed.push_back(static_cast<CControlUI*>(param)->GetName().GetData());
    return true;
}

}  // namespace

TEST(ControlBase, DestroyOrderAndForgetting)
{
    CWindowManagerUI manager;
    auto* root = new CTestParent;
    auto* child = new CControlUI;
    auto* cover = new CControlUI;
    root->Add(child);
    manager.AttachRoot(root);
    // The child is already bound to the manager and registers its name at once. The cover is named
    // while unbound and gets registered through SetCover.
    child->SetName(L"child");
    cover->SetName(L"cover");
    child->SetCover(cover);
    EXPECT_EQ(cover, manager.FindControlByName(L"cover"));
    child->DestroyHandlers += MakeStaticDelegate(RecordDestroy);
    cover->DestroyHandlers += MakeStaticDelegate(RecordDestroy);
    child->AddCustomAttribute(L"x", L"y");
    // The listener entry and the focus are two more places where the manager holds the child's
    // address; neither may outlive it.
    manager.AddMouseLeaveListener(child);
    child->SetFocus();
    g_destroyed.clear();
    // The child is taken out first, so that the root does not hold a destroyed control.
    root->Remove(child);
    child->Destroy();
    // The cover goes before the control that carries it.
    EXPECT_EQ((std::vector<std::wstring>{L"cover", L"child"}), g_destroyed);
    EXPECT_EQ(nullptr, manager.FindControlByName(L"child"));
    EXPECT_EQ(nullptr, manager.FindControlByName(L"cover"));
    EXPECT_EQ(nullptr, manager.GetFocus());
    // False means there was no entry left to remove.
    EXPECT_FALSE(manager.RemoveMouseLeaveListener(child));
}

// Invalidation is clipped by every ancestor and reaches the window; hidden
// controls invalidate nothing.
TEST(ControlBase, InvalidationClippedByAncestors)
{
    // A real window is needed because the test reads the result from the update region that
    // Windows keeps for it. A plain popup has no frame, so client coordinates start at its corner.
    HWND hWnd = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, hWnd);
    ::ShowWindow(hWnd, SW_SHOWNOACTIVATE);
    {
        // The manager lives in an inner scope, so it is gone before the window it is attached to
        // is destroyed.
        CWindowManagerUI manager;
        manager.AttachWindow(hWnd);
        auto* root = new CTestParent;
        auto* child = new CControlUI;
        root->Add(child);
        manager.AttachRoot(root);
        // Both arrangements pass false and so leave the update region alone; what the rows measure
        // comes from their own actions.
        root->Arrange(RECT{0, 0, 50, 50}, false);
        child->Arrange(RECT{30, 30, 120, 120}, false);
        struct Row {
            const char* what;
            std::function<void()> act;
            RECT expected;
        };
        // These rows depend on their order. The hidden row leaves the child invisible at
        // 10,10,20,20, and the last row starts from there: joined with 20,20,40,40 that gives
        // 10,10,40,40. In the first row 30,30,120,120 is cut by the root's 0,0,50,50 to
        // 30,30,50,50.
        const Row rows[] = {
            {"clipped by the parent", [&] { child->Invalidate(); }, {30, 30, 50, 50}},
            {"outside the parent",
             [&] {
                 // This rectangle starts at 60, past the root's edge at 50, so nothing remains
                 // after clipping and the update rectangle is empty.
                 child->Arrange(RECT{60, 60, 90, 90}, false);
                 child->Invalidate();
             },
             {0, 0, 0, 0}},
            {"hidden",
             [&] {
                 child->Arrange(RECT{10, 10, 20, 20}, false);
                 // Hiding can itself invalidate the old area. Validating the window afterwards
                 // leaves just the effect of the Invalidate call to be measured.
                 child->SetVisible(false);
                 ::ValidateRect(hWnd, nullptr);
                 child->Invalidate();
             },
             {0, 0, 0, 0}},
            {"arrange joins old and new",
             [&] {
                 // Showing the control can invalidate too, so the window is validated again before
                 // the arrangement that counts.
                 child->SetVisible(true);
                 ::ValidateRect(hWnd, nullptr);
                 child->Arrange(RECT{20, 20, 40, 40});
             },
             {10, 10, 40, 40}},
        };
        // Validating before each row removes what the previous one left, since the update region
        // otherwise adds up.
        for (const Row& row : rows) {
            ::ValidateRect(hWnd, nullptr);
            row.act();
            // GetUpdateRect returns the bounding box of the region, and all zeros when nothing is
            // pending, which is how the rows write "no invalidation".
            RECT update = {0, 0, 0, 0};
            ::GetUpdateRect(hWnd, &update, FALSE);
            EXPECT_EQ(Ints({row.expected.left, row.expected.top, row.expected.right, row.expected.bottom}),
                      Ints({update.left, update.top, update.right, update.bottom}))
                << row.what;
        }
    }
    ::DestroyWindow(hWnd);
}
