// The check box's identity.
#include "ui/controls/CheckBox.h"

#include <cwchar>

namespace VexaUI {

// Answers to its own name with a pointer to the check box part, and leaves other names to
// COptionUI.
LPCWSTR CCheckBoxUI::GetTypeName() const
{
    return L"CheckBox";
}

void* CCheckBoxUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"CheckBox") == 0) return static_cast<CCheckBoxUI*>(this);
    return COptionUI::QueryByName(pstrName);
}

}  // namespace VexaUI
