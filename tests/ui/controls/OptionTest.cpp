// Options and check boxes: groups kept by the window manager, the order
// "click" then "selectchanged", silent unselection, painting of the selected
// and disabled looks, and group membership through destruction and rebuilds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlsTestSupport.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/Option.h"
#include "ui/core/DialogBuilder.h"

using namespace VexaUI;
using namespace controlstest;

namespace {

// Entries have the form "name:notification", for example "o2:click", in the order they arrived.
typedef std::vector<std::wstring> Lines;
const DWORD kWhite = 0xFFFFFFFF;

// Three options of group "g" in a row and a check box below them.
struct GroupWindow {
    // The callback runs while w is being constructed and fills in the pointers, so the tests can
    // use o1 to c as soon as the struct exists. The rectangles leave a gap of 10 pixels between
    // the options, and a click such as (95, 20) therefore hits o2 alone.
    GroupWindow()
        : w([this](CContainerUI& root) {
              o1 = AddFloating(root, new COptionUI, L"o1", L"10,10,60,30");
              o2 = AddFloating(root, new COptionUI, L"o2", L"70,10,120,30");
              o3 = AddFloating(root, new COptionUI, L"o3", L"130,10,180,30");
              for (COptionUI* o : {o1, o2, o3}) o->SetGroup(L"g");
              c = AddFloating(root, new CCheckBoxUI, L"c", L"10,50,60,70");
          })
    {
    }
    COptionUI* o1 = nullptr;
    COptionUI* o2 = nullptr;
    COptionUI* o3 = nullptr;
    CCheckBoxUI* c = nullptr;
    // Must stay the last member. Members are initialised in the order of their declaration, so a w
    // placed before the pointers would fill them in first and their nullptr initialisers would
    // then wipe them.
    CControlWindow w;
};

// One digit per option in the order o1, o2, o3, with 1 for selected: "010" means that o2 alone is
// selected. The check box is left out because it does not belong to the group.
std::wstring Selection(GroupWindow& g)
{
    std::wstring s;
    for (COptionUI* o : {g.o1, g.o2, g.o3}) s += o->IsSelected() ? L'1' : L'0';
    return s;
}

}  // namespace

// Runs a chain of steps on one window and compares three things after each: the notifications
// sent, the final selection, and the selection as the receiver saw it at each notification. The
// last one pins down the order, since at "click" the old selection still stands and at
// "selectchanged" the new one is complete.
TEST(Option, GroupClicksAndTheNotificationOrder)
{
    GroupWindow g;
    ASSERT_EQ(3, g.w.Manager().GetOptionGroup(L"g")->GetSize()) << "joined when attached";
    // What the receiver sees of the group as each notification arrives.
    std::vector<std::wstring> seen;
    // The selection is sampled inside the notification because afterwards only the final state
    // could be read. Other notification types are skipped, so that seen holds one entry per
    // "click" or "selectchanged".
    g.w.recorder.onNotify = [&](TNotifyMsg& msg) {
        if (msg.sType == L"click" || msg.sType == L"selectchanged") seen.push_back(Selection(g));
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        Lines expected;
        std::wstring selection;
        std::vector<std::wstring> seen;
    };
    // The steps depend on their order: each starts from the selection the one before it left.
    // Clicking o3 expects "010" at its click just because the first step selected o2, so a step
    // that is inserted or moved changes what the following ones must expect.
    const Step steps[] = {
        {"click o2", [&] { g.w.Click(95, 20); }, {L"o2:click", L"o2:selectchanged"}, L"010", {L"000", L"010"}},
        {"click o3: at the click o2 is still selected; unselected silently before o3 reports",
         [&] { g.w.Click(155, 20); },
         {L"o3:click", L"o3:selectchanged"},
         L"001",
         {L"010", L"001"}},
        {"click the selected o3: only click", [&] { g.w.Click(156, 20); }, {L"o3:click"}, L"001", {L"001"}},
        {"Space on o1",
         [&] {
             // The key goes to the focused control, so o1 has to take the focus before Space can
             // act as a click on it.
             g.o1->SetFocus();
             g.w.Key(VK_SPACE);
         },
         {L"o1:click", L"o1:selectchanged"},
         L"100",
         {L"001", L"100"}},
        {"Select(false, true) of the selected: silence, none selected",
         [&] { g.o1->Select(false, true); },
         {},
         L"000",
         {}},
        {"Select(true, false): silent", [&] { g.o2->Select(true, false); }, {}, L"010", {}},
        {"Select(true, true) unselects o2 without a word from it",
         [&] { g.o3->Select(true, true); },
         {L"o3:selectchanged"},
         L"001",
         {L"001"}},
    };
    for (const Step& step : steps) {
        // Drops what the previous step recorded. The notification lines need no such reset, since
        // Take hands them over and starts a new list.
        seen.clear();
        step.act();
        EXPECT_EQ(step.expected, g.w.Take()) << step.what;
        EXPECT_EQ(step.selection, Selection(g)) << step.what;
        EXPECT_EQ(step.seen, seen) << step.what;
    }
}

