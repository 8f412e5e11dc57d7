// The tree view: taking nodes with their subtrees, the three node hooks,
// expansion and check propagation, and the tree-wide settings.
#include "ui/lists/TreeView.h"

#include <cwchar>

#include "ui/core/DestroyWatch.h"
#include "ui/core/ValueParsing.h"
#include "ui/lists/ListHeader.h"
#include "ui/lists/TreeNode.h"

namespace VexaUI {

namespace {

CTreeNodeUI* AsTreeNode(CControlUI* pControl)
{
    return pControl ? static_cast<CTreeNodeUI*>(pControl->QueryByName(L"TreeNode")) : nullptr;
}

// The node whose part sent the notification: part, inner layout, node.
CTreeNodeUI* NodeOfPart(CControlUI* pPart)
{
    CControlUI* layout = pPart ? pPart->GetParent() : nullptr;
    return AsTreeNode(layout ? layout->GetParent() : nullptr);
}

}  // namespace

CTreeViewUI::CTreeViewUI()
    : m_uItemMinWidth(0),
      m_bVisibleFolderBtn(true),
      m_bVisibleCheckBtn(false),
      m_pCheckWalked(nullptr),
      m_bCheckWalkedState(false)
{
    GetHeader()->SetVisible(false);
}

CTreeViewUI::~CTreeViewUI() = default;

LPCWSTR CTreeViewUI::GetTypeName() const
{
    return L"TreeView";
}

void* CTreeViewUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"TreeView") == 0) return static_cast<IContainerUI*>(this);
    return CListUI::QueryByName(pstrName);
}

void CTreeViewUI::OnNotify(TNotifyMsg& /*msg*/) {}

CTreeNodeUI* CTreeViewUI::NodeAt(int iIndex) const
{
    return AsTreeNode(GetItemAt(iIndex));
}

// --- Taking nodes ---

void CTreeViewUI::TakeNode(CTreeNodeUI* pNode)
{
    // The delegate lists skip a delegate equal to one they hold: a node
    // taken twice is hooked once.
    pNode->NotifyHandlers += CDelegate<CTreeViewUI>(this, &CTreeViewUI::OnNodeDoubleClick);
    pNode->GetFolderButton()->NotifyHandlers += CDelegate<CTreeViewUI>(this, &CTreeViewUI::OnNodeFolderChanged);
    pNode->GetCheckBox()->NotifyHandlers += CDelegate<CTreeViewUI>(this, &CTreeViewUI::OnNodeCheckChanged);
    pNode->ShowFolderButton(m_bVisibleFolderBtn);
    pNode->ShowCheckBox(m_bVisibleCheckBtn);
    if (m_uItemMinWidth != 0) pNode->SetMinWidth(int(m_uItemMinWidth));
    pNode->SetOwnerView(this);
}

bool CTreeViewUI::Add(CControlUI* pControl)
{
    CTreeNodeUI* node = AsTreeNode(pControl);
    if (!node) return false;
    TakeNode(node);
    // The list refuses a node it holds already; its subtree is there too.
    if (!CListUI::Add(node)) return false;
    for (int i = 0; i < node->GetChildNodeCount(); ++i)
        if (CTreeNodeUI* child = node->GetChildNodeAt(i)) Add(child);
    node->SetOwnerView(this);
    return true;
}

int CTreeViewUI::InsertNodeAt(CTreeNodeUI* pNode, int iIndex)
{
    if (!pNode || !pNode->QueryByName(L"TreeNode")) return -1;
    if (!GetItemAt(iIndex)) return -1;
    TakeNode(pNode);
    if (!CListUI::AddAt(pNode, iIndex)) return -1;
    int next = iIndex + 1;
    for (int i = 0; i < pNode->GetChildNodeCount(); ++i) {
        const int after = InsertNodeAt(pNode->GetChildNodeAt(i), next);
        if (after >= 0) next = after;
    }
    return next;
}

bool CTreeViewUI::AddAt(CControlUI* pControl, int iIndex)
{
    CTreeNodeUI* node = AsTreeNode(pControl);
    if (!node) return false;
    return InsertNodeAt(node, iIndex) >= 0;
}

bool CTreeViewUI::InsertNodeBefore(CTreeNodeUI* pNode, CTreeNodeUI* pAnchor)
{
    if (!pNode || !pAnchor) return false;
    const int index = GetItemIndex(pAnchor);
    if (index < 0) return false;
    return InsertNodeAt(pNode, index) >= 0;
}

bool CTreeViewUI::Remove(CControlUI* pControl, bool bDoNotDestroy)
{
    if (!pControl) return false;
    CTreeNodeUI* node = AsTreeNode(pControl);
    if (!node) return CListUI::Remove(pControl, bDoNotDestroy);
    if (GetItemIndex(node) < 0) return false;
    // Its parent must not keep it as a child node: a node kept aside would
    // otherwise stay in the tree, and a destroyed one would be freed memory.
    node->LeaveParentNode();
    return CListUI::Remove(node, bDoNotDestroy);
}

