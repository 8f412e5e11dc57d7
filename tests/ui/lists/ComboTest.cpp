// The combo box with its drop-down closed: its faces and defaults, the
// attribute table, the selection rules through item changes, the keys and
// the wheel (real messages in a real window), and the selected text it paints.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ComboTestSupport.h"
#include "ui/controls/ButtonState.h"
#include "ui/controls/Label.h"
#include "ui/lists/ListItem.h"
#include "ui/lists/ListLabelElement.h"

using namespace VexaUI;
using namespace combotest;

namespace {

// Only a starting layout: the table tests open one window with it and rebuild the contents for
// each case before looking at anything.
const std::wstring kFourItems = L"<Combo name='combo' float='true' pos='10,10,210,34'>" + Items(4) + L"</Combo>";

// Items of the given states: 'e' enabled, 'd' disabled.
std::wstring ItemsOf(const std::wstring& states)
{
    // An empty string leaves this empty, which gives a combo box without items. "ed" gives i0
    // enabled and i1 disabled; any letter other than 'd' counts as enabled.
    std::wstring xml;
    for (size_t i = 0; i < states.size(); ++i)
        xml += L"<ListLabelElement name='i" + std::to_wstring(i) + L"' text='item " + std::to_wstring(i) + L"' " +
               (states[i] == L'd' ? L"enabled='false'" : L"") + L"/>";
    return L"<Combo name='combo' float='true' pos='10,10,210,34'>" + xml + L"</Combo>";
}

// The name tells which item is selected, which the index alone cannot: after a removal or a move
// the same index may stand for another item.
std::wstring SelectedName(CComboUI& combo)
{
    // With nothing selected the index is -1, and the lookup has to answer null for it, which
    // becomes "none".
    CControlUI* item = combo.GetItemAt(combo.GetCurSel());
    return item ? item->GetName().GetData() : L"none";
}

// Exactly the selected item believes it is selected, and every list item
// knows the combo box and its own index.
void ExpectItemsInStep(CComboUI& combo)
{
    // The index counts all children, list items or not, since the selection uses the same
    // numbering. Without a selection the comparison is with -1, so every list item must then say
    // it is not selected.
    for (int i = 0; i < combo.GetCount(); ++i) {
        IListItemUI* item = AsListItem(combo.GetItemAt(i));
        // One case of SelectionTable adds a plain label. It takes up an index but has no list-item
        // face to ask.
        if (!item) continue;
        EXPECT_EQ(i, item->GetIndex()) << i;
        // The cast picks the combo box's list-owner part, whose address need not be that of the
        // whole object.
        EXPECT_EQ(static_cast<IListOwnerUI*>(&combo), item->GetOwner()) << i;
        EXPECT_EQ(i == combo.GetCurSel(), item->IsSelected()) << i;
    }
}

}  // namespace

