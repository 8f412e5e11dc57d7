// The layout builder's tags for the lists, combo, tree, animation and ActiveX
// controls. Each class gets its row when it exists; tags without a row stay
// unknown tags.
#include "ui/core/DialogBuilder.h"
#include "ui/lists/ActiveX.h"
#include "ui/lists/ApngAnim.h"
#include "ui/lists/ApngButton.h"
#include "ui/lists/ChrysanthemumLoading.h"
#include "ui/lists/Combo.h"
#include "ui/lists/GifAnim.h"
#include "ui/lists/GifButton.h"
#include "ui/lists/List.h"
#include "ui/lists/ListContainerElement.h"
#include "ui/lists/ListHBoxElement.h"
#include "ui/lists/ListHeader.h"
#include "ui/lists/ListHeaderItem.h"
#include "ui/lists/ListLabelElement.h"
#include "ui/lists/ListTextElement.h"
#include "ui/lists/RotateImage.h"
#include "ui/lists/TreeNode.h"
#include "ui/lists/TreeView.h"
#include "ui/lists/WebBrowser.h"

namespace {

using namespace VexaUI;

template <class T>
CControlUI* Make()
{
    return new T;
}

// Controls written inside a tree node join its row of parts.
IContainerUI* TreeNodeRow(CControlUI* pNode)
{
    auto* node = static_cast<CTreeNodeUI*>(pNode->QueryByName(L"TreeNode"));
    return node ? static_cast<IContainerUI*>(node->GetInnerLayout()) : nullptr;
}

const TControlTag kListControlTags[] = {
    {L"GifAnim", Make<CGifAnimUI>, nullptr},
    {L"ApngAnim", Make<CApngAnimUI>, nullptr},
    {L"GifButton", Make<CGifButtonUI>, nullptr},
    {L"ApngButton", Make<CApngButtonUI>, nullptr},
    {L"ChrysanthemumLoading", Make<CChrysanthemumLoadingUI>, nullptr},
    {L"RotateImage", Make<CRotateImageUI>, nullptr},
    {L"List", Make<CListUI>, nullptr},
    {L"ListHeader", Make<CListHeaderUI>, nullptr},
    {L"ListHeaderItem", Make<CListHeaderItemUI>, nullptr},
    {L"ListLabelElement", Make<CListLabelElementUI>, nullptr},
    {L"ListTextElement", Make<CListTextElementUI>, nullptr},
    {L"ListContainerElement", Make<CListContainerElementUI>, nullptr},
    {L"ListHBoxElement", Make<CListHBoxElementUI>, nullptr},
    {L"Combo", Make<CComboUI>, nullptr},
    {L"ComboBox", Make<CComboUI>, nullptr},
    {L"TreeView", Make<CTreeViewUI>, nullptr},
    {L"Tree", Make<CTreeViewUI>, nullptr},
    {L"TreeNode", Make<CTreeNodeUI>, TreeNodeRow},
    {L"ActiveX", Make<CActiveXUI>, nullptr},
    {L"WebBrowser", Make<CWebBrowserUI>, nullptr},
};

// Runs before main in every program that links the lists.
const bool kRegistered = [] {
    CDialogBuilder::AddVocabulary(kListControlTags, int(sizeof(kListControlTags) / sizeof(kListControlTags[0])));
    return true;
}();

}  // namespace
