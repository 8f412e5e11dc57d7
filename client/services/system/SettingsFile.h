// configuration.ini in the program directory: the user's switches and the
// chosen line, all in section "config".
#pragma once

#include <string>

// ProgramDirectory + "configuration.ini", read under the records' lock.
std::wstring SettingsFilePath();