TEST(Combo, FacesDefaultsAndSize)
{
    // Two combo boxes: the first, written with the other tag name, has no height attribute and is
    // measured from the font; the second has a fixed height of 40.
    CComboWindow w(L"<ComboBox name='combo' float='true' pos='10,10,210,34'/>"
                   L"<Combo name='fixed' float='true' pos='10,50,210,90' height='40'/>");
    CComboUI* combo = w.Combo();
    ASSERT_NE(nullptr, combo) << "ComboBox is a combo box too";
    EXPECT_STREQ(L"Combo", combo->GetTypeName());
    // QueryByName returns an untyped pointer, so each face must come back as the address of
    // exactly that part of the object. A pointer to another base would compare unequal here and
    // would crash a caller that casts it.
    EXPECT_EQ(static_cast<void*>(combo), combo->QueryByName(L"Combo"));
    EXPECT_EQ(static_cast<IListOwnerUI*>(combo), combo->QueryByName(L"IListOwner"));
    EXPECT_NE(nullptr, combo->QueryByName(L"IContainer"));
    // The combo box owns list items but does not pass for a list, so code that asks for the list
    // face must cope with null.
    EXPECT_EQ(nullptr, combo->QueryByName(L"IList"));
    EXPECT_EQ(ControlFlagTabStop, combo->GetInputFlags());
    EXPECT_EQ(-1, combo->GetCurSel());
    EXPECT_EQ(-1, combo->GetExpandedItem());
    EXPECT_FALSE(combo->ExpandItem(0, true));
    EXPECT_TRUE(combo->GetText().IsEmpty());
    // A width of 0 means that the drop-down is as wide as the combo box. The 150 is an upper limit
    // for the height: 3 items of 20 open 60 high, 20 items would need 400 and get 150.
    EXPECT_EQ(0, combo->GetDropBoxSize().cx);
    EXPECT_EQ(150, combo->GetDropBoxSize().cy);
    EXPECT_EQ(0xFF000000u, combo->GetDropBorderColor());
    EXPECT_EQ(0xFF000000u, combo->GetDropBkColor());
    EXPECT_EQ(L"0,0,0,0", RectText(combo->GetDropBorderSize()));
    EXPECT_EQ(UINT(DT_VCENTER | DT_SINGLELINE), combo->GetTextStyle());
    EXPECT_EQ(4, combo->GetTextRenderingHint());
    EXPECT_TRUE(combo->IsShowText());
    EXPECT_TRUE(combo->IsCloseOnSelect());
    EXPECT_TRUE(combo->IsMouseWheelEnabled());
    const TListInfo& a = *combo->GetListAppearance();
    EXPECT_EQ(0, a.nItemHeight);
    EXPECT_EQ(0xFF000000u, a.dwTextColor);
    EXPECT_EQ(0xFFC1E3FFu, a.dwSelectedBkColor);
    EXPECT_EQ(0xFFE9F5FFu, a.dwHotBkColor);
    EXPECT_EQ(0xFFFFFFFFu, a.dwDisabledBkColor);

    // Without a fixed height: the default font's height + 8.
    const int line = w.Manager().GetDefaultFontRecord()->tm.tmHeight + 8;
    // A font 16 high would give 24, whatever part of the offered 200 by 200 is left over.
    EXPECT_EQ(line, combo->MeasureSize(SIZE{200, 200}).cy);
    // The height attribute wins over the height taken from the font.
    EXPECT_EQ(40, w.Find<CComboUI>(L"fixed")->MeasureSize(SIZE{200, 200}).cy);

    // Disabling clears every state bit.
    combo->SetFocus();
    // The focus is given first so that the zero state is checked on a combo box that has been in
    // use, not on an untouched one.
    combo->SetEnabled(false);
    EXPECT_EQ(0u, combo->GetButtonState());
    EXPECT_FALSE(combo->Activate()) << "a disabled combo box opens nothing";
    EXPECT_EQ(nullptr, combo->GetDropDown());
}