// A check box without a group can be switched off by a second click, unlike a grouped option, for
// which a click while selected reports "click" and keeps the selection.
TEST(Option, CheckBoxTogglesAndReportsEachTime)
{
    GroupWindow g;
    g.w.Click(35, 60);
    EXPECT_TRUE(g.c->GetCheck());
    g.w.Click(36, 60);
    EXPECT_FALSE(g.c->GetCheck());
    EXPECT_EQ((Lines{L"c:click", L"c:selectchanged", L"c:click", L"c:selectchanged"}), g.w.Take());
    // Without a group, unselecting through Select reports too.
    g.c->Select(true, true);
    // The first of these two calls changes the value and reports, the second finds it already
    // false and stays silent. Together with the Select(true, true) before them, three calls give
    // two notifications.
    g.c->Select(false, true);
    g.c->Select(false, true);
    EXPECT_EQ((Lines{L"c:selectchanged", L"c:selectchanged"}), g.w.Take());
    EXPECT_EQ(Selection(g), L"000") << "the check box is in no group";
    // A disabled option neither clicks nor changes.
    g.o1->SetEnabled(false);
    // The point (35, 20) lies inside o1, so the missing notifications come from the disabled state
    // and not from a click that missed.
    g.w.Click(35, 20);
    EXPECT_FALSE(g.o1->IsSelected());
    EXPECT_EQ(Lines{}, g.w.Take());
}

// Uses the window's update region as the witness: a Select that invalidates leaves a region
// behind, one that returns early leaves none.
TEST(Option, SelectWithTheCurrentValueDoesNotRepaint)
{
    GroupWindow g;
    HWND hWnd = g.w.Hwnd();
    // Reads the region without erasing or validating it, so asking does not alter the answer. No
    // messages are pumped between a Select and this check, since a paint would empty the region
    // first.
    auto dirty = [&] {
        RECT rc = {};
        return ::GetUpdateRect(hWnd, &rc, FALSE) != FALSE;
    };
    ::ValidateRect(hWnd, nullptr);
    g.o1->Select(false, true);
    EXPECT_FALSE(dirty());
    g.o1->Select(true, true);
    EXPECT_TRUE(dirty());
    ::ValidateRect(hWnd, nullptr);
    g.o1->Select(true, true);
    EXPECT_FALSE(dirty());
}

// Options attached without a parent: no manager means no group, and a
// Select only sets the flag.
TEST(Option, WithoutAManagerOnlyTheFlagChanges)
{
    COptionUI a, b;
    a.SetGroup(L"g");
    b.SetGroup(L"g");
    // Both options carry the same group name and still end up selected together. The members of a
    // group are held by the manager, so without one there is no list through which b could
    // unselect a.
    a.Select(true);
    b.Select(true);
    EXPECT_TRUE(a.IsSelected());
    EXPECT_TRUE(b.IsSelected());
    // The selection is a bit of the button state, and the exact comparison shows that no other bit
    // was set along with it.
    EXPECT_EQ(ButtonStateSelected, a.GetButtonState());
}

