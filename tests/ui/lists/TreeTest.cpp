// The tree view and its nodes: the tree A (B (E), D) built from a layout,
// real clicks and double clicks on folder buttons and rows, check
// propagation, inserting and removing nodes (a removed node's old parent
// used afterwards, with freed memory poisoned), the delegates, the settings
// and the nodes' colours.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ListControlTestSupport.h"
#include "tests/ui/controls/FreedMemoryPoison.h"
#include "ui/core/DestroyWatch.h"
#include "ui/lists/ListItem.h"
#include "ui/lists/TreeNode.h"
#include "ui/lists/TreeView.h"

using namespace VexaUI;
using namespace listtest;

namespace {

// A (B (E), D), with a label written inside A and check boxes shown.
const std::wstring kTree =
    L"<Window><TreeView name='tree' visiblecheckbtn='true' itemtextcolor='#FF0000FF' selitemtextcolor='#FFFF0000'>"
    L"<TreeNode name='A' text='A'><TreeNode name='B' text='B'><TreeNode name='E' text='E'/></TreeNode>"
    L"<TreeNode name='D' text='D'/><Label name='inA' text='x' width='10'/></TreeNode>"
    L"</TreeView></Window>";

CTreeViewUI* Tree(CListWindow& w)
{
    return w.Find<CTreeViewUI>(L"tree");
}

CTreeNodeUI* Node(CListWindow& w, const wchar_t* name)
{
    return w.Find<CTreeNodeUI>(name);
}

// The view's items by name, in order.
std::wstring Order(CTreeViewUI& tree)
{
    std::wstring out;
    for (int i = 0; i < tree.GetCount(); ++i) {
        if (!out.empty()) out += L",";
        out += tree.GetItemAt(i)->GetName().GetData();
    }
    return out;
}

// The names of the visible items, in order.
std::wstring Shown(CTreeViewUI& tree)
{
    std::wstring out;
    for (int i = 0; i < tree.GetCount(); ++i) {
        if (!tree.GetItemAt(i)->IsVisible()) continue;
        if (!out.empty()) out += L",";
        out += tree.GetItemAt(i)->GetName().GetData();
    }
    return out;
}

// The names of the nodes whose check box is checked, in view order.
std::wstring Checked(CTreeViewUI& tree)
{
    std::wstring out;
    for (int i = 0; i < tree.GetCount(); ++i) {
        auto* node = static_cast<CTreeNodeUI*>(tree.GetItemAt(i)->QueryByName(L"TreeNode"));
        if (!node || !node->GetCheckBox()->IsSelected()) continue;
        if (!out.empty()) out += L",";
        out += node->GetName().GetData();
    }
    return out;
}

int Count(const Lines& lines, const std::wstring& line)
{
    int n = 0;
    for (const std::wstring& l : lines) n += l == line ? 1 : 0;
    return n;
}

std::wstring ChildNames(CTreeNodeUI& node)
{
    std::wstring out;
    for (int i = 0; i < node.GetChildNodeCount(); ++i) {
        if (!out.empty()) out += L",";
        out += node.GetChildNodeAt(i)->GetName().GetData();
    }
    return out;
}

POINT Middle(CControlUI* control)
{
    const RECT& rc = control->GetPos();
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// A left click at the middle of a control, by window messages.
void Click(CListWindow& w, CControlUI* control)
{
    const POINT pt = Middle(control);
    w.Send(WM_MOUSEMOVE, 0, pt.x, pt.y);
    w.Send(WM_LBUTTONDOWN, MK_LBUTTON, pt.x, pt.y);
    w.Send(WM_LBUTTONUP, 0, pt.x, pt.y);
    w.Relayout();
}

// A double click as the system sends it: down, up, double click, up.
void DoubleClick(CListWindow& w, CControlUI* control)
{
    const POINT pt = Middle(control);
    w.Send(WM_MOUSEMOVE, 0, pt.x, pt.y);
    w.Send(WM_LBUTTONDOWN, MK_LBUTTON, pt.x, pt.y);
    w.Send(WM_LBUTTONUP, 0, pt.x, pt.y);
    w.Send(WM_LBUTTONDBLCLK, MK_LBUTTON, pt.x, pt.y);
    w.Send(WM_LBUTTONUP, 0, pt.x, pt.y);
    w.Relayout();
}

CTreeNodeUI* NewNode(const wchar_t* name)
{
    auto* node = new CTreeNodeUI;
    node->SetName(name);
    node->SetAttribute(L"text", name);
    return node;
}

// A view that counts the calls of its hooks.
class CCountingTreeViewUI : public CTreeViewUI {
public:
    bool OnNodeFolderChanged(void* param) override
    {
        if (static_cast<TNotifyMsg*>(param)->sType == L"selectchanged") ++folderCalls;
        return CTreeViewUI::OnNodeFolderChanged(param);
    }
    bool OnNodeCheckChanged(void* param) override
    {
        if (static_cast<TNotifyMsg*>(param)->sType == L"selectchanged") ++checkCalls;
        return CTreeViewUI::OnNodeCheckChanged(param);
    }
    int folderCalls = 0;
    int checkCalls = 0;
};

// Runs a removal on the first notification of one type from one sender.
// Added after the window's recorder, it is the last listener: no listener
// reads a sender after the removal has destroyed it.
class CRemoveOnNotify : public INotifyUI {
public:
    void Arm(CControlUI* sender, const wchar_t* type, std::function<void()> remove)
    {
        m_sender = sender;
        m_type = type;
        m_remove = std::move(remove);
    }
    void OnNotify(TNotifyMsg& msg) override
    {
        if (!m_remove || msg.pSender != m_sender || msg.sType != m_type.c_str()) return;
        const std::function<void()> remove = std::move(m_remove);
        m_remove = nullptr;
        remove();
    }
    bool Armed() const { return bool(m_remove); }

private:
    CControlUI* m_sender = nullptr;
    std::wstring m_type;
    std::function<void()> m_remove;
};

}  // namespace

TEST(TreeView, LayoutBuildsTheTreeDepthFirstWithIndents)
{
    CListWindow w(kTree);
    CTreeViewUI* tree = Tree(w);
    ASSERT_NE(nullptr, tree);
    EXPECT_STREQ(L"TreeView", tree->GetTypeName());
    EXPECT_EQ(static_cast<IContainerUI*>(tree), tree->QueryByName(L"TreeView")) << "the face nodes are added through";
    EXPECT_EQ(static_cast<void*>(tree), tree->QueryByName(L"List"));
    EXPECT_FALSE(tree->GetHeader()->IsVisible());
    EXPECT_EQ(L"A,B,E,D", Order(*tree));

    CTreeNodeUI* a = Node(w, L"A");
    CTreeNodeUI* b = Node(w, L"B");
    CTreeNodeUI* e = Node(w, L"E");
    CTreeNodeUI* d = Node(w, L"D");
    ASSERT_TRUE(a && b && e && d);
    EXPECT_STREQ(L"TreeNode", a->GetTypeName());
    EXPECT_EQ(static_cast<void*>(a), a->QueryByName(L"TreeNode"));
    EXPECT_NE(nullptr, AsListItem(a));
    // The indent: a top-level line is hidden and 2 wide, then 16 more a level.
    struct TLine {
        CTreeNodeUI* node;
        bool visible;
        int width;
    } lines[] = {{a, false, 2}, {b, true, 18}, {e, true, 34}, {d, true, 18}};
    for (const TLine& l : lines) {
        SCOPED_TRACE(l.node->GetName().GetData());
        EXPECT_EQ(l.visible, l.node->GetDottedLine()->IsVisible());
        EXPECT_EQ(l.width, l.node->GetDottedLine()->GetFixedWidth());
        if (l.visible) {
            EXPECT_EQ(l.width, l.node->GetDottedLine()->GetWidth()) << "as laid out";
        }
        EXPECT_EQ(tree, l.node->GetOwnerView());
        EXPECT_EQ(18, l.node->GetHeight());
        EXPECT_EQ(18, l.node->GetFolderButton()->GetWidth());
    }
    EXPECT_EQ(L"B,D", ChildNames(*a));
    EXPECT_EQ(L"E", ChildNames(*b));
    EXPECT_EQ(a, b->GetParentNode());
    EXPECT_EQ(b, e->GetParentNode());
    EXPECT_EQ(nullptr, a->GetParentNode());
    EXPECT_EQ(d, a->GetLastDescendant());
    EXPECT_EQ(e, b->GetLastDescendant());
    EXPECT_EQ(e, e->GetLastDescendant());
    EXPECT_EQ(2, e->GetViewIndex());
    EXPECT_EQ(L"B", std::wstring(b->GetNodeText().GetData()));
    // A control written inside a node joins its row, not its child nodes.
    CControlUI* inA = w.Find(L"inA");
    ASSERT_NE(nullptr, inA);
    EXPECT_EQ(static_cast<CControlUI*>(a->GetInnerLayout()), inA->GetParent());
    EXPECT_EQ(5, a->GetInnerLayout()->GetCount());
    // The view's attributes reached the nodes written inside it. (The
    // pointer is moved off the rows first: wherever other programs left it,
    // a hovered row would show its hot colour.)
    w.Send(WM_MOUSEMOVE, 0, 290, 190);
    for (CTreeNodeUI* node : {a, b, e, d}) {
        SCOPED_TRACE(node->GetName().GetData());
        EXPECT_TRUE(node->GetCheckBox()->IsVisible());
        EXPECT_TRUE(node->GetFolderButton()->IsVisible());
        EXPECT_EQ(0xFF0000FFu, node->GetItemTextColor());
        EXPECT_EQ(0xFF0000FFu, node->GetItemButton()->GetTextColor());
        EXPECT_EQ(0xFFFF0000u, node->GetSelItemTextColor());
    }
    // Rows stack at 18 pixels.
    EXPECT_EQ(18, b->GetPos().top - a->GetPos().top);
    EXPECT_EQ(18, d->GetPos().top - e->GetPos().top);

    // Removing B, which has the child E: A, E, D stay, E keeps its indent.
    EXPECT_TRUE(tree->Remove(b));
    EXPECT_EQ(L"A,E,D", Order(*tree));
    EXPECT_EQ(L"D", ChildNames(*a));
    EXPECT_EQ(34, e->GetDottedLine()->GetFixedWidth());
}

TEST(TreeView, FolderClicksAndDoubleClicks)
{
    CListWindow w(kTree);
    CTreeViewUI* tree = Tree(w);
    CTreeNodeUI* a = Node(w, L"A");
    CTreeNodeUI* b = Node(w, L"B");
    ASSERT_TRUE(tree && a && b);

    // A's folder closes and opens the whole subtree.
    Click(w, a->GetFolderButton());
    EXPECT_TRUE(a->GetFolderButton()->IsSelected()) << "selected means collapsed";
    EXPECT_EQ(L"A", Shown(*tree));
    Click(w, a->GetFolderButton());
    EXPECT_EQ(L"A,B,E,D", Shown(*tree));

    // Collapsing B, then A, and expanding A leaves E hidden.
    Click(w, b->GetFolderButton());
    EXPECT_EQ(L"A,B,D", Shown(*tree));
    Click(w, a->GetFolderButton());
    EXPECT_EQ(L"A", Shown(*tree));
    Click(w, a->GetFolderButton());
    EXPECT_EQ(L"A,B,D", Shown(*tree));
    Click(w, b->GetFolderButton());
    EXPECT_EQ(L"A,B,E,D", Shown(*tree));

    // A double click on A's row does what one folder click does.
    w.Take();
    DoubleClick(w, a->GetItemButton());
    EXPECT_TRUE(a->GetFolderButton()->IsSelected());
    EXPECT_EQ(L"A", Shown(*tree));
    const Lines notes = w.Take();
    EXPECT_EQ(1, Count(notes, L"A:itemdbclick")) << "the window's listeners get it too";
    EXPECT_EQ(1, Count(notes, L"A:itemactivate"));
    EXPECT_EQ(0, tree->GetCurSel()) << "the press selected the row";
    DoubleClick(w, a->GetItemButton());
    EXPECT_FALSE(a->GetFolderButton()->IsSelected());
    EXPECT_EQ(L"A,B,E,D", Shown(*tree));

    // A disabled node sends no "itemdbclick" and toggles nothing.
    a->SetEnabled(false);
    w.Take();
    DoubleClick(w, a->GetItemButton());
    EXPECT_EQ(0, Count(w.Take(), L"A:itemdbclick"));
    EXPECT_EQ(L"A,B,E,D", Shown(*tree));
}

TEST(TreeView, CheckingPassesDownNeverUp)
{
    CListWindow w(kTree);
    CTreeViewUI* tree = Tree(w);
    CTreeNodeUI* a = Node(w, L"A");
    CTreeNodeUI* e = Node(w, L"E");
    ASSERT_TRUE(tree && a && e);
    Click(w, a->GetCheckBox());
    EXPECT_EQ(L"A,B,E,D", Checked(*tree));
    Click(w, e->GetCheckBox());
    EXPECT_EQ(L"A,B,D", Checked(*tree)) << "unchecking E leaves its ancestors checked";
    Click(w, Node(w, L"B")->GetCheckBox());
    EXPECT_EQ(L"A,D", Checked(*tree)) << "B and E unchecked together";
    // The whole view at once.
    EXPECT_TRUE(tree->CheckSubtree(true, nullptr));
    EXPECT_EQ(L"A,B,E,D", Checked(*tree));
    tree->ExpandSubtree(false, nullptr);
    EXPECT_EQ(L"", Shown(*tree));
    tree->ExpandSubtree(true, nullptr);
    EXPECT_EQ(L"A,B,E,D", Shown(*tree));
}

TEST(TreeView, InsertingAndRemovingNodes)
{
    CListWindow w(kTree);
    CTreeViewUI* tree = Tree(w);
    CTreeNodeUI* a = Node(w, L"A");
    CTreeNodeUI* b = Node(w, L"B");
    CTreeNodeUI* d = Node(w, L"D");
    ASSERT_TRUE(tree && a && b && d);

    // Inserting at the item count is appending, which is Add's business.
    CTreeNodeUI* extra = NewNode(L"X");
    EXPECT_EQ(-1, tree->InsertNodeAt(extra, tree->GetCount()));
    EXPECT_EQ(-1, tree->InsertNodeAt(nullptr, 0));
    EXPECT_FALSE(tree->InsertNodeBefore(extra, nullptr));
    EXPECT_FALSE(tree->InsertNodeBefore(extra, extra)) << "no item of the view";
    EXPECT_EQ(L"A,B,E,D", Order(*tree));
    // Only tree nodes are taken.
    auto* label = new CLabelUI;
    EXPECT_FALSE(tree->Add(label));
    EXPECT_FALSE(tree->AddAt(label, 0));
    EXPECT_EQ(4, tree->GetCount());
    // A control that is no node given to a node becomes an ordinary child.
    EXPECT_TRUE(d->Add(label));
    EXPECT_EQ(0, d->GetChildNodeCount());
    EXPECT_EQ(2, d->GetCount()) << "its row and the label";

    // A node with a subtree inserted at an index comes with its subtree.
    extra->Add(NewNode(L"X1"));
    EXPECT_EQ(2, tree->InsertNodeAt(extra, 0)) << "past the last node inserted";
    EXPECT_EQ(L"X,X1,A,B,E,D", Order(*tree));
    EXPECT_TRUE(tree->Remove(extra));
    EXPECT_EQ(L"X1,A,B,E,D", Order(*tree)) << "the descendants stay";
    EXPECT_TRUE(tree->RemoveAt(0));
    EXPECT_FALSE(tree->RemoveAt(9));
    EXPECT_FALSE(tree->Remove(nullptr));

    // Appending to a node whose subtree ends the view appends to the view.
    EXPECT_TRUE(d->AppendChildNode(NewNode(L"F")));
    EXPECT_EQ(L"A,B,E,D,F", Order(*tree));
    EXPECT_EQ(34, Node(w, L"F")->GetDottedLine()->GetFixedWidth());
    // Appending to B puts the child after B's subtree, before D.
    EXPECT_TRUE(b->AppendChildNode(NewNode(L"G")));
    EXPECT_EQ(L"A,B,E,G,D,F", Order(*tree));
    // AddAt 0 on a node with two children: right before the former first one.
    EXPECT_TRUE(b->AddAt(NewNode(L"H"), 0));
    EXPECT_EQ(L"A,B,H,E,G,D,F", Order(*tree));
    EXPECT_EQ(L"H,E,G", ChildNames(*b));
    // AddAt past the children: after the subtree.
    EXPECT_TRUE(a->AddAt(NewNode(L"J"), 9));
    EXPECT_EQ(L"A,B,H,E,G,D,F,J", Order(*tree));
    CLabelUI notANode;
    EXPECT_FALSE(a->AddAt(&notANode, 0));
    for (int i = 0; i < tree->GetCount(); ++i) EXPECT_EQ(i, AsListItem(tree->GetItemAt(i))->GetIndex()) << i;

    // Removing B, which has children: A, its other nodes and B's
    // descendants stay; A no longer lists B.
    EXPECT_TRUE(tree->Remove(b));
    EXPECT_EQ(L"A,H,E,G,D,F,J", Order(*tree));
    EXPECT_EQ(L"D,J", ChildNames(*a));
    EXPECT_EQ(nullptr, Node(w, L"H")->GetParentNode()) << "its children forget it";
}

TEST(TreeView, RemovedNodeWithChildrenIsNeverReachedThroughItsOldParent)
{
    // A (D, B (E)): B, the node removed, is A's last child, so a freed B
    // would also be where A's last descendant is looked up.
    CListWindow w(L"<Window><TreeView name='tree' visiblecheckbtn='true'>"
                  L"<TreeNode name='A' text='A'><TreeNode name='D' text='D'/>"
                  L"<TreeNode name='B' text='B'><TreeNode name='E' text='E'/></TreeNode></TreeNode>"
                  L"</TreeView></Window>");
    CTreeViewUI* tree = Tree(w);
    CTreeNodeUI* a = Node(w, L"A");
    CTreeNodeUI* b = Node(w, L"B");
    ASSERT_TRUE(tree && a && b);
    ASSERT_EQ(L"A,D,B,E", Order(*tree));
    {
        poisontest::TFreedMemoryPoison poison;
        EXPECT_TRUE(tree->Remove(b));
        EXPECT_LT(0, poisontest::TFreedMemoryPoison::Poisoned()) << "B's memory is poisoned";
        EXPECT_EQ(L"A,D,E", Order(*tree)) << "B's child stays";
        EXPECT_EQ(L"D", ChildNames(*a));
        // Checking, expanding and appending on A touch only live nodes.
        Click(w, a->GetCheckBox());
        EXPECT_EQ(L"A,D", Checked(*tree)) << "E, B's child, stays as it was";
        Click(w, a->GetFolderButton());
        EXPECT_EQ(L"A,E", Shown(*tree));
        Click(w, a->GetFolderButton());
        EXPECT_TRUE(tree->CheckSubtree(false, a));
        tree->ExpandSubtree(false, a);
        tree->ExpandSubtree(true, a);
        EXPECT_EQ(Node(w, L"D"), a->GetLastDescendant());
        EXPECT_TRUE(a->AppendChildNode(NewNode(L"K")));
        EXPECT_EQ(L"D,K", ChildNames(*a));
        w.Relayout();
    }
    EXPECT_EQ(L"A,D,K,E", Order(*tree));
    EXPECT_EQ(nullptr, Node(w, L"E")->GetParentNode()) << "E forgot its destroyed parent";
}

TEST(TreeView, SecondAddHooksNoSecondDelegate)
{
    CListWindow w(L"<Window><VerticalLayout name='box'/></Window>");
    auto* tree = new CCountingTreeViewUI;
    tree->SetName(L"tree");
    ASSERT_TRUE(w.Find<CContainerUI>(L"box")->Add(tree));
    CTreeNodeUI* node = NewNode(L"N");
    ASSERT_TRUE(tree->Add(node));
    // Out and in again: taken twice, hooked once.
    ASSERT_TRUE(tree->Remove(node, true));
    ASSERT_TRUE(tree->Add(node));
    EXPECT_EQ(L"N", Order(*tree));
    tree->SetVisibleCheckBtn(true);
    w.Relayout();
    Click(w, node->GetFolderButton());
    EXPECT_EQ(1, tree->folderCalls) << "the derived view's handler, once";
    Click(w, node->GetCheckBox());
    EXPECT_EQ(1, tree->checkCalls);
}

TEST(TreeView, SettingsReachPresentAndLaterNodes)
{
    // "visiblecheckbtn" before the nodes come: every node added afterwards.
    CTreeViewUI before;
    before.SetAttribute(L"visiblecheckbtn", L"true");
    before.SetAttribute(L"visiblefolderbtn", L"false");
    before.SetAttribute(L"itemminwidth", L"300");
    EXPECT_TRUE(before.GetVisibleCheckBtn());
    EXPECT_FALSE(before.GetVisibleFolderBtn());
    EXPECT_EQ(300u, before.GetItemMinWidth());
    CTreeNodeUI* n = NewNode(L"n");
    ASSERT_TRUE(before.Add(n));
    EXPECT_TRUE(n->GetCheckBox()->IsVisible());
    EXPECT_FALSE(n->GetFolderButton()->IsVisible());
    EXPECT_EQ(300, n->GetMinWidth());

    // After: SetVisibleCheckBtn shows the boxes of the present nodes.
    CTreeViewUI after;
    CTreeNodeUI* m = NewNode(L"m");
    ASSERT_TRUE(after.Add(m));
    EXPECT_FALSE(m->GetCheckBox()->IsVisible()) << "hidden by default";
    after.SetVisibleCheckBtn(true);
    EXPECT_TRUE(m->GetCheckBox()->IsVisible());
    // Colours go to present nodes only; the view keeps no copy.
    after.SetAttribute(L"itemhottextcolor", L"#FF00FF00");
    EXPECT_EQ(0xFF00FF00u, m->GetItemHotTextColor());
    EXPECT_NE(0xFF00FF00u, after.GetListAppearance()->dwHotTextColor) << "taken by the view, not the list";
    CTreeNodeUI* later = NewNode(L"later");
    ASSERT_TRUE(after.Add(later));
    EXPECT_EQ(0u, later->GetItemHotTextColor());
}

TEST(TreeNode, ColoursOnHoverAndSelectionAndSharedGroup)
{
    CListWindow w(L"<Window><TreeView name='tree'>"
                  L"<TreeNode name='A' text='A' itemattr='group=&quot;g&quot;' itemtextcolor='#FF000001' "
                  L"itemhottextcolor='#FF000002' selitemtextcolor='#FF000003'>"
                  L"<TreeNode name='B' text='B' itemtextcolor='#FF000011' itemhottextcolor='#FF000012' "
                  L"selitemtextcolor='#FF000013' selitemhottextcolor='#FF000014'/>"
                  L"</TreeNode></TreeView></Window>");
    CTreeNodeUI* a = Node(w, L"A");
    CTreeNodeUI* b = Node(w, L"B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(L"g", std::wstring(b->GetItemButton()->GetGroup().GetData())) << "the parent's option group";
    a->GetItemButton()->Select(true, false);
    b->GetItemButton()->Select(true, false);
    EXPECT_FALSE(a->GetItemButton()->IsSelected()) << "one option of the group at a time";

    auto hover = [&](CTreeNodeUI* node) {
        const POINT pt = Middle(node->GetItemButton());
        w.Send(WM_MOUSEMOVE, 0, pt.x, pt.y);
    };
    auto away = [&]() { w.Send(WM_MOUSEMOVE, 0, 290, 190); };
    // Not selected: hot colour in, item colour out.
    hover(a);
    EXPECT_EQ(0xFF000002u, a->GetItemButton()->GetTextColor());
    away();
    EXPECT_EQ(0xFF000001u, a->GetItemButton()->GetTextColor());
    // Selected with a selected hot colour of 0: the hot colour; leaving
    // with a selected colour: that one.
    Click(w, a->GetItemButton());
    EXPECT_EQ(0, Tree(w)->GetCurSel());
    EXPECT_EQ(0xFF000003u, a->GetItemButton()->GetTextColor()) << "the selected colour";
    away();
    hover(a);
    EXPECT_EQ(0xFF000002u, a->GetItemButton()->GetTextColor());
    away();
    EXPECT_EQ(0xFF000003u, a->GetItemButton()->GetTextColor());
    // B has every colour: the selected hot one while selected.
    Click(w, b->GetItemButton());
    EXPECT_EQ(0xFF000001u, a->GetItemButton()->GetTextColor()) << "A unselected: its item colour";
    away();
    hover(b);
    EXPECT_EQ(0xFF000014u, b->GetItemButton()->GetTextColor());
    away();
    EXPECT_EQ(0xFF000013u, b->GetItemButton()->GetTextColor());
    // A selected colour of 0 keeps the colour the button had on leaving.
    b->SetSelItemTextColor(0);
    hover(b);
    away();
    EXPECT_EQ(0xFF000014u, b->GetItemButton()->GetTextColor());
    // A disabled node shows the item button's own disabled colour.
    b->GetItemButton()->SetDisabledTextColor(0xFF0000AA);
    b->SetEnabled(false);
    hover(b);
    EXPECT_EQ(0xFF0000AAu, b->GetItemButton()->GetTextColor());
}

// A node is refused as a child of itself, of one of its descendants (a
// cycle) and of the node whose child it is already (it would be held and
// deleted twice); the view refuses a node it holds. Nothing changes, and the
// tree is deleted once (freed memory poisoned).
TEST(TreeNode, RefusesItselfItsAncestorsAndItsOwnChildren)
{
    struct TRow {
        const char* name;
        const wchar_t* parent;  // null: the view
        const wchar_t* child;
    };
    const TRow rows[] = {
        {"a child of its parent again", L"B", L"E"}, {"a node under itself", L"A", L"A"},
        {"a node under its child", L"B", L"A"},      {"a node under its grandchild", L"E", L"A"},
        {"a parent under its child", L"E", L"B"},    {"a node the view holds", nullptr, L"B"},
    };
    for (const TRow& row : rows) {
        for (const bool at : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (at ? " (AddAt)" : " (Add)"));
            poisontest::TFreedMemoryPoison poison;
            {
                CListWindow w(kTree);
                CTreeViewUI* tree = Tree(w);
                ASSERT_NE(nullptr, tree);
                CTreeNodeUI* child = Node(w, row.child);
                ASSERT_NE(nullptr, child);
                if (row.parent) {
                    CTreeNodeUI* parent = Node(w, row.parent);
                    ASSERT_NE(nullptr, parent);
                    ASSERT_FALSE(at ? parent->AddAt(child, 0) : parent->Add(child));
                    if (!at) {
                        ASSERT_FALSE(parent->AppendChildNode(child));
                    }
                } else {
                    ASSERT_FALSE(at ? tree->AddAt(child, 0) : tree->Add(child));
                    ASSERT_EQ(-1, tree->InsertNodeAt(child, 0));
                }
                EXPECT_EQ(L"A,B,E,D", Order(*tree));
                EXPECT_EQ(L"B,D", ChildNames(*Node(w, L"A")));
                EXPECT_EQ(L"E", ChildNames(*Node(w, L"B")));
                EXPECT_EQ(L"", ChildNames(*Node(w, L"E")));
                EXPECT_EQ(Node(w, L"A"), Node(w, L"B")->GetParentNode());
                EXPECT_EQ(Node(w, L"B"), Node(w, L"E")->GetParentNode());
                EXPECT_EQ(Node(w, L"D"), Node(w, L"A")->GetLastDescendant());
                w.Relayout();
            }
            EXPECT_LT(0, poisontest::TFreedMemoryPoison::Poisoned()) << "the tree was deleted";
        }
    }
}

// A node the view shows already cannot be moved under another node: the
// move is refused before anything changes, so the node keeps its parent
// and its row, and destroying the node it was offered to leaves nothing
// behind that names it (before, the refused node named that freed node as
// its parent and was in no child list, and removing it read the freed node).
// A node outside the view moves whole: it leaves its old parent.
TEST(TreeNode, AMoveCompletesOrChangesNothing)
{
    struct TRow {
        const char* name;
        const wchar_t* parent;
        const wchar_t* child;
        bool at;
    };
    const TRow refused[] = {
        {"E (B's child) under D", L"D", L"E", false},
        {"E (B's child) under D, at the front", L"D", L"E", true},
        {"D (A's child) under E", L"E", L"D", false},
        {"D (A's child) under E, at the front", L"E", L"D", true},
    };
    for (const TRow& row : refused) {
        SCOPED_TRACE(row.name);
        poisontest::TFreedMemoryPoison poison;
        CListWindow w(kTree);
        CTreeViewUI* tree = Tree(w);
        ASSERT_NE(nullptr, tree);
        CTreeNodeUI* parent = Node(w, row.parent);
        CTreeNodeUI* child = Node(w, row.child);
        CTreeNodeUI* oldParent = child->GetParentNode();
        ASSERT_TRUE(parent && child && oldParent);
        EXPECT_FALSE(row.at ? parent->AddAt(child, 0) : parent->Add(child));
        EXPECT_EQ(L"A,B,E,D", Order(*tree));
        EXPECT_EQ(oldParent, child->GetParentNode()) << "the refused node keeps its parent";
        EXPECT_EQ(L"B,D", ChildNames(*Node(w, L"A")));
        EXPECT_EQ(L"E", ChildNames(*Node(w, L"B")));
        EXPECT_EQ(0, parent->GetChildNodeCount());
        // The node it was offered to goes; the refused one is removed after.
        ASSERT_TRUE(tree->Remove(parent));
        ASSERT_TRUE(tree->Remove(child));
        EXPECT_EQ(2, tree->GetCount());
        EXPECT_LT(0, poisontest::TFreedMemoryPoison::Poisoned());
        w.Relayout();
    }

    // X (X1) outside the view: X1 moves under D, into the view after D.
    poisontest::TFreedMemoryPoison poison;
    CListWindow w(kTree);
    CTreeViewUI* tree = Tree(w);
    ASSERT_NE(nullptr, tree);
    CTreeNodeUI* xNode = NewNode(L"X");
    ControlPtr x(xNode);
    CTreeNodeUI* x1 = NewNode(L"X1");
    ASSERT_TRUE(xNode->Add(x1));
    ASSERT_TRUE(Node(w, L"D")->Add(x1));
    EXPECT_EQ(L"A,B,E,D,X1", Order(*tree));
    EXPECT_EQ(0, xNode->GetChildNodeCount()) << "X1 left X";
    EXPECT_EQ(Node(w, L"D"), x1->GetParentNode());
    EXPECT_EQ(34, x1->GetDottedLine()->GetFixedWidth());
    x.reset();
    EXPECT_EQ(Node(w, L"D"), x1->GetParentNode()) << "X's going does not touch its former child";
    ASSERT_TRUE(tree->Remove(Node(w, L"D")));
    EXPECT_EQ(nullptr, x1->GetParentNode());
    w.Relayout();
}

// A node deleted by the receiver of its row's "itemclick": the row's watch
// over that notification runs inside the node's own watch over its event
// handling, and every watch further out hears of the deletion too (here the
// test's own, held around the press). The row is not selected, and the
// window goes on working.
TEST(TreeNode, DeletedByTheReceiverOfItsRowsClick)
{
    struct TRow {
        const char* name;
        const wchar_t* node;
        bool right;
        const wchar_t* order;  // the view's items afterwards
    };
    const TRow rows[] = {
        {"left press on B, which has a child", L"B", false, L"A,E,D"},
        {"right press on E", L"E", true, L"A,B,D"},
        {"left press on A, the top", L"A", false, L"B,E,D"},
    };
    CRemoveOnNotify remover;  // outlives the windows
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        poisontest::TFreedMemoryPoison poison;
        CListWindow w(kTree);
        w.Manager().AddListener(&remover);
        CTreeViewUI* tree = Tree(w);
        CTreeNodeUI* node = Node(w, row.node);
        ASSERT_TRUE(tree && node);
        remover.Arm(node, L"itemclick", [tree, node] { tree->Remove(node); });
        const POINT pt = Middle(node->GetItemButton());
        w.Send(WM_MOUSEMOVE, 0, pt.x, pt.y);
        {
            CDestroyWatch watch(node);
            w.Send(row.right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, row.right ? MK_RBUTTON : MK_LBUTTON, pt.x, pt.y);
            EXPECT_TRUE(watch.Destroyed()) << "the outermost watch hears of it";
        }
        w.Send(row.right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, pt.x, pt.y);
        EXPECT_FALSE(remover.Armed());
        EXPECT_EQ(Lines{std::wstring(row.node) + L":itemclick"}, w.Take()) << "no selection followed";
        EXPECT_EQ(-1, tree->GetCurSel());
        EXPECT_EQ(row.order, Order(*tree));
        w.Relayout();
        Click(w, Node(w, L"D")->GetItemButton());
        EXPECT_EQ(tree->GetItemIndex(Node(w, L"D")), tree->GetCurSel());
    }
}