TEST(Combo, AttributeTable)
{
    // Each row sets one attribute on a new combo box and reads it back as text, so that numbers,
    // colours and rectangles can share one table and one comparison.
    struct TCase {
        const wchar_t* name;
        const wchar_t* value;
        std::function<std::wstring(CComboUI&)> read;
        std::wstring expected;
    };
    // Eight digits with leading zeros, so a lost or added alpha byte shows: 0 reads "00000000",
    // and #112233 stored without alpha reads "00112233".
    auto hex = [](DWORD v) {
        wchar_t text[16];
        swprintf(text, 16, L"%08X", unsigned(v));
        return std::wstring(text);
    };
    // The text colour gets full alpha when the value has none: #00FF0000 and #FF0000 both become
    // FFFF0000. An alpha that is given, such as 80, stays, and so does a plain 0.
    auto textColor = [&](CComboUI& c) { return hex(c.GetTextColor()); };
    // Unlike the text colour, the disabled colour is kept as written: #00FF0000 stays 00FF0000.
    auto disabledColor = [&](CComboUI& c) { return hex(c.GetDisabledTextColor()); };
    // One number stands for all four sides, so "2" reads 2,2,2,2. Two numbers are not repeated:
    // "5,6" fills left and top and leaves the others 0.
    auto border = [](CComboUI& c) { return RectText(c.GetDropBorderSize()); };
    auto style = [](CComboUI& c) { return std::to_wstring(c.GetTextStyle()); };
    auto itemStyle = [](CComboUI& c) { return std::to_wstring(c.GetListAppearance()->uTextStyle); };
    // DT_VCENTER is 4 and DT_SINGLELINE 32, so this is "36". Centred text then reads 37 and
    // right-aligned text 38. "center right" must give 38 as well: the two flags together would
    // read 39, so right has to remove centre.
    const std::wstring vcenterSingle = std::to_wstring(DT_VCENTER | DT_SINGLELINE);
    // The words are compared with their case: showtext "TRUE" is not taken as true and reads 0,
    // just like "false".
    const TCase cases[] = {
        {L"dropbordersize", L"2", border, L"2,2,2,2"},
        {L"dropbordersize", L"1,2,3,4", border, L"1,2,3,4"},
        {L"dropbordersize", L"5,6", border, L"5,6,0,0"},
        {L"textcolor", L"#00FF0000", textColor, L"FFFF0000"},
        {L"textcolor", L"#FF0000", textColor, L"FFFF0000"},
        {L"textcolor", L"#80FF0000", textColor, L"80FF0000"},
        {L"textcolor", L"0", textColor, L"00000000"},
        {L"disabledtextcolor", L"#00FF0000", disabledColor, L"00FF0000"},
        {L"dropboxsize", L"300,80",
         [](CComboUI& c) {
             return std::to_wstring(c.GetDropBoxSize().cx) + L"x" + std::to_wstring(c.GetDropBoxSize().cy);
         },
         L"300x80"},
        {L"textpadding", L"1,2,3,4", [](CComboUI& c) { return RectText(c.GetTextPadding()); }, L"1,2,3,4"},
        {L"align", L"center", style, std::to_wstring(DT_VCENTER | DT_SINGLELINE | DT_CENTER)},
        {L"align", L"right", style, std::to_wstring(DT_VCENTER | DT_SINGLELINE | DT_RIGHT)},
        {L"align", L"center right", style, std::to_wstring(DT_VCENTER | DT_SINGLELINE | DT_RIGHT)},
        {L"align", L"left", style, vcenterSingle},
        {L"itemalign", L"center", itemStyle, std::to_wstring(DT_VCENTER | DT_SINGLELINE | DT_CENTER)},
        {L"font", L"2", [](CComboUI& c) { return std::to_wstring(c.GetFont()); }, L"2"},
        {L"rhaa", L"1", [](CComboUI& c) { return std::to_wstring(c.GetTextRenderingHint()); }, L"1"},
        {L"showtext", L"false", [](CComboUI& c) { return std::to_wstring(c.IsShowText()); }, L"0"},
        {L"showtext", L"TRUE", [](CComboUI& c) { return std::to_wstring(c.IsShowText()); }, L"0"},
        {L"mousewheel", L"false", [](CComboUI& c) { return std::to_wstring(c.IsMouseWheelEnabled()); }, L"0"},
        {L"dropbordercolor", L"#FF00FF00", [&](CComboUI& c) { return hex(c.GetDropBorderColor()); }, L"FF00FF00"},
        {L"dropbkcolor", L"#12345678", [&](CComboUI& c) { return hex(c.GetDropBkColor()); }, L"12345678"},
        {L"dropbox", L"bkcolor=\"#FFFF0000\"", [](CComboUI& c) { return c.GetDropBoxAttributeList(); },
         L"bkcolor=\"#FFFF0000\""},
        {L"vscrollbar", L"true", [](CComboUI& c) { return c.GetDropVScrollBar(); }, L"true"},
        {L"hscrollbarstyle", L"width=\"9\"", [](CComboUI& c) { return c.GetDropHScrollBarStyle(); }, L"width=\"9\""},
        // The appearance's colours are stored as given: no alpha is added.
        {L"itemtextcolor", L"#112233", [&](CComboUI& c) { return hex(c.GetListAppearance()->dwTextColor); },
         L"00112233"},
        {L"itemselectedbkcolor", L"#FF445566",
         [&](CComboUI& c) { return hex(c.GetListAppearance()->dwSelectedBkColor); }, L"FF445566"},
        {L"itemheight", L"20", [](CComboUI& c) { return std::to_wstring(c.GetListAppearance()->nItemHeight); }, L"20"},
        {L"itemhlinesize", L"3", [](CComboUI& c) { return std::to_wstring(c.GetListAppearance()->iHLineSize); }, L"3"},
        {L"itemaltbk", L"true", [](CComboUI& c) { return std::to_wstring(c.GetListAppearance()->bAlternateBk); }, L"1"},
        {L"itemshowhtml", L"true", [](CComboUI& c) { return std::to_wstring(c.GetListAppearance()->bShowHtml); }, L"1"},
        {L"normalimage", L"file='combo.png'", [](CComboUI& c) { return std::wstring(c.GetNormalImage()); },
         L"file='combo.png'"},
        // Names the combo box does not know go to the container.
        {L"bkcolor", L"#FF010203", [&](CComboUI& c) { return hex(c.GetBkColor()); }, L"FF010203"},
        {L"inset", L"1,2,3,4", [](CComboUI& c) { return RectText(c.GetInset()); }, L"1,2,3,4"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::wstring(c.name) + L"=" + c.value);
        // A new object for each row keeps one attribute from hiding the effect of another. It has
        // no window and no manager, so setting these attributes must work before the combo box is
        // placed anywhere.
        CComboUI combo;
        combo.SetAttribute(c.name, c.value);
        EXPECT_EQ(c.expected, c.read(combo));
    }

    // "selectedid" in a layout chooses among the items written inside the tag.
    CComboWindow w(L"<Combo name='combo' selectedid='2' float='true' pos='10,10,210,34'>" + Items(3) + L"</Combo>");
    // The attribute stands in the opening tag, ahead of the items. Applied while the combo box was
    // still empty it would select nothing, so it has to take effect once the three items are
    // there.
    EXPECT_EQ(2, w.Combo()->GetCurSel());
    EXPECT_EQ(L"item 2", std::wstring(w.Combo()->GetText().GetData()));
}

