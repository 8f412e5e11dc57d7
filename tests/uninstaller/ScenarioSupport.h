// A prepared installation of Vexa VPN in the Wine prefix, and driving the
// uninstaller from outside as a user would: the confirmation box is found by
// its class and caption and answered with its buttons, the progress is read
// through the test build's probe window (UninstallProbe.cpp).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "TestDeadline.h"

namespace unins {

extern const wchar_t kTitle[];         // "Vexa VPN-Uninstall"
extern const wchar_t kAskRunning[];    // the box's text when the client runs
extern const wchar_t kAskIdle[];       // the box's text when it does not
extern const wchar_t kUninstallKey[];  // HKLM
extern const wchar_t kSettingsKey[];   // HKCU
extern const wchar_t kRunKey[];        // HKLM autostart

// Paths of the build's programs (Windows form).
std::wstring UninstallExe();       // the shipped program
std::wstring UninstallProbeExe();  // its test build with the probe window
std::wstring SleeperExe();

// One prepared installation; everything it made is removed again by Clean().
struct Install {
    std::wstring programFiles;  // "C:\Program Files\"
    std::wstring folder;        // the install folder, ending in "\"
    std::wstring clientFolder;  // where the listed names lie (folder, or folder + "Vexa VPN\")
    std::wstring temp;          // the TEMP the uninstaller is given, ending in "\"
    std::wstring otherFolder;   // holds the other core.exe, ending in "\"
    std::wstring startMenu;     // the Start-menu folder "Vexa VPN", ending in "\"
    std::wstring shortcut;      // DisplayShortcut, on the user's desktop
    std::vector<HANDLE> sleepers;

    // Ends what an earlier run left, removes its files and keys.
    void Clean();
    // Writes the install folder with the given uninstaller program, the
    // uninstall key (UninstallString = the installed uninstall.exe, quoted),
    // HKCU settings, the autostart value, the shortcut and the Start-menu
    // folder with its two shortcuts. listJson is written as uninstall.dat
    // unless it is null.
    bool Prepare(const std::wstring& uninstaller, const char* listJson, const std::wstring& installFolder,
                 const std::wstring& clientFolder);
    // Writes a file (parents created).
    static bool WriteFile(const std::wstring& path, const std::string& bytes = "x");
    // Starts a copy of the sleeper at path; kept in sleepers.
    HANDLE StartSleeper(const std::wstring& path);
    // Starts the uninstaller at path with this installation's TEMP.
    HANDLE StartUninstaller(const std::wstring& path) const;
    ~Install();
};

bool Exists(const std::wstring& path);
bool KeyExists(HKEY root, const wchar_t* key);
bool ValueExists(HKEY root, const wchar_t* key, const wchar_t* value);
bool IsRunning(HANDLE process);
// Waits for the process's end (a wait for what must happen: at least
// atLeastMs, then as long as the test's time allows); its exit code, or -1
// when it did not end.
long WaitExit(HANDLE process, DWORD atLeastMs = vexatest::kMustHappenMs);

// The uninstaller's message box once it shows with its text (waited for as
// above); null when none came.
HWND WaitForBox(DWORD atLeastMs = vexatest::kMustHappenMs);
// The text of a system message box (its static text control).
std::wstring MessageBoxText(HWND box);
// Presses a button of a message box (IDOK, IDCANCEL).
bool PressBoxButton(HWND box, int id);

// The probe window of the process that owns hWnd; null when none.
HWND ProbeOf(HWND hWnd);
// The probe's answer; the percentage text for kProbePercentText ("" when
// none, "?" when the probe does not answer).
LRESULT ProbeQuery(HWND probe, WPARAM query);
std::wstring ProbePercent(HWND probe);

// An open handle to the process owning hWnd (SYNCHRONIZE, query), or null.
HANDLE ProcessOf(HWND hWnd);

}  // namespace unins
