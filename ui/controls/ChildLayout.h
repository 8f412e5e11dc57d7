// A container that fills itself from another layout file when it is
// initialised: the file's root control becomes its only child.
#pragma once

#include <windows.h>

#include "ui/controls/Container.h"
#include "ui/core/UIString.h"

namespace VexaUI {

class CChildLayoutUI : public CContainerUI {
public:
    CChildLayoutUI();

    LPCWSTR GetTypeName() const override;
    // This object for "ChildLayout", else the control base's answer: a child
    // layout does not answer "IContainer" or "Container", so a layout file
    // cannot put children inside it.
    void* QueryByName(LPCWSTR pstrName) override;
    // Builds the layout named by "xmlfile" with this layout's manager and
    // adds its root; a file that cannot be built leaves the layout empty, and
    // so does a child layout nested more than five deep in others being
    // built (a file that names itself). Nothing happens without a file name.
    // OnInit and InitHandlers are not run.
    void Init() override;
    // "xmlfile"; other names go to the container.
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;

    // Stores the layout file name (or layout text starting with '<'); it is
    // read at the next initialisation.
    void SetChildLayoutXML(LPCWSTR pstrXml);
    CUIString GetChildLayoutXML() const { return m_sXmlFile; }

private:
    CUIString m_sXmlFile;
};

}  // namespace VexaUI