// The receivers of the changes that a check walk or a double click makes
// remove a node whose subtree is being walked, or the whole view: the walk
// touches only what is still there and ends with its node or its view
// (before, it read the removed node and the destroyed view). B is checked
// and E unchecked first, by clicks, so that A's walk finds B's box as it is
// and walks B's subtree itself.
TEST(TreeView, WalksEndWithWhatTheirReceiversRemove)
{
    enum Start { ClickOnA, CallOnA, DoubleClickHookOnA };
    struct TRow {
        const char* name;
        Start start;
        const wchar_t* sender;  // the node whose part notifies
        bool folder;            // that part: the folder button, else the check box
        bool removeView;        // else the sender's parent node, else (top) the node
        const wchar_t* order;   // the view's items afterwards; null: the view is gone
        const wchar_t* checked;
    };
    const TRow rows[] = {
        {"click on A's box; E's change removes B", ClickOnA, L"E", false, false, L"A,E,D", L"A,E,D"},
        {"A's subtree checked by a call; E's change removes the view", CallOnA, L"E", false, true, nullptr, nullptr},
        {"double click hook on A; A's folder change removes A", DoubleClickHookOnA, L"A", true, false, L"B,E,D", L"B"},
    };
    CRemoveOnNotify remover;
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        poisontest::TFreedMemoryPoison poison;
        CListWindow w(kTree);
        w.Manager().AddListener(&remover);
        CTreeViewUI* tree = Tree(w);
        CTreeNodeUI* a = Node(w, L"A");
        CTreeNodeUI* sender = Node(w, row.sender);
        ASSERT_TRUE(tree && a && sender);
        Click(w, Node(w, L"B")->GetCheckBox());
        Click(w, Node(w, L"E")->GetCheckBox());
        ASSERT_EQ(L"B", Checked(*tree));
        CControlUI* part = row.folder ? static_cast<CControlUI*>(sender->GetFolderButton()) : sender->GetCheckBox();
        CContainerUI* log = w.log;
        if (row.removeView)
            remover.Arm(part, L"selectchanged", [log, tree] { log->Remove(tree); });
        else if (CTreeNodeUI* parent = sender->GetParentNode())
            remover.Arm(part, L"selectchanged", [tree, parent] { tree->Remove(parent); });
        else
            remover.Arm(part, L"selectchanged", [tree, sender] { tree->Remove(sender); });
        w.Take();
        switch (row.start) {
        case ClickOnA:
            Click(w, a->GetCheckBox());
            break;
        case CallOnA:
            EXPECT_TRUE(tree->CheckSubtree(true, a));
            break;
        case DoubleClickHookOnA: {
            TNotifyMsg msg = {};
            msg.sType = L"itemdbclick";
            msg.pSender = a;
            EXPECT_FALSE(tree->OnNodeDoubleClick(&msg)) << "the node is gone: no handler of it is left to call";
            break;
        }
        }
        EXPECT_FALSE(remover.Armed());
        EXPECT_LT(0, poisontest::TFreedMemoryPoison::Poisoned());
        if (!row.order) {
            EXPECT_EQ(nullptr, w.Find(L"tree"));
            EXPECT_EQ(nullptr, w.Find(L"A"));
        } else {
            EXPECT_EQ(row.order, Order(*tree));
            EXPECT_EQ(row.checked, Checked(*tree));
        }
        w.Relayout();
    }
}

