// Putting text on the clipboard (the invitation link and similar).
#pragma once

#include <string>

// Replaces the clipboard's content with text as CF_UNICODETEXT. False when the
// clipboard cannot be opened, the memory cannot be allocated or the data
// cannot be set.
bool SetClipboardText(const std::wstring& text);
