// The sign-in results' channel: what a window still has queued when it goes.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "PortWindows.h"
#include "client/services/account/SignInResults.h"

namespace {

// The block the test watches, and how often it was given back: this program
// replaces the global operator delete to see it.
std::atomic<void*> g_watched{nullptr};
std::atomic<int> g_watchedFreed{0};

// Queues a result of the sign-in now with a text it owns on a window of
// type Window, reached through instance, and lets the window go before it
// ran; the number of times the text was freed.
template <class Window, class Port>
int FreedWhenTheWindowGoes(Port* const& instance, typename CMsgDispatch<Port>::UiTaskHandler handler)
{
    auto* text = new std::wstring(L"登录已失效，请重新登录");
    g_watched = text;
    g_watchedFreed = 0;
    {
        Window window;
        EXPECT_TRUE(PostSignInResultTo(instance, SignInGeneration(), handler, 400, text, true));
    }
    g_watched = nullptr;
    return g_watchedFreed.load();
}

}  // namespace

void operator delete(void* p) noexcept
{
    if (p && p == g_watched.load()) ++g_watchedFreed;
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    ::operator delete(p);
}

// A window closed with results of the account still queued (a reply that
// came while it was closing) frees them and what they carry, once.
TEST(SignInResults, ResultsStillQueuedWhenTheWindowGoesAreFreed)
{
    EXPECT_EQ(1, FreedWhenTheWindowGoes<vexatest::TestMainWnd>(MainWndInstance, &CMainWndPort::ForceLogout))
        << "the main window";
    EXPECT_EQ(
        1, FreedWhenTheWindowGoes<vexatest::TestSetPwdWnd>(SetPwdWndInstance, &CSetPwdWndPort::OnPasswordChangeFailed))
        << "the password dialog";
    EXPECT_EQ(
        1, FreedWhenTheWindowGoes<vexatest::TestSetEmailWnd>(SetEmailWndInstance, &CSetEmailWndPort::OnBindEmailFailed))
        << "the e-mail dialog";
}
