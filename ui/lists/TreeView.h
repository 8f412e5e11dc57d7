// A tree of CTreeNodeUI rows shown as a list without a header: the nodes
// are the list's items in depth-first order, each followed by its whole
// subtree. The view hooks three notifications of every node it takes
// (double click, folder button, check box) through member delegates, shows
// and hides descendants as folders open and close, passes a check down the
// subtree, and carries the tree-wide settings.
#pragma once

#include <windows.h>

#include "ui/core/UIPtrArray.h"
#include "ui/core/WindowManager.h"
#include "ui/lists/List.h"

namespace VexaUI {

class CTreeNodeUI;

class CTreeViewUI : public CListUI, public INotifyUI {
public:
    // The list with its header hidden.
    CTreeViewUI();
    ~CTreeViewUI() override;

    LPCWSTR GetTypeName() const override;
    // "TreeView" -> the IContainerUI face through which the view takes its
    // nodes (the layout builder adds the nodes of a layout there); other
    // words -> the list.
    void* QueryByName(LPCWSTR pstrName) override;
    // The tree-wide settings and the nodes' colours; other names go to the
    // list.
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    // Nothing: the view listens through delegates on its nodes.
    void OnNotify(TNotifyMsg& msg) override;

    // --- IContainerUI ---
    // A tree node, followed by its whole subtree; false for anything else
    // and for a node the list refuses (one it holds already).
    bool Add(CControlUI* pControl) override;
    // A tree node (with its subtree) before the item at iIndex; false for
    // anything else or when no item stands there.
    bool AddAt(CControlUI* pControl, int iIndex) override;
    // The node alone leaves the view (destroyed unless bDoNotDestroy) and
    // its parent node's child list; its descendants stay in the view. Other
    // controls go to the list.
    bool Remove(CControlUI* pControl, bool bDoNotDestroy = false) override;
    bool RemoveAt(int iIndex, bool bDoNotDestroy = false) override;
    // The list's: every item goes.
    void RemoveAll() override;

    // Inserts the node at iIndex and its subtree after it; the position past
    // the last node inserted, or -1 for no node, when no item stands at
    // iIndex (appending is Add's business) or when the list refuses the node.
    int InsertNodeAt(CTreeNodeUI* pNode, int iIndex);
    // Before the anchor node; false when the anchor is no item of the view.
    bool InsertNodeBefore(CTreeNodeUI* pNode, CTreeNodeUI* pAnchor);

    // Delegate targets; the parameter is the TNotifyMsg of a node's part.
    // "selectchanged" of a check box: checks or unchecks the node's subtree.
    virtual bool OnNodeCheckChanged(void* param);
    // "selectchanged" of a folder button: shows or hides the node's subtree
    // (a selected folder button means collapsed).
    virtual bool OnNodeFolderChanged(void* param);
    // "itemdbclick" of a node toggles its folder button; false for any other
    // notification, which ends the node's own handlers for it.
    virtual bool OnNodeDoubleClick(void* param);
    // Sets the check box of every descendant of the node (of every item for
    // null); the node's own box and its ancestors are left alone. Each
    // subtree is walked once, also when the boxes' hooks walk it. True.
    virtual bool CheckSubtree(bool bChecked, CTreeNodeUI* pNode);
    // Shows or hides the node's children (every item for null), and below
    // them the children of the nodes whose folder is open.
    virtual void ExpandSubtree(bool bExpanded, CTreeNodeUI* pNode);
    virtual void SetVisibleFolderBtn(bool bVisible);
    virtual bool GetVisibleFolderBtn() const;
    virtual void SetVisibleCheckBtn(bool bVisible);
    virtual bool GetVisibleCheckBtn() const;
    // Every present node gets it as its minimum width, and so do the nodes
    // taken later; 0 leaves the nodes' own.
    virtual void SetItemMinWidth(UINT uWidth);
    virtual UINT GetItemMinWidth() const;
    // The node colours of every present node; nodes added later keep their own.
    virtual void SetItemTextColor(DWORD dwColor);
    virtual void SetItemHotTextColor(DWORD dwColor);
    virtual void SetSelItemTextColor(DWORD dwColor);
    virtual void SetSelItemHotTextColor(DWORD dwColor);

private:
    // Hooks, settings and the view pointer of a node the view takes.
    void TakeNode(CTreeNodeUI* pNode);
    // The tree node at item iIndex, or null.
    CTreeNodeUI* NodeAt(int iIndex) const;
    // The boxes of the node's children, and the subtrees below them.
    void CheckChildren(bool bChecked, CTreeNodeUI* pNode);
    // What a walk visits, taken aside: the node's children, or every node
    // item of the view for null.
    CUIPtrArray TakeWalkAside(CTreeNodeUI* pNode) const;
    // The step of such a walk when it is still a child of the node (an item
    // of the view for null), else null: it has been removed or destroyed.
    CTreeNodeUI* StillWalked(CTreeNodeUI* pNode, void* pStep) const;

    UINT m_uItemMinWidth;
    bool m_bVisibleFolderBtn;
    bool m_bVisibleCheckBtn;
    // The nodes whose subtrees the running check walk has set, and to which
    // state; null while no walk runs.
    CUIPtrArray* m_pCheckWalked;
    bool m_bCheckWalkedState;
};

}  // namespace VexaUI
