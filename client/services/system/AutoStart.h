// Starting with Windows: a value under the machine's Run key.
#pragma once

#include <string>

// Key under HKEY_LOCAL_MACHINE that holds the autostart values.
extern const wchar_t kAutoStartKey[];

// True when both name the same command: letter case is ignored, and a
// command wrapped whole in double quotes equals the same command bare.
bool SameAutoStartCommand(const std::wstring& a, const std::wstring& b);

// Stores command under the value name unless the same command
// (SameAutoStartCommand) is already there. True when the value holds the
// command afterwards.
bool SetAutoStart(const std::wstring& valueName, const std::wstring& command);

// Deletes the value when it holds the same command (SameAutoStartCommand),
// or whatever it holds when command is empty. True when nothing is left to
// remove (the key or value missing included); false when the key may not be
// changed or the deletion fails.
bool RemoveAutoStart(const std::wstring& valueName, const std::wstring& command);
