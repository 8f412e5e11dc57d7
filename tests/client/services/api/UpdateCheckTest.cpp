// The version check through the ordinary request road, on a test main window.
#include <gtest/gtest.h>

#include <string>

#include "ApiService.h"
#include "PortWindows.h"
#include "TestService.h"
#include "client/services/account/SignInResults.h"
#include "client/services/api/ApiHosts.h"
#include "client/services/api/ApiRequest.h"
#include "client/services/api/HttpTransport.h"
#include "client/services/account/ServiceRecords.h"
#include "client/services/api/StatusWorkers.h"
#include "test_support.h"
#include "tests/client/services/account/SignedInRecords.h"

namespace {

using vexatest::ApiScript;
using vexatest::TestService;

// Runs the update-check worker against a scripted local service and checks the one message it
// posts to a main window. Each case resets the service, scripts its answer to /v1/status, points
// the API hosts at it or at a closed port, and lets RunCheck start the worker and collect the
// post. The hosts and the user record live outside the fixture, so teardown resets them before the
// service stops.
class UpdateCheckTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitLibCurl()); }
    static void TearDownTestSuite() { CleanupLibCurl(); }
    void SetUp() override
    {
        ASSERT_TRUE(svc.Start()) << svc.Error();
        recordstest::ChangeUser([](UserInfo& u) { u.accessToken = "tok-memory"; });
    }
    void TearDown() override
    {
        SetApiHosts("", "");
        recordstest::SignOut();
        svc.Stop();
    }
    vexatest::PortPost RunCheck()
    {
        vexatest::TestMainWnd wnd;
        EXPECT_NE(0u, wnd.ThreadManager().StartThread(&CheckUpdateWorker, SignInParam(SignInGeneration())));
        EXPECT_TRUE(wnd.WaitForPosts(1, 60000));
        // The first post already ends the wait, so the extra 50 ms give a second, unwanted post
        // time to arrive and break the count below.
        vexatest::PumpFor(50);
        EXPECT_EQ(1u, wnd.posts.size()) << wnd.Describe();
        // After a timeout an empty post goes back, which fails the caller's handler comparison
        // instead of indexing an empty list.
        return wnd.posts.empty() ? vexatest::PortPost() : wnd.posts[0];
    }
    TestService svc;
};

TEST_F(UpdateCheckTest, Outcomes)
{
    const int closed = vexatest::ApiClosedPort(svc);
    struct Case {
        const char* name;
        std::string rule;  // "" for the service's own status
        bool reachable;
        const char* handler;
        std::wstring text;
    } cases[] = {
        {"refused by the service", R"("ret": 300, "message": "暂停服务")", true, "OnUpdateCheckFailed",
         L"检查更新失败：暂停服务"},
        {"data not JSON", R"("data_text": "{broken")", true, "OnUpdateCheckFailed", L"错误：数据解析失败"},
        {"userCancel a number", R"("data": {"userCancel": 0, "winVersion": "9.9.9"})", true, "OnUpdateCheckFailed",
         L"错误：数据解析失败"},
        {"no host answers", "", false, "OnUpdateCheckFailed", L"检查更新失败：网络错误"},
        {"newer version", R"("data": {"userCancel": "2", "winVersion": "1.0.6", "winVersionUrl": "https://u.test/s.exe",
                          "winVersionMd5": "abc", "winVersionDesc": "修复", "domains": "https://x.test"}})",
         true, "OnUpdateCheckOk", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(vexatest::ApiCall(svc, "api_reset")["ok"].asBool());
        if (!c.rule.empty()) {
            // The rule is spliced in as further members of the object, so it carries no outer
            // braces: the first case sends a path, then "ret": 300 and its message.
            ASSERT_TRUE(ApiScript(svc, "{\"path\": \"/v1/status\", " + c.rule + "}"));
        }
        const std::string host = c.reachable ? svc.HttpsUrl("") : vexatest::HttpsBase(closed);
        SetApiHosts(host, host);
        vexatest::PortPost post = RunCheck();
        EXPECT_EQ(c.handler, post.handler);
        // The posted code is 0 even where the service answers ret 300; a failure shows only in the
        // handler name and the text.
        EXPECT_EQ(0, post.code);
        if (post.handler == "OnUpdateCheckOk") {
            EXPECT_EQ(static_cast<const void*>(GetStatusInfo()), post.pointer);
            StatusInfo status = CopyStatusInfo();
            // userCancel has to come as text: "2" is stored as the number 2, while the bare number
            // 0 in an earlier case counts as a parse failure.
            EXPECT_EQ(2, status.userCancel);
            EXPECT_EQ("1.0.6", status.winVersion);
            EXPECT_EQ("https://u.test/s.exe", status.winVersionUrl);
            EXPECT_EQ("abc", status.winVersionMd5);
            EXPECT_EQ("修复", status.winVersionDesc);
            EXPECT_EQ("", status.payUrl);
            // The check never touches the saved host list.
            EXPECT_TRUE(CopyApiHostList().empty());
        } else {
            EXPECT_EQ(c.text, post.text);
        }
        if (c.reachable) {
            Json::Value journal = vexatest::ApiJournal(svc);
            // A refusal or unreadable data must not cause a second request.
            ASSERT_EQ(1u, journal.size());
            EXPECT_EQ("GET", journal[0]["method"].asString());
            EXPECT_EQ("r=", journal[0]["query"].asString().substr(0, 2));
        }
    }
}

}  // namespace
