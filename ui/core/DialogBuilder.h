// Turns one layout into a tree of controls: the root's resources and
// attributes go to the window manager, every other element becomes a control
// of the class its tag names.
#pragma once

#include <windows.h>

#include "ui/core/UIGeometry.h"
#include "ui/core/XmlParser.h"

namespace VexaUI {

class CControlUI;
class CWindowManagerUI;
class IContainerUI;

// Asked for tags the framework does not know.
class IDialogBuilderCallback {
public:
    // A new control for the tag, or null.
    virtual CControlUI* CreateCustomControl(LPCWSTR pstrClass) = 0;

protected:
    ~IDialogBuilderCallback() = default;
};

// One tag of the layout vocabulary. Each layer of controls registers the
// tags of the classes it has; a tag without a row is an unknown tag.
struct TControlTag {
    LPCWSTR pstrTag;  // compared ignoring case
    CControlUI* (*pfnCreate)();
    // Tree nodes only: the row (inner layout) that controls written inside
    // a node are added to.
    IContainerUI* (*pfnNodeRow)(CControlUI* pNode);
};

// Controls nested deeper than this, counting through includes, fail the
// build: each level costs the builder stack.
const int MAX_BUILD_DEPTH = 256;
// Layouts that the Include elements of one build may create in all, however
// their counts multiply down a chain.
const int MAX_INCLUDED_LAYOUTS = 1000;

class CDialogBuilder {
public:
    CDialogBuilder();
    ~CDialogBuilder();
    CDialogBuilder(const CDialogBuilder&) = delete;
    CDialogBuilder& operator=(const CDialogBuilder&) = delete;

    // Loads a layout (a resource id of the given type, a layout text starting
    // with '<', or a file name) and builds it. The first control created at
    // the top level, or null; null also when the controls nest deeper than
    // MAX_BUILD_DEPTH (counting through includes), and nothing built is kept
    // then but what was already added to pParent.
    CControlUI* Create(CUIResourceName xml, LPCWSTR type = nullptr, IDialogBuilderCallback* pCallback = nullptr,
                       CWindowManagerUI* pManager = nullptr, CControlUI* pParent = nullptr);
    // Builds again from the layout already loaded.
    CControlUI* Create(IDialogBuilderCallback* pCallback = nullptr, CWindowManagerUI* pManager = nullptr,
                       CControlUI* pParent = nullptr);
    CLayoutXml* GetMarkup() { return &m_xml; }

    // Adds tags to the vocabulary; the rows must live as long as the
    // process. A tag already known keeps its first row.
    static void AddVocabulary(const TControlTag* pRows, int nCount);
    // The row of a tag, or null when no class for it exists.
    static const TControlTag* FindTag(LPCWSTR pstrTag);

private:
    CControlUI* ParseChildren(CLayoutXmlNode& root, CControlUI* pParent, CWindowManagerUI* pManager);
    void ApplyResources(CLayoutXmlNode& root, CWindowManagerUI* pManager);
    void BuildInclude(CLayoutXmlNode& node, CControlUI* pParent, CWindowManagerUI* pManager);
    // False when the whole call must end (the parent has no tree view).
    bool BuildTreeNode(CLayoutXmlNode& node, const TControlTag* tag, CControlUI* pParent, CWindowManagerUI* pManager);

    // What one build shares with the builders of its includes.
    struct TBuildState {
        int nIncludedLayouts;  // layouts built for Include elements so far
        bool bTooDeep;         // the tree went past the depth limit: the build fails
    };
    CControlUI* Build(IDialogBuilderCallback* pCallback, CWindowManagerUI* pManager, CControlUI* pParent);

    CLayoutXml m_xml;
    IDialogBuilderCallback* m_pCallback;
    LPCWSTR m_pstrtype;
    int m_nIncludeDepth;  // how deep this builder sits in a chain of includes
    int m_nDepth;         // levels of controls above the ones being built
    TBuildState* m_pState;
};

}  // namespace VexaUI
