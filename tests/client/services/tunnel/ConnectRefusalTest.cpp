// Connect attempts that end before a tunnel program runs: the membership
// checks, a refused or expired sign-in, replies the worker cannot use and
// share links the builders refuse. Each posts one failure and writes its log
// line; none leaves a program, a proxy or an open connected state behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "client/services/tunnel/ConnectWorker.h"
#include "tests/client/services/tunnel/ConnectFixture.h"

namespace connecttest {
namespace {

// A vmess object whose "port" is a JSON number: the builder throws.
const char kVmessNumericPort[] =
    "vmess://eyJ2IjoiMiIsInBzIjoiWCIsImFkZCI6IjEyNy4wLjAuMSIsInBvcnQiOjEwNzEyLCJpZCI6ImI4MzEzODFkLTYzMjQtNGQ1"
    "My1hZDRmLThjZGE0OGIzMDgxMSIsImFpZCI6IjIiLCJuZXQiOiJ3cyIsInR5cGUiOiJub25lIiwiaG9zdCI6InZleGEudGVzdCIsInBh"
    "dGgiOiIvdCIsInRscyI6InRscyJ9";

using ConnectRefusalTest = ConnectFixture;

TEST_F(ConnectRefusalTest, RefusesAndLogsEachFailure)
{
    struct Case {
        const char* name;
        bool vipLine;
        const char* userType;
        int expire;
        const char* reply;  // an envelope rule for /v1/node/connect, or null for the service's own
        bool revokeToken;
        int code;
        const wchar_t* text;
        const char* logStart;  // the log entry starts with this
        bool requestSent;
        int connectidAfter;
    };
    const std::string trojanRefused =
        R"({"path": "/v1/node/connect", "data": {"connectid": "8", "nodeid": 3, "linkURL": "trojan://pw@h:443"}})";
    const std::string vmessThrows =
        std::string(R"({"path": "/v1/node/connect", "data": {"connectid": "9", "nodeid": 3, "linkURL": ")") +
        kVmessNumericPort + "\"}}";
    // base64 of "not json"
    const std::string vmessRefused =
        R"({"path": "/v1/node/connect", "data": {"connectid": "10", "nodeid": 3, "linkURL": "vmess://bm90IGpzb24="}})";
    const Case cases[] = {
        {"vip line, free account", true, "free", 30, nullptr, false, 0, L"您还不是高级vip，无法使用此线路加速",
         "start failed: U700001 not vip", false, 0},
        {"vip line, vip expired", true, "vip", 0, nullptr, false, 0, L"高级vip已到期，无法使用此线路加速",
         "start failed: U700001 vip expired", false, 0},
        {"free line, expired", false, "vip", 0, nullptr, false, 0, L"服务已到期，无法使用此线路加速",
         "start failed: U700001 expired", false, 0},
        {"sign-in no longer valid", false, "free", 30, nullptr, true, 400, L"加速信息获取失败：登录已失效，请重新登录",
         "start failed: user:U700001,msg:{", true, 0},
        {"reply refuses the line", false, "free", 30,
         R"({"path": "/v1/node/connect", "ret": 300, "message": "线路维护中"})", false, 0,
         L"加速信息获取失败：线路维护中", "start failed: user:U700001,msg:{", true, 0},
        {"nodeid below 0", false, "free", 30,
         R"({"path": "/v1/node/connect", "data": {"connectid": "5", "nodeid": -1}})", false, 0, L"加速信息获取错误",
         "start failed: user:U700001,msg:{\"connectid\":\"5\"", true, 5},
        {"connectid of the wrong type", false, "free", 30,
         R"({"path": "/v1/node/connect", "data": {"connectid": 5, "nodeid": 3}})", false, 0,
         L"加速信息获取失败：数据解析异常", "start failed: user:U700001,msg:", true, 0},
        {"trojan link refused", false, "free", 30, trojanRefused.c_str(), false, 0, L"加速信息获取错误!",
         "start failed: user:U700001,tjlinkurl:trojan://pw@h:443", true, 8},
        {"vmess link refused", false, "free", 30, vmessRefused.c_str(), false, 0, L"加速信息获取错误",
         "start failed: user:U700001,vmlinkurl:vmess://bm90IGpzb24=", true, 10},
        {"vmess port not a string", false, "free", 30, vmessThrows.c_str(), false, 0, L"加速信息获取异常",
         "start failed: user:U700001,vmlinkurl:vmess://eyJ2", true, 9},
    };
    NodeInfo line;
    line.country_id = kLineId;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wnd->posts.clear();
        ASSERT_TRUE(vexatest::ApiCall(svc, "api_reset")["ok"].asBool());  // rules and journal of the last case
        ASSERT_NO_FATAL_FAILURE(SignIn(c.userType, std::to_string(c.expire)));
        recordstest::GiveLines(c.vipLine ? NodeInfoList() : NodeInfoList{line},
                               c.vipLine ? NodeInfoList{line} : NodeInfoList());
        if (c.reply) {
            ASSERT_TRUE(vexatest::ApiScript(svc, c.reply));
        }
        if (c.revokeToken) {
            ASSERT_TRUE(vexatest::ApiSetup(svc, R"({"revoke_tokens": true})"));
        }
        vexatest::ApiJournal(svc, true);

        StartConnect();
        ASSERT_TRUE(WaitPosts(1)) << wnd->Describe();
        EXPECT_EQ("OnConnectFailed", wnd->posts[0].handler);
        EXPECT_EQ(c.code, wnd->posts[0].code);
        EXPECT_EQ(std::wstring(c.text), wnd->posts[0].text);
        EXPECT_EQ(c.requestSent ? 1u : 0u, ConnectRequests().size());
        EXPECT_EQ(c.connectidAfter, attempt->Connection().connectid);
        EXPECT_EQ(nullptr, CoreProcessHandle.load());
        EXPECT_FALSE(IsConnected());
        EXPECT_TRUE(QueryLanProxy().Direct());
        EXPECT_FALSE(FileExists(report + L"process.txt")) << "a tunnel program was started";
        // The main window closes a connection the failure left open.
        if (c.connectidAfter > 0) CloseAttemptConnection(attempt);
    }
    // One log entry per attempt, in order.
    std::vector<std::string> entries;
    ASSERT_TRUE(DecryptLog(dir + L"log.txt", entries));
    ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(0u, entries[i].find(cases[i].logStart)) << entries[i];
}

// The "group" of the connect request: where the line was found, the free
// list first. The reply refuses the line, so no tunnel program starts.
TEST_F(ConnectRefusalTest, GroupOfTheRequestFollowsTheListsHoldingTheLine)
{
    NodeInfo line;
    line.country_id = kLineId;
    NodeInfo automatic;  // as the line-list worker puts it first in the free list
    automatic.country_id = 0;
    struct Case {
        const char* name;
        NodeInfoList free, vip;
        int lineId;
        const char* group;
    };
    const Case cases[] = {
        {"a free line", {automatic, line}, {}, kLineId, "free"},
        {"a paid line", {automatic}, {line}, kLineId, "vip"},
        {"a line in both lists", {line}, {line}, kLineId, "free"},
        {"a line in neither list", {automatic}, {}, kLineId, ""},
        {"the automatic line", {automatic}, {line}, 0, "free"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wnd->posts.clear();
        recordstest::GiveLines(c.free, c.vip);
        ASSERT_TRUE(
            vexatest::ApiScript(svc, R"({"path": "/v1/node/connect", "ret": 300, "message": "x", "times": 1})"));
        vexatest::ApiJournal(svc, true);
        StartConnect(c.lineId);
        ASSERT_TRUE(WaitPosts(1)) << wnd->Describe();
        EXPECT_EQ("OnConnectFailed", wnd->posts[0].handler);
        const std::vector<Json::Value> requests = ConnectRequests();
        ASSERT_EQ(1u, requests.size());
        EXPECT_EQ(c.group, requests[0]["group"].asString());
        EXPECT_EQ(c.lineId, requests[0]["country_id"].asInt());
    }
}

}  // namespace
}  // namespace connecttest
