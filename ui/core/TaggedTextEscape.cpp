#include "ui/core/TaggedTextEscape.h"

namespace VexaUI {

wchar_t TaggedTextEscapeAt(const wchar_t* p)
{
    // The middle character first: the third exists only when the second is
    // not the terminator.
    if (p[0] == L'<' && (p[1] == L'{' || p[1] == L'}') && p[2] == L'>') return p[1];
    if (p[0] == L'{' && (p[1] == L'<' || p[1] == L'>') && p[2] == L'}') return p[1];
    return 0;
}

}  // namespace VexaUI
