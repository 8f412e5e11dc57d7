// The installer's list of what it installed, "uninstall.dat": one JSON array
// of objects whose member "name" is a path relative to the install folder.
// The uninstaller runs elevated and reads the list from the user's temporary
// folder, so the list is untrusted input. No <windows.h>: the reader also
// builds natively for the sanitizer and fuzz runs.
#pragma once

#include <string>
#include <vector>

struct UninstallList {
    bool parsed = false;             // the text was one JSON value
    std::vector<std::string> names;  // names to delete, trimmed, UTF-8, in list order
    int skipped = 0;                 // names left out as unsafe
};

// Reads the list (comments allowed). Reading ends at the first element whose
// "name" is missing or empty, at the first value of the wrong type (a top
// level that is not an array, an element that is not an object, a "name" that
// is not a string), or after the last element. A name that IsSafeListName
// refuses is skipped and reading goes on with the next element.
UninstallList ReadUninstallList(const std::string& text);

// The name without leading and trailing blanks (space, tab, CR, LF, VT, FF).
std::string TrimListName(const std::string& name);

// True when a trimmed name may be joined to the install folder: not empty,
// no control character, no ".." anywhere, no "." part, not absolute (no
// leading "\" or "/", which also covers UNC and device prefixes), no ":"
// (drive letters and alternate streams) and no wildcard ("*", "?"), which
// the shell's delete call would expand.
bool IsSafeListName(const std::string& trimmed);