// Each row builds a fresh option, gives it the pictures the row asks for, brings it into its state
// and paints it. Every picture is a plain colour, so one pixel in the middle tells which picture
// was chosen.
TEST(Option, DisabledKeepsItsSelectionAndShowsTheDisabledLook)
{
    CHost host;
    struct Row {
        const char* what;
        // The last two flags tell whether the picture is set at all, which covers the fallbacks:
        // selected and hot without its own picture uses the selected one, disabled without its own
        // uses the normal one, even when the option is selected.
        bool enabled, selected, hot, disabledImage, selectedHotImage;
        DWORD expected;
    };
    const DWORD N = 0xFFFF0000, S = 0xFF00FF00, SH = 0xFF00FFFF, D = 0xFF808080;
    const Row rows[] = {
        {"selected", true, true, false, true, true, S},
        {"selected and hot", true, true, true, true, true, SH},
        {"selected and hot without the hot image", true, true, true, true, false, S},
        {"unselected", true, false, false, true, true, N},
        {"disabled and selected: the disabled image", false, true, false, true, true, D},
        {"disabled and selected without it: the normal image", false, true, false, false, true, N},
    };
    for (const Row& row : rows) {
        COptionUI option;
        // Connects the option to the host's manager and gives it a rectangle. The host is declared
        // outside the loop and so outlives each option, which is destroyed at the end of its
        // round.
        host.Adopt(&option, RECT{0, 0, 20, 10});
        option.SetNormalImage(L"color='FFFF0000'");
        option.SetPushedImage(L"color='FF0000FF'");
        option.SetSelectedImage(L"color='FF00FF00'");
        if (row.selectedHotImage) option.SetSelectedHotImage(L"color='FF00FFFF'");
        if (row.disabledImage) option.SetDisabledImage(L"color='FF808080'");
        option.Select(row.selected, false);
        if (row.hot) {
            TUIEvent e = {};
            e.Type = UIEVENT_MOUSEENTER;
            e.ptMouse = POINT{2, 2};
            option.DispatchEvent(e);
        }
        // Disabling comes last, after the selection is set, because the row is about an option
        // that was selected first and must keep that bit.
        option.SetEnabled(row.enabled);
        if (!row.enabled) {
            // An exact comparison, not a mask: a disabled option may hold the selected bit and no
            // other.
            EXPECT_EQ(row.selected ? ButtonStateSelected : 0u, option.GetButtonState()) << row.what;
        }
        EXPECT_EQ(row.selected, option.IsSelected()) << row.what;
        CCanvas canvas(20, 10, kWhite);
        canvas.Paint(option);
        // The alpha byte is forced to FF on the pixel read back, so that the colour alone decides
        // the comparison.
        EXPECT_EQ(row.expected, canvas.At(10, 5) | 0xFF000000) << row.what;
    }
    // A pressed option never shows its pushed image, and keeps the bit.
    COptionUI pressed;
    host.Adopt(&pressed, RECT{0, 0, 20, 10});
    pressed.SetNormalImage(L"color='FFFF0000'");
    pressed.SetPushedImage(L"color='FF0000FF'");
    TUIEvent down = {};
    down.Type = UIEVENT_BUTTONDOWN;
    down.ptMouse = POINT{2, 2};
    // No release follows, so the option is still pressed when it is painted below.
    pressed.DispatchEvent(down);
    CCanvas canvas(20, 10, kWhite);
    canvas.Paint(pressed);
    EXPECT_EQ(N, canvas.At(10, 5) | 0xFF000000);
    EXPECT_NE(0u, pressed.GetButtonState() & ButtonStatePushed);
}

