// The connect worker and the close request of a disconnection against every
// broken reply the test service can make of its own answer (testbed/service/
// mangle.py). A broken connect reply ends the attempt with one readable
// failure and leaves no program, proxy or connected state; the next connect
// succeeds. A broken close reply does not matter: the tunnel is down
// whatever the service says. Port 10709 and the system proxy: SERIAL.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "client/services/common/TextUtil.h"
#include "client/services/tunnel/ConnectWorker.h"
#include "tests/client/services/tunnel/ConnectFixture.h"

namespace connecttest {
namespace {

const wchar_t kPrefix[] = L"加速信息获取失败：";

::testing::AssertionResult Readable(const std::wstring& text)
{
    if (text.empty()) return ::testing::AssertionFailure() << "empty";
    if (text.size() > 100) return ::testing::AssertionFailure() << text.size() << " characters";
    for (wchar_t c : text) {
        if (c == 0xFFFD || (c < 0x20 && c != L'\n') || (c >= 0x7F && c < 0xA0) || (c >= 0xD800 && c <= 0xDFFF))
            return ::testing::AssertionFailure() << "character " << int(c) << " in " << WideToUtf8(text.substr(0, 60));
    }
    return ::testing::AssertionSuccess();
}

using ConnectFuzzTest = ConnectFixture;

TEST_F(ConnectFuzzTest, ABrokenReplyFailsTheConnectAndTheNextOneWorks)
{
    const Json::Value names = vexatest::ApiCall(svc, "api_manglings");
    std::vector<std::string> manglings;
    for (const char* group : {"envelope", "data"})
        for (const Json::Value& n : names[group]) manglings.push_back(n.asString());
    ASSERT_GE(manglings.size(), 15u) << names.toStyledString();

    for (const std::string& m : manglings) {
        SCOPED_TRACE(m);
        wnd->posts.clear();
        DeleteFileW((report + L"process.txt").c_str());
        Json::Value rule;
        rule["path"] = "/v1/node/connect";
        rule["mangle"] = m;
        rule["times"] = 1;
        ASSERT_TRUE(vexatest::ApiScript(svc, Json::FastWriter().write(rule)));

        StartConnect();
        ASSERT_TRUE(WaitPosts(1)) << wnd->Describe();
        vexatest::PumpFor(50);
        ASSERT_EQ(1u, wnd->posts.size()) << wnd->Describe();
        EXPECT_EQ("OnConnectFailed", wnd->posts[0].handler) << "a broken reply reported as success";
        EXPECT_TRUE(Readable(wnd->posts[0].text));
        EXPECT_EQ(0u, wnd->posts[0].text.find(kPrefix)) << WideToUtf8(wnd->posts[0].text.substr(0, 60));
        EXPECT_FALSE(attempt->OwesClose());
        EXPECT_EQ(nullptr, CoreProcessHandle.load());
        EXPECT_FALSE(IsConnected());
        EXPECT_TRUE(QueryLanProxy().Direct());
        EXPECT_FALSE(FileExists(report + L"process.txt")) << "a tunnel program was started";

        // It goes on: a clean connect works, and a broken reply to its close
        // request still brings the tunnel down.
        StartConnect();
        ASSERT_TRUE(WaitPosts(2)) << wnd->Describe();
        ASSERT_EQ("OnConnected", wnd->posts[1].handler) << WideToUtf8(wnd->posts[1].text.substr(0, 60));
        HANDLE core = nullptr;
        ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), ProcessHandleFromCode(wnd->posts[1].code), GetCurrentProcess(),
                                    &core, 0, FALSE, DUPLICATE_SAME_ACCESS));
        ASSERT_NO_FATAL_FAILURE(StartWatcherLikeMainWindow(wnd->posts[1].code));
        ASSERT_TRUE(vexatest::ApiScript(svc, Json::FastWriter().write(rule)));
        ASSERT_NE(0u, StartForTunnel(&DisconnectWorkerStop));
        ASSERT_TRUE(WaitPosts(3)) << wnd->Describe();
        EXPECT_EQ("OnDisconnected", wnd->posts[2].handler);
        EXPECT_TRUE(vexatest::WaitForObject(core));
        CloseHandle(core);
        EXPECT_TRUE(QueryLanProxy().Direct());
        EXPECT_FALSE(IsConnected());
        EXPECT_FALSE(attempt->OwesClose());
        vexatest::PumpFor(50);
        EXPECT_EQ(3u, wnd->posts.size()) << wnd->Describe();
        vexatest::ApiJournal(svc, true);
    }
}

}  // namespace
}  // namespace connecttest
