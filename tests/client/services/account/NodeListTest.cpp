// The line list worker against the test service: the order of the lines, the
// automatic line, the flags fetched into the cache (SVG flags turned into
// PNG), a slow flag host holding the list no longer than one download, and
// every failure leaving the lists as they were.
#include "client/services/account/NodeList.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "client/services/account/SignInResults.h"
#include "client/services/api/HttpTransport.h"
#include "client/services/common/FileUtil.h"
#include "tests/client/services/api/ApiWorkerFixture.h"

namespace {

using workertest::ApiWorkerTest;
using workertest::Compact;
using workertest::Exists;
using workertest::ParseJson;
using workertest::ReadFileBytes;

class NodeListTest : public ApiWorkerTest {
protected:
    void SetUp() override
    {
        ApiWorkerTest::SetUp();
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::Ok, Gdiplus::GdiplusStartup(&gdiplusToken, &input, nullptr));
    }
    void TearDown() override
    {
        if (gdiplusToken) Gdiplus::GdiplusShutdown(gdiplusToken);
        ApiWorkerTest::TearDown();
    }

    // The service's lines (its state model), then one run of the worker.
    void SetLines(const std::string& linesJson)
    {
        ASSERT_TRUE(vexatest::ApiSetup(svc, R"({"lines": )" + linesJson + "}"));
    }
    bool Fetch(vexatest::PortPost& post)
    {
        if (!RunWorker(*mainWnd, &NodeListWorker, SignInParam(SignInGeneration()))) return false;
        post = mainWnd->posts.back();
        return true;
    }
    std::string FlagUrl(const std::string& name) { return svc.HttpUrl("/flags/" + name); }

    ULONG_PTR gdiplusToken = 0;
};

std::vector<int> Ids(const NodeInfoList& list)
{
    std::vector<int> ids;
    for (const NodeInfo& node : list) ids.push_back(node.country_id);
    return ids;
}

TEST_F(NodeListTest, LinesInDescendingSortWithTheAutomaticLineApart)
{
    ASSERT_NO_FATAL_FAILURE(SignInGuest());
    struct Case {
        const char* name;
        const char* lines;
        std::vector<int> ids;
    } cases[] = {
        {"equal keys keep reply order",
         R"([{"country_id": 1, "country_sort": 5}, {"country_id": 2, "country_sort": 9},
           {"country_id": 3, "country_sort": 5}, {"country_id": 4, "country_sort": 7}])",
         {2, 4, 1, 3}},
        {"id 0 sorting last is dropped",
         R"([{"country_id": 5, "country_sort": 4}, {"country_id": 0, "country_sort": 2}])",
         {5}},
        {"id 0 sorting first stays",
         R"([{"country_id": 5, "country_sort": 4}, {"country_id": 0, "country_sort": 6}])",
         {0, 5}},
        {"id 0 alone is dropped", R"([{"country_id": 0, "country_sort": 1}])", {}},
        {"no lines", "[]", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recordstest::GiveLines({}, GetVipNodeList());
        ASSERT_NO_FATAL_FAILURE(SetLines(c.lines));
        vexatest::PortPost post;
        ASSERT_TRUE(Fetch(post)) << mainWnd->Describe();
        EXPECT_EQ("OnNodeListOk", post.handler);
        EXPECT_EQ(0, post.code);
        EXPECT_EQ(nullptr, post.pointer);
        EXPECT_EQ(c.ids, Ids(GetVipNodeList()));

        const NodeInfoList automatic = GetFreeNodeList();
        ASSERT_EQ(1u, automatic.size());
        const NodeInfo& a = automatic[0];
        EXPECT_EQ(0, a.country_id);
        EXPECT_EQ(L"智能连接", a.country_cn_name);
        EXPECT_EQ(L"Auto link", a.country_en_name);
        EXPECT_EQ("8.8.8.8", a.test_ip);
        EXPECT_EQ("", a.country_icon);
        EXPECT_EQ(L"img/flag_auto.png", a.iconPath);
        EXPECT_EQ(9999, a.country_sort);
        EXPECT_EQ("", a.longitude);
        EXPECT_EQ("", a.latitude);
    }

    // Every field of a line, texts converted where the records hold wide text.
    ASSERT_NO_FATAL_FAILURE(SetLines(R"([{"country_id": 81, "country_cn_name": "日本",
      "country_en_name": "Japan", "test_ip": "127.0.0.81", "country_icon": "", "country_sort": 3,
      "longitude": 139.69, "latitude": "35.68"}])"));
    vexatest::PortPost post;
    ASSERT_TRUE(Fetch(post));
    const NodeInfoList lines = GetVipNodeList();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(81, lines[0].country_id);
    EXPECT_EQ(L"日本", lines[0].country_cn_name);
    EXPECT_EQ(L"Japan", lines[0].country_en_name);
    EXPECT_EQ("127.0.0.81", lines[0].test_ip);
    EXPECT_EQ(3, lines[0].country_sort);
    EXPECT_EQ("139.69", lines[0].longitude);  // a number read as text
    EXPECT_EQ("35.68", lines[0].latitude);
    EXPECT_EQ(CacheDir(), lines[0].iconPath);  // no flag: the bare cache folder
}