bool CTreeViewUI::RemoveAt(int iIndex, bool bDoNotDestroy)
{
    CControlUI* item = GetItemAt(iIndex);
    if (!item) return false;
    return Remove(item, bDoNotDestroy);
}

void CTreeViewUI::RemoveAll()
{
    CListUI::RemoveAll();
}

// --- Hooks ---

bool CTreeViewUI::OnNodeCheckChanged(void* param)
{
    auto* msg = static_cast<TNotifyMsg*>(param);
    if (msg->sType != L"selectchanged") return true;
    auto* box = static_cast<COptionUI*>(msg->pSender ? msg->pSender->QueryByName(L"Option") : nullptr);
    CTreeNodeUI* node = NodeOfPart(msg->pSender);
    if (box && node) CheckSubtree(box->IsSelected(), node);
    return true;
}

bool CTreeViewUI::OnNodeFolderChanged(void* param)
{
    auto* msg = static_cast<TNotifyMsg*>(param);
    if (msg->sType != L"selectchanged") return true;
    auto* folder = static_cast<COptionUI*>(msg->pSender ? msg->pSender->QueryByName(L"Option") : nullptr);
    CTreeNodeUI* node = NodeOfPart(msg->pSender);
    if (folder && node) ExpandSubtree(!folder->IsSelected(), node);
    return true;
}

bool CTreeViewUI::OnNodeDoubleClick(void* param)
{
    auto* msg = static_cast<TNotifyMsg*>(param);
    if (msg->sType != L"itemdbclick") return false;
    CTreeNodeUI* node = AsTreeNode(msg->pSender);
    if (!node) return true;
    CCheckBoxUI* folder = node->GetFolderButton();
    // The folder's "selectchanged" reaches the window's listeners too, and
    // one of them may remove the node or the view.
    CDestroyWatch viewWatch(this);
    CDestroyWatch nodeWatch(node);
    folder->Select(!folder->IsSelected(), true);
    // A node that is gone has no handlers left to call.
    if (viewWatch.Destroyed() || nodeWatch.Destroyed()) return false;
    ExpandSubtree(!folder->IsSelected(), node);
    return true;
}

CUIPtrArray CTreeViewUI::TakeWalkAside(CTreeNodeUI* pNode) const
{
    if (pNode) return pNode->CopyChildNodes();
    CUIPtrArray items;
    for (int i = 0; i < GetCount(); ++i)
        if (CTreeNodeUI* item = NodeAt(i)) items.Add(item);
    return items;
}

CTreeNodeUI* CTreeViewUI::StillWalked(CTreeNodeUI* pNode, void* pStep) const
{
    // A node that was destroyed is neither a child nor an item any more;
    // one that is still either is alive. The pointer is only compared.
    auto* step = static_cast<CTreeNodeUI*>(pStep);
    const bool there = pNode ? pNode->HasChildNode(step) : GetItemIndex(step) >= 0;
    return there ? step : nullptr;
}

bool CTreeViewUI::CheckSubtree(bool bChecked, CTreeNodeUI* pNode)
{
    // A box that changes runs this walk for its node from its
    // "selectchanged" hook; the walk that changed the box then finds that
    // subtree walked instead of walking it a second time, at every level.
    // The record lasts for the outermost walk of one state.
    CUIPtrArray walked;
    CUIPtrArray* const outer = m_pCheckWalked;
    const bool outerChecked = m_bCheckWalkedState;
    if (!m_pCheckWalked || m_bCheckWalkedState != bChecked) {
        m_pCheckWalked = &walked;
        m_bCheckWalkedState = bChecked;
    }
    CDestroyWatch viewWatch(this);
    if (pNode) {
        if (m_pCheckWalked->Find(pNode) < 0) {
            m_pCheckWalked->Add(pNode);
            CheckChildren(bChecked, pNode);
        }
    } else {
        const CUIPtrArray items = TakeWalkAside(nullptr);
        for (int i = 0; i < items.GetSize(); ++i) {
            CTreeNodeUI* item = StillWalked(nullptr, items[i]);
            if (!item) continue;
            item->GetCheckBox()->Select(bChecked, true);
            if (viewWatch.Destroyed()) return true;
            item = StillWalked(nullptr, items[i]);
            if (item && item->HasChildNodes()) CheckSubtree(bChecked, item);
            if (viewWatch.Destroyed()) return true;
        }
    }
    // A receiver of a box's change may have destroyed the view.
    if (viewWatch.Destroyed()) return true;
    m_pCheckWalked = outer;
    m_bCheckWalkedState = outerChecked;
    return true;
}

