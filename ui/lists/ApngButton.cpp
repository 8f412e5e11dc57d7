/*
 * Names the button type and answers lookups for it, leaving the other names to the APNG player.
 */
#include "ui/lists/ApngButton.h"

#include <cwchar>

namespace VexaUI {

LPCWSTR CApngButtonUI::GetTypeName() const
{
    return L"ApngButton";
}

void* CApngButtonUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"ApngButton") == 0) return this;
    return CApngAnimUI::QueryByName(pstrName);
}

}  // namespace VexaUI
