// The progress bar's rule, and the hand-over between the worker and the
// window's timer on real windows: whatever the worker's timing, the bar
// never stays waiting and the window is always told to close.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TestDeadline.h"
#include "ui/core/Control.h"
#include "uninstaller/ProgressDriver.h"
#include "uninstaller/ProgressRule.h"

namespace {

// Runs the rule from the layout's start width with the given flags until it
// waits or finishes; returns the number of ticks and the width reached.
struct RuleRun {
    int ticks = 0;
    int width = 1;
    ProgressAction last = ProgressAction::Advance;
    std::vector<int> percents;
};

RuleRun RunRule(int width, bool listDone, bool shortcutDone, bool allDone, int maxTicks = 1000)
{
    RuleRun run;
    run.width = width;
    while (run.ticks < maxTicks) {
        const ProgressTick tick = NextProgressTick(run.width, listDone, shortcutDone, allDone);
        ++run.ticks;
        run.percents.push_back(tick.percent);
        run.last = tick.action;
        if (tick.action == ProgressAction::Wait || tick.action == ProgressAction::Finish) break;
        if (tick.action == ProgressAction::Hold && run.width == tick.width) break;
        run.width = tick.width;
    }
    return run;
}

TEST(ProgressRule, MarksAndEnd)
{
    // A worker faster than the bar: 133 steps of 3 reach exactly 400, and the
    // next tick finishes.
    RuleRun fast = RunRule(1, true, true, true);
    EXPECT_EQ(fast.ticks, 134);
    EXPECT_EQ(fast.width, 400);
    EXPECT_EQ(fast.last, ProgressAction::Finish);
    EXPECT_EQ(fast.percents.front(), 0);
    EXPECT_EQ(fast.percents.back(), 100);

    // The list step still running: the bar stops at 220, showing 55 %.
    RuleRun list = RunRule(1, false, false, false);
    EXPECT_EQ(list.width, 220);
    EXPECT_EQ(list.last, ProgressAction::Wait);
    EXPECT_EQ(list.percents.back(), 55);

    // Then the shortcut step: 313, 78 %.
    RuleRun shortcut = RunRule(220, true, false, false);
    EXPECT_EQ(shortcut.width, 313);
    EXPECT_EQ(shortcut.last, ProgressAction::Wait);
    EXPECT_EQ(shortcut.percents.back(), 78);

    // The last steps still running: the full bar holds at 400.
    RuleRun hold = RunRule(313, true, true, false);
    EXPECT_EQ(hold.width, 400);
    EXPECT_EQ(hold.last, ProgressAction::Hold);
    EXPECT_EQ(hold.percents.back(), 100);
    EXPECT_EQ(NextProgressTick(400, true, true, true).action, ProgressAction::Finish);
    // A width past the end (never set by the rule) is brought back to 400.
    EXPECT_EQ(NextProgressTick(430, true, true, false).width, 400);
}

// A window hosting one progress driver as the uninstall window does.
class ProgressHost {
public:
    ProgressHost()
    {
        static const bool registered = [] {
            WNDCLASSW wc = {};
            wc.lpfnWndProc = &ProgressHost::Proc;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.lpszClassName = L"VexaProgressHost";
            return ::RegisterClassW(&wc) != 0;
        }();
        EXPECT_TRUE(registered);
        bar.SetFixedWidth(1);
        hWnd = ::CreateWindowExW(0, L"VexaProgressHost", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 ::GetModuleHandleW(nullptr), this);
    }
    ~ProgressHost()
    {
        if (hWnd) ::DestroyWindow(hWnd);
    }

    static LRESULT CALLBACK Proc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* host = reinterpret_cast<ProgressHost*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        if (host) {
            if (msg == WM_TIMER && wParam == TIMER_UNINSTALL_PROGRESS) {
                host->driver.OnTimer(hWnd);
                return 0;
            }
            if (msg == UM_RESUME_PROGRESS) {
                host->driver.OnResume(hWnd);
                return 0;
            }
            if (msg == UM_UNINSTALL_DONE) {
                ++host->doneMessages;
                host->percentAtDone = host->percent.GetText().GetData();
                return 0;
            }
        }
        return ::DefWindowProcW(hWnd, msg, wParam, lParam);
    }

