// The start-up status request and everything around it that lives in
// machine-wide places (the app-data copy of config.dat, the registry value
// "token"), so these run alone. Prior values are restored afterwards.
#include "client/services/api/StatusWorkers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApiService.h"
#include "PortWindows.h"
#include "TestService.h"
#include "client/services/api/ApiHosts.h"
#include "client/services/api/ApiRequest.h"
#include "client/services/common/FileUtil.h"
#include "client/services/api/HttpTransport.h"
#include "client/services/common/Registry.h"
#include "client/services/account/ServiceRecords.h"
#include "client/services/account/SignInResults.h"
#include "test_support.h"
#include "tests/client/services/account/SignedInRecords.h"

namespace {

using vexatest::ApiCall;
using vexatest::ApiJournal;
using vexatest::ApiScript;
using vexatest::HttpsBase;
using vexatest::TestService;

// Text shown when no host gave an HTTP 200. It arrives with the same code 1 as kBadData, so the
// tests tell the two failures apart by their text.
const wchar_t kNoHost[] = L"当前获取网络信息失败，请前往最新失联页面下载最新版";
// Text shown when a host did answer 200 but its status data could not be used.
const wchar_t kBadData[] = L"当前获取网络信息失败2，请前往最新失联页面下载最新版";

// A registry value put back as it was found.
struct SavedValue {
    // Reads the value at construction, so the object must be declared before the test writes to
    // the registry. Only the pointer to the name is kept, which therefore has to outlive the
    // object; the tests pass literals.
    explicit SavedValue(const wchar_t* name) : name(name)
    {
        existed = ReadRegistryValue(HKEY_CURRENT_USER, kClientRegistryKey, name, REG_SZ, value);
    }
    // Runs on each way out of the test, including the early return of a failed ASSERT.
    ~SavedValue()
    {
        if (existed) {
            // The byte count includes the terminating null: with the two-byte wchar_t of Windows,
            // "tok" is written as (3 + 1) * 2 = 8 bytes.
            WriteRegistryValue(HKEY_CURRENT_USER, kClientRegistryKey, name, REG_SZ, value.c_str(),
                               static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        } else {
            // A value that was absent before must be absent again, or the next test would find a
            // token left by this one.
            DeleteRegistryValue(HKEY_CURRENT_USER, kClientRegistryKey, name);
        }
    }
    const wchar_t* name;
    bool existed = false;
    std::wstring value;
};

// Returns void because ASSERT_TRUE needs it. A failed write marks the test as failed but leaves
// only this function; the calling test runs on.
void WriteToken(const wchar_t* name, const std::wstring& value)
{
    ASSERT_TRUE(WriteRegistryValue(HKEY_CURRENT_USER, kClientRegistryKey, name, REG_SZ, value.c_str(),
                                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))));
}

// Tells whether the value can be read as REG_SZ; its text is thrown away, as the callers only ask
// whether a sign-out removed it.
bool HasValue(const wchar_t* name)
{
    std::wstring ignored;
    return ReadRegistryValue(HKEY_CURRENT_USER, kClientRegistryKey, name, REG_SZ, ignored);
}

// Forgets the chosen hosts, the host list and the page address, which are globals that outlive a
// test. The table tests also call it before each case, so that a host found by one case cannot
// answer for the next. The two list globals are changed under the records lock.
void ResetApiState()
{
    SetApiHosts("", "");
    RecordsLockGuard guard;
    ApiHostList.clear();
    HostListUrl.clear();
}

// Gives each test its own service, a temporary program directory and an empty sign-in state. A
// test writes config.dat with ProgramConfig, scripts the service's replies, calls RunStatus, then
// checks the post, the ports asked and the saved files. The had... members note what the machine
// held before, so that TearDown removes only what the test added.
class StatusWorkerTest : public ::testing::Test {
protected:
    // libcurl's global set-up is done once around the whole suite, not for each test.
    static void SetUpTestSuite() { ASSERT_TRUE(InitLibCurl()); }
    static void TearDownTestSuite() { CleanupLibCurl(); }

