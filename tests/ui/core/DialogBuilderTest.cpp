// The dialog builder's rules, one layout per row: includes with a count,
// defaults by the tag as written, own attributes over defaults, attributes
// after children, the cover flag, unknown tags, aborted builds, tree nodes,
// multi-language texts, image masks and includes by resource id.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "ImageTestUtil.h"
#include "WindowTestSupport.h"
#include "test_support.h"
#include "ui/core/DialogBuilder.h"

using namespace VexaUI;
using namespace windowtest;

namespace {

int g_live = 0;

// A test control counted while it lives.
class CCountedUI : public CControlUI {
public:
    CCountedUI() { ++g_live; }
    ~CCountedUI() override { --g_live; }
    LPCWSTR GetTypeName() const override { return L"Counted"; }
};

// A container that records how many children it had when each attribute came.
class CRecorderUI : public CContainerUI {
public:
    void SetAttribute(LPCWSTR name, LPCWSTR value) override
    {
        childrenAtAttribute = GetCount();
        CContainerUI::SetAttribute(name, value);
    }
    int childrenAtAttribute = -1;
};

// A counted container.
class CCountedBoxUI : public CContainerUI {
public:
    CCountedBoxUI() { ++g_live; }
    ~CCountedBoxUI() override { --g_live; }
};

// A tree view stand-in: its "TreeView" face is a container of its own that
// records the nodes it takes, apart from its "IContainer" face.
class CTreeViewStandInUI : public CContainerUI {
public:
    void* QueryByName(LPCWSTR name) override
    {
        if (wcscmp(name, L"TreeView") == 0) return static_cast<IContainerUI*>(&nodes);
        return CContainerUI::QueryByName(name);
    }
    CContainerUI nodes;
};

// A tree node stand-in: answers "TreeNode" and keeps a row container.
class CNodeUI : public CContainerUI {
public:
    CNodeUI() { Add(new CContainerUI); }
    void* QueryByName(LPCWSTR name) override
    {
        if (wcscmp(name, L"TreeNode") == 0) return this;
        return CContainerUI::QueryByName(name);
    }
};

CControlUI* MakeNode()
{
    return new CNodeUI;
}

// The row: a node's first child, when it is a container.
IContainerUI* NodeRow(CControlUI* node)
{
    CControlUI* row = static_cast<CContainerUI*>(node)->GetItemAt(0);
    return row ? static_cast<IContainerUI*>(row->QueryByName(L"IContainer")) : nullptr;
}

const TControlTag kNodeTags[] = {{L"TreeNode", MakeNode, NodeRow}};

class Callback : public IDialogBuilderCallback {
public:
    CControlUI* CreateCustomControl(LPCWSTR tag) override
    {
        if (_wcsicmp(tag, L"Counted") == 0) return new CCountedUI;
        if (wcscmp(tag, L"Recorder") == 0) return new CRecorderUI;
        if (wcscmp(tag, L"Box") == 0) return new CCountedBoxUI;
        if (wcscmp(tag, L"TreeView") == 0) return new CTreeViewStandInUI;
        return nullptr;
    }
};

class Builder : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = vexatest::MakeTempDir(L"builder");
        Write(L"inc.xml", "<Window><Counted name=\"inc\"/></Window>");
        Write(L"self.xml", "<Window><Counted/><Include source=\"" + Narrow(dir) + "self.xml\"/></Window>");
        g_live = 0;
    }
    void TearDown() override { vexatest::RemoveTree(dir); }

    static std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }
    static std::wstring Widen(const std::string& n) { return std::wstring(n.begin(), n.end()); }
    void Write(const std::wstring& name, const std::string& text)
    {
        std::ofstream(Narrow(dir + name), std::ios::binary) << text;
    }
    CControlUI* Build(const std::wstring& layout, CWindowManagerUI* manager)
    {
        CDialogBuilder builder;
        return builder.Create(layout.c_str(), nullptr, &callback, manager);
    }

    std::wstring dir;
    Callback callback;
};

