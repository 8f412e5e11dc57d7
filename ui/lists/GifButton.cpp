/*
 * Answers to its own type name first and leaves other lookups to the GIF player.
 */
#include "ui/lists/GifButton.h"

#include <cwchar>

namespace VexaUI {

LPCWSTR CGifButtonUI::GetTypeName() const
{
    return L"GifButton";
}

void* CGifButtonUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"GifButton") == 0) return this;
    return CGifAnimUI::QueryByName(pstrName);
}

}  // namespace VexaUI
