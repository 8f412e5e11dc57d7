// The value reader behind the shared item attributes.
#include "ui/lists/ListItemAttributes.h"

#include <cwchar>

namespace VexaUI {

bool IsTrueAttribute(LPCWSTR value)
{
    return wcscmp(value, L"true") == 0;
}

}  // namespace VexaUI