TEST(Combo, SelectionTable)
{
    struct TCase {
        const char* name;
        std::wstring states;  // one letter per item, empty for none
        // -1 leaves the combo box as it was built, with nothing selected.
        int initial;
        std::function<void(CComboWindow&, CComboUI&)> action;
        int selection;
        std::wstring selectedName;
        // A line reads sender, event, new index, old index: "combo:itemselect:2:0" says that the
        // selection went from 0 to 2.
        Lines notes;
    };
    auto select = [](int index, bool expected) {
        // Both values are captured by copy because this inner function runs long after the outer
        // call, and its parameters, have gone.
        return [index, expected](CComboWindow&, CComboUI& combo) {
            EXPECT_EQ(expected, combo.SelectItem(index, false, true));
        };
    };
    // A refused selection does not keep the old one: in "eed" with item 0 selected, asking for 2
    // ends at -1 without a notification. Removing the selected item selects a neighbour and
    // reports -1 as the old index, since the old item is already gone. In "eeee" without item 1,
    // i2 moves to index 1 and is announced as 1:-1. The search goes forward first and then back:
    // in "eedd" without item 1 both followers are disabled, so i0 is taken. An index that merely
    // shifts sends nothing.
    const TCase cases[] = {
        {"no items: nothing to select", L"", -1, select(0, false), -1, L"none", {}},
        {"an index past the end selects the last item",
         L"eee",
         -1,
         select(5, true),
         2,
         L"i2",
         {L"combo:itemselect:2:-1"}},
        {"the current index again: true and nothing sent", L"eee", 1, select(1, true), 1, L"i1", {}},
        {"a negative index clears the selection quietly", L"eee", 1, select(-1, false), -1, L"none", {}},
        {"a disabled item is refused and the old selection is gone", L"eed", 0, select(2, false), -1, L"none", {}},
        {"a hidden item may be selected",
         L"eee",
         0,
         [](CComboWindow& w, CComboUI& combo) {
             // Only the enabled state bars an item from selection; hiding it beforehand must make
             // no difference.
             w.Find(L"i2")->SetVisible(false);
             EXPECT_TRUE(combo.SelectItem(2, false, true));
         },
         2,
         L"i2",
         {L"combo:itemselect:2:0"}},
        {"a child that is no list item is refused",
         L"ee",
         0,
         [](CComboWindow&, CComboUI& combo) {
             // The label becomes the third child, index 2, behind i0 and i1. The index is
             // therefore valid, and the refusal comes from the kind of child; it still costs the
             // old selection.
             auto* label = new CLabelUI;
             ASSERT_TRUE(combo.Add(label));
             EXPECT_FALSE(combo.SelectItem(2, false, true));
         },
         -1,
         L"none",
         {}},
        {"without notification nothing is sent",
         L"eee",
         0,
         [](CComboWindow&, CComboUI& combo) { EXPECT_TRUE(combo.SelectItem(2, false, false)); },
         2,
         L"i2",
         {}},
        {"removing the selected item selects the one that moved into its place",
         L"eeee",
         1,
         [](CComboWindow&, CComboUI& combo) { EXPECT_TRUE(combo.RemoveAt(1)); },
         1,
         L"i2",
         {L"combo:itemselect:1:-1"}},
        {"removing the selected last item selects the new last",
         L"eeee",
         3,
         [](CComboWindow&, CComboUI& combo) { EXPECT_TRUE(combo.RemoveAt(3)); },
         2,
         L"i2",
         {L"combo:itemselect:2:-1"}},
        {"removing the selected item with only disabled followers selects the one before",
         L"eedd",
         1,
         [](CComboWindow& w, CComboUI& combo) { EXPECT_TRUE(combo.Remove(w.Find(L"i1"))); },
         0,
         L"i0",
         {L"combo:itemselect:0:-1"}},
        {"removing the only selectable item leaves nothing selected",
         L"edd",
         0,
         [](CComboWindow&, CComboUI& combo) { EXPECT_TRUE(combo.RemoveAt(0)); },
         -1,
         L"none",
         {}},
        {"removing an item before the selection keeps it, one lower",
         L"eeee",
         2,
         [](CComboWindow&, CComboUI& combo) { EXPECT_TRUE(combo.RemoveAt(0)); },
         1,
         L"i2",
         {}},
        {"removing an item after the selection changes nothing",
         L"eeee",
         1,
         [](CComboWindow&, CComboUI& combo) { EXPECT_TRUE(combo.RemoveAt(3, false)); },
         1,
         L"i1",
         {}},
        {"removing a control that is no child is refused",
         L"eee",
         1,
         [](CComboWindow&, CComboUI& combo) {
             // The label lives on the stack, so a refused removal must leave it alone; destroying
             // it would free memory that was never allocated.
             CLabelUI stranger;
             EXPECT_FALSE(combo.Remove(&stranger, true));
             EXPECT_FALSE(combo.RemoveAt(7));
         },
         1,
         L"i1",
         {}},
        {"inserting before the selection keeps it, one higher",
         L"eee",
         1,
         [](CComboWindow&, CComboUI& combo) {
             // The items behind the new one are renumbered at once: i1 goes from 1 to 2 and the
             // selection with it. No notification is due, because the selected item is still the
             // same.
             auto* item = new CListLabelElementUI;
             item->SetName(L"new");
             EXPECT_TRUE(combo.AddAt(item, 0));
             EXPECT_EQ(0, item->GetIndex());
         },
         2,
         L"i1",
         {}},
        {"inserting after the selection keeps it",
         L"eee",
         1,
         [](CComboWindow&, CComboUI& combo) { EXPECT_TRUE(combo.AddAt(new CListLabelElementUI, 3)); },
         1,
         L"i1",
         {}},
        {"inserting past the end is refused",
         L"eee",
         1,
         [](CComboWindow&, CComboUI& combo) {
             // With three items the index 3 still appends, as the case before shows; 9 lies beyond
             // that.
             CListLabelElementUI* item = new CListLabelElementUI;
             EXPECT_FALSE(combo.AddAt(item, 9));
             // A refused item stays with the caller, who has to delete it; one that was accepted
             // belongs to the combo box.
             delete item;
         },
         1,
         L"i1",
         {}},
        {"moving the selected item: the selection follows it",
         L"eeee",
         1,
         [](CComboWindow& w, CComboUI& combo) { EXPECT_TRUE(combo.SetItemIndex(w.Find(L"i1"), 3)); },
         3,
         L"i1",
         {}},
        {"moving another item across the selection: the selection follows",
         L"eeee",
         1,
         [](CComboWindow& w, CComboUI& combo) { EXPECT_TRUE(combo.SetItemIndex(w.Find(L"i3"), 0)); },
         2,
         L"i1",
         {}},
        {"moving a run over the selection",
         L"eeee",
         0,
         [](CComboWindow& w, CComboUI& combo) {
             // The run i2, i3 goes to the front: i0 i1 i2 i3 becomes i2 i3 i0 i1, and the selected
             // i0 is now at 2.
             EXPECT_TRUE(combo.MoveItems(w.Find(L"i2"), 2, 0));
             // Two items starting at 3 would need the places 3 and 4, but there are only four
             // items. The refusal must leave the order from the first move as it is.
             EXPECT_FALSE(combo.MoveItems(w.Find(L"i2"), 2, 3)) << "past the end";
         },
         2,
         L"i0",
         {}},
        {"removing everything: no selection, nothing sent",
         L"eee",
         1,
         [](CComboWindow&, CComboUI& combo) {
             // Removing items one by one would hand the selection on and announce it; clearing all
             // of them drops it quietly.
             combo.RemoveAll();
             EXPECT_EQ(0, combo.GetCount());
         },
         -1,
         L"none",
         {}},
    };
    CComboWindow w(kFourItems);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // This replaces the controls of the previous case, so the combo box has to be looked up
        // again afterwards.
        w.Rebuild(ItemsOf(c.states));
        CComboUI* combo = w.Combo();
        ASSERT_NE(nullptr, combo);
        if (c.initial >= 0) {
            // Selected without notification, to set the starting point only.
            ASSERT_TRUE(combo->SelectItem(c.initial, false, false));
        }
        // Drops whatever the setup recorded, so that the lines compared below come from the action
        // alone.
        w.Take();
        c.action(w, *combo);
        EXPECT_EQ(c.selection, combo->GetCurSel());
        EXPECT_EQ(c.selectedName, SelectedName(*combo));
        EXPECT_EQ(c.notes, w.Take());
        // The index, name and notifications may all be right while an item still holds a stale
        // index or selected flag; this looks at the items themselves.
        ExpectItemsInStep(*combo);
    }
}

