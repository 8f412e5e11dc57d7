// Listeners that remove or destroy what notified them: a row removed or its
// list (or combo box) destroyed from "itemclick", "itemselect",
// "itemactivate" or "dropdown", by real messages in a real window. Freed
// memory is poisoned, so a row, list or combo box that touches itself after
// such a notification takes the test program down.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ListControlTestSupport.h"
#include "tests/ui/controls/FreedMemoryPoison.h"
#include "ui/lists/Combo.h"

using namespace VexaUI;
using namespace listtest;

namespace {

// Runs the action once, the first time the named sender raises the word.
class CActOnce : public INotifyUI {
public:
    void OnNotify(TNotifyMsg& msg) override
    {
        if (!action || !msg.pSender || msg.sType != word.c_str()) return;
        if (sender != msg.pSender->GetName().GetData()) return;
        std::function<void()> run;
        run.swap(action);
        run();
    }
    std::wstring sender;
    std::wstring word;
    std::function<void()> action;
};

// Three rows r0, r1, r2 of one kind in a list (or tree view) named "list".
std::wstring ThreeRows(const std::wstring& kind)
{
    std::wstring rows;
    for (int i = 0; i < 3; ++i) {
        const std::wstring name = L"r" + std::to_wstring(i);
        if (kind == L"ListContainerElement")
            rows += L"<ListContainerElement name='" + name + L"' height='20'><Label text='" + name +
                    L"'/></ListContainerElement>";
        else if (kind == L"TreeNode")
            rows += L"<TreeNode name='" + name + L"' text='" + name + L"'/>";
        else
            rows += L"<" + kind + L" name='" + name + L"' text='" + name + L"'/>";
    }
    const std::wstring list = kind == L"TreeNode" ? L"TreeView" : L"List";
    return L"<Window><" + list + L" name='list' itemheight='20'>" + rows + L"</" + list + L"></Window>";
}

std::wstring RowNames(CListUI& list)
{
    std::wstring out;
    for (int i = 0; i < list.GetCount(); ++i) {
        if (!out.empty()) out += L",";
        out += list.GetItemAt(i)->GetName().GetData();
    }
    return out;
}

// Presses at a client point by window messages: a left press and release, a
// right press and release, the messages of a double click, or a left press
// and release followed by the Down key, which moves the selection and the
// focus to the next row.
enum TPress { LeftPress, RightPress, DoublePress, PressThenDown };

void Press(CListWindow& w, TPress press, POINT pt)
{
    w.Send(WM_MOUSEMOVE, 0, pt.x, pt.y);
    switch (press) {
    case LeftPress:
        w.Send(WM_LBUTTONDOWN, MK_LBUTTON, pt.x, pt.y);
        w.Send(WM_LBUTTONUP, 0, pt.x, pt.y);
        break;
    case RightPress:
        w.Send(WM_RBUTTONDOWN, MK_RBUTTON, pt.x, pt.y);
        w.Send(WM_RBUTTONUP, 0, pt.x, pt.y);
        break;
    case PressThenDown:
        w.Send(WM_LBUTTONDOWN, MK_LBUTTON, pt.x, pt.y);
        w.Send(WM_LBUTTONUP, 0, pt.x, pt.y);
        w.Key(VK_DOWN);
        break;
    case DoublePress:
        w.Send(WM_LBUTTONDOWN, MK_LBUTTON, pt.x, pt.y);
        w.Send(WM_LBUTTONUP, 0, pt.x, pt.y);
        w.Send(WM_LBUTTONDBLCLK, MK_LBUTTON, pt.x, pt.y);
        w.Send(WM_LBUTTONUP, 0, pt.x, pt.y);
        break;
    }
}

}  // namespace