void CTreeViewUI::CheckChildren(bool bChecked, CTreeNodeUI* pNode)
{
    // Taken aside and each looked up again before it is touched: the
    // receivers of the boxes' changes may remove nodes, this one included,
    // and the view itself.
    const CUIPtrArray children = TakeWalkAside(pNode);
    CDestroyWatch viewWatch(this);
    CDestroyWatch nodeWatch(pNode);
    for (int i = 0; i < children.GetSize(); ++i) {
        CTreeNodeUI* child = StillWalked(pNode, children[i]);
        if (!child) continue;
        child->GetCheckBox()->Select(bChecked, true);
        if (viewWatch.Destroyed() || nodeWatch.Destroyed()) return;
        child = StillWalked(pNode, children[i]);
        if (child && child->HasChildNodes()) CheckSubtree(bChecked, child);
        if (viewWatch.Destroyed() || nodeWatch.Destroyed()) return;
    }
}

void CTreeViewUI::ExpandSubtree(bool bExpanded, CTreeNodeUI* pNode)
{
    if (!pNode) {
        for (int i = 0; i < GetCount(); ++i) {
            CTreeNodeUI* item = NodeAt(i);
            if (!item) continue;
            item->SetVisible(bExpanded);
            if (item->HasChildNodes() && !item->GetFolderButton()->IsSelected()) ExpandSubtree(bExpanded, item);
        }
        return;
    }
    for (int i = 0; i < pNode->GetChildNodeCount(); ++i) {
        CTreeNodeUI* child = pNode->GetChildNodeAt(i);
        child->SetVisible(bExpanded);
        if (child->HasChildNodes() && !child->GetFolderButton()->IsSelected()) ExpandSubtree(bExpanded, child);
    }
}

// --- Settings ---

void CTreeViewUI::SetVisibleFolderBtn(bool bVisible)
{
    m_bVisibleFolderBtn = bVisible;
    for (int i = 0; i < GetCount(); ++i)
        if (CTreeNodeUI* node = NodeAt(i)) node->ShowFolderButton(bVisible);
}

bool CTreeViewUI::GetVisibleFolderBtn() const
{
    return m_bVisibleFolderBtn;
}

void CTreeViewUI::SetVisibleCheckBtn(bool bVisible)
{
    m_bVisibleCheckBtn = bVisible;
    for (int i = 0; i < GetCount(); ++i)
        if (CTreeNodeUI* node = NodeAt(i)) node->ShowCheckBox(bVisible);
}

bool CTreeViewUI::GetVisibleCheckBtn() const
{
    return m_bVisibleCheckBtn;
}

void CTreeViewUI::SetItemMinWidth(UINT uWidth)
{
    m_uItemMinWidth = uWidth;
    for (int i = 0; i < GetCount(); ++i)
        if (CControlUI* item = GetItemAt(i)) item->SetMinWidth(int(uWidth));
    Invalidate();
}

UINT CTreeViewUI::GetItemMinWidth() const
{
    return m_uItemMinWidth;
}

void CTreeViewUI::SetItemTextColor(DWORD dwColor)
{
    for (int i = 0; i < GetCount(); ++i)
        if (CTreeNodeUI* node = NodeAt(i)) node->SetItemTextColor(dwColor);
}

void CTreeViewUI::SetItemHotTextColor(DWORD dwColor)
{
    for (int i = 0; i < GetCount(); ++i)
        if (CTreeNodeUI* node = NodeAt(i)) node->SetItemHotTextColor(dwColor);
}

void CTreeViewUI::SetSelItemTextColor(DWORD dwColor)
{
    for (int i = 0; i < GetCount(); ++i)
        if (CTreeNodeUI* node = NodeAt(i)) node->SetSelItemTextColor(dwColor);
}

void CTreeViewUI::SetSelItemHotTextColor(DWORD dwColor)
{
    for (int i = 0; i < GetCount(); ++i)
        if (CTreeNodeUI* node = NodeAt(i)) node->SetSelItemHotTextColor(dwColor);
}

void CTreeViewUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName) return;
    if (!pstrValue) pstrValue = L"";
    if (wcscmp(pstrName, L"visiblefolderbtn") == 0)
        SetVisibleFolderBtn(IsTrue(pstrValue));
    else if (wcscmp(pstrName, L"visiblecheckbtn") == 0)
        SetVisibleCheckBtn(IsTrue(pstrValue));
    else if (wcscmp(pstrName, L"itemminwidth") == 0)
        SetItemMinWidth(UINT(_wtoi(pstrValue)));
    else if (wcscmp(pstrName, L"itemtextcolor") == 0)
        SetItemTextColor(ParseColorValue(pstrValue));
    else if (wcscmp(pstrName, L"itemhottextcolor") == 0)
        SetItemHotTextColor(ParseColorValue(pstrValue));
    else if (wcscmp(pstrName, L"selitemtextcolor") == 0)
        SetSelItemTextColor(ParseColorValue(pstrValue));
    else if (wcscmp(pstrName, L"selitemhottextcolor") == 0)
        SetSelItemHotTextColor(ParseColorValue(pstrValue));
    else
        CListUI::SetAttribute(pstrName, pstrValue);
}

}  // namespace VexaUI
