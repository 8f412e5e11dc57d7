// The child layout: a container built from another layout file.
#include "ui/controls/ChildLayout.h"

#include <cwchar>

#include "ui/core/DialogBuilder.h"

namespace VexaUI {

CChildLayoutUI::CChildLayoutUI()
{
}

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
    CDialogBuilder builder;
    CControlUI* root = builder.Create(m_sXmlFile.GetData(), nullptr, nullptr, m_pManager, nullptr);
    if (root)
        Add(root);
    else
        RemoveAll();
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
