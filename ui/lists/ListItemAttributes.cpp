// The small value readers behind the shared item attributes.
#include "ui/lists/ListItemAttributes.h"

#include <cwchar>

namespace VexaUI {

void ApplyTextAlign(UINT& style, LPCWSTR value)
{
    if (wcsstr(value, L"left")) style &= ~UINT(DT_CENTER | DT_RIGHT);
    if (wcsstr(value, L"center")) {
        style &= ~UINT(DT_RIGHT);
        style |= DT_CENTER;
    }
    if (wcsstr(value, L"right")) {
        style &= ~UINT(DT_CENTER);
        style |= DT_RIGHT;
    }
}

bool IsTrueAttribute(LPCWSTR value)
{
    return wcscmp(value, L"true") == 0;
}

}  // namespace VexaUI
