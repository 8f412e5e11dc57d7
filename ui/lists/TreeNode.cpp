// The tree node: its four parts, its child nodes and their place in the
// tree view, and the item button's colours.
#include "ui/lists/TreeNode.h"

#include <cwchar>

#include "ui/core/DestroyWatch.h"
#include "ui/core/ValueParsing.h"
#include "ui/core/WindowManager.h"
#include "ui/lists/TreeView.h"

namespace VexaUI {

namespace {

bool IsTreeNodeClass(CControlUI* pControl)
{
    LPCWSTR type = pControl ? pControl->GetTypeName() : nullptr;
    return type && _wcsicmp(type, L"TreeNode") == 0;
}

}  // namespace

CTreeNodeUI::CTreeNodeUI()
    : m_dwItemTextColor(0),
      m_dwItemHotTextColor(0),
      m_dwSelItemTextColor(0),
      m_dwSelItemHotTextColor(0),
      m_pTreeView(nullptr),
      m_pHorizontal(new CHorizontalLayoutUI),
      m_pFolderButton(new CCheckBoxUI),
      m_pDottedLine(new CLabelUI),
      m_pCheckBox(new CCheckBoxUI),
      m_pItemButton(new COptionUI),
      m_pParentNode(nullptr)
{
    SetFixedHeight(18);
    SetFixedWidth(250);
    m_pFolderButton->SetFixedWidth(GetFixedHeight());
    m_pDottedLine->SetFixedWidth(2);
    m_pCheckBox->SetFixedWidth(GetFixedHeight());
    m_pItemButton->SetAttribute(L"align", L"left");
    m_pItemButton->SetMouseEnabled(false);
    m_pDottedLine->SetVisible(false);
    m_pCheckBox->SetVisible(false);
    m_pHorizontal->Add(m_pDottedLine);
    m_pHorizontal->Add(m_pFolderButton);
    m_pHorizontal->Add(m_pCheckBox);
    m_pHorizontal->Add(m_pItemButton);
    Add(m_pHorizontal);
}

CTreeNodeUI::~CTreeNodeUI()
{
    LeaveParentNode();
    for (int i = 0; i < m_aChildNodes.GetSize(); ++i)
        static_cast<CTreeNodeUI*>(m_aChildNodes[i])->m_pParentNode = nullptr;
    m_aChildNodes.Empty();
}

LPCWSTR CTreeNodeUI::GetTypeName() const
{
    return L"TreeNode";
}

void* CTreeNodeUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"TreeNode") == 0) return this;
    return CListContainerElementUI::QueryByName(pstrName);
}

// --- Events ---

void CTreeNodeUI::HandleEvent(TUIEvent& event)
{
    if (!IsMouseEnabled() && event.Type >= UIEVENT_MOUSEMOVE && event.Type <= UIEVENT_SCROLLWHEEL) {
        if (m_pOwner)
            m_pOwner->OwnerHandleEvent(event);
        else
            CContainerUI::HandleEvent(event);
        return;
    }
    {
        // The element's handling notifies ("itemclick", "itemactivate", the
        // owner's "itemselect"), and a receiver may destroy this node.
        CDestroyWatch watch(this);
        CListContainerElementUI::HandleEvent(event);
        if (watch.Destroyed()) return;
    }
    switch (event.Type) {
    case UIEVENT_DBLCLICK:
        if (IsEnabled()) {
            // Last: a receiver may destroy the node.
            Invalidate();
            if (m_pManager) m_pManager->RaiseNotification(this, L"itemdbclick");
        }
        break;
    case UIEVENT_MOUSEENTER:
        if (!IsEnabled())
            m_pItemButton->SetTextColor(m_pItemButton->GetDisabledTextColor());
        else if (IsSelected() && m_dwSelItemHotTextColor != 0)
            m_pItemButton->SetTextColor(m_dwSelItemHotTextColor);
        else
            m_pItemButton->SetTextColor(m_dwItemHotTextColor);
        break;
    case UIEVENT_MOUSELEAVE:
        if (!IsEnabled())
            m_pItemButton->SetTextColor(m_pItemButton->GetDisabledTextColor());
        else if (!IsSelected())
            m_pItemButton->SetTextColor(m_dwItemTextColor);
        else if (m_dwSelItemTextColor != 0)
            m_pItemButton->SetTextColor(m_dwSelItemTextColor);
        break;
    default:
        break;
    }
}