// Checking the top of a 20-level chain checks every node below it once,
// with one "selectchanged" per box (the deepest first, as the hooks nest),
// and walks each node's subtree once: the walk that changed a box finds the
// subtree walked by the box's hook (before, it walked it again, level by
// level: 191 walks for 20 nodes).
TEST(TreeView, CheckingADeepChainWalksEachNodeOnce)
{
    class CWalkCountingTreeViewUI : public CTreeViewUI {
    public:
        bool CheckSubtree(bool bChecked, CTreeNodeUI* pNode) override
        {
            ++calls;
            return CTreeViewUI::CheckSubtree(bChecked, pNode);
        }
        long calls = 0;
    };
    const int depth = 20;
    CListWindow w(L"<Window><VerticalLayout name='box'/></Window>");
    auto* tree = new CWalkCountingTreeViewUI;
    tree->SetName(L"tree");
    ASSERT_TRUE(w.Find<CContainerUI>(L"box")->Add(tree));
    std::vector<CTreeNodeUI*> chain;
    for (int i = 0; i < depth; ++i) {
        const std::wstring name = L"n" + std::to_wstring(i);
        chain.push_back(NewNode(name.c_str()));
        chain.back()->GetCheckBox()->SetName((L"c" + std::to_wstring(i)).c_str());
        if (i > 0) {
            ASSERT_TRUE(chain[i - 1]->Add(chain.back()));
        }
    }
    ASSERT_TRUE(tree->Add(chain[0]));
    ASSERT_EQ(depth, tree->GetCount());
    tree->SetVisibleCheckBtn(true);
    w.Relayout();
    w.Take();

    Lines deepestFirst;
    for (int i = depth - 1; i >= 0; --i) deepestFirst.push_back(L"c" + std::to_wstring(i) + L":selectchanged");
    for (const bool checked : {true, false}) {
        SCOPED_TRACE(checked ? "checking" : "unchecking");
        tree->calls = 0;
        chain[0]->GetCheckBox()->Select(checked, true);
        for (CTreeNodeUI* node : chain) EXPECT_EQ(checked, node->GetCheckBox()->IsSelected());
        EXPECT_EQ(deepestFirst, w.Take());
        EXPECT_LE(tree->calls, 2 * depth) << "each subtree walked once (once more only to find it walked)";
    }
    // The whole view at once.
    tree->calls = 0;
    EXPECT_TRUE(tree->CheckSubtree(true, nullptr));
    for (CTreeNodeUI* node : chain) EXPECT_TRUE(node->GetCheckBox()->IsSelected());
    EXPECT_EQ(depth, int(w.Take().size())) << "one change per box";
    EXPECT_LE(tree->calls, 3 * depth);
}