TEST_F(Builder, LayoutRules)
{
    const std::wstring incPath = dir + L"inc.xml";
    const std::wstring selfPath = dir + L"self.xml";
    auto count = [](CControlUI* c) { return static_cast<CContainerUI*>(c)->GetCount(); };
    auto child = [](CControlUI* c, int i) { return static_cast<CContainerUI*>(c)->GetItemAt(i); };
    struct Row {
        const char* what;
        std::wstring layout;
        std::function<void(CControlUI*)> check;
    };
    const Row rows[] = {
        {"include with count 3 adds three copies",
         L"<Window><Container><Include source=\"" + incPath +
             L"\" count=\"3\"/><Include count=\"2\"/></Container></Window>",
         [&](CControlUI* root) { EXPECT_EQ(3, count(root)); }},
        {"an include of itself stops",
         L"<Window><Container><Include source=\"" + selfPath + L"\"/></Container></Window>",
         [&](CControlUI* root) {
             EXPECT_GE(count(root), 1);
             EXPECT_LE(count(root), 8);
         }},
        {"defaults by the tag as written",
         L"<Window><Default name=\"Counted\" value=\"bkcolor=&quot;#FF112233&quot;\"/>"
         L"<Container><Counted/><counted/></Container></Window>",
         [&](CControlUI* root) {
             EXPECT_EQ(0xFF112233u, child(root, 0)->GetBkColor());
             EXPECT_EQ(0u, child(root, 1)->GetBkColor());
         }},
        {"own attributes override the defaults",
         L"<Window><Default name=\"Counted\" value=\"bkcolor=&quot;#FF112233&quot; width=&quot;7&quot;\"/>"
         L"<Container><Counted bkcolor=\"#FF445566\"/></Container></Window>",
         [&](CControlUI* root) {
             EXPECT_EQ(0xFF445566u, child(root, 0)->GetBkColor());
             EXPECT_EQ(7, child(root, 0)->GetFixedWidth());
         }},
        {"attributes after the children",
         L"<Window><Recorder inset=\"1,1,1,1\"><Counted/><Counted/></Recorder></Window>",
         [&](CControlUI* root) { EXPECT_EQ(2, static_cast<CRecorderUI*>(root)->childrenAtAttribute); }},
        {"cover only for the exact word",
         L"<Window><Container><Counted name=\"cv\" cover=\"true\"/><Counted name=\"nc\" cover=\"True\"/></Container></Window>",
         [&](CControlUI* root) {
             ASSERT_NE(nullptr, root->GetCover());
             EXPECT_STREQ(L"cv", root->GetCover()->GetName().GetData());
             EXPECT_EQ(1, count(root));
             EXPECT_STREQ(L"nc", child(root, 0)->GetName().GetData());
         }},
        {"an unknown tag is skipped with its subtree",
         L"<Window><Container><Bogus><Counted/></Bogus><Counted/></Container></Window>",
         [&](CControlUI* root) {
             EXPECT_EQ(1, count(root));
             EXPECT_EQ(1, g_live);
         }},
        {"a parent that is no container ends its level; the orphan is destroyed",
         L"<Window><Container><Counted name=\"p\"><Counted name=\"lost\"/><Counted/></Counted>"
         L"<Counted name=\"next\"/></Container></Window>",
         [&](CControlUI* root) {
             EXPECT_EQ(2, count(root));
             EXPECT_STREQ(L"next", child(root, 1)->GetName().GetData());
             EXPECT_EQ(2, g_live) << "the child that had no container to go to is gone";
         }},
        {"a top-level tree node without a parent is skipped; only the first control is kept",
         L"<Window><TreeNode/><Counted name=\"first\"/><Counted name=\"second\"/></Window>",
         [&](CControlUI* root) {
             EXPECT_STREQ(L"first", root->GetName().GetData());
             EXPECT_EQ(1, g_live);
         }},
        {"tree nodes nest and other controls join the node's row",
         L"<Window><TreeNode><TreeNode/><Counted/></TreeNode></Window>",
         [&](CControlUI* root) { EXPECT_EQ(nullptr, root) << "a node is never the result"; }},
    };
    CDialogBuilder::AddVocabulary(kNodeTags, 1);
    for (const Row& row : rows) {
        CWindowManagerUI manager;
        g_live = 0;
        CControlUI* root = Build(row.layout, &manager);
        const bool nodesOnly = std::string(row.what).rfind("tree nodes nest", 0) == 0;
        if (!nodesOnly) {
            ASSERT_NE(nullptr, root) << row.what;
        }
        row.check(root);
        if (root) root->Destroy();
    }
}

