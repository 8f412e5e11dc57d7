// A tunnel program slow to take its port, as on a user's PC (a cold start, a
// virus scan of the new program, the routing data it loads): the client
// waits for the port, at most half a minute, before it probes. One that
// takes it late connects; one that never takes it fails with the line's
// message once that wait is over, and one that ends at once fails at once.
#include "ConnectionFixture.h"

namespace clienttest {
namespace {

using vexatest::Utf8;

// How long the client waits for the tunnel program's port.
const DWORD kPortWaitMs = 30000;
const wchar_t kLineUnusable[] = L"当前节点不可用，请选择更换其他节点";

using ConnectionStartTest = ConnectionFixture;

TEST_F(ConnectionStartTest, ATunnelProgramThatTakesItsPortLateConnects)
{
    ASSERT_NO_FATAL_FAILURE(SetUpService(nullptr, nullptr));
    for (const wchar_t* listenMs : {L"2000", L"4000"}) {
        SCOPED_TRACE("listens " + Utf8(listenMs) + " ms after its start");
        DeleteFileW((report + L"connects.log").c_str());
        ASSERT_NO_FATAL_FAILURE(StartSignedIn(3, {{L"VEXA_CORE_LISTEN_MS", listenMs}}));
        const ULONGLONG clicked = GetTickCount64();
        ASSERT_NO_FATAL_FAILURE(Connect());
        EXPECT_GE(GetTickCount64() - clicked, std::stoul(listenMs));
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
        DWORD atLeastMs;  // the box cannot come sooner
        DWORD idleMs;     // it comes within this on an idle machine
    };
    const Row rows[] = {
        {"never listens: the box after the client's wait", L"", kPortWaitMs, kPortWaitMs + 5000},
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
        EXPECT_GE(shown, row.atLeastMs) << "the client gave up on the tunnel program before its wait was over";
        EXPECT_LT(shown, vexatest::ScaledBound(row.idleMs));
        EXPECT_EQ(L"点击连接", Control(L"start_btn").text);
        ASSERT_NO_FATAL_FAILURE(PressInBox(box, L"msgbox_ok"));
        EXPECT_TRUE(NothingLeftBehind(false));
        ASSERT_NO_FATAL_FAILURE(StopClient());
    }
}

}  // namespace
}  // namespace clienttest