    HWND hWnd = nullptr;
    VexaUI::CControlUI bar;
    VexaUI::CControlUI percent;
    CProgressDriver driver;
    int doneMessages = 0;
    std::wstring percentAtDone;
};

void PumpFor(DWORD ms)
{
    const DWORD start = ::GetTickCount();
    MSG msg;
    while (::GetTickCount() - start < ms) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    }
}

// 100 removals at once on one UI thread, half of them with a worker faster
// than the bar, the others finishing their steps at random moments around
// the marks: every window is told to close exactly once, with a full bar.
TEST(ProgressDriver, EveryRunCloses)
{
    const int kRuns = 100;
    std::vector<std::unique_ptr<ProgressHost>> hosts;
    for (int i = 0; i < kRuns; ++i) {
        hosts.push_back(std::make_unique<ProgressHost>());
        ASSERT_NE(hosts.back()->hWnd, nullptr);
    }
    std::vector<std::thread> workers;
    std::mt19937 random(20241212);
    for (int i = 0; i < kRuns; ++i) {
        ProgressHost* host = hosts[i].get();
        host->driver.Begin(host->hWnd, &host->bar, &host->percent);
        const bool fast = i % 2 == 0;
        const int listMs = fast ? 0 : int(random() % 1500);
        const int shortcutMs = fast ? 0 : int(random() % 500);
        const int lastMs = fast ? 0 : int(random() % 400);
        workers.emplace_back([host, listMs, shortcutMs, lastMs] {
            ::Sleep(listMs);
            host->driver.MarkListDone(host->hWnd);
            ::Sleep(shortcutMs);
            host->driver.MarkShortcutDone(host->hWnd);
            ::Sleep(lastMs);
            host->driver.MarkAllDone();
        });
    }
    auto allDone = [&] {
        for (auto& h : hosts)
            if (h->doneMessages == 0) return false;
        return true;
    };
    const vexatest::MustHappen wait;
    while (!allDone() && !wait.Over()) PumpFor(20);
    for (std::thread& t : workers) t.join();
    PumpFor(100);  // a second close message would arrive by now

    for (int i = 0; i < kRuns; ++i) {
        EXPECT_EQ(hosts[i]->doneMessages, 1) << "run " << i;
        EXPECT_EQ(hosts[i]->percentAtDone, L"100%") << "run " << i;
        EXPECT_EQ(hosts[i]->bar.GetFixedWidth(), 400) << "run " << i;
    }
}

// A slow list step: the bar waits at 55 % with its timer stopped, and moves
// on once the step is reported.
TEST(ProgressDriver, SlowListHoldsAt55)
{
    ProgressHost host;
    ASSERT_NE(host.hWnd, nullptr);
    host.driver.Begin(host.hWnd, &host.bar, &host.percent);
    // 73 ticks reach 220 after about 0.8 s; a loaded machine may take longer.
    const vexatest::MustHappen reach;
    while (host.bar.GetFixedWidth() < 220 && !reach.Over()) PumpFor(50);
    PumpFor(300);
    EXPECT_EQ(host.bar.GetFixedWidth(), 220);
    EXPECT_EQ(std::wstring(host.percent.GetText().GetData()), L"55%");
    // The timer was stopped, not left running: no tick changes the text.
    host.percent.SetText(L"-");
    PumpFor(200);
    EXPECT_EQ(std::wstring(host.percent.GetText().GetData()), L"-");

    std::thread worker([&] {
        host.driver.MarkListDone(host.hWnd);
        host.driver.MarkShortcutDone(host.hWnd);
        host.driver.MarkAllDone();
    });
    worker.join();
    const vexatest::MustHappen done;
    while (host.doneMessages == 0 && !done.Over()) PumpFor(20);
    EXPECT_EQ(host.doneMessages, 1);
    EXPECT_EQ(host.bar.GetFixedWidth(), 400);
}

}  // namespace
