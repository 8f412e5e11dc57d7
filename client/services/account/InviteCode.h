// The invitation code sent with a sign-in. The installer of an invited user is
// named after the code ("pkg_AB12cd.exe") and leaves that name in the registry
// value `setup`; the invitation page also puts the code on the clipboard
// between two markers ("...*#*AB12cd#*#...").
#pragma once

#include <string>

// Marked text on the clipboard: "*#*" before the code, "#*#" after it.
extern const char kInviteCodeStartMarker[];
extern const char kInviteCodeEndMarker[];

// The code in an installer file name: the text between the first "_" and the
// last ".", when it is made of ASCII letters and digits only (an empty text
// passes). False, code untouched, when there is none.
bool InviteCodeFromSetupName(const std::wstring& setupName, std::string& code);

// The code between the first start marker and the first end marker, any
// characters, possibly empty. False, code untouched, when a marker is missing
// or the end marker begins before the start marker has ended.
bool InviteCodeFromMarkedText(const std::string& text, std::string& code);

// The clipboard's CF_TEXT bytes (ANSI code page, not converted) up to the
// terminating zero, never past the end of the clipboard's memory block. False
// when there is no text or the clipboard cannot be opened.
bool ReadClipboardAnsiText(std::string& text);

// The code from `setup`, replaced by one found on the clipboard; empty when
// neither holds one.
std::string GetInviteCode();