// Text colours are told apart by hue: red is the option's own, blue the selected one and green the
// pushed one. A single green pixel would therefore show that the pushed colour had been used.
TEST(Option, SelectedColoursAndTheOwnTextColourAfterwards)
{
    CHost host;
    const DWORD kSelBk = 0xFFE0FFE0, kHotBk = 0xFFFFE0E0;
    auto make = [&](COptionUI& o, const wchar_t* text) {
        host.Adopt(&o, RECT{0, 0, 120, 30});
        o.SetFont(2);
        o.SetText(text);
        o.SetTextColor(0xFFFF0000);
        o.SetSelectedTextColor(0xFF0000FF);
        o.SetPushedTextColor(0xFF00C000);
        o.SetSelectedBkColor(kSelBk);
        o.SetBkColor(kWhite);
    };
    COptionUI selected;
    make(selected, L"Vexa");
    selected.Select(true, false);
    CCanvas canvas(120, 30, kWhite);
    canvas.Paint(selected);
    // The number of pixels a glyph covers depends on the font, so a lower bound is checked here,
    // while a colour that must not appear is checked for exactly 0.
    EXPECT_GT(canvas.Find(Bluish).count, 10) << "the selected text colour";
    EXPECT_EQ(0, canvas.Find(Reddish).count);
    EXPECT_EQ(kSelBk, canvas.At(2, 2) | 0xFF000000);
    // Painting a selected option uses the selected colour in place of its own. This checks that
    // the swap leaves no trace in the stored text colour.
    EXPECT_EQ(0xFFFF0000u, selected.GetTextColor()) << "its own colour is back";

    // Hot wins over selected for the background; pushed text colour never
    // applies.
    selected.SetHotBkColor(kHotBk);
    TUIEvent e = {};
    e.ptMouse = POINT{2, 2};
    e.Type = UIEVENT_MOUSEENTER;
    selected.DispatchEvent(e);
    // The same event is sent again as a press, so the option is selected, hot and pushed at once
    // when it is painted.
    e.Type = UIEVENT_BUTTONDOWN;
    selected.DispatchEvent(e);
    CCanvas hot(120, 30, kWhite);
    hot.Paint(selected);
    EXPECT_EQ(kHotBk, hot.At(2, 2) | 0xFF000000);
    EXPECT_EQ(0, hot.Find(Greenish).count);
    COptionUI unselected;
    make(unselected, L"Vexa");
    // The event still has the type UIEVENT_BUTTONDOWN from above, so this option is pressed
    // without having become hot.
    unselected.DispatchEvent(e);
    CCanvas plain(120, 30, kWhite);
    plain.Paint(unselected);
    EXPECT_GT(plain.Find(Reddish).count, 10) << "pressed, unselected: still the text colour";
    EXPECT_EQ(0, plain.Find(Greenish).count);

    // An empty text keeps the option's own colour.
    COptionUI empty;
    make(empty, L"");
    empty.Select(true, false);
    CCanvas blank(120, 30, kWhite);
    blank.Paint(empty);
    EXPECT_EQ(0xFFFF0000u, empty.GetTextColor());
    // A text colour of 0 still takes the window's default for good.
    COptionUI defaulted;
    make(defaulted, L"Vexa");
    defaulted.SetTextColor(0);
    // Set before the selected paint on purpose of the check below: a default is available at that
    // time, and the text colour stays 0 all the same because the selected colour was used. The
    // unselected paint afterwards is the one that replaces the 0.
    host.manager->SetDefaultFontColor(0xFF123456);
    defaulted.Select(true, false);
    blank.Paint(defaulted);
    EXPECT_EQ(0u, defaulted.GetTextColor()) << "selected paint: the selected colour stood in";
    defaulted.Select(false, false);
    blank.Paint(defaulted);
    EXPECT_EQ(0xFF123456u, defaulted.GetTextColor());
}

