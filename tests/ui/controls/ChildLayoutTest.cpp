// The child layout: built from its "xmlfile" when it is bound to a manager,
// empty for no file or a file that cannot be built, and closed to children
// written inside it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "LayoutTestSupport.h"
#include "test_support.h"
#include "ui/controls/ChildLayout.h"
#include "ui/core/DialogBuilder.h"
#include "ui/core/WindowManager.h"

using namespace VexaUI;
using layouttest::CSizedUI;

namespace {

// These tests write small layout files into a fresh temporary directory, bind child layouts to a
// window manager, and then look at which children appeared. Most trees come from CDialogBuilder
// and are bound with AttachRoot; one layout is driven directly through SetManager. The static
// handlers report through the two counters here, which outlive a test and are therefore zeroed in
// SetUp.
int g_initHandlerRuns = 0;
int g_destroyed = 0;

bool CountInit(void*)
{
    ++g_initHandlerRuns;
    return true;
}

bool CountDestroyed(void*)
{
    ++g_destroyed;
    return true;
}

class ChildLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = vexatest::MakeTempDir(L"childlayout");
        // The inner control holds the leaf, so a layout that loads this file has one direct child,
        // not two.
        Write(L"child.xml", "<Window><HorizontalLayout name=\"inner\"><Control name=\"leaf\"/></HorizontalLayout>"
                            "</Window>");
        // The HorizontalLayout is never closed, so this file exists but cannot be built, unlike
        // the missing one.
        Write(L"broken.xml", "<Window><HorizontalLayout name=\"x\"></Window>");
        Write(L"self.xml", "<Window><VerticalLayout><ChildLayout xmlfile=\"" + Narrow(dir) +
                               "self.xml\"/>"
                               "</VerticalLayout></Window>");
        g_initHandlerRuns = 0;
        g_destroyed = 0;
    }
    void TearDown() override { vexatest::RemoveTree(dir); }
    // Each wide character is cut to one char, so the path survives only if it is plain ASCII.
    static std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }
    void Write(const std::wstring& name, const std::string& text)
    {
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // a test reads the file.
        std::ofstream(Narrow(dir + name), std::ios::binary) << text;
    }

    std::wstring dir;
};

TEST_F(ChildLayout, BuildsItsFileWhenBound)
{
    CWindowManagerUI manager;
    // The "text" entry holds escaped markup instead of a path. Once the outer layout is parsed,
    // its value reads as a complete Window with one Control.
    const std::wstring layout =
        L"<Window><VerticalLayout name=\"root\">"
        L"<ChildLayout name=\"file\" xmlfile=\"" +
        dir +
        L"child.xml\"/>"
        L"<ChildLayout name=\"text\""
        L" xmlfile=\"&lt;Window&gt;&lt;Control name=&quot;fromtext&quot;/&gt;&lt;/Window&gt;\"/>"
        L"<ChildLayout name=\"missing\" xmlfile=\"" +
        dir +
        L"missing.xml\"/>"
        L"<ChildLayout name=\"broken\" xmlfile=\"" +
        dir +
        L"broken.xml\"/>"
        L"<ChildLayout name=\"none\"/>"
        L"<ChildLayout name=\"holder\"><Control name=\"lost\"/></ChildLayout>"
        L"</VerticalLayout></Window>";
    CDialogBuilder builder;
    CControlUI* root = builder.Create(layout.c_str(), nullptr, nullptr, &manager);
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(nullptr, manager.FindControlByName(L"file")) << "names are registered when the tree is attached";
    // Names cannot be looked up yet, so the first child is taken by position; "file" must stay
    // first in the layout above.
    auto* file = static_cast<CChildLayoutUI*>(static_cast<CContainerUI*>(root)->GetItemAt(0));
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(0, file->GetCount()) << "nothing is read before initialisation";
    manager.AttachRoot(root);

    struct Row {
        const wchar_t* name;
        int count;
        const wchar_t* firstChild;
    };
    const Row rows[] = {
        {L"file", 1, L"inner"},  {L"text", 1, L"fromtext"}, {L"missing", 0, nullptr},
        {L"broken", 0, nullptr}, {L"none", 0, nullptr},     {L"holder", 0, nullptr},
    };
    for (const Row& row : rows) {
        auto* child = static_cast<CChildLayoutUI*>(manager.FindControlByName(row.name));
        ASSERT_NE(nullptr, child);
        EXPECT_EQ(row.count, child->GetCount()) << row.name;
        if (row.firstChild) {
            CControlUI* first = child->GetItemAt(0);
            ASSERT_NE(nullptr, first) << row.name;
            // Finding the same pointer by name shows that the loaded controls were registered with
            // the manager, not merely added as children.
            EXPECT_EQ(manager.FindControlByName(row.firstChild), first) << row.name << ": bound with its names";
            EXPECT_EQ(child, first->GetParent());
        }
    }
    CControlUI* leaf = manager.FindControlByName(L"leaf");
    ASSERT_NE(nullptr, leaf);
    EXPECT_EQ(manager.FindControlByName(L"inner"), leaf->GetParent());
    EXPECT_EQ(nullptr, manager.FindControlByName(L"lost")) << "a child layout takes no children from a layout";
}