TEST_F(NodeListTest, FlagsAreCachedAndSvgFlagsGetAPngTwin)
{
    ASSERT_NO_FATAL_FAILURE(SignInGuest());
    ASSERT_TRUE(svc.Script(R"({"path": "/flags/jp.png", "body": "png bytes of jp"})"));
    ASSERT_TRUE(svc.Script(R"({"path": "/flags/CN.SVG", "body":
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\"><rect width=\"30\" height=\"20\" fill=\"#de2910\"/></svg>"})"));
    ASSERT_TRUE(svc.Script(R"({"path": "/flags/bad.svg", "body": "this is no picture"})"));
    struct Flag {
        int id;
        std::string url;
        std::wstring iconPath;  // below the program folder
        bool exists;
    } flags[] = {
        {1, FlagUrl("jp.png"), L"cache\\jp.png", true},
        {2, FlagUrl("CN.SVG"), L"cache\\CN.SVG.png", true},
        {3, FlagUrl("gone.png"), L"cache\\gone.png", false},  // 404
        {4, "", L"cache\\", true},                            // no flag
        {5, FlagUrl("con.png"), L"cache\\", true},            // refused name
        {6, FlagUrl("bad.svg"), L"cache\\bad.svg", true},     // kept as SVG
    };
    Json::Value lines(Json::arrayValue);
    for (const Flag& f : flags) {
        Json::Value line;
        line["country_id"] = f.id;
        line["country_sort"] = 100 - f.id;
        line["country_icon"] = f.url;
        lines.append(line);
    }
    ASSERT_NO_FATAL_FAILURE(SetLines(Compact(lines)));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The PNG twin is made again on every fetch.
        DeleteFileW((CacheDir() + L"CN.SVG.png").c_str());
        vexatest::PortPost post;
        ASSERT_TRUE(Fetch(post));
        ASSERT_EQ("OnNodeListOk", post.handler);
        const NodeInfoList vip = GetVipNodeList();
        ASSERT_EQ(6u, vip.size());
        for (size_t i = 0; i < vip.size(); ++i) {
            const Flag& f = flags[i];
            SCOPED_TRACE(f.id);
            EXPECT_EQ(f.id, vip[i].country_id);
            EXPECT_EQ(f.url, vip[i].country_icon);
            EXPECT_EQ(dir + f.iconPath, vip[i].iconPath);
            EXPECT_EQ(f.exists, Exists(vip[i].iconPath));
        }
        EXPECT_EQ("png bytes of jp", ReadFileBytes(CacheDir() + L"jp.png"));
        Gdiplus::Bitmap twin((CacheDir() + L"CN.SVG.png").c_str());
        ASSERT_EQ(Gdiplus::Ok, twin.GetLastStatus());
        EXPECT_EQ(35u, twin.GetWidth());
        EXPECT_EQ(35u, twin.GetHeight());
        Gdiplus::Color top, below;
        twin.GetPixel(5, 5, &top);
        twin.GetPixel(5, 30, &below);  // 30 x 20 fits as 35 x 23.3
        EXPECT_EQ(0xFFDE2910u, static_cast<unsigned>(top.GetValue()));
        EXPECT_EQ(0, below.GetA());
        // Whole files only: no piece of a download or a conversion is left.
        std::vector<std::wstring> cached{L"jp.png", L"CN.SVG", L"CN.SVG.png", L"bad.svg"};
        std::sort(cached.begin(), cached.end());
        EXPECT_EQ(cached, vexatest::FolderNames(CacheDir()));
    }
    // Cached flags were fetched once, the missing one each time, the refused
    // one never.
    EXPECT_EQ(1u, RequestsTo("/flags/jp.png").size());
    EXPECT_EQ(1u, RequestsTo("/flags/CN.SVG").size());
    EXPECT_EQ(1u, RequestsTo("/flags/bad.svg").size());
    EXPECT_EQ(2u, RequestsTo("/flags/gone.png").size());
    EXPECT_EQ(0u, RequestsTo("/flags/con.png").size());
}