TEST(Combo, KeysAndWheelTable)
{
    struct TCase {
        const char* name;
        std::wstring states;
        int initial;
        std::vector<WPARAM> keys;  // empty: a wheel step
        // Read only when the key list is empty; false then means a wheel step up.
        bool wheelDown;
        int selection;
        Lines notes;
    };
    // Down and Up pass over disabled items if a selectable one follows in that direction. At the
    // very end the selection stays, but in "eed" Down from item 1 finds only the disabled item 2
    // and ends at -1, quietly. End behaves the same way: it asks for the last item and does not
    // look back for an enabled one. Home does look on: in "dee" it lands on 1.
    const TCase cases[] = {
        {"Down selects the next item", L"eee", 0, {VK_DOWN}, false, 1, {L"combo:itemselect:1:0"}},
        {"Down on the last item keeps it", L"eee", 2, {VK_DOWN}, false, 2, {}},
        {"Down on the last enabled item before disabled ones clears", L"eed", 1, {VK_DOWN}, false, -1, {}},
        {"Down skips a disabled item", L"ede", 0, {VK_DOWN}, false, 2, {L"combo:itemselect:2:0"}},
        {"Down without a selection takes the first item", L"eee", -1, {VK_DOWN}, false, 0, {L"combo:itemselect:0:-1"}},
        {"PageDown is Down", L"eee", 0, {VK_NEXT}, false, 1, {L"combo:itemselect:1:0"}},
        {"Up skips a disabled item", L"ede", 2, {VK_UP}, false, 0, {L"combo:itemselect:0:2"}},
        {"Up at the top keeps the first item", L"eee", 0, {VK_UP}, false, 0, {}},
        {"PageUp is Up", L"eee", 2, {VK_PRIOR}, false, 1, {L"combo:itemselect:1:2"}},
        {"Home skips a disabled first item", L"dee", 2, {VK_HOME}, false, 1, {L"combo:itemselect:1:2"}},
        {"End selects the last item", L"eee", 0, {VK_END}, false, 2, {L"combo:itemselect:2:0"}},
        {"End onto a disabled last item clears the selection", L"eed", 0, {VK_END}, false, -1, {}},
        {"no items: the keys select nothing",
         L"",
         -1,
         {VK_DOWN, VK_UP, VK_HOME, VK_END, VK_NEXT, VK_PRIOR},
         false,
         -1,
         {}},
        {"other keys do nothing",
         L"eee",
         1,
         {VK_LEFT, VK_RIGHT, VK_RETURN, VK_SPACE, 'A', VK_DELETE, VK_F5},
         false,
         1,
         {}},
        {"a wheel step down selects the next item", L"eee", 0, {}, true, 1, {L"combo:itemselect:1:0"}},
        {"a wheel step up selects the previous selectable item", L"dee", 2, {}, false, 1, {L"combo:itemselect:1:2"}},
        {"a wheel step down past a disabled last item clears", L"eed", 1, {}, true, -1, {}},
    };
    CComboWindow w(kFourItems);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        w.Rebuild(ItemsOf(c.states));
        CComboUI* combo = w.Combo();
        ASSERT_NE(nullptr, combo);
        if (c.initial >= 0) {
            ASSERT_TRUE(combo->SelectItem(c.initial, false, false));
        }
        // The keys go to the focused control, so without this they would not reach the combo box.
        // It comes before the clearing below, so that nothing the focus change causes is counted.
        combo->SetFocus();
        w.Take();
        w.log->events.clear();
        // The wheel point 100,20 lies inside the combo box, which covers 10,10 to 210,34.
        if (c.keys.empty())
            w.Wheel(100, 20, c.wheelDown);
        else
            for (WPARAM vk : c.keys) w.Key(vk);
        EXPECT_EQ(c.selection, combo->GetCurSel());
        EXPECT_EQ(c.notes, w.Take());
        ExpectItemsInStep(*combo);
        // The combo box keeps every key and wheel step; nothing reaches its parent.
        EXPECT_TRUE(w.log->events.empty());
        EXPECT_EQ(nullptr, combo->GetDropDown()) << "selecting opens nothing";
        // Keys and wheel steps leave an open drop-down open even though selecting normally closes
        // it, so a step must not leave this setting changed.
        EXPECT_TRUE(combo->IsCloseOnSelect()) << "the setting is back afterwards";
    }

    // With "mousewheel" off the wheel goes to the parent and selects nothing.
    w.Rebuild(L"<Combo name='combo' mousewheel='false' float='true' pos='10,10,210,34'>" + Items(3) + L"</Combo>");
    CComboUI* combo = w.Combo();
    // The middle item is selected so that a step in either direction would have somewhere to go.
    ASSERT_TRUE(combo->SelectItem(1, false, false));
    w.Wheel(100, 20, true);
    // A step down and a step up would cancel out in the index if the combo box took them. The
    // empty notifications and the two events at the parent are what rule that out.
    w.Wheel(100, 20, false);
    EXPECT_EQ(1, combo->GetCurSel());
    EXPECT_EQ(Lines{}, w.Take());
    EXPECT_EQ((std::vector<int>{UIEVENT_SCROLLWHEEL, UIEVENT_SCROLLWHEEL}), w.log->events);

    // A keep-open setting that was off stays off after a key.
    combo->SetCloseOnSelect(false);
    combo->SetFocus();
    w.Key(VK_DOWN);
    EXPECT_EQ(2, combo->GetCurSel());
    // The check in the loop starts from true and would also pass if a key simply set true each
    // time. Starting from false shows that the previous value is kept.
    EXPECT_FALSE(combo->IsCloseOnSelect());
}