TEST_F(ChildLayout, ClassWordsAndItsOwnInitialisation)
{
    // Declared before the parent and the manager, the layout is destroyed after both, which is why
    // the test detaches it at the end.
    CChildLayoutUI layout;
    EXPECT_STREQ(L"ChildLayout", layout.GetTypeName());
    EXPECT_EQ(&layout, layout.QueryByName(L"ChildLayout"));
    EXPECT_EQ(&layout, layout.QueryByName(L"Control"));
    // The layout holds children, yet it does not answer to either container word.
    EXPECT_EQ(nullptr, layout.QueryByName(L"IContainer"));
    EXPECT_EQ(nullptr, layout.QueryByName(L"Container"));

    // A file that cannot be built empties the layout, destroying what it held;
    // the control base's initialisation handlers do not run.
    auto* held = new CSizedUI;
    held->DestroyHandlers += CDelegateStatic(CountDestroyed);
    layout.Add(held);
    layout.InitHandlers += CDelegateStatic(CountInit);
    layout.SetAttribute(L"xmlfile", (dir + L"missing.xml").c_str());
    EXPECT_EQ(dir + L"missing.xml", std::wstring(layout.GetChildLayoutXML().GetData()));
    CControlUI parent;
    CWindowManagerUI manager;
    // The last argument asks for initialisation, which is what triggers the file read; until here
    // the held child is still in place.
    layout.SetManager(&manager, &parent, true);
    EXPECT_EQ(0, layout.GetCount());
    EXPECT_EQ(1, g_destroyed);
    EXPECT_EQ(0, g_initHandlerRuns);

    // Initialised again, it reads the file again.
    layout.SetChildLayoutXML((dir + L"child.xml").c_str());
    layout.SetManager(&manager, &parent, true);
    EXPECT_EQ(1, layout.GetCount());
    // The manager ends before the layout does.
    layout.RemoveAll();
    layout.SetManager(nullptr, nullptr, false);
}

TEST_F(ChildLayout, AFileThatNamesItselfStopsFiveLevelsDeep)
{
    CWindowManagerUI manager;
    CDialogBuilder builder;
    const std::wstring layout = L"<Window><ChildLayout name=\"top\" xmlfile=\"" + dir + L"self.xml\"/></Window>";
    CControlUI* root = builder.Create(layout.c_str(), nullptr, nullptr, &manager);
    ASSERT_NE(nullptr, root);
    // The root itself has no parent and is not initialised: bind it below a
    // container, as a layout file would place it.
    auto* holder = new CContainerUI;
    // With the holder in between, the child layout has a parent when the tree is attached, so it
    // loads its file.
    holder->Add(root);
    manager.AttachRoot(holder);
    int levels = 0;
    auto* child = static_cast<CChildLayoutUI*>(root);
    // Each round steps from a child layout through its VerticalLayout to the next child layout.
    // Starting at "top", five rounds succeed and the sixth child layout is empty, which ends the
    // loop with levels at 5.
    while (child->GetCount() == 1) {
        ++levels;
        auto* level = static_cast<CContainerUI*>(child->GetItemAt(0));
        // Checked before the next cast, so that GetItemAt(0) has a child to return.
        ASSERT_EQ(1, level->GetCount());
        child = static_cast<CChildLayoutUI*>(level->GetItemAt(0));
        ASSERT_STREQ(L"ChildLayout", child->GetTypeName());
    }
    EXPECT_EQ(5, levels);
    EXPECT_EQ(0, child->GetCount());
}

}  // namespace
