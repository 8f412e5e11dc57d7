// One row of a tree view: a list container element holding one horizontal
// row of four parts (a dotted-line spacer as wide as the indent, a folder
// button, a check box and the item button with the node's text). The node
// keeps its child nodes; the tree view's list owns and shows them, each
// subtree right below its node.
#pragma once

#include <windows.h>

#include "ui/controls/CheckBox.h"
#include "ui/controls/HorizontalLayout.h"
#include "ui/controls/Label.h"
#include "ui/controls/Option.h"
#include "ui/core/UIPtrArray.h"
#include "ui/lists/ListContainerElement.h"

namespace VexaUI {

class CTreeViewUI;

class CTreeNodeUI : public CListContainerElementUI {
public:
    // 250 by 18; the folder button and the check box 18 wide, the dotted
    // line 2 wide and hidden, the check box hidden; the item button takes
    // no mouse input, so that clicks on the text reach the node.
    CTreeNodeUI();
    // Leaves its parent node's child list, and its children forget it; the
    // child nodes themselves are not destroyed (the tree view owns them).
    ~CTreeNodeUI() override;

    LPCWSTR GetTypeName() const override;
    // This node for "TreeNode", else the list container element's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    // The element's handling, then "itemdbclick" on a double click and the
    // item button's hot and normal colours on entering and leaving.
    void HandleEvent(TUIEvent& event) override;
    // "text", the parts' attribute lists and the four colours; other names
    // go to the list container element.
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;

    // --- IContainerUI ---
    // A tree node becomes a child node; any other control an ordinary child.
    bool Add(CControlUI* pControl) override;
    // Tree nodes only: inserted before the child node at iIndex (appended
    // when there is none) and, with a tree view, into the view right before
    // that node or after this node's whole subtree. False for this node
    // itself, one of its ancestors, a node that is its child already and,
    // with a tree view, a node the view holds already; a refused node keeps
    // its place and its parent.
    bool AddAt(CControlUI* pControl, int iIndex) override;

    // --- IListItemUI ---
    // The element's selection; the item button takes the selected or the
    // normal text colour first.
    bool Select(bool bSelect = true, bool bTriggerEvent = true) override;

    // Appends a child node; with a tree view it goes into the view after
    // this node's subtree. False for a control that is no tree node, for
    // this node itself, one of its ancestors, a node that is its child
    // already and, with a tree view, a node the view holds already; a
    // refused node keeps its place and its parent.
    bool AppendChildNode(CControlUI* pControl);
    int GetChildNodeCount() const { return m_aChildNodes.GetSize(); }
    // Null outside 0..count-1.
    CTreeNodeUI* GetChildNodeAt(int iIndex) const;
    bool HasChildNodes() const { return !m_aChildNodes.IsEmpty(); }
    CUIPtrArray CopyChildNodes() const { return m_aChildNodes; }
    bool HasChildNode(CTreeNodeUI* pChild) const { return m_aChildNodes.Find(pChild) >= 0; }
    // The node whose child this one is, or null.
    CTreeNodeUI* GetParentNode() const { return m_pParentNode; }
    // Takes this node out of its parent node's child list.
    void LeaveParentNode();

    CTreeViewUI* GetOwnerView() const { return m_pTreeView; }
    void SetOwnerView(CTreeViewUI* pTreeView) { m_pTreeView = pTreeView; }
    // Index among the tree view's items; -1 without a view or when the view
    // does not hold the node.
    int GetViewIndex() const;
    // The last node of this subtree in depth-first order (itself without
    // children).
    CTreeNodeUI* GetLastDescendant();

    CUIString GetNodeText() const;
    void ShowFolderButton(bool bVisible);
    void ShowCheckBox(bool bVisible);

    // Given to the item button at once.
    void SetItemTextColor(DWORD dwColor);
    DWORD GetItemTextColor() const { return m_dwItemTextColor; }
    void SetItemHotTextColor(DWORD dwColor);
    DWORD GetItemHotTextColor() const { return m_dwItemHotTextColor; }
    void SetSelItemTextColor(DWORD dwColor);
    DWORD GetSelItemTextColor() const { return m_dwSelItemTextColor; }
    void SetSelItemHotTextColor(DWORD dwColor);
    DWORD GetSelItemHotTextColor() const { return m_dwSelItemHotTextColor; }

    // The parts. Selected folder button: collapsed.
    CHorizontalLayoutUI* GetInnerLayout() const { return m_pHorizontal; }
    CCheckBoxUI* GetFolderButton() const { return m_pFolderButton; }
    CLabelUI* GetDottedLine() const { return m_pDottedLine; }
    CCheckBoxUI* GetCheckBox() const { return m_pCheckBox; }
    COptionUI* GetItemButton() const { return m_pItemButton; }

private:
    // False for this node, its ancestors and its present children.
    bool MayAdopt(CTreeNodeUI* pChild) const;
    // Indent, option group and tree view of a node that becomes a child.
    void AdoptChildNode(CTreeNodeUI* pChild);
    // False when the view would refuse the child (or the node to insert it
    // before): decided before anything changes.
    bool ViewTakes(CTreeNodeUI* pChild, CTreeNodeUI* pBefore) const;
    // Records and adopts the child before pBefore (appended for null) and
    // puts it into the view there.
    bool PlaceChildNode(CTreeNodeUI* pChild, CTreeNodeUI* pBefore);
    // Puts a new child (with its subtree) into the view after the anchor.
    bool InsertIntoViewAfter(CTreeNodeUI* pAnchor, CTreeNodeUI* pChild);

    DWORD m_dwItemTextColor;
    DWORD m_dwItemHotTextColor;
    DWORD m_dwSelItemTextColor;
    DWORD m_dwSelItemHotTextColor;
    CTreeViewUI* m_pTreeView;
    CHorizontalLayoutUI* m_pHorizontal;
    CCheckBoxUI* m_pFolderButton;
    CLabelUI* m_pDottedLine;
    CCheckBoxUI* m_pCheckBox;
    COptionUI* m_pItemButton;
    CUIPtrArray m_aChildNodes;  // not owned
    // Kept so that a node that goes away leaves its parent's child list:
    // the list would otherwise hand out a freed node.
    CTreeNodeUI* m_pParentNode;
};

}  // namespace VexaUI
