#include "client/windows/AccountWindows.h"

#include <algorithm>
#include <vector>

#include "client/windows/MsgBoxWnd.h"
#include "ui/core/WindowWnd.h"

namespace {

// Open at once: a dialog and the few boxes stacked over it.
std::vector<VexaUI::CWindowWnd*> g_tied;

}  // namespace

AccountWindowTie::AccountWindowTie(VexaUI::CWindowWnd& window) : window_(window)
{
    g_tied.push_back(&window_);
}

AccountWindowTie::~AccountWindowTie()
{
    g_tied.erase(std::remove(g_tied.begin(), g_tied.end(), &window_), g_tied.end());
}

void CloseAccountWindows()
{
    // Close only posts: the ties are undone when the loops return.
    for (VexaUI::CWindowWnd* window : g_tied) window->Close(kMessageBoxClosed);
}

int ShowAccountMessageBox(HWND owner, const wchar_t* caption, const wchar_t* text, int type, const wchar_t* firstText,
                          const wchar_t* secondText)
{
    return RunMessageBox(owner, caption, text, type, firstText, secondText, true);
}
