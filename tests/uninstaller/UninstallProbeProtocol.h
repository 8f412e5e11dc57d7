// What the test build's probe window answers (UninstallProbe.cpp).
#pragma once

#include <windows.h>

constexpr wchar_t kProbeClass[] = L"VexaUninstallProbe";
constexpr UINT kProbeQuery = WM_APP + 0x50;
constexpr WPARAM kProbePercentText = 1;
constexpr WPARAM kProbeCloseButton = 2;
constexpr WPARAM kProbeBarWidth = 3;
constexpr WPARAM kProbeRootVisible = 4;
constexpr WPARAM kProbeWindowIcons = 5;

// Environment variable of the test build: "fail" or "hold" (UninstallProbe.cpp).
constexpr wchar_t kProbeThreadsVariable[] = L"VEXA_PROBE_THREADS";

// Environment variable of the test build: the file name whose shell delete
// waits for the test (UninstallProbe.cpp), and the two events of that wait,
// which the test makes.
constexpr wchar_t kProbeHoldDeleteVariable[] = L"VEXA_PROBE_HOLD_DELETE";
constexpr wchar_t kProbeDeleteHeldEvent[] = L"VexaUninstallProbeDeleteHeld";
constexpr wchar_t kProbeDeleteReleaseEvent[] = L"VexaUninstallProbeDeleteRelease";

// Environment variable of the test build: a file to which the probe appends
// every percentage text the uninstall window shows, one line each in the
// order shown (UninstallProbe.cpp).
constexpr wchar_t kProbePercentLogVariable[] = L"VEXA_PROBE_PERCENT_LOG";
