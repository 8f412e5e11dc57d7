// The child layout: a container built from another layout file.
#include "ui/controls/ChildLayout.h"

#include <cwchar>

#include "ui/core/DialogBuilder.h"

namespace VexaUI {

namespace {

// A layout file that names itself (or a chain of files that comes back
// round) would build child layouts without end; past this depth they stay
// empty, as for a file that cannot be built.
const int kMaxNestedBuilds = 5;
// Child layouts being built right now, one inside the other (UI thread only).
int g_nestedBuilds = 0;

}  // namespace

CChildLayoutUI::CChildLayoutUI() {}

LPCWSTR CChildLayoutUI::GetTypeName() const
{
    return L"ChildLayout";
}

void* CChildLayoutUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"ChildLayout") == 0) return this;
    return CControlUI::QueryByName(pstrName);
}

void CChildLayoutUI::Init()
{
    if (m_sXmlFile.IsEmpty()) return;
    if (g_nestedBuilds >= kMaxNestedBuilds) {
        RemoveAll();
        return;
    }
    ++g_nestedBuilds;
    CDialogBuilder builder;
    CControlUI* root = builder.Create(m_sXmlFile.GetData(), nullptr, nullptr, m_pManager, nullptr);
    // Adding binds the tree, which builds the child layouts inside it: they
    // count as nested in this one.
    if (root)
        Add(root);
    else
        RemoveAll();
    --g_nestedBuilds;
}

void CChildLayoutUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (pstrName && wcscmp(pstrName, L"xmlfile") == 0)
        SetChildLayoutXML(pstrValue);
    else
        CContainerUI::SetAttribute(pstrName, pstrValue);
}

void CChildLayoutUI::SetChildLayoutXML(LPCWSTR pstrXml)
{
    m_sXmlFile = pstrXml;
}

}  // namespace VexaUI
