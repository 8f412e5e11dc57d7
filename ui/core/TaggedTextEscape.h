// The escapes of tagged text: "<{>", "<}>", "{<}" and "{>}" draw the bracket
// between their outer characters. Free of <windows.h> so it also builds
// natively under the sanitizers.
#pragma once

namespace VexaUI {

// The character that the escape starting at p draws, or 0 when p starts no
// escape. Reads no further than the text's terminator.
wchar_t TaggedTextEscapeAt(const wchar_t* p);

}  // namespace VexaUI