// Names are registered while a control gets its attributes; a control the
// build drops must take its names (and its subtree's) out of the table again.
TEST_F(Builder, DroppedControlsLeaveNoNames)
{
    const std::wstring incPath = dir + L"inc.xml";
    struct Row {
        const char* what;
        std::wstring layout;
        const wchar_t* kept;
        const wchar_t* dropped;
    };
    const Row rows[] = {
        {"a second top-level control", L"<Window><Counted name=\"first\"/><Counted name=\"second\"/></Window>",
         L"first", L"second"},
        {"the subtree of a control whose parent is no container",
         L"<Window><Container name=\"outer\"><Counted><Container><Counted name=\"deep\"/></Container></Counted>"
         L"</Container></Window>",
         L"outer", L"deep"},
        {"an include without a parent",
         L"<Window><Include source=\"" + incPath + L"\"/><Counted name=\"top\"/></Window>", L"top", L"inc"},
    };
    for (const Row& row : rows) {
        CWindowManagerUI manager;
        g_live = 0;
        CControlUI* root = Build(row.layout, &manager);
        ASSERT_NE(nullptr, root) << row.what;
        EXPECT_EQ(1, g_live) << row.what << ": only one counted control survives";
        // Names are registered when the tree joins the window.
        manager.AttachRoot(root);
        EXPECT_EQ(root, manager.FindControlByName(row.kept)) << row.what;
        EXPECT_EQ(nullptr, manager.FindControlByName(row.dropped)) << row.what;
    }
}

// n Box elements nested in one another around inner.
std::string NestedBoxes(int n, const std::string& inner = "")
{
    std::string text;
    for (int i = 0; i < n; ++i) text += "<Box>";
    text += inner;
    for (int i = 0; i < n; ++i) text += "</Box>";
    return text;
}

// Deep trees fail cleanly, counting the levels through includes, and keep
// nothing; the counts of an include chain do not multiply without bound.
TEST_F(Builder, DepthAndIncludeLimits)
{
    struct Row {
        const char* what;
        int outer, inner;  // levels in the layout and in the layout it includes
        bool built;
    };
    const Row rows[] = {
        {"at the limit", 200, MAX_BUILD_DEPTH - 200, true},
        {"one level deeper through an include", 200, MAX_BUILD_DEPTH - 199, false},
        {"far deeper through an include of itself", 250, 250, false},
    };
    for (const Row& row : rows) {
        const std::wstring innerPath = dir + L"inner.xml";
        Write(L"inner.xml", "<Window>" + NestedBoxes(row.inner) + "</Window>");
        // The last row's inner layout includes itself at its innermost level.
        if (row.outer == row.inner)
            Write(L"inner.xml",
                  "<Window>" + NestedBoxes(row.inner, "<Include source=\"" + Narrow(innerPath) + "\"/>") + "</Window>");
        const std::wstring layout =
            Widen("<Window>" + NestedBoxes(row.outer, "<Include source=\"" + Narrow(innerPath) + "\"/>") + "</Window>");
        CWindowManagerUI manager;
        g_live = 0;
        CControlUI* root = Build(layout, &manager);
        if (row.built) {
            ASSERT_NE(nullptr, root) << row.what;
            EXPECT_EQ(MAX_BUILD_DEPTH, g_live) << row.what;
            root->Destroy();
        } else {
            EXPECT_EQ(nullptr, root) << row.what;
        }
        EXPECT_EQ(0, g_live) << row.what << ": nothing of a failed build is kept";
    }

    // Four layouts, each including the next twenty times: 8000 copies of the
    // last one without a bound.
    Write(L"l4.xml", "<Window><Counted/></Window>");
    for (int i = 3; i >= 1; --i)
        Write(L"l" + std::to_wstring(i) + L".xml", "<Window><Include source=\"" + Narrow(dir) + "l" +
                                                       std::to_string(i + 1) + ".xml\" count=\"20\"/></Window>");
    CWindowManagerUI manager;
    g_live = 0;
    CControlUI* root =
        Build(L"<Window><Container><Include source=\"" + dir + L"l1.xml\"/></Container></Window>", &manager);
    ASSERT_NE(nullptr, root);
    EXPECT_GT(g_live, 0);
    EXPECT_LE(g_live, MAX_INCLUDED_LAYOUTS);
    root->Destroy();
}

