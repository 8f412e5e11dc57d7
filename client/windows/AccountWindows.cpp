#include "client/windows/AccountWindows.h"

#include <algorithm>
#include <vector>

#include "client/windows/MsgBoxWnd.h"
#include "ui/core/WindowWnd.h"

namespace {

// Open at once: a dialog and the few boxes stacked over it.
std::vector<VexaUI::CWindowWnd*> g_tied;
const AccountWindowGate* g_gate = nullptr;

// Ties a window to the account signed in while the tie lives; made after
// the window, so the tie goes first.
class AccountWindowTie {
public:
    explicit AccountWindowTie(VexaUI::CWindowWnd& window) : window_(window) { g_tied.push_back(&window_); }
    ~AccountWindowTie() { g_tied.erase(std::remove(g_tied.begin(), g_tied.end(), &window_), g_tied.end()); }
    AccountWindowTie(const AccountWindowTie&) = delete;
    AccountWindowTie& operator=(const AccountWindowTie&) = delete;

private:
    VexaUI::CWindowWnd& window_;
};

}  // namespace

void SetAccountWindowGate(const AccountWindowGate* gate)
{
    g_gate = gate;
}

int RunAccountWindow(VexaUI::CWindowWnd& window, HWND owner, const wchar_t* title, DWORD style, int cx, int cy,
                     bool takeFocus)
{
    // Refused before the window exists: it neither shows nor flashes.
    if (g_gate && !g_gate->AccountWindowsMayOpen()) return kMessageBoxClosed;
    if (!window.CreateAt(owner, title, style, 0, 0, 0, cx, cy)) return kMessageBoxClosed;
    AccountWindowTie tie(window);
    return window.ShowModalEx(true, takeFocus);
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