    void SetUp() override
    {
        ASSERT_TRUE(svc.Start()) << svc.Error();
        dir = vexatest::MakeTempDir(L"status");
        ASSERT_FALSE(dir.empty());
        ProgramDirectory = dir;
        // The key is opened only to learn whether it exists, and the handle is closed at once.
        // TearDown deletes the key only if it was absent here.
        HKEY key = nullptr;
        hadKey = RegOpenKeyExW(HKEY_CURRENT_USER, kClientRegistryKey, 0, KEY_READ, &key) == ERROR_SUCCESS;
        if (key) RegCloseKey(key);
        const std::wstring appData = GetLocalAppDataPath();
        ASSERT_FALSE(appData.empty()) << "the prefix has a local app-data folder";
        appFolder = appData + L"\\Vexa VPN";
        hadAppFolder = FileExists(appFolder);
        paths = GetHostConfigPaths();
        hadLocal = FileExists(paths.local);
        // The content is held in memory because the file itself is deleted next; TearDown writes
        // it back.
        if (hadLocal) savedLocal = ReadWholeFile(paths.local);
        DeleteFileW(paths.local.c_str());
        ResetApiState();
        recordstest::SignOut();
    }
    void TearDown() override
    {
        // The test's copy goes first: the old content then replaces it, and RemoveDirectoryW,
        // which fails on a folder that is not empty, can remove a folder the test caused to be
        // made.
        DeleteFileW(paths.local.c_str());
        if (hadLocal) WriteWholeFile(savedLocal, paths.local);
        if (!hadAppFolder) RemoveDirectoryW(appFolder.c_str());
        if (!hadKey) RegDeleteKeyW(HKEY_CURRENT_USER, kClientRegistryKey);
        ResetApiState();
        recordstest::SignOut();
        ProgramDirectory.clear();
        vexatest::RemoveTree(dir);
        svc.Stop();
    }

    // The installer's copy beside the program, written by the service.
    void ProgramConfig(const std::string& hostget, const std::vector<std::string>& hosts)
    {
        // A run of the worker may save a local copy as well. Dropping it here leaves the copy
        // beside the program as the only one, so a table case starts from the hosts given to it
        // and not from those saved by the case before.
        DeleteFileW(paths.local.c_str());
        Json::Value args(Json::objectValue);
        args["path"] = TestService::UnixPath(paths.program);
        args["hostget"] = hostget;
        // Set explicitly so that a call without hosts sends an empty array and not a missing
        // member.
        args["hostlist"] = Json::Value(Json::arrayValue);
        for (const std::string& host : hosts) args["hostlist"].append(host);
        ASSERT_TRUE(ApiCall(svc, "api_write_config", args)["ok"].asBool());
    }
    Json::Value SavedConfig(const std::wstring& path)
    {
        // The service reads the file back, so the check does not lean on the client's own config
        // reader.
        Json::Value args(Json::objectValue);
        args["path"] = TestService::UnixPath(path);
        return ApiCall(svc, "api_read_config", args)["json"];
    }
    // Runs the worker on a test main window and returns its one post.
    vexatest::PortPost RunStatus()
    {
        vexatest::TestMainWnd wnd;
        // The worker gets the current sign-in generation as its parameter; a thread id of 0 would
        // mean that it did not start.
        EXPECT_NE(0u, wnd.ThreadManager().StartThread(&StatusWorker, SignInParam(SignInGeneration())));
        EXPECT_TRUE(wnd.WaitForPosts(1, 60000));
        // WaitForPosts returns once the first post is there. Pumping 50 ms longer gives an
        // unwanted second post time to show up before the count is checked.
        vexatest::PumpFor(50);
        EXPECT_EQ(1u, wnd.posts.size()) << wnd.Describe();
        // Without a post the caller gets an empty one, so its own checks fail instead of reading
        // past the end of the vector.
        return wnd.posts.empty() ? vexatest::PortPost() : wnd.posts[0];
    }
    // Lists the ports asked for /v1/status in journal order, which shows the order in which hosts
    // were tried. Hosts that refused the connection leave no entry, and requests for other paths,
    // such as the host-list page, are skipped.
    std::vector<int> StatusPorts()
    {
        std::vector<int> ports;
        for (const Json::Value& e : ApiJournal(svc)) {
            if (e["path"].asString() == "/v1/status") {
                EXPECT_EQ("", e["query"].asString()) << "no ?r= on the discovery requests";
                ports.push_back(e["port"].asInt());
            }
        }
        return ports;
    }