TEST(ListListeners, RowsAndListsRemovedByTheirOwnNotifications)
{
    const wchar_t* const kinds[] = {L"ListLabelElement", L"ListTextElement", L"ListContainerElement", L"TreeNode"};
    enum TVictim { TheRow, TheList };
    struct TCase {
        const char* name;
        TPress press;
        const wchar_t* sender;
        const wchar_t* word;
        TVictim victim;
        Lines notes;
        const wchar_t* rowsLeft;  // null: the list is gone
    };
    const TCase cases[] = {
        {"the row removed on its itemclick", LeftPress, L"r1", L"itemclick", TheRow, {L"r1:itemclick"}, L"r0,r2"},
        {"the list destroyed on a row's itemclick",
         RightPress,
         L"r1",
         L"itemclick",
         TheList,
         {L"r1:itemclick"},
         nullptr},
        // Removing the selected row selects the one that followed it.
        {"the row removed on the list's itemselect",
         LeftPress,
         L"list",
         L"itemselect",
         TheRow,
         {L"r1:itemclick", L"list:itemselect:1:-1", L"list:itemselect:1:-1"},
         L"r0,r2"},
        {"the list destroyed on its itemselect",
         LeftPress,
         L"list",
         L"itemselect",
         TheList,
         {L"r1:itemclick", L"list:itemselect:1:-1"},
         nullptr},
        {"the list destroyed on its itemselect after a right press",
         RightPress,
         L"list",
         L"itemselect",
         TheList,
         {L"r1:itemclick", L"list:itemselect:1:-1"},
         nullptr},
        // The focus moves before "itemselect": its receivers come first.
        {"the list destroyed on the next row's setfocus",
         PressThenDown,
         L"r2",
         L"setfocus",
         TheList,
         {L"r1:itemclick", L"list:itemselect:1:-1"},
         nullptr},
        {"the list destroyed on a row's itemactivate",
         DoublePress,
         L"r1",
         L"itemactivate",
         TheList,
         {L"r1:itemclick", L"list:itemselect:1:-1", L"r1:itemactivate"},
         nullptr},
    };
    for (const wchar_t* kind : kinds) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " (" + std::string(kind, kind + wcslen(kind)) + ")");
            CActOnce act;  // outlives the window, which may notify while it goes
            CListWindow w(ThreeRows(kind));
            CListUI* list = w.List();
            ASSERT_NE(nullptr, list);
            ASSERT_EQ(L"r0,r1,r2", RowNames(*list));
            CControlUI* row = w.Find(L"r1");
            const RECT rc = row->GetPos();
            const POINT pt = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
            act.sender = c.sender;
            act.word = c.word;
            if (c.victim == TheRow)
                act.action = [list, row] { list->Remove(row); };
            else
                act.action = [&w, list] { w.log->Remove(list); };
            w.Manager().AddListener(&act);
            {
                poisontest::TFreedMemoryPoison poison;
                Press(w, c.press, pt);
                EXPECT_FALSE(act.action) << "the listener ran";
                EXPECT_LT(0, poisontest::TFreedMemoryPoison::Poisoned());
                EXPECT_EQ(c.notes, w.Take());
                if (c.rowsLeft) {
                    ASSERT_EQ(list, w.List());
                    EXPECT_EQ(c.rowsLeft, RowNames(*list));
                    EXPECT_EQ(nullptr, w.Find(L"r1"));
                } else {
                    EXPECT_EQ(nullptr, w.List());
                }
                // The window goes on where the row was.
                Press(w, LeftPress, pt);
                w.Relayout();
            }
        }
    }
}

TEST(ListListeners, ComboBoxDestroyedByItsOwnNotifications)
{
    const std::wstring layout =
        L"<Window><Combo name='combo' float='true' pos='10,10,210,34'><ListLabelElement name='i0' text='0'/>"
        L"<ListLabelElement name='i1' text='1'/><ListLabelElement name='i2' text='2'/></Combo></Window>";
    struct TCase {
        const char* name;
        const wchar_t* word;
        std::function<void(CListWindow&)> input;
        Lines notes;
    };
    const TCase cases[] = {
        {"itemselect of the Down key",
         L"itemselect",
         [](CListWindow& w) { w.Key(VK_DOWN); },
         {L"combo:itemselect:1:0"}},
        {"dropdown of a click",
         L"dropdown",
         [](CListWindow& w) {
             w.Send(WM_MOUSEMOVE, 0, 100, 20);
             w.Send(WM_LBUTTONDOWN, MK_LBUTTON, 100, 20);
             w.Send(WM_LBUTTONUP, 0, 100, 20);
         },
         {L"combo:dropdown"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        CActOnce act;
        CListWindow w(layout);
        auto* combo = w.Find<CComboUI>(L"combo");
        ASSERT_NE(nullptr, combo);
        ASSERT_TRUE(combo->SelectItem(0, false, false));
        combo->SetFocus();
        w.Take();
        act.sender = L"combo";
        act.word = c.word;
        act.action = [&w, combo] { w.log->Remove(combo); };
        w.Manager().AddListener(&act);
        {
            poisontest::TFreedMemoryPoison poison;
            c.input(w);
            windowtest::Pump();
            EXPECT_FALSE(act.action) << "the listener ran";
            EXPECT_LT(0, poisontest::TFreedMemoryPoison::Poisoned());
            EXPECT_EQ(nullptr, w.Find(L"combo"));
            EXPECT_EQ(c.notes, w.Take());
            w.Key(VK_DOWN);
            w.Relayout();
        }
    }
}
