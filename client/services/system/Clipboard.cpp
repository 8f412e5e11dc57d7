/*
 * Opening is retried every 20 ms for about a second; SetClipboardText then copies the text into
 * movable global memory and hands that over, closing the clipboard on every path after a
 * successful open.
 */
#include "client/services/system/Clipboard.h"

#include <windows.h>

#include <cstring>

bool OpenClipboardWhenFree(HWND owner)
{
    const DWORD start = GetTickCount();
    while (!OpenClipboard(owner)) {
        // Unsigned subtraction keeps the elapsed time right when the tick count wraps.
        if (GetTickCount() - start >= 1000) return false;
        Sleep(20);
    }
    return true;
}

bool SetClipboardText(const std::wstring& text)
{
    if (!OpenClipboardWhenFree(nullptr)) return false;
    EmptyClipboard();
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    void* target = memory ? GlobalLock(memory) : nullptr;
    if (!target) {
        if (memory) GlobalFree(memory);
        CloseClipboard();
        return false;
    }
    std::memcpy(target, text.c_str(), bytes);
    GlobalUnlock(memory);
    // Once set, the memory belongs to the clipboard.
    const bool set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!set) GlobalFree(memory);
    CloseClipboard();
    return set;
}