// Names belong to the window's tree: a tree built apart from it leaves none
// behind, one built into it has them at once, and a tree built while another
// holds the same names keeps its own.
TEST_F(Builder, NamesOfTreesBuiltApartFromTheWindow)
{
    CWindowManagerUI manager;
    const wchar_t* rowLayout = L"<Window><Container name=\"row\"><Counted name=\"cell\"/></Container></Window>";
    g_live = 0;
    CControlUI* apart = Build(rowLayout, &manager);
    ASSERT_NE(nullptr, apart);
    EXPECT_EQ(nullptr, manager.FindControlByName(L"row"));
    EXPECT_EQ(nullptr, manager.FindControlByName(L"cell"));
    apart->Destroy();
    EXPECT_EQ(0, g_live);
    EXPECT_EQ(nullptr, manager.FindControlByName(L"cell")) << "a destroyed control is never found";

    // Attached, the names are registered.
    auto* window = static_cast<CContainerUI*>(Build(L"<Window><Container name=\"list\"/></Window>", &manager));
    ASSERT_NE(nullptr, window);
    manager.AttachRoot(window);
    EXPECT_EQ(window, manager.FindControlByName(L"list"));
    // Built into the window's tree: found at once.
    CDialogBuilder into;
    CControlUI* first = into.Create(rowLayout, nullptr, &callback, &manager, window);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, manager.FindControlByName(L"row"));
    CControlUI* firstCell = manager.FindControlByName(L"cell");
    ASSERT_NE(nullptr, firstCell);
    // A second row built apart while the first holds the names keeps them,
    // and registers them when it joins the tree.
    CControlUI* second = Build(rowLayout, &manager);
    ASSERT_NE(nullptr, second);
    EXPECT_STREQ(L"row", second->GetName().GetData());
    EXPECT_STREQ(L"cell", static_cast<CContainerUI*>(second)->GetItemAt(0)->GetName().GetData());
    EXPECT_EQ(first, manager.FindControlByName(L"row"));
    window->Add(second);
    EXPECT_EQ(second, manager.FindControlByName(L"row"));
}

// A node goes to its tree view through the "TreeView" face; nodes nest, and
// the controls written inside a node join its row.
TEST_F(Builder, TreeNodesReachTheViewNestAndFillTheirRows)
{
    CDialogBuilder::AddVocabulary(kNodeTags, 1);
    CWindowManagerUI manager;
    g_live = 0;
    CControlUI* root = Build(L"<Window><TreeView><TreeNode name=\"a\"><TreeNode name=\"b\"><Counted name=\"in-b\"/>"
                             L"</TreeNode><Counted name=\"in-a\"/></TreeNode></TreeView></Window>",
                             &manager);
    ASSERT_NE(nullptr, root);
    auto* view = static_cast<CTreeViewStandInUI*>(root);
    EXPECT_EQ(0, view->GetCount()) << "not through the container face";
    ASSERT_EQ(1, view->nodes.GetCount());
    auto* a = static_cast<CContainerUI*>(view->nodes.GetItemAt(0));
    EXPECT_STREQ(L"a", a->GetName().GetData());
    ASSERT_EQ(2, a->GetCount()) << "its row and the nested node";
    auto* rowA = static_cast<CContainerUI*>(a->GetItemAt(0));
    ASSERT_EQ(1, rowA->GetCount());
    EXPECT_STREQ(L"in-a", rowA->GetItemAt(0)->GetName().GetData());
    auto* b = static_cast<CContainerUI*>(a->GetItemAt(1));
    EXPECT_STREQ(L"b", b->GetName().GetData());
    auto* rowB = static_cast<CContainerUI*>(b->GetItemAt(0));
    ASSERT_EQ(1, rowB->GetCount());
    EXPECT_STREQ(L"in-b", rowB->GetItemAt(0)->GetName().GetData());
    EXPECT_EQ(2, g_live);
    root->Destroy();
    EXPECT_EQ(0, g_live);
}

TEST_F(Builder, LoadingFailuresAndVocabulary)
{
    CWindowManagerUI manager;
    EXPECT_EQ(nullptr, Build(dir + L"missing.xml", &manager));
    CDialogBuilder fromResource;
    EXPECT_EQ(nullptr, fromResource.Create(CUIResourceName(WORD(4242)), L"XML", nullptr, &manager));
    // Tags compare ignoring case; a tag without a class is unknown and skipped.
    EXPECT_NE(nullptr, CDialogBuilder::FindTag(L"container"));
    EXPECT_NE(nullptr, CDialogBuilder::FindTag(L"CONTROL"));
    EXPECT_EQ(nullptr, CDialogBuilder::FindTag(L"Gadget"));
    CControlUI* root = Build(L"<Window><Container><Gadget/><control name=\"c\"/></Container></Window>", &manager);
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(1, static_cast<CContainerUI*>(root)->GetCount());
    root->Destroy();
}

