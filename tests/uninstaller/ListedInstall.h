// A client folder of many listed entries for the uninstaller, written by the
// host's shell in one go (make_listed_install.sh): through Wine, a file at a
// time, 20,000 entries took 34 s on a loaded machine.
#pragma once

#include <string>

namespace unins {

// Writes under folder (which must exist) files single files "pack\g<n>\<i>.bin"
// (200 to a folder), folders whole folders "tree\d<n>" (two files and a
// subfolder with a third) and the list uninstall.dat naming each file, each
// folder and then "pack"; returns the number of entries listed, 0 with why
// when it could not.
int MakeListedInstall(const std::wstring& folder, int files, int folders, std::string& why);

}  // namespace unins