// Covers the measured size, the attributes and the type names. The size is checked in three
// stages, with nothing fixed, with a fixed width and then with a fixed height as well.
TEST(Option, MeasureAttributesAndIdentity)
{
    CHost host;
    COptionUI option;
    host.Adopt(&option, RECT{0, 0, 10, 10});
    option.SetFont(1);
    option.SetText(L"a long text that is never measured");
    option.SetTextPadding(5, 5, 5, 5);
    // The text padding of 5 above and 5 below does not enter the height: the option measures the
    // font's height plus 8, not plus 10.
    const int height = int(host.manager->GetFontInfo(1)->tm.tmHeight) + 8;
    SIZE got = option.MeasureSize(SIZE{300, 300});
    EXPECT_EQ(0, got.cx) << "auto width: 0";
    EXPECT_EQ(height, got.cy);
    option.SetFixedWidth(70);
    got = option.MeasureSize(SIZE{300, 300});
    EXPECT_EQ(70, got.cx);
    EXPECT_EQ(height, got.cy);
    option.SetFixedHeight(33);
    got = option.MeasureSize(SIZE{300, 300});
    EXPECT_EQ(33, got.cy);

    COptionUI a;
    // The two colours are written differently. "#FF010203" carries its alpha, while "040506" has
    // neither the sign nor an alpha and is stored as 0x00040506, without an opaque alpha being
    // added.
    const std::pair<const wchar_t*, const wchar_t*> attrs[] = {
        {L"group", L"grp"},
        {L"selectedimage", L"s.png"},
        {L"selectedhotimage", L"sh.png"},
        {L"foreimage", L"f.png"},
        {L"selectedbkcolor", L"#FF010203"},
        {L"selectedtextcolor", L"040506"},
        {L"selected", L"true"},
        {L"hotimage", L"h.png"},
    };
    for (const auto& p : attrs) a.SetAttribute(p.first, p.second);
    EXPECT_EQ(CUIString(L"grp"), a.GetGroup().GetData());
    EXPECT_STREQ(L"s.png", a.GetSelectedImage());
    EXPECT_STREQ(L"sh.png", a.GetSelectedHotImage());
    EXPECT_STREQ(L"f.png", a.GetForeImage());
    // The qualified call reads the value the base class keeps. The option stores its fore image
    // apart from it, so the attribute must not reach the base.
    EXPECT_STREQ(L"", a.CControlUI::GetForeImage()) << "not the control's fore image";
    EXPECT_EQ(0xFF010203u, a.GetSelectedBkColor());
    EXPECT_EQ(0x040506u, a.GetSelectedTextColor());
    EXPECT_TRUE(a.IsSelected());
    EXPECT_STREQ(L"h.png", a.GetHotImage());
    // The option is selected at this point, so the capital letter does not merely fail to select:
    // any text but "true" counts as false and unselects.
    a.SetAttribute(L"selected", L"True");
    EXPECT_FALSE(a.IsSelected()) << "only the exact word";

    CCheckBoxUI box;
    EXPECT_STREQ(L"CheckBox", box.GetTypeName());
    // A control answers to its own type name and to those of its bases, so the check box is found
    // as an option and as a button, while a plain option is not a check box.
    EXPECT_EQ(static_cast<void*>(&box), box.QueryByName(L"CheckBox"));
    EXPECT_EQ(static_cast<void*>(&box), box.QueryByName(L"Option"));
    EXPECT_EQ(static_cast<void*>(&box), box.QueryByName(L"Button"));
    EXPECT_EQ(nullptr, option.QueryByName(L"CheckBox"));
    EXPECT_STREQ(L"Option", option.GetTypeName());
}

// Layouts: "group" joins at once, a later "selected" unselects the members
// built before it; written before "group", the option is selected outside
// the group.
TEST(Option, BuiltFromALayout)
{
    CControlWindow w([](CContainerUI&) {});
    // Each call builds a new tree for the same manager and makes it the window's root, so the
    // names looked up afterwards are those of the latest layout.
    auto build = [&](const wchar_t* xml) {
        CDialogBuilder builder;
        CControlUI* root = builder.Create(xml, nullptr, nullptr, &w.Manager());
        w.Manager().AttachRoot(root);
        return root;
    };
    build(L"<Window><Container>"
          L"<Option name=\"x\" group=\"g\" selected=\"true\"/>"
          L"<Option name=\"y\" group=\"g\" selected=\"true\"/>"
          L"<CheckBox name=\"c\" selected=\"true\"/>"
          L"</Container></Window>");
    auto option = [&](const wchar_t* name) {
        // Asking for "Option" works for the check box too, which lets one helper serve both types.
        // The name has to exist in the layout, as the result of the search is used without a
        // check.
        return static_cast<COptionUI*>(w.Manager().FindControlByName(name)->QueryByName(L"Option"));
    };
    // Attributes are applied in the order they are written: y has joined "g" by the time its
    // "selected" is read, and that takes the selection from x.
    EXPECT_FALSE(option(L"x")->IsSelected());
    EXPECT_TRUE(option(L"y")->IsSelected());
    EXPECT_STREQ(L"CheckBox", option(L"c")->GetTypeName());
    EXPECT_TRUE(option(L"c")->IsSelected());

    build(L"<Window><Container>"
          L"<Option name=\"p\" selected=\"true\" group=\"h\"/>"
          L"<Option name=\"q\" selected=\"true\" group=\"h\"/>"
          L"</Container></Window>");
    windowtest::Pump();
    // Joining a group does not sort out who is selected, so two members can be selected at the
    // same time until the next Select within the group.
    EXPECT_TRUE(option(L"p")->IsSelected());
    EXPECT_TRUE(option(L"q")->IsSelected());
}