    TestService svc;
    std::wstring dir;
    // The two places of config.dat: local is the app-data copy, program the one beside the
    // program.
    HostConfigPaths paths;
    std::wstring appFolder;
    bool hadAppFolder = false;
    bool hadKey = false;
    bool hadLocal = false;
    std::string savedLocal;
};

TEST_F(StatusWorkerTest, TriesHostsInOrderUntilTheFirstExact200)
{
    std::vector<int> p = vexatest::ApiListen(svc, 5);
    ASSERT_EQ(5u, p.size());
    const int closed = vexatest::ApiClosedPort(svc);
    // Three ways to miss an exact 200: a server error, a success code without being 200, and a 300
    // that even carries data. The fourth port keeps the service's normal reply and should win.
    ASSERT_TRUE(ApiScript(svc, "{\"port\": " + std::to_string(p[0]) + ", \"status\": 500}"));
    ASSERT_TRUE(ApiScript(svc, "{\"port\": " + std::to_string(p[1]) + ", \"status\": 204}"));
    ASSERT_TRUE(ApiScript(svc, "{\"port\": " + std::to_string(p[2]) + ", \"status\": 300, \"data\": {}}"));
    ASSERT_TRUE(vexatest::ApiSetup(
        svc, R"({"status": {"domains": "https://n1.test|https://n2.test", "userCancel": "1", "winVersion": "1.0.7",
                          "payUrl": "https://pay.test/", "mainUrl": 3}})"));
    // The closed port stands first, so a refused connection must also lead on to the next host. It
    // cannot appear in the journal, which is why the expected ports start with p[0]; p[4] must not
    // appear because the search ends at p[3].
    ProgramConfig("https://page.test/", {HttpsBase(closed), HttpsBase(p[0]), HttpsBase(p[1]), HttpsBase(p[2]),
                                         HttpsBase(p[3]), HttpsBase(p[4])});
    // Puts an advertisement text in place beforehand, to show below that the status reply does not
    // overwrite it.
    recordstest::SignInAgainWithAdvertisement(L"", L"kept");

    vexatest::PortPost post = RunStatus();
    EXPECT_EQ("OnStatusOk", post.handler);
    EXPECT_EQ(0, post.code);
    // The post carries the address of the shared status record, not of a copy made for the window.
    EXPECT_EQ(static_cast<const void*>(GetStatusInfo()), post.pointer);
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), StatusPorts());

    // The winning host takes both places, primary and secondary.
    EXPECT_EQ(HttpsBase(p[3]), GetPrimaryHost());
    EXPECT_EQ(HttpsBase(p[3]), GetSecondaryHost());
    StatusInfo status = CopyStatusInfo();
    // The reply holds userCancel as the text "1" and the record as a number, while the number 3 in
    // mainUrl becomes the text "3". The terms address was not set above and comes from the
    // service's own defaults.
    EXPECT_EQ(1, status.userCancel);
    EXPECT_EQ("1.0.7", status.winVersion);
    EXPECT_EQ("https://pay.test/", status.payUrl);
    EXPECT_EQ("3", status.mainUrl);
    EXPECT_EQ("https://vexa.test/terms", status.termsUrl);
    EXPECT_EQ(L"kept", status.adimgUrl);

    // Both copies now hold the reply's domains, the page address unchanged.
    for (const std::wstring& path : {paths.local, paths.program}) {
        Json::Value saved = SavedConfig(path);
        EXPECT_EQ("https://page.test/", saved["hostget"].asString());
        // The domains text is split at "|" into two hosts, and these replace the six that were
        // listed before.
        ASSERT_EQ(2u, saved["hostlist"].size());
        EXPECT_EQ("https://n1.test", saved["hostlist"][0].asString());
        EXPECT_EQ("https://n2.test", saved["hostlist"][1].asString());
    }
}

