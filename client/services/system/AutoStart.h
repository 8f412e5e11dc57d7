// Starting with Windows: a value under the machine's Run key.
#pragma once

#include <string>

// Key under HKEY_LOCAL_MACHINE that holds the autostart values.
extern const wchar_t kAutoStartKey[];

// Stores command under the value name unless the same command (ignoring
// case) is already there. True when the value holds the command afterwards.
bool SetAutoStart(const std::wstring& valueName, const std::wstring& command);

// Deletes the value when it holds command (ignoring case), or whatever it
// holds when command is empty. True when nothing is left to remove (the key
// or value missing included); false only when a deletion fails.
bool RemoveAutoStart(const std::wstring& valueName, const std::wstring& command);
