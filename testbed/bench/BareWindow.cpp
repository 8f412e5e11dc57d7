// The reference of the start-up and memory figures: the least a Win32
// window program does (register a class, create the window, paint it once).
// After its first paint it writes, into the file named by its argument,
// its process's creation time and the time the paint had been drawn (both
// 100-ns file-time units), its committed private bytes and its handles, then
// waits to be measured and ended.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "tests/support/HandleScan.h"

namespace {

const UINT kPaintDone = WM_APP + 1;
std::wstring g_resultPath;
bool g_painted = false;

unsigned long long FileTimeValue(const FILETIME& time)
{
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Private memory committed in this process, as the client's probe counts it.
unsigned long long CommittedPrivateBytes()
{
    unsigned long long committed = 0;
    MEMORY_BASIC_INFORMATION region = {};
    for (const char* at = nullptr; VirtualQuery(at, &region, sizeof(region)) == sizeof(region);) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) committed += region.RegionSize;
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= at) break;
        at = next;
    }
    return committed;
}

unsigned HandleCount()
{
    return ScanProcessHandles();
}

void WriteResult()
{
    FILETIME now = {}, created = {}, exited = {}, kernel = {}, user = {};
    GetSystemTimePreciseAsFileTime(&now);
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    char text[160] = {};
    const int length =
        std::snprintf(text, sizeof(text), "created=%llu\npainted=%llu\nprivate=%llu\nhandles=%u\n",
                      FileTimeValue(created), FileTimeValue(now), CommittedPrivateBytes(), HandleCount());
    // Written under another name and renamed, so a reader never sees half of it.
    const std::wstring partial = g_resultPath + L".part";
    HANDLE file =
        CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(file);
    MoveFileExW(partial.c_str(), g_resultPath.c_str(), MOVEFILE_REPLACE_EXISTING);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint = {};
        HDC dc = BeginPaint(window, &paint);
        RECT client = {};
        GetClientRect(window, &client);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EndPaint(window, &paint);
        // Handled before any later paint: the frame above is drawn by then,
        // as the client's probe times its own first frame.
        if (!g_painted) PostMessageW(window, kPaintDone, 0, 0);
        g_painted = true;
        return 0;
    }
    case kPaintDone:
        WriteResult();
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2) return 2;
    g_resultPath = argv[1];
    LocalFree(argv);
    WNDCLASSEXW cls = {};
    cls.cbSize = sizeof(cls);
    cls.lpfnWndProc = &WindowProc;
    cls.hInstance = instance;
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    cls.lpszClassName = L"VexaBareWindow";
    if (!RegisterClassExW(&cls)) return 1;
    // The client's main window is 708 x 568.
    HWND window = CreateWindowExW(0, cls.lpszClassName, L"bare window", WS_POPUP | WS_VISIBLE, 100, 100, 708, 568,
                                  nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, show);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
