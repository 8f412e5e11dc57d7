// Putting text on the clipboard (the invitation link and similar).
#pragma once

#include <windows.h>

#include <string>

// Opens the clipboard for owner (null: this task), waiting up to a second
// while another program has it open: clipboard viewers and the system's own
// clipboard sync open it for a moment after every change, so one refusal
// says little. False when it stayed taken.
bool OpenClipboardWhenFree(HWND owner);

// Replaces the clipboard's content with text as CF_UNICODETEXT. False when the
// clipboard stays taken, the memory cannot be allocated or the data
// cannot be set.
bool SetClipboardText(const std::wstring& text);
