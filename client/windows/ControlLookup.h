// Reaching the faces of controls found by name or by position in their
// container; each answers null when the control is absent or of another kind.
#pragma once

#include "ui/controls/Button.h"
#include "ui/controls/Label.h"
#include "ui/controls/Option.h"
#include "ui/controls/TabLayout.h"
#include "ui/core/ContainerInterface.h"
#include "ui/core/Control.h"

inline VexaUI::IContainerUI* AsContainer(VexaUI::CControlUI* control)
{
    return control ? static_cast<VexaUI::IContainerUI*>(control->QueryByName(L"IContainer")) : nullptr;
}

inline VexaUI::CTabLayoutUI* AsTabLayout(VexaUI::CControlUI* control)
{
    return control ? static_cast<VexaUI::CTabLayoutUI*>(control->QueryByName(L"TabLayout")) : nullptr;
}

// The container's child at index, or null.
inline VexaUI::CControlUI* ChildAt(VexaUI::CControlUI* control, int index)
{
    VexaUI::IContainerUI* container = AsContainer(control);
    return container ? container->GetItemAt(index) : nullptr;
}

inline VexaUI::COptionUI* AsOption(VexaUI::CControlUI* control)
{
    return control ? static_cast<VexaUI::COptionUI*>(control->QueryByName(L"Option")) : nullptr;
}

inline VexaUI::CButtonUI* AsButton(VexaUI::CControlUI* control)
{
    return control ? static_cast<VexaUI::CButtonUI*>(control->QueryByName(L"Button")) : nullptr;
}

inline VexaUI::CLabelUI* AsLabel(VexaUI::CControlUI* control)
{
    return control ? static_cast<VexaUI::CLabelUI*>(control->QueryByName(L"Label")) : nullptr;
}

// Text and colour of a label; the colour only where the control is one.
inline void SetLabelText(VexaUI::CControlUI* control, const wchar_t* text, DWORD colour)
{
    if (!control) return;
    control->SetText(text);
    if (VexaUI::CLabelUI* label = AsLabel(control)) label->SetTextColor(colour);
}