// The first 200 is chosen whatever its envelope says.
TEST_F(StatusWorkerTest, EnvelopeErrorOfTheChosenHost)
{
    std::vector<int> p = vexatest::ApiListen(svc, 2);
    ASSERT_EQ(2u, p.size());
    // The HTTP status stays 200; only "ret" inside the envelope says 500. So the host counts as
    // found, the second one is not asked, and the error is reported with code 0 instead of 1.
    ASSERT_TRUE(ApiScript(svc, "{\"port\": " + std::to_string(p[0]) + R"(, "ret": 500, "message": "维护中"})"));
    ProgramConfig("", {HttpsBase(p[0]), HttpsBase(p[1])});
    const std::string before = ReadWholeFile(paths.program);

    vexatest::PortPost post = RunStatus();
    EXPECT_EQ("OnStatusFailed", post.handler);
    EXPECT_EQ(0, post.code);
    EXPECT_EQ(L"请求失败：维护中", post.text);
    EXPECT_EQ((std::vector<int>{p[0]}), StatusPorts());
    EXPECT_EQ(HttpsBase(p[0]), GetPrimaryHost());
    // A refused envelope brings no domains, so the file must be the same byte for byte.
    EXPECT_EQ(before, ReadWholeFile(paths.program));
}

TEST_F(StatusWorkerTest, FallsBackToTheHostListPage)
{
    std::vector<int> p = vexatest::ApiListen(svc, 2);
    ASSERT_EQ(2u, p.size());
    const int closed = vexatest::ApiClosedPort(svc);
    // The only host in config.dat fails, which forces the worker on to the page.
    ASSERT_TRUE(ApiScript(svc, "{\"port\": " + std::to_string(p[0]) + ", \"status\": 503}"));
    struct Case {
        const char* variant;
        bool found;
    } cases[] = {{"ok", true}, {"no_marker", false}, {"no_end", false}, {"bad_cipher", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        ResetApiState();
        // Passing true empties the journal, so the ports and page requests checked below belong to
        // this case alone.
        ApiJournal(svc, true);
        Json::Value page(Json::objectValue);
        page["path"] = "/hosts.html";
        page["variant"] = c.variant;
        // The page also lists a closed port first, so its hosts must be tried in turn like those
        // of config.dat. The good variant thus gives {p[0], p[1]}, and a page that cannot be read
        // leaves just {p[0]}.
        page["hosts"].append(HttpsBase(closed));
        page["hosts"].append(HttpsBase(p[1]));
        ASSERT_TRUE(ApiCall(svc, "api_hostpage", page)["ok"].asBool());
        ProgramConfig(svc.HttpsUrl("/hosts.html"), {HttpsBase(p[0])});

        vexatest::PortPost post = RunStatus();
        if (c.found) {
            EXPECT_EQ("OnStatusOk", post.handler);
            EXPECT_EQ((std::vector<int>{p[0], p[1]}), StatusPorts());
            EXPECT_EQ(HttpsBase(p[1]), GetPrimaryHost());
        } else {
            EXPECT_EQ("OnStatusFailed", post.handler);
            EXPECT_EQ(1, post.code);
            EXPECT_EQ(kNoHost, post.text);
            EXPECT_EQ((std::vector<int>{p[0]}), StatusPorts());
        }
        // The page itself is fetched with the transport's headers only.
        bool pageFetched = false;
        for (const Json::Value& e : ApiJournal(svc)) {
            if (e["path"].asString() != "/hosts.html") continue;
            pageFetched = true;
            for (const std::string& line : TestService::HeaderLines(e)) {
                EXPECT_EQ(std::string::npos, line.find("deviceId")) << line;
            }
        }
        // Without this the header check above would pass even if the page had never been asked
        // for.
        EXPECT_TRUE(pageFetched);
    }

    // Nothing known and no page: no request at all.
    ResetApiState();
    ApiJournal(svc, true);
    ProgramConfig("", {});
    vexatest::PortPost post = RunStatus();
    EXPECT_EQ("OnStatusFailed", post.handler);
    EXPECT_EQ(1, post.code);
    EXPECT_EQ(kNoHost, post.text);
    EXPECT_EQ(0u, ApiJournal(svc).size());
}

// Status data the worker cannot read keeps the saved list; empty or missing
// domains retire it, leaving the host-list page alone.
TEST_F(StatusWorkerTest, StatusDataTable)
{
    struct Case {
        const char* name;
        std::string rule;  // the reply of the one host
        const char* handler;
        const wchar_t* text;         // expected heap text, or nullptr for none
        const char* savedFirstHost;  // config.dat's first host afterwards; null: unchanged, "": no list
    } cases[] = {
        {"userCancel a number", R"("data": {"domains": "https://d.test", "userCancel": 1})", "OnStatusFailed", kBadData,
         "https://d.test"},
        {"data not JSON", R"("data_text": "<not json>")", "OnStatusFailed", kBadData, nullptr},
        {"data an array", R"("data": ["https://d.test"])", "OnStatusFailed", kBadData, nullptr},
        // Data that is no object holds no domains: the list stays.
        {"Data missing", R"("omit": ["Data"])", "OnStatusFailed", kBadData, nullptr},
        {"domains empty", R"("data": {"domains": "", "userCancel": "0"})", "OnStatusOk", nullptr, ""},
        {"domains missing", R"("data": {"userCancel": "0"})", "OnStatusOk", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetApiState();
        ASSERT_TRUE(ApiCall(svc, "api_reset")["ok"].asBool());
        ASSERT_TRUE(ApiScript(svc, "{\"path\": \"/v1/status\", " + c.rule + "}"));
        // "page" is no usable address and need not be: the one host answers 200, so the page is
        // not needed. It only serves to show that hostget survives the save.
        ProgramConfig("page", {svc.HttpsUrl("")});
        vexatest::PortPost post = RunStatus();
        EXPECT_EQ(c.handler, post.handler);
        if (c.text) {
            EXPECT_EQ(1, post.code);
            EXPECT_EQ(c.text, post.text);
        }
        // Null stands for the list written above, so the service's own address is expected; ""
        // stands for a retired list. In the first case the reply fails on userCancel, yet its
        // domains are saved all the same.
        const std::string expectedHost = c.savedFirstHost ? c.savedFirstHost : svc.HttpsUrl("");
        for (const std::wstring& path : {paths.local, paths.program}) {
            Json::Value saved = SavedConfig(path);
            EXPECT_EQ("page", saved["hostget"].asString());
            // A retired list is a missing member, not an empty array.
            if (expectedHost.empty())
                EXPECT_FALSE(saved.isMember("hostlist"));
            else
                EXPECT_EQ(expectedHost, saved["hostlist"][0].asString());
        }
    }
}

// Ret 404 and 405: the sign-in is gone, in memory and in the registry.
TEST_F(StatusWorkerTest, ExpiredSignInForgetsTheToken)
{
    // Both values are saved because the sign-out at the end of the test deletes the password as
    // well as the token.
    SavedValue token(L"token"), pwd(L"pwd");
    struct Case {
        std::string reply;
        std::wstring error;
    } cases[] = {
        {R"({"Ret":404,"Message":"登录已失效"})", L"登录失败：登录已失效"},
        {R"({"Ret":405})", L"登录失败："},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        WriteToken(L"token", L"tok-registry");
        recordstest::ChangeUser([](UserInfo& u) {
            u.accessToken = "tok-memory";
            u.userNumber = "U1";
        });
        std::string data = "untouched", message;
        bool expired = false;
        // The error is the given prefix followed by the reply's Message; a reply without one, as
        // in the second case, yields the prefix alone.
        EXPECT_EQ(c.error, ParseApiResponseFor(SignInGeneration(), c.reply, data, L"登录失败：", expired, message));
        EXPECT_TRUE(expired);
        EXPECT_EQ("untouched", data);
        EXPECT_FALSE(HasValue(L"token"));
        EXPECT_EQ("", CopyUserInfo().accessToken);
        // An expired token clears only the token; the rest of the user record stays until a real
        // sign-out.
        EXPECT_EQ("U1", CopyUserInfo().userNumber);
    }
    // A missing value is no error.
    std::string data, message;
    bool expired = false;
    // The loop has already removed the registry value, so this call finds nothing to delete.
    EXPECT_EQ(L"P：", ParseApiResponseFor(SignInGeneration(), R"({"Ret":405})", data, L"P：", expired, message));

    // A rejection or a sign-out of a sign-in that has ended leaves the next
    // one's token and record alone.
    WriteToken(L"token", L"tok");
    WriteToken(L"pwd", L"secret");
    // Must be taken before SignInAs, which starts a new generation and so turns this one into an
    // ended sign-in.
    const unsigned ended = SignInGeneration();
    UserInfo next;
    next.accessToken = "tok-memory";
    next.userNumber = "U1";
    recordstest::SignInAs(next);
    // The late reply still gets its error text and expired flag, but the generation no longer
    // matches, so nothing of the new sign-in is cleared.
    EXPECT_EQ(L"P：", ParseApiResponseFor(ended, R"({"Ret":404})", data, L"P：", expired, message));
    EXPECT_TRUE(expired);
    EXPECT_FALSE(Logout(ended));
    EXPECT_TRUE(HasValue(L"token"));
    EXPECT_TRUE(HasValue(L"pwd"));
    EXPECT_EQ("tok-memory", CopyUserInfo().accessToken);
    EXPECT_EQ("U1", CopyUserInfo().userNumber);
    // The same call with the current generation does sign out: token, password and user record all
    // go.
    EXPECT_TRUE(Logout(SignInGeneration()));
    EXPECT_FALSE(HasValue(L"token"));
    EXPECT_FALSE(HasValue(L"pwd"));
    EXPECT_EQ("", CopyUserInfo().userNumber);
}

// The token header comes from memory, else from the registry; with neither
// the line stays in the block but no header goes out. A request of a sign-in
// that has ended goes nowhere, whatever token there is now.
TEST_F(StatusWorkerTest, TokenHeaderSources)
{
    SavedValue token(L"token");
    // Both hosts point at the service, so ApiRequest can be used without running the status worker
    // first.
    SetApiHosts(svc.HttpsUrl(""), svc.HttpsUrl(""));
    struct Case {
        const char* memory;
        const wchar_t* registry;
        std::string line;  // the header as received, "" for none
    } cases[] = {
        {"tok-memory", L"tok-registry", "accessToken: tok-memory"},
        {"", L"tok-registry", "accessToken: tok-registry"},
        {"", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        recordstest::ChangeUser([&](UserInfo& u) { u.accessToken = c.memory; });
        if (c.registry) {
            WriteToken(L"token", c.registry);
        } else {
            DeleteRegistryValue(HKEY_CURRENT_USER, kClientRegistryKey, L"token");
        }
        std::string block;
        ASSERT_TRUE(BuildRequestHeaders(SignInGeneration(), block));
        // substr(13) drops "accessToken: ", 11 letters plus colon and space, and leaves the bare
        // token. With no token the block must still hold the line with nothing after the space.
        EXPECT_NE(std::string::npos,
                  block.find("\r\naccessToken: " + (c.line.empty() ? "" : c.line.substr(13)) + "\r\n"));
        ApiJournal(svc, true);
        EXPECT_FALSE(ApiRequest(SignInGeneration(), "/v1/status", true, "").empty());
        Json::Value journal = ApiJournal(svc);
        ASSERT_EQ(1u, journal.size());
        std::string seen;
        for (const std::string& line : TestService::HeaderLines(journal[0]))
            if (line.compare(0, 11, "accessToken") == 0) seen = line;
        // The comparison above looks at the name only, so any token would be caught; seen stays ""
        // when no such header arrived.
        EXPECT_EQ(c.line, seen);
    }
    const unsigned ended = SignInGeneration();
    recordstest::ChangeUser([](UserInfo& u) { u.accessToken = "tok-ended"; });
    // Signs in again with the same record, so only the generation sets the two sign-ins apart, not
    // the user.
    recordstest::SignInAs(CopyUserInfo());  // the next sign-in
    recordstest::ChangeUser([](UserInfo& u) { u.accessToken = "tok-next"; });
    // Filled beforehand to show that a refusal empties the block and does not merely leave it
    // alone.
    std::string block = "left";
    EXPECT_FALSE(BuildRequestHeaders(ended, block));
    EXPECT_EQ("", block);
    ApiJournal(svc, true);
    EXPECT_EQ("", ApiRequest(ended, "/v1/status", true, ""));
    EXPECT_EQ(0u, ApiJournal(svc).size()) << "a request of an ended sign-in went out";
    // The same request with the current generation does go out, so the refusal above came from the
    // ended sign-in and not from the hosts or the path.
    EXPECT_FALSE(ApiRequest(SignInGeneration(), "/v1/status", true, "").empty());
}

}  // namespace