// Multi-language texts count as children of the root and only with a
// manager; they are process-wide and replace their tokens in texts.
TEST_F(Builder, MultiLanguageTextsFromTheRoot)
{
    CWindowManagerUI manager;
    CControlUI* root = Build(L"<Window><MultiLanguage id=\"4101\" value=\"你好\"/><MultiLanguage id=\"4102\"/>"
                             L"<multilanguage ID=\"4103\" VALUE=\"any case\"/><MultiLanguage id=\"-2\" value=\"neg\"/>"
                             L"<Container><MultiLanguage id=\"4104\" value=\"nested\"/></Container></Window>",
                             &manager);
    ASSERT_NE(nullptr, root);
    root->Destroy();
    CControlUI* apart =
        Build(L"<Window><MultiLanguage id=\"4105\" value=\"no manager\"/><Container/></Window>", nullptr);
    ASSERT_NE(nullptr, apart);
    apart->Destroy();
    struct Row {
        int id;
        const wchar_t* expected;
    };
    const Row rows[] = {{4101, L"你好"}, {4102, nullptr}, {4103, L"any case"},
                        {-2, nullptr},   {4104, nullptr}, {4105, nullptr}};
    for (const Row& row : rows) EXPECT_STREQ(row.expected, CWindowManagerUI::GetMultiLanguageString(row.id)) << row.id;
    CUIString text = L"%{4101}, %{4103}, %{4104}";
    CWindowManagerUI::ReplaceLanguageTokens(text);
    EXPECT_STREQ(L"你好, any case, %{4104}", text.GetData());
}

// An image of the layout is loaded with its mask: the pixel of that exact
// colour (alpha included) turns clear.
TEST_F(Builder, ImagesAreLoadedWithTheirMask)
{
    const std::wstring mixed = vexatest::SourcePath(L"tests/ui/core/data/mixed_3x1.png");
    struct Row {
        const wchar_t* attribute;
        DWORD firstPixel, mask;
    };
    // The picture: opaque magenta, half-transparent red, opaque green.
    const Row rows[] = {
        {L" mask=\"#FFFF00FF\"", 0x00000000, 0xFFFF00FF},
        {L" mask=\"FFFF00FF\"", 0x00000000, 0xFFFF00FF},
        {L" MASK=\"#ffff00ff\"", 0x00000000, 0xFFFF00FF},
        {L" mask=\"#FF00FF\"", 0xFFFF00FF, 0x00FF00FF},
        {L"", 0xFFFF00FF, 0},
    };
    for (const Row& row : rows) {
        CWindowManagerUI manager;
        CControlUI* root =
            Build(L"<Window><Image name=\"" + mixed + L"\"" + row.attribute + L"/><Container/></Window>", &manager);
        ASSERT_NE(nullptr, root) << Narrow(row.attribute);
        const TImageRecord* image = manager.GetImage(mixed.c_str());
        ASSERT_NE(nullptr, image) << Narrow(row.attribute);
        ASSERT_EQ(3, image->nX);
        EXPECT_EQ(row.firstPixel, imagetest::PixelAt(image->pBits, 3, 0, 0)) << Narrow(row.attribute);
        EXPECT_EQ(0x80800000u, imagetest::PixelAt(image->pBits, 3, 1, 0)) << Narrow(row.attribute);
        EXPECT_EQ(row.mask, image->dwMask) << Narrow(row.attribute);
        root->Destroy();
    }
}

// A layout loaded from a resource includes by resource id of the same type;
// the same number in a layout text is a file name that does not exist.
TEST_F(Builder, IncludesOfAResourceLayoutAreResourceIds)
{
    CWindowManagerUI::SetInstance(::GetModuleHandleW(nullptr));
    CWindowManagerUI manager;
    g_live = 0;
    CDialogBuilder fromResource;
    CControlUI* root = fromResource.Create(CUIResourceName(WORD(301)), L"LAYOUT", &callback, &manager);
    ASSERT_NE(nullptr, root);
    EXPECT_STREQ(L"outer", root->GetName().GetData());
    auto* outer = static_cast<CContainerUI*>(root);
    ASSERT_EQ(2, outer->GetCount()) << "the inner layout twice";
    for (int i = 0; i < 2; ++i) EXPECT_STREQ(L"inner", outer->GetItemAt(i)->GetName().GetData());
    EXPECT_EQ(2, g_live);
    root->Destroy();

    CControlUI* text =
        Build(L"<Window><Container><Include source=\"302\" count=\"2\"/></Container></Window>", &manager);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(0, static_cast<CContainerUI*>(text)->GetCount());
    text->Destroy();
    EXPECT_EQ(0, g_live);
}

}  // namespace
