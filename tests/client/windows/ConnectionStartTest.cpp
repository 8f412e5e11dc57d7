// A tunnel program slow to take its port, as on a user's PC (a cold start, a
// virus scan of the new program, the routing data it loads): the client
// waits for the port, at most half a minute, before it probes. One that
// takes it at once or late connects as soon as it has; one that never takes
// it fails with the line's message once that wait is over, and one that ends
// at once fails at once.
#include "ConnectionFixture.h"

namespace clienttest {
namespace {

using vexatest::Utf8;

// How long the client waits for the tunnel program's port.
const DWORD kPortWaitMs = 30000;
// The pauses before the client's probes (three at most, 500 ms apart): a
// connect that answers takes no longer than these beyond the port.
const DWORD kProbePausesMs = 1500;

using ConnectionStartTest = ConnectionFixture;

TEST_F(ConnectionStartTest, ATunnelProgramConnectsAsSoonAsItTakesItsPort)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    for (DWORD listenMs : {0u, 2000u, 4000u}) {
        SCOPED_TRACE("listens " + std::to_string(listenMs) + " ms after its start");
        DeleteFileW((report + L"connects.log").c_str());
        ASSERT_NO_FATAL_FAILURE(StartSignedIn(3, {{L"VEXA_CORE_LISTEN_MS", std::to_wstring(listenMs)}}));
        const ULONGLONG clicked = GetTickCount64();
        ASSERT_TRUE(driver.Click(main, L"start_btn"));
        // The connect has answered once the ring finishes quickly.
        ASSERT_TRUE(vexatest::PumpUntilOr([&] { return FastTimers() > 0; },
                                          [&] {
                                              return !Running() || vexatest::ClientDriver::OwnBoxNow(
                                                                       L"CMsgBoxWnd", client.dwProcessId) != nullptr;
                                          }))
            << "the connect did not answer";
        const ULONGLONG answered = GetTickCount64() - clicked;
        EXPECT_GE(answered, listenMs);
        // The program's own wait and the probes' pauses, and the work around
        // them; not the client's half-minute bound.
        EXPECT_LT(answered, vexatest::TimerBound(listenMs + kProbePausesMs, 3000)) << answered << " ms";
        ASSERT_TRUE(WaitText(L"start_btn", L"连接成功"));
        EXPECT_EQ(L"已连接", Control(L"connect_status_lab").text);
        EXPECT_TRUE(QueryLanProxy().enabled);
        // One probe, through the program's port once it listened.
        EXPECT_EQ("www.google.com:443\n", CoreReport(L"connects.log"));
        ASSERT_NO_FATAL_FAILURE(StopClient());
    }
}

TEST_F(ConnectionStartTest, ATunnelProgramThatNeverListensOrEndsAtOnceFailsWithTheLinesMessage)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    struct Row {
        const char* what;
        const wchar_t* end;
        DWORD timerMs;  // the client's own wait: the box cannot come sooner
        DWORD slackMs;  // and comes within this beyond it on an idle machine
    };
    const Row rows[] = {
        {"never listens: the box after the client's wait", L"", kPortWaitMs, 10000},
        {"ends at once: the box at once", L"exit:1:0", 0, 5000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(StartSignedIn(3, {{L"VEXA_CORE_MODE", L"silent"}, {L"VEXA_CORE_END", row.end}}));
        const ULONGLONG clicked = GetTickCount64();
        ASSERT_TRUE(driver.Click(main, L"start_btn"));
        HWND box = WaitBox(L"CMsgBoxWnd", kPortWaitMs + vexatest::kMustHappenMs);
        const ULONGLONG shown = GetTickCount64() - clicked;
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(kLineUnusable, BoxText(box)) << Utf8(BoxText(box));
        EXPECT_GE(shown, row.timerMs) << "the client gave up on the tunnel program before its wait was over";
        EXPECT_LT(shown, vexatest::TimerBound(row.timerMs, row.slackMs));
        EXPECT_EQ(L"点击连接", Control(L"start_btn").text);
        ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok"));
        EXPECT_TRUE(NothingLeftBehind(false));
        ASSERT_NO_FATAL_FAILURE(StopClient());
    }
}

}  // namespace
}  // namespace clienttest
