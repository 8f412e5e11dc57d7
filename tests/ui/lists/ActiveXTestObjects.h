// The test ActiveX objects of activex_test_objects.dll, shared by the DLL and
// the tests: their classes and the DLL's test exports.
#pragma once

#include <windows.h>

// A windowless object (IViewObjectEx, IOleInPlaceObjectWindowless) that
// draws its left half red and its right half blue, and is hit only in its
// left half.
// {6C1B7F4A-2E1D-4B8C-9A55-0D3E7F21A001}
const CLSID CLSID_TestWindowless = {0x6C1B7F4A, 0x2E1D, 0x4B8C, {0x9A, 0x55, 0x0D, 0x3E, 0x7F, 0x21, 0xA0, 0x01}};
// A windowed object: a pane window of its own inside the host window, drawn
// in the colour TestObjectsSetColor gives (green at first).
// {6C1B7F4A-2E1D-4B8C-9A55-0D3E7F21A002}
const CLSID CLSID_TestWindowed = {0x6C1B7F4A, 0x2E1D, 0x4B8C, {0x9A, 0x55, 0x0D, 0x3E, 0x7F, 0x21, 0xA0, 0x02}};
// The windowless object again, under a class the tests register (with the
// ProgID below) to create it through the registry.
// {6C1B7F4A-2E1D-4B8C-9A55-0D3E7F21A003}
const CLSID CLSID_TestRegistered = {0x6C1B7F4A, 0x2E1D, 0x4B8C, {0x9A, 0x55, 0x0D, 0x3E, 0x7F, 0x21, 0xA0, 0x03}};
#define TEST_REGISTERED_CLSID_TEXT L"{6C1B7F4A-2E1D-4B8C-9A55-0D3E7F21A003}"
#define TEST_REGISTERED_PROGID L"VexaTest.ActiveXObject"
#define TEST_WINDOWLESS_CLSID_TEXT L"{6C1B7F4A-2E1D-4B8C-9A55-0D3E7F21A001}"
#define TEST_WINDOWED_CLSID_TEXT L"{6C1B7F4A-2E1D-4B8C-9A55-0D3E7F21A002}"

#define TEST_WINDOWED_COLOR RGB(0, 160, 0)
#define TEST_HIT_COLOR RGB(255, 0, 0)
#define TEST_MISS_COLOR RGB(0, 0, 255)

// Exports (cdecl): what the objects did, one line per call ("wl:..." for the
// windowless object, "wd:..." for the windowed one), taken and cleared;
// returns the length written.
typedef int (*TestObjectsTakeJournalFn)(wchar_t* buffer, int capacity);
// The windowed object's colour from now on.
typedef void (*TestObjectsSetColorFn)(COLORREF color);
// Whether the windowed object makes a caret in its pane when it activates.
typedef void (*TestObjectsSetCaretFn)(BOOL caret);