// Flag hosts that drip or stall, the first flag's among them, hold the line
// list no longer than one download, however many of their flags it names,
// and cost only those: a flag whose host answers comes with that list, a
// cached one stays, and the next list, from hosts that answer again, fetches
// the flags missing so far.
TEST_F(NodeListTest, ASlowFlagHostHoldsTheListNoLongerThanOneDownload)
{
    ASSERT_NO_FATAL_FAILURE(SignInGuest());
    const std::string body(4096, 'F');
    struct Flag {
        int id;
        const char* name;
        const char* reply;  // the first list's; null: cached before it
        bool arrives;       // on disk after the first list
    } flags[] = {
        {1, "d1.png", R"("drip": {"every_ms": 500})", false},
        {2, "d2.png", R"("drip": {"every_ms": 500})", false},
        {3, "f1.png", R"("status": 200)", true},
        {4, "s1.png", R"("stall_ms": 120000)", false},
        {5, "d3.png", R"("drip": {"every_ms": 500})", false},
        {6, "s2.png", R"("stall_ms": 120000)", false},
        {7, "jp.png", nullptr, true},
        {8, "f2.png", R"("status": 200)", true},
    };
    ASSERT_TRUE(CHttpClient::EnsureDirectory(dir + L"cache"));
    ASSERT_EQ(1, WriteWholeFile("png bytes of jp", CacheDir() + L"jp.png"));
    Json::Value lines(Json::arrayValue);
    for (const Flag& f : flags) {
        if (f.reply) {
            ASSERT_TRUE(svc.Script(std::string(R"({"path": "/flags/)") + f.name + R"(", "body": ")" + body + "\", " +
                                   f.reply + "}"));
        }
        Json::Value line;
        line["country_id"] = f.id;
        line["country_sort"] = 100 - f.id;
        line["country_icon"] = FlagUrl(f.name);
        lines.append(line);
    }
    ASSERT_NO_FATAL_FAILURE(SetLines(Compact(lines)));

    // Time for the list's own request and the worker's end on an idle machine.
    const DWORD kMarginMs = 2000;
    const DWORD bound = vexatest::TimerBound(kDownloadTimeoutMs, kMarginMs);
    const ULONGLONG start = GetTickCount64();
    vexatest::PortPost post;
    ASSERT_TRUE(Fetch(post)) << "the list never came: the downloads of its flags did not end; " << mainWnd->Describe();
    const ULONGLONG elapsed = GetTickCount64() - start;
    std::printf("the list came after %u ms (bound %u ms)\n", unsigned(elapsed), unsigned(bound));
    EXPECT_LT(elapsed, bound) << "the slow flags held the list longer than one download";
    ASSERT_EQ("OnNodeListOk", post.handler);
    NodeInfoList vip = GetVipNodeList();
    ASSERT_EQ(8u, vip.size());
    for (size_t i = 0; i < vip.size(); ++i) {
        const Flag& f = flags[i];
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.id, vip[i].country_id);
        EXPECT_EQ(CacheDir() + std::wstring(f.name, f.name + strlen(f.name)), vip[i].iconPath);
        EXPECT_EQ(f.arrives, Exists(vip[i].iconPath));
        if (f.reply) {
            EXPECT_EQ(1u, RequestsTo(std::string("/flags/") + f.name).size()) << "the flag was not asked for";
        }
    }
    EXPECT_EQ(body, ReadFileBytes(CacheDir() + L"f2.png"));
    // A held flag is given up at the list's end, leaving nothing of itself.
    std::vector<std::wstring> cached;
    for (const Flag& f : flags) {
        if (f.arrives) cached.push_back(std::wstring(f.name, f.name + strlen(f.name)));
    }
    std::sort(cached.begin(), cached.end());
    EXPECT_EQ(cached, vexatest::FolderNames(CacheDir())) << "a late flag left a piece";

    // The hosts answer again: the flags missing so far come, those on disk
    // are not fetched again.
    ASSERT_TRUE(svc.Call(std::string(R"({"op": "reset"})"))["ok"].asBool());
    for (const Flag& f : flags) {
        ASSERT_TRUE(svc.Script(std::string(R"({"path": "/flags/)") + f.name + R"(", "body": "png"})"));
    }
    ASSERT_TRUE(Fetch(post)) << mainWnd->Describe();
    ASSERT_EQ("OnNodeListOk", post.handler);
    vip = GetVipNodeList();
    ASSERT_EQ(8u, vip.size());
    for (const NodeInfo& line : vip) EXPECT_TRUE(Exists(line.iconPath)) << line.country_id;
    EXPECT_EQ("png bytes of jp", ReadFileBytes(CacheDir() + L"jp.png"));
    EXPECT_EQ(body, ReadFileBytes(CacheDir() + L"f1.png"));
    EXPECT_EQ(body, ReadFileBytes(CacheDir() + L"f2.png"));
}

