// Files, folders and paths: whole-file reads and writes, recursive folder
// creation, the program's folder, the local application-data folder and
// the TEMP folder.
#pragma once

#include <windows.h>

#include <string>

// True when path is a folder afterwards: missing parents (the part before the
// last "\" or "/") are created first; "already exists" counts as success.
// False when path has no separator and is not a folder, or a creation fails.
bool CreateDirectoryRecursive(const std::wstring& path);

// False for a null or empty path; else whether the file or folder exists.
bool FileExists(const wchar_t* path);
inline bool FileExists(const std::wstring& path)
{
    return FileExists(path.c_str());
}

// Folder of the module's file (null: the program), ending in "\".
std::wstring GetModuleDirectory(HMODULE module);

// Text after the last "." of the path, lower-cased; empty when there is none.
std::wstring GetFileExtensionLower(const std::wstring& path);

// Text after the last "/" or "\"; the whole path when there is none.
std::wstring GetFileNameFromPath(const std::wstring& path);

// The file's bytes up to its first zero byte; empty when it cannot be opened.
std::string ReadWholeFile(const std::wstring& path);

// Replaces the file's content with text. -1 when text or path is empty (no
// file is created), 0 when the file cannot be opened or written, 1 when
// written.
int WriteWholeFile(const std::string& text, const std::wstring& path);

// The user's local application-data folder without a trailing "\"; empty
// when the shell cannot tell.
std::wstring GetLocalAppDataPath();

// The value of TEMP is read into a buffer of this many characters.
constexpr DWORD kTempFolderChars = 1023;

// The value of the TEMP variable as it stands; empty when it is not set or
// does not fit kTempFolderChars.
std::wstring TempFolderFromEnvironment();
