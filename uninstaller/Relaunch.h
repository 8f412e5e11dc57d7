// The uninstaller cannot delete the folder it runs from, so a run from the
// install folder copies itself and the installer's list into the user's
// temporary folder, starts the copy and ends.
#pragma once

#include <cstddef>

// True: the program already runs from the temporary folder (or TEMP is not
// set); carry on here. False: error holds the reason for the user. When the
// copy was started the process ends here with exit code 0.
bool RelaunchFromTemp(wchar_t* error, size_t capacity);
