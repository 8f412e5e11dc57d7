// Finding and ending processes by executable name (tool-help snapshots), and
// how the tunnel program's window is shown.
#pragma once

#include <string>

// Ends, with exit code 0, every process whose executable file name equals
// name exactly (case-sensitive, whole name such as "update.exe"). Processes
// that cannot be opened are skipped. False only when no snapshot can be taken.
bool KillProcessesByName(const std::wstring& name);

// Returned by FindProcessIdByName when no process matches.
constexpr unsigned long kNoProcessId = static_cast<unsigned long>(-1);

// The id of the first running process whose executable name equals name,
// letters compared exactly when exact is set, else without regard to case;
// kNoProcessId when none matches or no snapshot can be taken.
unsigned long FindProcessIdByName(const std::wstring& name, bool exact);

// The uninstaller's variant. Ends, with exit code 0, running processes whose
// executable name equals name without regard to case (as Windows compares
// file names), and waits up to 5 s for each to be gone so that its files can
// be deleted. With allMatches false it stops after the first process it
// ended. A non-empty imageFolder (ending in "\") limits it to processes whose
// image file lies in that folder or below it; a process whose image path
// cannot be read is then left alone. Returns the number of processes ended,
// -1 when no snapshot can be taken.
int KillProcessesByName(const std::wstring& name, bool allMatches, const std::wstring& imageFolder = std::wstring());

// Ends, with exit code 0, every running process whose image file is exactly
// imagePath (a full path, letters compared without regard to case, as
// Windows compares paths), and waits up to 5 s for each to be gone so that
// the file can be replaced. Processes of the same name elsewhere are left
// alone. Returns the number of processes ended, -1 when no snapshot can be
// taken.
int KillProcessesByImagePath(const std::wstring& imagePath);

// The tunnel program always runs hidden.
bool IsCoreWindowVisible();
