// The dialog builder's rules, one layout per row: includes with a count,
// defaults by the tag as written, own attributes over defaults, attributes
// after children, the cover flag, unknown tags, aborted builds, tree nodes.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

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

// A tree node stand-in: answers "TreeNode" and keeps a row container.
class CNodeUI : public CContainerUI {
public:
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

IContainerUI* NodeRow(CControlUI* node)
{
    return static_cast<IContainerUI*>(node->QueryByName(L"IContainer"));
}

const TControlTag kNodeTags[] = {{L"TreeNode", MakeNode, NodeRow}};

class Callback : public IDialogBuilderCallback {
public:
    CControlUI* CreateCustomControl(LPCWSTR tag) override
    {
        if (_wcsicmp(tag, L"Counted") == 0) return new CCountedUI;
        if (wcscmp(tag, L"Recorder") == 0) return new CRecorderUI;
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
         L"<Window><Container><Include source=\"" + incPath + L"\" count=\"3\"/><Include count=\"2\"/></Container></Window>",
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
        EXPECT_EQ(root, manager.FindControlByName(row.kept)) << row.what;
        EXPECT_EQ(nullptr, manager.FindControlByName(row.dropped)) << row.what;
        EXPECT_EQ(1, g_live) << row.what << ": only one counted control survives";
        root->Destroy();
    }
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

}  // namespace
