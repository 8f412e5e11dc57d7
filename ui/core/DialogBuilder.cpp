// The dialog builder: loads a layout, hands its resources and Window
// attributes to the manager and creates the control tree.
#include "ui/core/DialogBuilder.h"

#include <cwchar>
#include <cstdlib>

#include "ui/core/ContainerInterface.h"
#include "ui/core/Control.h"
#include "ui/core/UIPtrArray.h"
#include "ui/core/ValueParsing.h"
#include "ui/core/WindowManager.h"

namespace VexaUI {

namespace {

// An include chain deeper than this (a layout that includes itself) stops.
const int kMaxIncludeDepth = 5;
// The builder reads "cover" with this limit.
const int kCoverValueSize = 256;

CControlUI* NewControl()
{
    return new CControlUI;
}

// FindTag searches these rows before the added vocabulary. The null third field means the tag
// offers no node row, which ParseChildren tests before it treats an element as a tree node.
const TControlTag kCoreTags[] = {
    {L"Control", NewControl, nullptr},
};

CUIPtrArray& Vocabulary()
{
    // A local static is created on the first call, so rows can be added even while other static
    // objects are still being initialised.
    static CUIPtrArray rows;
    return rows;
}

bool SameNoCase(LPCWSTR a, LPCWSTR b)
{
    // Null matches nothing, not even another null, so a missing name or attribute simply fails
    // each comparison.
    return a && b && _wcsicmp(a, b) == 0;
}

bool IsTrueFlag(LPCWSTR value)
{
    return ParseBoolValue(value);
}

// A control the build drops. Bound again, the subtree takes out whatever
// the manager holds of it as it is destroyed.
void DestroyOrphan(CControlUI* control, CWindowManagerUI* manager)
{
    if (manager) control->SetManager(manager, nullptr, false);
    control->Destroy();
}

}  // namespace

// Registers further tags for all builders. The table keeps pointers to the rows, not copies, so
// the array passed in must live as long as layouts are built. Rows without a tag or create
// function are passed over, and so is a tag already known: the first registration wins, whatever
// the letter case.
void CDialogBuilder::AddVocabulary(const TControlTag* pRows, int nCount)
{
    for (int i = 0; i < nCount; ++i) {
        if (!pRows[i].pstrTag || !pRows[i].pfnCreate || FindTag(pRows[i].pstrTag)) continue;
        Vocabulary().Add(const_cast<TControlTag*>(&pRows[i]));
    }
}

const TControlTag* CDialogBuilder::FindTag(LPCWSTR pstrTag)
{
    if (!pstrTag) return nullptr;
    // The length first: a tag of a length no word has is unknown at once.
    const size_t length = wcslen(pstrTag);
    // The core tags come first; AddVocabulary relies on this lookup to refuse duplicates of them
    // as well.
    for (const TControlTag& row : kCoreTags)
        if (wcslen(row.pstrTag) == length && _wcsicmp(row.pstrTag, pstrTag) == 0) return &row;
    CUIPtrArray& rows = Vocabulary();
    for (int i = 0; i < rows.GetSize(); ++i) {
        auto* row = static_cast<const TControlTag*>(rows[i]);
        if (wcslen(row->pstrTag) == length && _wcsicmp(row->pstrTag, pstrTag) == 0) return row;
    }
    return nullptr;
}

CDialogBuilder::CDialogBuilder()
    : m_pCallback(nullptr), m_pstrtype(nullptr), m_nIncludeDepth(0), m_nDepth(0), m_pState(nullptr)
{
}

CDialogBuilder::~CDialogBuilder() {}

// Loads the layout into m_xml and then builds it through the other Create. A resource id needs a
// resource type, without which nothing is found. A string is taken as the layout itself if its
// very first character is '<', and as a file name otherwise. Any failure to load returns null
// before a control is made.
CControlUI* CDialogBuilder::Create(CUIResourceName xml, LPCWSTR type, IDialogBuilderCallback* pCallback,
                                   CWindowManagerUI* pManager, CControlUI* pParent)
{
    if (xml.IsId()) {
        HINSTANCE hInst = CWindowManagerUI::GetResourceInstance();
        HRSRC hResource = type ? ::FindResourceW(hInst, xml.GetName(), type) : nullptr;
        if (!hResource) return nullptr;
        HGLOBAL hGlobal = ::LoadResource(hInst, hResource);
        if (!hGlobal) return nullptr;
        const BYTE* bytes = static_cast<const BYTE*>(::LockResource(hGlobal));
        const DWORD size = ::SizeofResource(hInst, hResource);
        m_pCallback = pCallback;
        if (!bytes || !m_xml.LoadFromMemory(bytes, size, LAYOUT_ENCODING_UTF8)) return nullptr;
        // Remembered for includes: with a type set, BuildInclude reads "source" as a resource
        // number instead of a file name or text.
        m_pstrtype = type;
    } else {
        const wchar_t* text = xml.GetName();
        if (!text) return nullptr;
        if (*text == L'<') {
            if (!m_xml.Load(text)) return nullptr;
        } else if (!m_xml.LoadFromFile(text, LAYOUT_ENCODING_UTF8)) {
            return nullptr;
        }
    }
    return Create(pCallback, pManager, pParent);
}

// Builds from the layout already in m_xml, so it can be called again to make another set of
// controls from the same text.
CControlUI* CDialogBuilder::Create(IDialogBuilderCallback* pCallback, CWindowManagerUI* pManager, CControlUI* pParent)
{
    // The builder of an include shares the state of the build it serves.
    if (m_pState) return Build(pCallback, pManager, pParent);
    // The state lives on this stack frame and is shared by pointer with the include builders below
    // it, which all finish before the pointer is cleared. It holds the number of included layouts
    // so far and the flag that ends the whole build.
    TBuildState state = {0, false};
    m_pState = &state;
    CControlUI* result = Build(pCallback, pManager, pParent);
    m_pState = nullptr;
    return state.bTooDeep ? nullptr : result;
}

// Resources go in first, because the window attributes and controls that follow may refer to them.
// The root element makes no control itself: its attributes go to the manager if it is a Window and
// the manager has a window handle, and its children become the controls.
CControlUI* CDialogBuilder::Build(IDialogBuilderCallback* pCallback, CWindowManagerUI* pManager, CControlUI* pParent)
{
    m_pCallback = pCallback;
    CLayoutXmlNode root = m_xml.GetRoot();
    if (!root.IsValid()) return nullptr;
    if (pManager) ApplyResources(root, pManager);
    if (pManager && pManager->GetWindowHandle() && SameNoCase(root.GetName(), L"Window")) {
        const int count = root.GetAttributeCount();
        for (int i = 0; i < count; ++i)
            pManager->ApplyWindowAttribute(root.GetAttributeName(i), root.GetAttributeValue(i));
    }
    return ParseChildren(root, pParent, pManager);
}

// Looks only at direct children of the root and passes over every tag but the four it knows;
// ParseChildren in turn skips those four. Each entry is first collected from its attributes, in
// any order, and handed on only if its required parts are present.
void CDialogBuilder::ApplyResources(CLayoutXmlNode& root, CWindowManagerUI* pManager)
{
    for (CLayoutXmlNode node = root.GetChild(); node.IsValid(); node = node.GetSibling()) {
        LPCWSTR tag = node.GetName();
        const int count = node.GetAttributeCount();
        if (SameNoCase(tag, L"Image")) {
            LPCWSTR name = nullptr;
            LPCWSTR restype = nullptr;
            DWORD mask = 0;
            bool shared = false;
            for (int i = 0; i < count; ++i) {
                LPCWSTR attr = node.GetAttributeName(i);
                LPCWSTR value = node.GetAttributeValue(i);
                if (SameNoCase(attr, L"name"))
                    name = value;
                else if (SameNoCase(attr, L"restype"))
                    restype = value;
                else if (SameNoCase(attr, L"mask"))
                    mask = ParseColorValue(value);
                else if (SameNoCase(attr, L"shared"))
                    shared = IsTrueFlag(value);
            }
            // Images named in layouts always go to the window's own table.
            if (name && *name) pManager->AddImage(name, restype, mask, shared, false);
        } else if (SameNoCase(tag, L"Font")) {
            // The -1 marks a missing id, so such a font is dropped by the test below; a missing
            // size falls back to 12.
            int id = -1;
            LPCWSTR face = nullptr;
            int size = 12;
            bool bold = false, underline = false, italic = false, strikeout = false, isDefault = false;
            bool shared = false;
            for (int i = 0; i < count; ++i) {
                LPCWSTR attr = node.GetAttributeName(i);
                LPCWSTR value = node.GetAttributeValue(i);
                if (SameNoCase(attr, L"id"))
                    id = int(wcstol(value, nullptr, 10));
                else if (SameNoCase(attr, L"name"))
                    face = value;
                else if (SameNoCase(attr, L"size"))
                    size = int(wcstol(value, nullptr, 10));
                else if (SameNoCase(attr, L"bold"))
                    bold = IsTrueFlag(value);
                else if (SameNoCase(attr, L"underline"))
                    underline = IsTrueFlag(value);
                else if (SameNoCase(attr, L"italic"))
                    italic = IsTrueFlag(value);
                else if (SameNoCase(attr, L"strikeout"))
                    strikeout = IsTrueFlag(value);
                else if (SameNoCase(attr, L"default"))
                    isDefault = IsTrueFlag(value);
                else if (SameNoCase(attr, L"shared"))
                    shared = IsTrueFlag(value);
            }
            if (id >= 0 && face && *face) {
                pManager->AddFont(id, face, size, bold, underline, italic, strikeout, shared);
                // A default font is registered twice over: under its id above and as the manager's
                // default here.
                if (isDefault) pManager->SetDefaultFont(face, size, bold, underline, italic, strikeout, shared);
            }
        } else if (SameNoCase(tag, L"Default")) {
            LPCWSTR name = nullptr;
            LPCWSTR value = nullptr;
            bool shared = false;
            for (int i = 0; i < count; ++i) {
                LPCWSTR attr = node.GetAttributeName(i);
                if (SameNoCase(attr, L"name"))
                    name = node.GetAttributeValue(i);
                else if (SameNoCase(attr, L"value"))
                    value = node.GetAttributeValue(i);
                else if (SameNoCase(attr, L"shared"))
                    shared = IsTrueFlag(node.GetAttributeValue(i));
            }
            if (name && *name) pManager->AddDefaultAttributes(name, value, shared);
        } else if (SameNoCase(tag, L"MultiLanguage")) {
            int id = -1;
            LPCWSTR value = nullptr;
            for (int i = 0; i < count; ++i) {
                LPCWSTR attr = node.GetAttributeName(i);
                if (SameNoCase(attr, L"id"))
                    id = int(wcstol(node.GetAttributeValue(i), nullptr, 10));
                else if (SameNoCase(attr, L"value"))
                    value = node.GetAttributeValue(i);
            }
            // A static call: the string is not tied to the manager whose layout named it.
            if (id >= 0 && value && *value) CWindowManagerUI::AddMultiLanguageString(id, value);
        }
    }
}

// Builds the layout named by "source" into pParent, "count" times, or once without a count. A
// count of 0, below 0 or without a number builds nothing. One builder serves all rounds, so the
// layout is normally loaded just once.
void CDialogBuilder::BuildInclude(CLayoutXmlNode& node, CControlUI* pParent, CWindowManagerUI* pManager)
{
    if (!node.HasAttributes()) return;
    wchar_t source[MAX_PATH] = {};
    if (!node.GetAttributeValue(L"source", source, MAX_PATH)) return;
    wchar_t countText[16] = {};
    const int count = node.GetAttributeValue(L"count", countText, 16) ? _wtoi(countText) : 1;
    // A layout that includes itself (directly or not) would never end.
    if (m_nIncludeDepth >= kMaxIncludeDepth) return;

    CDialogBuilder builder;
    builder.m_nIncludeDepth = m_nIncludeDepth + 1;
    // The nesting depth carries over, so elements inside an include count from the depth of the
    // Include element and cannot start again at 0.
    builder.m_nDepth = m_nDepth;
    builder.m_pState = m_pState;
    for (int i = 0; i < count && !m_pState->bTooDeep; ++i) {
        // Counts multiply down a chain of includes; the whole build has one budget.
        if (m_pState->nIncludedLayouts >= MAX_INCLUDED_LAYOUTS) return;
        // With 100 rounds of a layout that itself includes another 100 times, 100 + 100 * 100 =
        // 10,100 layouts would be built. The shared count stops this at the limit, and the build
        // then goes on with what it has.
        ++m_pState->nIncludedLayouts;
        CControlUI* control = nullptr;
        // Only a builder without a layout has to load one; later rounds go to the branch that
        // builds from the layout in hand.
        if (!builder.m_xml.IsValid()) {
            if (m_pstrtype)
                control =
                    builder.Create(CUIResourceName(WORD(_wtoi(source))), m_pstrtype, m_pCallback, pManager, pParent);
            else
                control = builder.Create(CUIResourceName(source), nullptr, m_pCallback, pManager, pParent);
        } else {
            control = builder.Create(m_pCallback, pManager, pParent);
        }
        // Without a parent nobody would own what the include made.
        if (control && !pParent) DestroyOrphan(control, pManager);
    }
}

// Creates one tree node with its attributes and subtree. Under another node it is added before its
// children are built; under a tree view it is added last, when it is complete. True lets the
// caller go on with the next element, even if this node was dropped; false ends the caller's
// level, because the build is too deep or the parent is neither a node nor a tree view.
bool CDialogBuilder::BuildTreeNode(CLayoutXmlNode& node, const TControlTag* tag, CControlUI* pParent,
                                   CWindowManagerUI* pManager)
{
    // A node needs a tree view or a node to hang in; at the top level it is skipped.
    if (!pParent) return true;
    const bool parentIsNode = pParent->QueryByName(L"TreeNode") != nullptr;
    CControlUI* treeNode = tag->pfnCreate();
    if (!treeNode) return true;
    if (parentIsNode) {
        auto* container = static_cast<IContainerUI*>(pParent->QueryByName(L"IContainer"));
        if (!container || !container->Add(treeNode)) {
            // Only this node is lost; its siblings are still built.
            DestroyOrphan(treeNode, pManager);
            return true;
        }
    }
    LPCWSTR name = node.GetName();
    if (pManager) {
        treeNode->SetManager(pManager, treeNode->GetParent(), false);
        // The defaults registered for this element name go in before the element's own attributes,
        // so a setter called for both ends up with the element's value.
        if (LPCWSTR defaults = pManager->GetDefaultAttributes(name)) treeNode->ApplyAttributes(defaults);
    }
    const int count = node.GetAttributeCount();
    for (int i = 0; i < count; ++i) treeNode->SetAttribute(node.GetAttributeName(i), node.GetAttributeValue(i));
    if (node.HasChildren()) {
        ++m_nDepth;
        ParseChildren(node, treeNode, pManager);
        --m_nDepth;
        if (m_pState->bTooDeep) {
            // A node already given to its parent node belongs to it.
            if (!parentIsNode) DestroyOrphan(treeNode, pManager);
            return false;
        }
    }
    if (!parentIsNode) {
        // The tree view takes its nodes through its own face, not the container's.
        auto* container = static_cast<IContainerUI*>(pParent->QueryByName(L"TreeView"));
        if (!container) {
            DestroyOrphan(treeNode, pManager);
            return false;
        }
        if (!container->Add(treeNode)) DestroyOrphan(treeNode, pManager);
    }
    return true;
}

// Builds the children of one element, calling itself for each subtree. With a parent, each control
// is handed to it as cover, tree node row content or container item, and the parent owns it from
// then on. Without one, the first control is returned to the caller, who must take it over. Null
// can also mean that no control was made directly at this level: what an Include added to pParent
// is not reported.
CControlUI* CDialogBuilder::ParseChildren(CLayoutXmlNode& root, CControlUI* pParent, CWindowManagerUI* pManager)
{
    if (m_nDepth >= MAX_BUILD_DEPTH) {
        // The flag is in the shared state, so every level above, include builders among them, sees
        // it and unwinds.
        m_pState->bTooDeep = true;
        return nullptr;
    }
    IContainerUI* container = nullptr;
    bool containerAsked = false;
    CControlUI* result = nullptr;
    // A failed build keeps nothing that only this level holds.
    auto fail = [&]() -> CControlUI* {
        // Controls that already have a parent are left alone: the parent owns them, and destroying
        // them here would leave it with dead pointers.
        if (result && !pParent) DestroyOrphan(result, pManager);
        return nullptr;
    };
    for (CLayoutXmlNode node = root.GetChild(); node.IsValid(); node = node.GetSibling()) {
        LPCWSTR name = node.GetName();
        if (SameNoCase(name, L"Image") || SameNoCase(name, L"Font") || SameNoCase(name, L"Default") ||
            SameNoCase(name, L"MultiLanguage"))
            continue;
        if (SameNoCase(name, L"Include")) {
            BuildInclude(node, pParent, pManager);
            if (m_pState->bTooDeep) return fail();
            continue;
        }
        const TControlTag* tag = FindTag(name);
        if (tag && tag->pfnNodeRow && SameNoCase(name, L"TreeNode")) {
            // A false answer without the depth flag ends just this level. There is a parent in
            // that case, so nothing made so far is left without an owner.
            if (!BuildTreeNode(node, tag, pParent, pManager)) return m_pState->bTooDeep ? fail() : nullptr;
            continue;
        }

        // The tables are asked first, then the registered factories in order until one answers,
        // then the callback of this build. A factory therefore cannot replace a tag that the
        // tables already create.
        CControlUI* control = tag ? tag->pfnCreate() : nullptr;
        if (!control) {
            CUIPtrArray* factories = CWindowManagerUI::GetControlFactories();
            for (int i = 0; i < factories->GetSize() && !control; ++i)
                control = reinterpret_cast<LPCREATECONTROL>((*factories)[i])(name);
        }
        if (!control && m_pCallback) control = m_pCallback->CreateCustomControl(name);
        if (!control) continue;  // unknown: the element and its subtree are skipped

        // The subtree is built before the control joins its parent and before its own attributes
        // are applied. The result is ignored, since the children already belong to the control.
        if (node.HasChildren()) {
            ++m_nDepth;
            ParseChildren(node, control, pManager);
            --m_nDepth;
            if (m_pState->bTooDeep) {
                DestroyOrphan(control, pManager);
                return fail();
            }
        }

        if (pParent) {
            wchar_t cover[kCoverValueSize] = {};
            // The comparison is exact: "true" makes a cover, while "TRUE" or "1" leaves an
            // ordinary child. A cover goes to SetCover and never into the container.
            if (node.GetAttributeValue(L"cover", cover, kCoverValueSize) && wcscmp(cover, L"true") == 0) {
                pParent->SetCover(control);
            } else if (pParent->QueryByName(L"TreeNode") != nullptr) {
                const TControlTag* nodeTag = FindTag(L"TreeNode");
                // Inside a tree node, ordinary controls go into the container that the node's
                // table row supplies, not into the node's own IContainer, which BuildTreeNode uses
                // for child nodes.
                IContainerUI* row = nodeTag && nodeTag->pfnNodeRow ? nodeTag->pfnNodeRow(pParent) : nullptr;
                if (!row || !row->Add(control)) {
                    DestroyOrphan(control, pManager);
                    continue;
                }
            } else {
                // The parent stays the same for the whole level, so it is asked for its container
                // once, and a null answer is remembered too.
                if (!containerAsked) {
                    container = static_cast<IContainerUI*>(pParent->QueryByName(L"IContainer"));
                    containerAsked = true;
                }
                if (!container) {
                    // Nobody owns it now: the build of this level ends here.
                    DestroyOrphan(control, pManager);
                    return nullptr;
                }
                if (!container->Add(control)) {
                    DestroyOrphan(control, pManager);
                    continue;
                }
            }
        }

        // Attributes are applied with the manager at hand (fonts, images,
        // defaults), then the control goes back to how it was bound.
        CWindowManagerUI* boundManager = control->GetManager();
        // Read after the control was added, so it reflects any binding the parent made. The last
        // SetManager call below restores exactly this pair.
        CControlUI* boundParent = control->GetParent();
        if (pManager) {
            // With its parent, so that a control built into the window's tree
            // registers its name and one built apart from it does not.
            control->SetManager(pManager, boundParent, false);
            // Defaults first: a width of 80 from the defaults gives way to a width of 100 on the
            // element, because the later setter call wins.
            if (LPCWSTR defaults = pManager->GetDefaultAttributes(name)) control->ApplyAttributes(defaults);
        }
        const int count = node.GetAttributeCount();
        for (int i = 0; i < count; ++i) control->SetAttribute(node.GetAttributeName(i), node.GetAttributeValue(i));
        if (pManager) control->SetManager(boundManager, boundParent, false);

        // With a parent, result is merely the first child, and the others stay with the parent;
        // without one, the branch below destroys every later control.
        if (!result) {
            result = control;
        } else if (!pParent) {
            // Only the first top-level control is handed back; the rest would
            // belong to nobody.
            DestroyOrphan(control, pManager);
        }
    }
    return result;
}

}  // namespace VexaUI
