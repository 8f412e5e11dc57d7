// The API request road against the test service: the request as the server
// saw it, the fail-over between the two hosts, and the reply envelope. The
// service encrypts and decrypts with its own AES, so the client's cipher is
// checked rather than mirrored.
#include "client/services/api/ApiRequest.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "ApiService.h"
#include "TestService.h"
#include "client/services/api/ApiHosts.h"
#include "client/services/account/DeviceIdentity.h"
#include "client/services/api/HttpTransport.h"
#include "client/services/account/ServiceRecords.h"
#include "test_support.h"
#include "tests/client/services/account/SignedInRecords.h"

namespace {

using vexatest::ApiJournal;
using vexatest::ApiScript;
using vexatest::HttpsBase;
using vexatest::TestService;

// Compared whole against the header list in RequestAsTheServerSawIt, so a single changed character
// here or in the client fails that test.
const char kUserAgentLine[] = "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";

// Both sources of hosts have to go. With the chosen pair empty, GetPrimaryHost and
// GetSecondaryHost fall back to the ends of ApiHostList, so entries left there would still serve
// requests in the next test.
void ResetHosts()
{
    SetApiHosts("", "");
    // Held to the end of the function, so both host records are changed under one lock.
    RecordsLockGuard guard;
    ApiHostList.clear();
    HostListUrl.clear();
}

// libcurl is set up once for the suite, while the service, the hosts and the signed-in user are
// renewed around each test. GoogleTest builds a new fixture object per test, so each one starts
// with its own service and no requests from an earlier one.
class ApiRequestTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitLibCurl()); }
    static void TearDownTestSuite() { CleanupLibCurl(); }
    void SetUp() override
    {
        // A failed start ends SetUp here and the test body is skipped, but TearDown still runs.
        ASSERT_TRUE(svc.Start()) << svc.Error();
        ResetHosts();
        // A token in memory: the registry is never read here.
        recordstest::ChangeUser([](UserInfo& u) { u.accessToken = "tok-memory"; });
    }
    void TearDown() override
    {
        recordstest::SignOut();
        ResetHosts();
        svc.Stop();
    }
    TestService svc;
};

// Gives the time carried in the query, or -1 unless the query is exactly "r=" followed by digits.
// "r=1700000000" gives 1700000000; "", "r=" and "r=17&x=1" give -1. Because -1 is below any real
// time, a malformed query fails the lower bounds its callers check.
long long QueryTime(const Json::Value& entry)
{
    const std::string query = entry["query"].asString();
    if (query.compare(0, 2, "r=") != 0 || query.size() < 3) return -1;
    for (size_t i = 2; i < query.size(); ++i)
        if (query[i] < '0' || query[i] > '9') return -1;
    return std::stoll(query.substr(2));
}