bool CTreeNodeUI::Select(bool bSelect, bool bTriggerEvent)
{
    // The colour of the state the element's Select leaves (a disabled node
    // keeps its state), given first: the element tells its owner last, and
    // a receiver of the owner's "itemselect" may destroy this node.
    const bool selected = IsEnabled() ? bSelect : IsSelected();
    m_pItemButton->SetTextColor(selected ? m_dwSelItemTextColor : m_dwItemTextColor);
    return CListContainerElementUI::Select(bSelect, bTriggerEvent);
}

// --- Child nodes ---

CTreeNodeUI* CTreeNodeUI::GetChildNodeAt(int iIndex) const
{
    return static_cast<CTreeNodeUI*>(m_aChildNodes.GetAt(iIndex));
}

void CTreeNodeUI::LeaveParentNode()
{
    if (!m_pParentNode) return;
    CUIPtrArray& siblings = m_pParentNode->m_aChildNodes;
    const int index = siblings.Find(this);
    if (index >= 0) siblings.Remove(index);
    m_pParentNode = nullptr;
}

void CTreeNodeUI::AdoptChildNode(CTreeNodeUI* pChild)
{
    pChild->m_pDottedLine->SetVisible(true);
    pChild->m_pDottedLine->SetFixedWidth(m_pDottedLine->GetFixedWidth() + 16);
    pChild->m_pItemButton->SetGroup(m_pItemButton->GetGroup().GetData());
    pChild->m_pTreeView = m_pTreeView;
    if (pChild->m_pParentNode != this) {
        pChild->LeaveParentNode();
        pChild->m_pParentNode = this;
    }
}

int CTreeNodeUI::GetViewIndex() const
{
    if (!m_pTreeView) return -1;
    return m_pTreeView->GetItemIndex(const_cast<CTreeNodeUI*>(this));
}

CTreeNodeUI* CTreeNodeUI::GetLastDescendant()
{
    CTreeNodeUI* node = this;
    while (node->HasChildNodes()) node = node->GetChildNodeAt(node->GetChildNodeCount() - 1);
    return node;
}

bool CTreeNodeUI::InsertIntoViewAfter(CTreeNodeUI* pAnchor, CTreeNodeUI* pChild)
{
    const int at = pAnchor->GetViewIndex();
    if (at >= 0 && at + 1 < m_pTreeView->GetCount()) return m_pTreeView->InsertNodeAt(pChild, at + 1) >= 0;
    // The anchor ends the view.
    return m_pTreeView->Add(pChild);
}

bool CTreeNodeUI::MayAdopt(CTreeNodeUI* pChild) const
{
    // A child recorded twice would be put into the view and deleted twice.
    if (m_aChildNodes.Find(pChild) >= 0) return false;
    // Itself or an ancestor would close a cycle, which no walk down the
    // tree ever leaves.
    for (const CTreeNodeUI* node = this; node; node = node->m_pParentNode)
        if (node == pChild) return false;
    return true;
}

bool CTreeNodeUI::ViewTakes(CTreeNodeUI* pChild, CTreeNodeUI* pBefore) const
{
    if (!m_pTreeView) return true;
    // The view holds every item once: a node it shows already (under
    // another parent, or left behind by a removed one) is refused, and it
    // must be refused before the node leaves its present parent.
    if (m_pTreeView->GetItemIndex(pChild) >= 0) return false;
    return !pBefore || m_pTreeView->GetItemIndex(pBefore) >= 0;
}

bool CTreeNodeUI::PlaceChildNode(CTreeNodeUI* pChild, CTreeNodeUI* pBefore)
{
    // The subtree's end as it is before the new child joins it.
    CTreeNodeUI* anchor = HasChildNodes() ? GetChildNodeAt(GetChildNodeCount() - 1)->GetLastDescendant() : this;
    const int at = pBefore ? m_aChildNodes.Find(pBefore) : -1;
    if (!(at >= 0 ? m_aChildNodes.InsertAt(at, pChild) : m_aChildNodes.Add(pChild))) return false;
    AdoptChildNode(pChild);
    if (!m_pTreeView) return true;
    const bool shown = pBefore ? m_pTreeView->InsertNodeBefore(pChild, pBefore) : InsertIntoViewAfter(anchor, pChild);
    // Only memory can fail here; the child then belongs nowhere rather than
    // naming a parent that does not list it.
    if (!shown) pChild->LeaveParentNode();
    return shown;
}