TEST(Combo, PaintsTheSelectedTextOnlyAndGivesItemsNoRoom)
{
    // Declared before the tree, so it is destroyed after it: the controls still have their manager
    // while they go.
    controlstest::CHost host;
    // The text colour is written without alpha and becomes opaque by itself; the disabled colour
    // must carry its FF, because it is stored as written.
    listtest::ControlPtr tree =
        listtest::Build(*host.manager, L"<Window><Combo name='combo' textcolor='#FF0000' disabledtextcolor="
                                       L"'#FF0000FF' textpadding='40,0,0,0' font='2'>" +
                                           Items(3) + L"</Combo></Window>");
    // The tree that comes back starts at the combo box, not at the Window tag. The cast does not
    // check the type; the assertion after it catches only a failed build.
    auto* combo = static_cast<CComboUI*>(tree.get());
    ASSERT_NE(nullptr, combo);
    // The same 200 by 30 as the canvases below, so everything the combo box paints falls inside
    // the bitmap.
    host.Adopt(combo, RECT{0, 0, 200, 30});
    for (int i = 0; i < combo->GetCount(); ++i)
        EXPECT_EQ(L"0,0,0,0", RectText(combo->GetItemAt(i)->GetPos())) << "no room for the items";

    auto paint = [&](controlstest::CCanvas& canvas) { canvas.Paint(*combo); };
    {
        // Each state is painted on its own white canvas, since pixels left from an earlier state
        // would be counted again.
        controlstest::CCanvas canvas(200, 30, 0xFFFFFFFF);
        paint(canvas);
        EXPECT_EQ(0, canvas.Find(controlstest::NotWhite).count) << "nothing selected: no text";
    }
    ASSERT_TRUE(combo->SelectItem(1, false, false));
    EXPECT_EQ(L"item 1", std::wstring(combo->GetText().GetData()));
    {
        controlstest::CCanvas canvas(200, 30, 0xFFFFFFFF);
        paint(canvas);
        const auto red = canvas.Find(controlstest::Reddish);
        // A loose lower bound: the exact number of pixels depends on the font and its smoothing.
        EXPECT_LT(20, red.count) << "the selected text in the text colour";
        // The combo box starts at x 0 and the left padding is 40, so no text pixel may lie left of
        // 40.
        EXPECT_LE(40, red.box.left) << "inside the text padding";
        EXPECT_EQ(0, canvas.Find(controlstest::Bluish).count);
    }
    // The selection stays at item 1, so the change of colour comes from the state alone.
    combo->SetEnabled(false);
    {
        controlstest::CCanvas canvas(200, 30, 0xFFFFFFFF);
        paint(canvas);
        EXPECT_LT(20, canvas.Find(controlstest::Bluish).count) << "disabled: the disabled text colour";
        EXPECT_EQ(0, canvas.Find(controlstest::Reddish).count);
    }
    // Enabled again, so that a text drawn by mistake would appear as before in red.
    combo->SetEnabled(true);
    combo->SetShowText(false);
    {
        controlstest::CCanvas canvas(200, 30, 0xFFFFFFFF);
        paint(canvas);
        // Item 1 is still selected, so unlike on the first canvas the missing text is due to the
        // setting.
        EXPECT_EQ(0, canvas.Find(controlstest::NotWhite).count) << "showtext off";
    }
}