TEST_F(ApiRequestTest, RequestAsTheServerSawIt)
{
    const std::string host = "127.0.0.1:" + std::to_string(svc.HttpsPort());
    // Both places hold the same host, so a needless retry would reach this service too and show up
    // as a second journal entry.
    SetApiHosts(svc.HttpsUrl(""), svc.HttpsUrl(""));
    ASSERT_TRUE(ApiScript(svc, R"({"path": "/v1/echo", "ret": 200, "data": {"pong": 1}})"));
    // The line feed at the end is part of what gets encrypted, and the comparison with "data_text"
    // expects it back.
    const std::string payload = "{\"action\":\"cancel\",\"deviceId\":\"" + GetDeviceId() + "\"}\n";
    const std::vector<std::string> apiHeaders = {"deviceId: " + GetDeviceId(), "appType: win", "appVersion: 1.0.5",
                                                 "accessToken: tok-memory", "Content-Type: application/json"};
    struct Case {
        bool get;
        std::string method;
    } cases[] = {{false, "POST"}, {true, "GET"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Passing true empties the journal, so the entry read after the request belongs to this
        // method alone.
        ApiJournal(svc, true);
        // The two readings bracket the request. They are whole seconds, as is the time in the
        // query, so the bounds must include equality.
        const long long before = time(nullptr);
        const std::string reply = ApiRequest(SignInGeneration(), "/v1/echo", c.get, c.get ? std::string() : payload);
        const long long after = time(nullptr);
        EXPECT_FALSE(reply.empty());

        Json::Value journal = ApiJournal(svc);
        ASSERT_EQ(1u, journal.size());
        const Json::Value& entry = journal[0];
        EXPECT_EQ(c.method, entry["method"].asString());
        EXPECT_EQ("/v1/echo", entry["path"].asString());
        const long long r = QueryTime(entry);
        EXPECT_GE(r, before) << entry["query"].asString();
        EXPECT_LE(r, after);

        // Order counts: the general headers come first, then the client's own, and Content-Length
        // last for a POST. A GET still carries Content-Type but no Content-Length.
        std::vector<std::string> expected = {"Host: " + host,
                                             "Accept: */*",
                                             "Accept-Language: zh-CN",
                                             kUserAgentLine,
                                             "Accept-Encoding: gzip, deflate",
                                             "Connection: Keep-Alive"};
        expected.insert(expected.end(), apiHeaders.begin(), apiHeaders.end());
        if (!c.get) {
            // The wrapper adds 11 characters to the encrypted text, so 64 encrypted characters
            // make a Content-Length of 75. Comparing the whole body works only because encrypting
            // the same payload twice gives the same text.
            const std::string envelope = "{\"Data\":\"" + vexatest::ApiEncrypt(svc, payload) + "\"}";
            expected.push_back("Content-Length: " + std::to_string(envelope.size()));
            EXPECT_EQ(envelope, entry["body"].asString());
            EXPECT_EQ(payload, entry["data_text"].asString());
        } else {
            EXPECT_EQ("", entry["body"].asString());  // the envelope is built but never sent
        }
        // The vectors must match element by element, so a missing, additional or reordered header
        // fails.
        EXPECT_EQ(expected, TestService::HeaderLines(entry));
    }
}

// The retry asks for the time again: with a first attempt that takes over a
// second, the two queries differ.
TEST_F(ApiRequestTest, RetryTakesAFreshTime)
{
    std::vector<int> ports = vexatest::ApiListen(svc, 2);
    ASSERT_EQ(2u, ports.size());
    SetApiHosts(HttpsBase(ports[0]), HttpsBase(ports[1]));
    // The stall has to exceed one second because the query holds whole seconds: a first attempt at
    // 100.0 is retried no earlier than 101.3, giving 100 and 101. A shorter stall could leave both
    // attempts in the same second.
    ASSERT_TRUE(ApiScript(svc, R"({"port": )" + std::to_string(ports[0]) + R"(, "status": 500, "stall_ms": 1300})"));
    EXPECT_FALSE(ApiRequest(SignInGeneration(), "/v1/status", true, "").empty());
    Json::Value journal = ApiJournal(svc);
    ASSERT_EQ(2u, journal.size());
    EXPECT_EQ(ports[0], journal[0]["port"].asInt());
    EXPECT_EQ(ports[1], journal[1]["port"].asInt());
    EXPECT_GE(QueryTime(journal[1]), QueryTime(journal[0]) + 1);
    // Guards the comparison above: a malformed first query would read as -1, and any valid second
    // time would then pass.
    EXPECT_GT(QueryTime(journal[0]), 0);
}

// First host misbehaving in each way; the second always answers.
TEST_F(ApiRequestTest, FailoverMatrix)
{
    std::vector<int> ports = vexatest::ApiListen(svc, 2);
    ASSERT_EQ(2u, ports.size());
    const int a = ports[0], b = ports[1];
    const int closed = vexatest::ApiClosedPort(svc);
    const std::string portA = std::to_string(a);
    // The rows fix where an HTTP status stops counting as an answer: 300 with a body is accepted
    // and B is not asked, while 301 and 500 move on even though they carry data. An empty body
    // moves on whatever the status. A refused connection counts 0 hits for A, since nothing
    // listens there to record it.
    struct Case {
        const char* name;
        std::string ruleA;  // reply of host A; "" for the state model
        bool aRefuses;      // host A is a closed port
        std::string ruleB;  // "" for the usual answer
        int hitsA, hitsB;
        std::wstring error;  // of ParseApiResponseFor with prefix "P："
        std::string from;    // which host's data arrived
    } cases[] = {
        {"refused", "", true, "", 0, 1, L"", "B"},
        {"500", R"("status": 500, "data": {"from": "A"})", false, "", 1, 1, L"", "B"},
        {"204", R"("status": 204)", false, "", 1, 1, L"", "B"},
        {"300 with a body", R"("status": 300, "data": {"from": "A"})", false, "", 1, 0, L"", "A"},
        {"300 empty", R"("status": 300, "empty": true)", false, "", 1, 1, L"", "B"},
        {"301", R"("status": 301, "data": {"from": "A"})", false, "", 1, 1, L"", "B"},
        {"200 empty", R"("empty": true)", false, "", 1, 1, L"", "B"},
        {"both fail", R"("status": 500)", false, R"("status": 502)", 1, 1, L"P：网络错误", ""},
        {"refused, then empty", "", true, R"("empty": true)", 0, 1, L"P：网络错误", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hit counts below rely on this leaving no journal entries or rules from the previous
        // case.
        ASSERT_TRUE(vexatest::ApiCall(svc, "api_reset")["ok"].asBool());
        if (!c.ruleA.empty()) {
            ASSERT_TRUE(ApiScript(svc, "{\"port\": " + portA + ", " + c.ruleA + "}"));
        }
        const std::string ruleB = c.ruleB.empty() ? R"("data": {"from": "B"})" : c.ruleB;
        ASSERT_TRUE(ApiScript(svc, "{\"port\": " + std::to_string(b) + ", " + ruleB + "}"));
        SetApiHosts(HttpsBase(c.aRefuses ? closed : a), HttpsBase(b));

        std::string reply = ApiRequest(SignInGeneration(), "/v1/node", true, "");
        // The starting values are ones the parser should not leave by accident: expired begins as
        // true, so the check for false proves that it was written.
        std::string data = "untouched", message;
        bool expired = true;
        EXPECT_EQ(c.error, ParseApiResponseFor(SignInGeneration(), reply, data, L"P：", expired, message));
        EXPECT_FALSE(expired);
        if (!c.from.empty()) {
            // The parser hands data on as JSON text written out again, which ends in a line feed.
            EXPECT_EQ("{\"from\":\"" + c.from + "\"}\n", data);
        }

        int hitsA = 0, hitsB = 0;
        for (const Json::Value& entry : ApiJournal(svc)) {
            EXPECT_EQ("/v1/node", entry["path"].asString());
            hitsA += entry["port"].asInt() == a;
            hitsB += entry["port"].asInt() == b;
        }
        EXPECT_EQ(c.hitsA, hitsA);
        EXPECT_EQ(c.hitsB, hitsB);
    }
}

// Before the status worker has chosen a host the two ends of the host list
// serve; once chosen, the retry goes to that host again; with no host at all
// the request fails like a network error without sending anything.
TEST_F(ApiRequestTest, HostChoice)
{
    std::vector<int> ports = vexatest::ApiListen(svc, 3);
    ASSERT_EQ(3u, ports.size());
    // Every host fails, so each request uses up both attempts and the journal shows which two
    // hosts were picked.
    for (int port : ports) {
        ASSERT_TRUE(ApiScript(svc, "{\"port\": " + std::to_string(port) + ", \"status\": 500}"));
    }

    {
        RecordsLockGuard guard;
        // Three entries are needed to tell the last host from the second; the middle one must not
        // be asked.
        ApiHostList = {HttpsBase(ports[0]), HttpsBase(ports[1]), HttpsBase(ports[2])};
    }
    EXPECT_EQ(HttpsBase(ports[0]), GetPrimaryHost());
    EXPECT_EQ(HttpsBase(ports[2]), GetSecondaryHost());
    EXPECT_EQ("", ApiRequest(SignInGeneration(), "/v1/node", true, ""));
    Json::Value journal = ApiJournal(svc, true);
    ASSERT_EQ(2u, journal.size());
    EXPECT_EQ(ports[0], journal[0]["port"].asInt());
    EXPECT_EQ(ports[2], journal[1]["port"].asInt());

    // The middle host is one the list's ends would never give. The list is still filled, so two
    // hits here show that the chosen host takes precedence.
    SetApiHosts(HttpsBase(ports[1]), HttpsBase(ports[1]));
    EXPECT_EQ("", ApiRequest(SignInGeneration(), "/v1/node", true, ""));
    journal = ApiJournal(svc, true);
    ASSERT_EQ(2u, journal.size());
    EXPECT_EQ(ports[1], journal[0]["port"].asInt());
    EXPECT_EQ(ports[1], journal[1]["port"].asInt());

    ResetHosts();
    EXPECT_EQ("", GetPrimaryHost());
    EXPECT_EQ("", GetSecondaryHost());
    const std::string reply = ApiRequest(SignInGeneration(), "/v1/node", false, "{\"a\":1}\n");
    std::string data, message;
    bool expired = false;
    EXPECT_EQ(L"服务器获取失败：网络错误",
              ParseApiResponseFor(SignInGeneration(), reply, data, L"服务器获取失败：", expired, message));
    // The journal was emptied by the previous read, so zero entries means this request never left
    // the client.
    EXPECT_EQ(0u, ApiJournal(svc).size());
}

// The reply envelope, with "Data" encrypted by the service's own AES.
// Ret 404 and 405 touch the registry and are checked in the serial suite.
TEST_F(ApiRequestTest, ParseApiResponseTable)
{
    const std::string enc = vexatest::ApiEncrypt(svc, "{\"a\":\"中\"}\n");
    ASSERT_FALSE(enc.empty());
    const std::string keep = "untouched";
    // "Data" that is a non-empty string is decrypted; an object, a number, an empty string or a
    // missing value is written out as JSON text instead. A refusal sets message but leaves data
    // alone, and an unreadable envelope leaves both alone.
    struct Case {
        const char* name;
        std::string reply;
        // Only "Ret" 200 gives an empty error. An object or array as "Ret" is refused like any
        // other code, so [404] does not count as 404. 4294967496 is 2^32 + 200: cut to 32 bits it
        // would read as 200 and pass for success, so it must be reported as unreadable.
        std::wstring error;
        std::string data;     // expected data text ("untouched" when not written)
        std::string message;  // expected message out ("untouched" when not written)
    } cases[] = {
        {"success", R"({"Ret":200,"Message":"ok","Data":")" + enc + "\"}", L"", "{\"a\":\"中\"}\n", "ok"},
        {"success, Data missing", R"({"Ret":200})", L"", "null\n", ""},
        {"success, Data empty", R"({"Ret":200,"Message":"","Data":""})", L"", "\"\"\n", ""},
        {"success, Data an object", R"({"Ret":200,"Data":{"x":1}})", L"", "{\n   \"x\" : 1\n}\n", ""},
        {"success, Data a number", R"({"Ret":200,"Data":5})", L"", "5\n", ""},
        {"refused", R"({"Ret":300,"Message":"余额不足","Data":")" + enc + "\"}", L"P：余额不足", keep, "余额不足"},
        {"negative Ret", R"({"Ret":-1,"Message":"m"})", L"P：m", keep, "m"},
        {"Message missing", R"({"Ret":500})", L"P：", keep, ""},
        {"Message an array", R"({"Ret":500,"Message":["x"]})", L"P：", keep, ""},
        {"Message a number", R"({"Ret":500,"Message":12})", L"P：12", keep, "12"},
        {"empty object", "{}", L"P：", keep, ""},
        {"null root", "null", L"P：", keep, ""},
        {"Ret as text", R"({"Ret":"200","Message":"ok","Data":")" + enc + "\"}", L"P：数据解析异常", keep, keep},
        {"Ret as object", R"({"Ret":{"v":200},"Message":"m"})", L"P：m", keep, "m"},
        {"Ret as array", R"({"Ret":[404]})", L"P：", keep, ""},
        {"Ret out of range", R"({"Ret":4294967496,"Message":"m"})", L"P：数据解析异常", keep, keep},
        {"array root", "[200]", L"P：数据解析异常", keep, keep},
        {"text root", "\"Ret\"", L"P：数据解析异常", keep, keep},
        {"not JSON", "<html>502</html>", L"P：数据解析异常", keep, keep},
        {"empty reply", "", L"P：网络错误", keep, keep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string data = keep, message = keep;
        bool expired = true;
        EXPECT_EQ(c.error, ParseApiResponseFor(SignInGeneration(), c.reply, data, L"P：", expired, message));
        EXPECT_EQ(c.data, data);
        EXPECT_EQ(c.message, message);
        EXPECT_FALSE(expired);
    }
    // One string serving as reply and data.
    std::string both = R"({"Ret":200,"Data":")" + enc + "\"}";
    std::string message;
    bool expired = false;
    // The reply must be fully read before data is written; clearing the output first would wipe
    // the input here.
    EXPECT_EQ(L"", ParseApiResponseFor(SignInGeneration(), both, both, L"P：", expired, message));
    EXPECT_EQ("{\"a\":\"中\"}\n", both);
    // The token in memory survives everything but 404 and 405.
    EXPECT_EQ("tok-memory", CopyUserInfo().accessToken);
}

}  // namespace