bool CTreeNodeUI::AppendChildNode(CControlUI* pControl)
{
    if (!IsTreeNodeClass(pControl)) return false;
    auto* child = static_cast<CTreeNodeUI*>(pControl->QueryByName(L"TreeNode"));
    if (!child || !MayAdopt(child) || !ViewTakes(child, nullptr)) return false;
    return PlaceChildNode(child, nullptr);
}

bool CTreeNodeUI::Add(CControlUI* pControl)
{
    if (IsTreeNodeClass(pControl)) return AppendChildNode(pControl);
    // The container's own insertion: its Add would come back to this node's
    // AddAt, which takes tree nodes only.
    return CListContainerElementUI::AddAt(pControl, m_items.GetSize());
}

bool CTreeNodeUI::AddAt(CControlUI* pControl, int iIndex)
{
    auto* child = pControl ? static_cast<CTreeNodeUI*>(pControl->QueryByName(L"TreeNode")) : nullptr;
    CTreeNodeUI* before = GetChildNodeAt(iIndex);
    if (!child || !MayAdopt(child) || !ViewTakes(child, before)) return false;
    return PlaceChildNode(child, before);
}

// --- Text, parts and colours ---

CUIString CTreeNodeUI::GetNodeText() const
{
    return m_pItemButton->GetText();
}

void CTreeNodeUI::ShowFolderButton(bool bVisible)
{
    m_pFolderButton->SetVisible(bVisible);
}

void CTreeNodeUI::ShowCheckBox(bool bVisible)
{
    m_pCheckBox->SetVisible(bVisible);
}

void CTreeNodeUI::SetItemTextColor(DWORD dwColor)
{
    m_dwItemTextColor = dwColor;
    m_pItemButton->SetTextColor(dwColor);
}

void CTreeNodeUI::SetItemHotTextColor(DWORD dwColor)
{
    m_dwItemHotTextColor = dwColor;
    Invalidate();
}

void CTreeNodeUI::SetSelItemTextColor(DWORD dwColor)
{
    m_dwSelItemTextColor = dwColor;
    Invalidate();
}

void CTreeNodeUI::SetSelItemHotTextColor(DWORD dwColor)
{
    m_dwSelItemHotTextColor = dwColor;
    Invalidate();
}

void CTreeNodeUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName) return;
    if (!pstrValue) pstrValue = L"";
    if (wcscmp(pstrName, L"text") == 0)
        m_pItemButton->SetText(pstrValue);
    else if (wcscmp(pstrName, L"horizattr") == 0)
        m_pHorizontal->ApplyAttributes(pstrValue);
    else if (wcscmp(pstrName, L"dotlineattr") == 0)
        m_pDottedLine->ApplyAttributes(pstrValue);
    else if (wcscmp(pstrName, L"folderattr") == 0)
        m_pFolderButton->ApplyAttributes(pstrValue);
    else if (wcscmp(pstrName, L"checkboxattr") == 0)
        m_pCheckBox->ApplyAttributes(pstrValue);
    else if (wcscmp(pstrName, L"itemattr") == 0)
        m_pItemButton->ApplyAttributes(pstrValue);
    else if (wcscmp(pstrName, L"itemtextcolor") == 0)
        SetItemTextColor(ParseColorValue(pstrValue));
    else if (wcscmp(pstrName, L"itemhottextcolor") == 0)
        SetItemHotTextColor(ParseColorValue(pstrValue));
    else if (wcscmp(pstrName, L"selitemtextcolor") == 0)
        SetSelItemTextColor(ParseColorValue(pstrValue));
    else if (wcscmp(pstrName, L"selitemhottextcolor") == 0)
        SetSelItemHotTextColor(ParseColorValue(pstrValue));
    else
        CListContainerElementUI::SetAttribute(pstrName, pstrValue);
}

}  // namespace VexaUI
