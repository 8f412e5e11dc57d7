// Ending processes by executable name (tool-help snapshots), and how the
// tunnel program's window is shown.
#pragma once

#include <string>

// Ends, with exit code 0, every process whose executable file name equals
// name exactly (case-sensitive, whole name such as "update.exe"). Processes
// that cannot be opened are skipped. False only when no snapshot can be taken.
bool KillProcessesByName(const std::wstring& name);

// The tunnel program always runs hidden.
bool IsCoreWindowVisible();