// Failures and replies that cannot be read: reported once, lists untouched.
TEST_F(NodeListTest, FailuresAndMalformedDataLeaveTheListsAlone)
{
    struct Case {
        const char* rule;  // null: no host answers
        int code;
        const wchar_t* text;
    } cases[] = {
        {R"("ret": 404, "message": "登录已失效")", 400, L"服务器获取失败：登录已失效"},
        {R"("ret": 405)", 400, L"服务器获取失败："},
        {R"("ret": 500, "message": "维护中")", 0, L"服务器获取失败：维护中"},
        {R"("body": "[1, 2")", 0, L"服务器获取失败：数据解析异常"},
        {nullptr, 0, L"服务器获取失败：网络错误"},
        {R"("data_text": "{\"vip\": [")", 0, L"服务器获取失败：数据解析异常"},
        {R"("data": [])", 0, L"服务器获取失败：数据解析异常"},
        {R"("data": {"vip": "none"})", 0, L"服务器获取失败：数据解析异常"},
        {R"("data": {"vip": {"a": {"country_id": 1}}})", 0, L"服务器获取失败：数据解析异常"},
        {R"("data": {"vip": [{"country_id": 1}, 7]})", 0, L"服务器获取失败：数据解析异常"},
        {R"("data": {"vip": [{"country_id": 1, "country_sort": 4294967296}]})", 0, L"服务器获取失败：数据解析异常"},
    };
    NodeInfo keptFree;
    keptFree.country_id = 77;
    NodeInfo keptVip;
    keptVip.country_id = 78;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule ? c.rule : "no host");
        recordstest::GiveLines({keptFree}, {keptVip});
        if (c.rule) {
            UseService();
            ASSERT_TRUE(vexatest::ApiScript(svc, std::string(R"({"path": "/v1/node", "times": 1, )") + c.rule + "}"));
        } else {
            UseNoHost();
        }
        vexatest::PortPost post;
        ASSERT_TRUE(Fetch(post)) << mainWnd->Describe();
        EXPECT_EQ("OnNodeListFailed", post.handler);
        EXPECT_EQ(c.code, post.code);
        EXPECT_EQ(c.text, post.text);
        EXPECT_EQ(std::vector<int>{77}, Ids(GetFreeNodeList()));
        EXPECT_EQ(std::vector<int>{78}, Ids(GetVipNodeList()));
    }

    // Ret 200 without "Data" is no failure: the automatic line alone.
    UseService();
    ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/node", "times": 1, "ret": 200, "omit": ["Data"]})"));
    vexatest::PortPost post;
    ASSERT_TRUE(Fetch(post)) << mainWnd->Describe();
    EXPECT_EQ("OnNodeListOk", post.handler);
    EXPECT_EQ(std::vector<int>{0}, Ids(GetFreeNodeList()));
    EXPECT_TRUE(GetVipNodeList().empty());
}

}  // namespace