// The client's line list clears its rows and builds them again; each round
// must leave the group holding exactly the live options.
TEST(Option, GroupFollowsDestructionAndRebuilds)
{
    CContainerUI* list = nullptr;
    CControlWindow w([&](CContainerUI& root) { list = AddFloating(root, new CContainerUI, L"list", L"0,0,300,200"); });
    CWindowManagerUI& m = w.Manager();
    // One round: remove the old rows, check that the group has vanished with its last member, then
    // build two rows and select one after the other.
    auto rebuild = [&](bool delayed) {
        list->SetDelayedDestroy(delayed);
        list->RemoveAll();
        windowtest::Pump();  // delayed destruction happens here
        EXPECT_EQ(nullptr, m.GetOptionGroup(L"rows")) << "destroyed rows left the group";
        std::vector<COptionUI*> rows;
        for (int i = 0; i < 2; ++i) {
            auto* row = new COptionUI;
            // The row has no manager yet, so this stores the name only, and the row joins the
            // group when Add connects it to the window.
            row->SetGroup(L"rows");
            list->Add(row);
            rows.push_back(row);
        }
        const CUIPtrArray* group = m.GetOptionGroup(L"rows");
        EXPECT_TRUE(group && group->GetSize() == 2);
        rows[0]->Select(true);
        rows[1]->Select(true);  // walks the group: must meet only live rows
        EXPECT_FALSE(rows[0]->IsSelected());
        EXPECT_TRUE(rows[1]->IsSelected());
    };
    // The first round finds an empty list, so the second is the one that destroys rows at once.
    // The third switches the list to delayed destruction before it removes the rows of the second,
    // and the fourth repeats that.
    rebuild(false);
    rebuild(false);
    rebuild(true);
    rebuild(true);

    // Built with the manager into a parent that was never attached, then
    // dropped: the option joined at its "group" attribute and leaves again.
    {
        CDialogBuilder builder;
        // The holder has no manager of its own. It goes out of scope at the end of the block and
        // takes the option with it, and the option must then leave the group although its manager
        // pointer is already null.
        CContainerUI holder;
        builder.Create(L"<Window><Option name=\"loose\" group=\"loose\"/></Window>", nullptr, nullptr, &m, &holder);
        ASSERT_EQ(1, holder.GetCount());
        EXPECT_NE(nullptr, m.GetOptionGroup(L"loose"));
        EXPECT_EQ(nullptr, holder.GetItemAt(0)->GetManager()) << "detached after its attributes";
    }
    EXPECT_EQ(nullptr, m.GetOptionGroup(L"loose"));

    // A new group name leaves the old group.
    COptionUI* row = static_cast<COptionUI*>(list->GetItemAt(0));
    // After the last round the list holds two rows in "rows". Moving the first one leaves one
    // member in each group.
    row->SetGroup(L"other");
    EXPECT_EQ(1, m.GetOptionGroup(L"rows")->GetSize());
    EXPECT_EQ(1, m.GetOptionGroup(L"other")->GetSize());
    row->SetGroup(L"");
    EXPECT_EQ(nullptr, m.GetOptionGroup(L"other"));
}

// A "click" receiver that destroys the option: the option is not touched
// afterwards.
TEST(Option, ClickReceiverMayDestroyTheOption)
{
    COptionUI* doomed = nullptr;
    CContainerUI* root = nullptr;
    CControlWindow w([&](CContainerUI& r) {
        // Kept because the receiver removes the option through its parent, after the build
        // callback has returned.
        root = &r;
        doomed = AddFloating(r, new COptionUI, L"doomed", L"10,10,60,30");
        doomed->SetGroup(L"g");
    });
    w.recorder.onNotify = [&](TNotifyMsg& msg) {
        if (msg.sType == L"click") root->Remove(msg.pSender);
    };
    w.Click(30, 20);
    EXPECT_EQ((Lines{L"doomed:click"}), w.Take());
    EXPECT_EQ(0, root->GetCount());
    EXPECT_EQ(nullptr, w.Manager().GetOptionGroup(L"g"));
}
