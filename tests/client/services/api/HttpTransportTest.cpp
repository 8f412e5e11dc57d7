// CHttpClient through real libcurl against the local test service.
#include "client/services/api/HttpTransport.h"

#include "client/services/common/PartialFile.h"
#include "client/services/common/WorkerThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ApiService.h"
#include "TestDeadline.h"
#include "TestService.h"
#include "test_support.h"

namespace {

using vexatest::TestService;

const char kUserAgentLine[] = "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";

// Host goes right after the request line (libcurl sends a custom Host there);
// the other fixed headers follow in the client's order.
std::vector<std::string> FixedHeaders(const std::string& host)
{
    return {"Host: " + host,
            "Accept: */*",
            "Accept-Language: zh-CN",
            kUserAgentLine,
            "Accept-Encoding: gzip, deflate",
            "Connection: Keep-Alive"};
}

bool ReadFile(const std::wstring& path, std::string& out)
{
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return false;
    out.clear();
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) out.append(buffer, n);
    fclose(f);
    return true;
}

bool WriteFile(const std::wstring& path, const std::string& data)
{
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    return fclose(f) == 0 && ok;
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Runs work on a thread of its own; null when no thread could start. A
// thread that does not end is left running, so work must own what it uses.
DWORD WINAPI RunOwnedWork(LPVOID param)
{
    auto* owned = static_cast<std::function<void()>*>(param);
    (*owned)();
    delete owned;
    return 0;
}

HANDLE StartOwnedWork(std::function<void()> work)
{
    auto* job = new std::function<void()>(std::move(work));
    HANDLE thread = CreateThread(nullptr, 0, &RunOwnedWork, job, 0, nullptr);
    if (!thread) delete job;
    return thread;
}

// Waits for the thread's end as for something that must happen, at least
// atLeastMs, and closes its handle; true once it has ended, tookMs then
// saying how long it ran since the wait began.
bool Ended(HANDLE thread, DWORD atLeastMs, DWORD& tookMs)
{
    const vexatest::MustHappen wait(atLeastMs);
    bool ended = false;
    for (;;) {
        const DWORD slice = wait.Slice(100);
        if (WaitForSingleObject(thread, slice) == WAIT_OBJECT_0) {
            ended = true;
            break;
        }
        if (slice == 0) break;
    }
    tookMs = wait.Elapsed();
    CloseHandle(thread);
    return ended;
}

// Runs work on a thread of its own and waits for its end (Ended). A download
// that never ends thus fails the test with its own message instead of
// holding it until its limit.
bool EndsOnItsOwn(std::function<void()> work, DWORD atLeastMs, DWORD& tookMs)
{
    HANDLE thread = StartOwnedWork(std::move(work));
    tookMs = 0;
    return thread && Ended(thread, atLeastMs, tookMs);
}

// A host that holds a request under that name until the test lets it go
// (testbed/service/api.py): how many requests have come to it, and the
// release.
int ArrivedAtHold(TestService& svc, const std::string& name)
{
    return vexatest::ApiCall(svc, "api_holds")["holds"][name]["arrived"].asInt();
}

bool ReleaseHold(TestService& svc, const std::string& name)
{
    Json::Value args;
    args["hold"] = name;
    return vexatest::ApiCall(svc, "api_release", args)["ok"].asBool();
}

// What a client killed in the middle of its downloads leaves beside the
// cache's files: pieces named for the process and the download (a process
// id is a multiple of 4, so no process of this run has that one).
const wchar_t* const kStalePieces[] = {L"image.png.4194303-1.part", L"other.png.4194303-7.part"};

class HttpTransportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitLibCurl()); }
    static void TearDownTestSuite() { CleanupLibCurl(); }
    void SetUp() override
    {
        ASSERT_TRUE(svc.Start()) << svc.Error();
        dir = vexatest::MakeTempDir(L"http");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        svc.Stop();
        vexatest::RemoveTree(dir);
    }

    TestService svc;
    std::wstring dir;
};

enum Scheme { kHttps, kHttp, kNoScheme };

TEST_F(HttpTransportTest, RequestsCarryTheFixedHeadersInOrder)
{
    std::string longBlock;
    std::vector<std::string> longHeaders;
    for (int i = 0; i < 40; ++i) {
        std::string line = "X-Long-" + std::to_string(i) + ": " + std::string(50, static_cast<char>('a' + i % 26));
        longBlock += line + "\r\n";
        longHeaders.push_back(line);
    }
    longHeaders.push_back("Content-Length: 3");
    longHeaders.push_back("Content-Type: application/x-www-form-urlencoded");

    struct Case {
        const char* name;
        Scheme scheme;
        int type;
        std::string postData;
        const char* extra;
        const char* method;
        std::vector<std::string> after;  // headers after the fixed ones
        std::string sentBody;
    } cases[] = {
        {"GET never sends the post data",
         kHttps,
         1,
         "{\"Data\":\"x\"}",
         "deviceId: 0123456789abcdef0123456789abcdef\r\nappType: win\r\naccessToken: \r\nContent-Type: application/json",
         "GET",
         {"deviceId: 0123456789abcdef0123456789abcdef", "appType: win", "Content-Type: application/json"},
         ""},
        {"POST; ';' splits a header, short pieces dropped",
         kHttp,
         0,
         "{\"Data\":\"abc\"}",
         "X-One: 1\n\n\nX-Two: a;b=c\r\nZ;",
         "POST",
         {"X-One: 1", "X-Two: a", "Content-Length: 14", "Content-Type: application/x-www-form-urlencoded"},
         "{\"Data\":\"abc\"}"},
        {"PATCH adds the override header",
         kHttps,
         3,
         "{\"k\":1}",
         nullptr,
         "PATCH",
         {"X-HTTP-Method-Override: PATCH", "Content-Length: 7", "Content-Type: application/x-www-form-urlencoded"},
         "{\"k\":1}"},
        {"an unknown type posts",
         kHttp,
         7,
         "a=1",
         "",
         "POST",
         {"Content-Length: 3", "Content-Type: application/x-www-form-urlencoded"},
         "a=1"},
        {"no scheme means http", kNoScheme, 1, "", "X-A: 1", "GET", {"X-A: 1"}, ""},
        {"a block far over 1 KB is sent whole", kHttps, 0, "z=9", longBlock.c_str(), "POST", longHeaders, "z=9"},
    };
    ASSERT_TRUE(svc.Script(R"({"path": "/echo", "body": "pong"})")) << svc.Error();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string url = c.scheme == kHttps ? svc.HttpsUrl("/echo?r=1700000000") : svc.HttpUrl("/echo?r=1700000000");
        if (c.scheme == kNoScheme) url = url.substr(7);
        const std::string host = "127.0.0.1:" + std::to_string(c.scheme == kHttps ? svc.HttpsPort() : svc.HttpPort());

        CHttpClient client;
        ASSERT_TRUE(client.Init(nullptr));
        client.SetPostData(c.postData);
        std::string body;
        EXPECT_EQ(200, client.Request(url, c.type, body, c.extra, L""));
        EXPECT_EQ("pong", body);

        Json::Value journal = svc.Journal(true);
        ASSERT_EQ(1u, journal.size());
        const Json::Value& seen = journal[0];
        EXPECT_EQ(c.scheme == kHttps ? "https" : "http", seen["kind"].asString());
        EXPECT_EQ(c.method, seen["method"].asString());
        EXPECT_EQ("/echo", seen["path"].asString());
        EXPECT_EQ("r=1700000000", seen["query"].asString());
        std::vector<std::string> expected = FixedHeaders(host);
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(expected, TestService::HeaderLines(seen));
        EXPECT_EQ(c.sentBody, seen["body"].asString());
    }
}

TEST_F(HttpTransportTest, RepliesAndFailuresReachTheCaller)
{
    struct Case {
        const char* name;
        const char* rule;  // null: nothing scripted
        std::string path;  // a full URL when it has a scheme
        int status;
        std::string body;
    } cases[] = {
        {"gzip", R"({"path": "/gz", "body": "压缩的回复 gzip", "encoding": "gzip"})", "/gz", 200, "压缩的回复 gzip"},
        {"deflate", R"({"path": "/df", "body": "deflate 内容", "encoding": "deflate"})", "/df", 200, "deflate 内容"},
        {"raw deflate", R"({"path": "/raw", "body": "raw deflate", "encoding": "deflate-raw"})", "/raw", 200,
         "raw deflate"},
        {"chunked", R"({"path": "/ch", "body": "in chunks", "chunked": true})", "/ch", 200, "in chunks"},
        {"redirects are followed", R"({"path": "/r1", "redirect": "/r2"})", "/r1", 200, "arrived"},
        {"HTTP errors are replies", R"({"path": "/missing", "status": 404, "body": "not here"})", "/missing", 404,
         "not here"},
        {"server error", R"({"path": "/boom", "status": 500, "body": "{\"Ret\":500}"})", "/boom", 500, "{\"Ret\":500}"},
        {"empty body", R"({"path": "/empty", "status": 204})", "/empty", 204, ""},
        {"empty 200", R"({"path": "/nothing", "body": ""})", "/nothing", 200, ""},
        // Failures after the status line: the status is dropped, the text is libcurl's.
        {"body cut short", R"({"path": "/cut", "body": "0123456789abcdef", "partial": {"send": 4}})", "/cut", 0,
         "Transferred a partial file"},
        {"bad gzip", R"({"path": "/badgz", "body": "not gzip", "headers": [["Content-Encoding", "gzip"]]})", "/badgz",
         0, "Unrecognized or bad HTTP Content or Transfer-Encoding"},
        {"nothing listening", nullptr, "http://127.0.0.1:1/", 0, "Couldn't connect to server"},
    };
    ASSERT_TRUE(svc.Script(R"({"path": "/r2", "status": 301, "redirect": "/final"})")) << svc.Error();
    ASSERT_TRUE(svc.Script(R"({"path": "/final", "body": "arrived"})")) << svc.Error();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.rule) {
            ASSERT_TRUE(svc.Script(c.rule)) << svc.Error();
        }
        for (bool https : {true, false}) {
            SCOPED_TRACE(https ? "https" : "http");
            std::string url = c.path.find("://") != std::string::npos ? c.path
                              : https                                 ? svc.HttpsUrl(c.path)
                                                                      : svc.HttpUrl(c.path);
            CHttpClient client;
            ASSERT_TRUE(client.Init(nullptr));
            std::string body = "stale";
            EXPECT_EQ(c.status, client.Request(url, 1, body, nullptr, L""));
            EXPECT_EQ(c.body, body);
        }
    }
    // Both redirect hops went to the server.
    int finals = 0;
    for (const Json::Value& e : svc.Journal()) finals += e["path"].asString() == "/final";
    EXPECT_EQ(2, finals);
}

TEST_F(HttpTransportTest, RequestWithoutTransfer)
{
    std::string body = "untouched";
    {
        CHttpClient client;  // never initialised
        EXPECT_EQ(0, client.Request(svc.HttpUrl("/x"), 1, body, nullptr, L""));
        EXPECT_EQ("InitLibCurl is not invoked", body);
    }
    {
        const std::wstring out = dir + L"old.txt";
        ASSERT_TRUE(WriteFile(out, "old"));
        CHttpClient client;
        ASSERT_TRUE(client.Init(nullptr));
        body = "untouched";
        EXPECT_EQ(0, client.Request("", 1, body, nullptr, out));
        EXPECT_EQ("untouched", body);
        EXPECT_FALSE(Exists(out));
    }
    EXPECT_TRUE(svc.Journal().empty());
}

TEST_F(HttpTransportTest, RequestCopiesTheReplyToAnOutputFile)
{
    ASSERT_TRUE(svc.Script(R"({"path": "/page", "body": "第一行\r\nsecond line", "chunked": true})"));
    const std::wstring out = dir + L"a\\b/c\\reply.txt";  // folders made on the way
    CHttpClient client;
    ASSERT_TRUE(client.Init(nullptr));
    std::string body;
    EXPECT_EQ(200, client.Request(svc.HttpsUrl("/page"), 1, body, nullptr, out));
    std::string saved;
    ASSERT_TRUE(ReadFile(out, saved));
    EXPECT_EQ("第一行\r\nsecond line", saved);
    EXPECT_EQ(saved, body);
}

// A folder of Request's output files: how the copy of a reply is found
// while it is written, and what an earlier process left there.
struct ReplyFolder {
    std::wstring folder;  // with its trailing backslash
    std::wstring name;

    // This process's pieces of the file, "<name>.<process id>-<number>.part".
    std::wstring OwnPiecePattern() const { return name + L"." + std::to_wstring(GetCurrentProcessId()) + L"-*.part"; }
    // This process's one piece of the file, its path in piece; false while
    // there is none.
    bool FindOwnPiece(std::wstring& piece) const
    {
        const std::vector<std::wstring> names = vexatest::FolderNames(folder, OwnPiecePattern().c_str());
        if (names.size() != 1) return false;
        piece = folder + names[0];
        return true;
    }
    // What a process that had this process's id before left in the middle of
    // its copies: pieces under the next names this process's copies take.
    bool LeaveOwnStalePieces(const std::string& text) const
    {
        CPartialFile probe(folder + name);  // "<file>.<process id>-<number>.part"
        const std::wstring mark = probe.Path().substr(probe.Target().size() + 1);
        const size_t dash = mark.find(L'-');
        const unsigned long last = std::stoul(mark.substr(dash + 1));
        for (unsigned long next = last + 1; next <= last + 3; ++next) {
            if (!WriteFile(folder + name + L"." + mark.substr(0, dash + 1) + std::to_wstring(next) + L".part", text))
                return false;
        }
        return true;
    }
};

// The copy of a reply that Request writes to a file is whole there or
// missing. Its piece starts empty whatever an earlier process of the same id
// left under its name, and another hand deleting or holding it while the
// reply comes costs it no byte: the file then holds the whole reply and the
// status is the server's. A copy that cannot be written is given up:
// Request fails and nothing of it is left. Pieces dead processes left in the
// folder go; whole files of other names stay.
TEST_F(HttpTransportTest, ARequestsOutputFileIsWholeOrMissing)
{
    std::string reply = "HEAD|";
    for (int i = 0; reply.size() < 115; ++i) reply += static_cast<char>('a' + i % 26);
    reply += "|TAIL";
    enum Meddling { kOwnStalePieces, kDeletedMidway, kHeldMidway, kFolderIsAFile };
    struct Row {
        const char* name;
        Meddling meddling;
        bool arrives;  // the reply's status, and the whole reply in the file; else 0 and no file
    } rows[] = {
        {"a stale piece under this process's name", kOwnStalePieces, true},
        {"the piece deleted midway", kDeletedMidway, true},
        {"a reader holding the piece for 600 ms", kHeldMidway, true},
        {"a folder that cannot be made", kFolderIsAFile, false},
    };
    const ReplyFolder out{dir + L"out\\", L"reply.txt"};
    const std::string replyJson = "\"" + reply + "\"";
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.name);
        vexatest::RemoveTree(out.folder);
        ASSERT_TRUE(CHttpClient::EnsureDirectory(dir + L"out"));
        for (const wchar_t* piece : {L"reply.txt.4194303-1.part", L"other.txt.4194303-7.part"})
            ASSERT_TRUE(WriteFile(out.folder + piece, "a torn piece of a dead process"));
        ASSERT_TRUE(WriteFile(out.folder + L"keep.txt", "a whole file of another name"));
        std::wstring target = out.folder + out.name;
        if (r.meddling == kFolderIsAFile) {
            ASSERT_TRUE(WriteFile(out.folder + L"blocker", "a file where the folder should be"));
            target = out.folder + L"blocker\\" + out.name;
        } else {
            ASSERT_TRUE(WriteFile(target, "the reply of an earlier request"));
        }
        if (r.meddling == kOwnStalePieces) {
            ASSERT_TRUE(out.LeaveOwnStalePieces("STALE|"));
        }
        const bool midway = r.meddling == kDeletedMidway || r.meddling == kHeldMidway;
        // A reply given a byte at a time, for the meddling to come between.
        const std::string path = "/reply" + std::to_string(i);
        ASSERT_TRUE(svc.Script(R"({"path": ")" + path + R"(", "body": )" + replyJson +
                               (midway ? R"(, "drip": {"every_ms": 20}})" : "}")))
            << svc.Error();

        struct Result {
            int status = -1;
            std::string body;
        };
        auto result = std::make_shared<Result>();
        const std::string url = svc.HttpsUrl(path);
        HANDLE request = StartOwnedWork([result, url, target] {
            CHttpClient client;
            if (client.Init(nullptr))
                result->status = client.Request(url, HTTP_REQUEST_GET, result->body, nullptr, target);
        });
        ASSERT_NE(nullptr, request);
        if (midway) {
            std::wstring piece;
            // The reply's head has gone out, and its copy is under way.
            auto headSent = [&] {
                for (const Json::Value& e : svc.Journal()) {
                    if (e["path"].asString() == path && e["sent"].asInt() >= 5) return true;
                }
                return false;
            };
            ASSERT_TRUE(vexatest::PumpUntil([&] { return headSent() && out.FindOwnPiece(piece); }))
                << "no piece of the reply was written";
            EXPECT_FALSE(Exists(target)) << "the file's name is there while its reply comes";
            if (r.meddling == kDeletedMidway) {
                DeleteFileW(piece.c_str());
            } else {
                HANDLE reader = CreateFileW(piece.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
                Sleep(600);
                if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
            }
        }
        DWORD took = 0;
        ASSERT_TRUE(Ended(request, vexatest::kMustHappenMs, took)) << "the request did not end";

        std::vector<std::wstring> expected{L"keep.txt"};
        if (r.arrives) {
            EXPECT_EQ(200, result->status);
            EXPECT_EQ(reply, result->body);
            const std::string saved = vexatest::ReadFileBytes(target);
            EXPECT_EQ(reply, saved) << "the file holds " << saved.size() << " bytes of " << reply.size();
            expected.push_back(out.name);
        } else {
            EXPECT_EQ(0, result->status);
            EXPECT_NE(reply, result->body) << "a failure's text passed for the reply";
            EXPECT_FALSE(Exists(target));
            expected.insert(expected.begin(), L"blocker");
            // Its folder never came to be: the dead ones' pieces beside it are not its own.
            expected.insert(expected.end(), {L"other.txt.4194303-7.part", L"reply.txt.4194303-1.part"});
        }
        EXPECT_EQ(expected, vexatest::FolderNames(out.folder)) << "pieces must go, a whole file of another name stays";
        EXPECT_EQ("a whole file of another name", vexatest::ReadFileBytes(out.folder + L"keep.txt"));
    }
}

struct Progress {
    int calls = 0;
    int64_t lastTotal = 0;
    int64_t lastNow = 0;
    bool allow = true;
};

bool OnProgress(void* user, int64_t total, int64_t now, double speed)
{
    Progress* p = static_cast<Progress*>(user);
    ++p->calls;
    p->lastTotal = total;
    p->lastNow = now;
    return p->allow;
}

TEST_F(HttpTransportTest, Downloads)
{
    // Data made here, served from disk by the service.
    std::string data(300 * 1024, '\0');
    std::mt19937 random(7);
    for (char& ch : data) ch = static_cast<char>(random());
    const std::wstring source = dir + L"source.bin";
    ASSERT_TRUE(WriteFile(source, data));
    const std::string sourceJson = "\"" + TestService::UnixPath(source) + "\"";
    ASSERT_TRUE(svc.Script(R"({"path": "/flag.png", "redirect": "/files/flag.png"})"));
    ASSERT_TRUE(svc.Script(R"({"path": "/files/flag.png", "body_file": )" + sourceJson + "}"));
    ASSERT_TRUE(svc.Script(R"({"path": "/gone.png", "status": 404, "body": "no such image"})"));

    struct Case {
        const char* name;
        const char* path;
        bool withProgress;
        bool allow;
        bool ok;
    } cases[] = {
        {"302 to a file", "/flag.png", false, true, true},
        {"with progress reports", "/flag.png", true, true, true},
        {"404", "/gone.png", false, true, false},
        {"404 with progress reports", "/gone.png", true, true, false},
        {"aborted by the callback", "/flag.png", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case makes the folders; later ones find an old file in place.
        const std::wstring target = dir + L"cache\\flags\\image.png";
        if (Exists(dir + L"cache\\flags")) {
            ASSERT_TRUE(WriteFile(target, "stale"));
        }
        Progress progress;
        progress.allow = c.allow;
        CHttpClient client;
        EXPECT_EQ(c.ok, client.DownloadFile(&progress, svc.HttpsUrl(c.path).c_str(), target,
                                            c.withProgress ? &OnProgress : nullptr));
        std::string saved;
        EXPECT_EQ(c.ok, ReadFile(target, saved));
        if (c.ok) {
            EXPECT_TRUE(saved == data) << "downloaded " << saved.size() << " bytes";
        }
        if (c.withProgress) {
            EXPECT_GT(progress.calls, 0);
        }
        if (c.ok && c.withProgress) {
            EXPECT_EQ(static_cast<int64_t>(data.size()), progress.lastTotal);
            EXPECT_EQ(static_cast<int64_t>(data.size()), progress.lastNow);
        }
        DeleteFileW(target.c_str());
    }
    CHttpClient client;
    EXPECT_FALSE(client.DownloadFile(nullptr, "", dir + L"x.png", nullptr));
    EXPECT_FALSE(client.DownloadFile(nullptr, nullptr, dir + L"x.png", nullptr));
}

// A host that holds a download (drips a byte every half second, stalls
// before or in the middle of its reply) ends it at the download's bound, one
// that drops or refuses it at once; none leaves a file, not even the one that
// was there before.
TEST_F(HttpTransportTest, DownloadFromAHostThatHoldsItEndsWithinItsBoundAndLeavesNoFile)
{
    const std::string body(4096, 'G');
    ASSERT_TRUE(svc.Script(R"({"path": "/drip.png", "body": ")" + body + R"(", "drip": {"every_ms": 500}})"));
    ASSERT_TRUE(svc.Script(R"({"path": "/stall.png", "body": ")" + body + R"(", "stall_ms": 120000})"));
    // Headers and a first piece, then a minute of silence.
    ASSERT_TRUE(svc.Script(
        R"({"path": "/slow.png", "body_b64": "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "partial": {"send": 8, "stall_ms": 60000}})"));
    ASSERT_TRUE(svc.Script(R"({"path": "/drop.png", "drop": true})"));
    // Time for the download's own end on an idle machine: a connection's
    // set-up on loopback and the cleaning up after it.
    const DWORD kMarginMs = 2000;
    struct Case {
        const char* name;
        std::string url;
        bool held;  // the host holds the download: the bound ends it
    } cases[] = {
        {"a byte every half second", svc.HttpsUrl("/drip.png"), true},
        {"nothing after the request", svc.HttpsUrl("/stall.png"), true},
        {"a first piece, then silence", svc.HttpUrl("/slow.png"), true},
        {"the connection dropped", svc.HttpsUrl("/drop.png"), false},
        {"nothing listens", "https://127.0.0.1:1/refused.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring target = dir + L"cache\\image.png";
        ASSERT_TRUE(CHttpClient::EnsureDirectory(dir + L"cache"));
        ASSERT_TRUE(WriteFile(target, "the image of an earlier download"));
        auto ok = std::make_shared<bool>(true);
        const std::string url = c.url;
        DWORD took = 0;
        const DWORD bound = vexatest::TimerBound(kDownloadTimeoutMs, kMarginMs);
        ASSERT_TRUE(EndsOnItsOwn(
            [ok, url, target] {
                CHttpClient client;
                *ok = client.DownloadFile(nullptr, url.c_str(), target, nullptr);
            },
            bound, took))
            << "the download of " << c.name << " did not end within " << took << " ms (bound " << bound << " ms)";
        std::printf("%s: ended after %u ms (bound %u ms)\n", c.name, unsigned(took), unsigned(bound));
        EXPECT_FALSE(*ok);
        EXPECT_LT(took, bound);
        if (c.held) {
            EXPECT_GE(took + 100, static_cast<DWORD>(kDownloadTimeoutMs)) << "cut before its time";
        }
        EXPECT_FALSE(Exists(target));
        EXPECT_EQ(std::vector<std::wstring>{}, vexatest::FolderNames(dir + L"cache")) << "a piece of it was left";
    }

    // No time left: no transfer at all.
    svc.Journal(true);
    ASSERT_TRUE(svc.Script(R"({"path": "/ok.png", "body": "png"})"));
    const std::wstring target = dir + L"cache\\ok.png";
    CHttpClient client;
    EXPECT_FALSE(client.DownloadFile(nullptr, svc.HttpsUrl("/ok.png").c_str(), target, nullptr, 0));
    EXPECT_FALSE(Exists(target));
    EXPECT_EQ(0u, svc.Journal().size());
    // Within its time the same download comes.
    EXPECT_TRUE(client.DownloadFile(nullptr, svc.HttpsUrl("/ok.png").c_str(), target, nullptr));
    EXPECT_TRUE(Exists(target));
}

// Files fetched side by side: hosts that drip, stall or stop in the middle
// hold only their own files, all of them together no longer than one
// download's bound, while the files of hosts that answer come whole, the
// last one too; a failed or held file leaves nothing, not even what was there
// or a piece of it. The downloads have one end, their common one: a held
// file is given up there, whatever the host does, and one host holds its
// file until they have ended.
TEST_F(HttpTransportTest, FilesFetchedSideBySideCostAHoldingHostOnlyItsOwn)
{
    const std::string body(4096, 'H');
    ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/held.png", "hold": "held", "body": "too late"})"));
    ASSERT_TRUE(svc.Script(R"({"path": "/drip1.png", "body": ")" + body + R"(", "drip": {"every_ms": 500}})"));
    ASSERT_TRUE(svc.Script(R"({"path": "/drip2.png", "body": ")" + body + R"(", "drip": {"every_ms": 500}})"));
    ASSERT_TRUE(svc.Script(R"({"path": "/stall.png", "body": ")" + body + R"(", "stall_ms": 120000})"));
    ASSERT_TRUE(svc.Script(
        R"({"path": "/slow.png", "body_b64": "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "partial": {"send": 8, "stall_ms": 60000}})"));
    ASSERT_TRUE(svc.Script(R"({"path": "/fast1.png", "body": "first fast image"})"));
    ASSERT_TRUE(svc.Script(R"({"path": "/moved.png", "redirect": "/fast2.png"})"));
    ASSERT_TRUE(svc.Script(R"({"path": "/fast2.png", "body": "second fast image"})"));
    ASSERT_TRUE(svc.Script(R"({"path": "/gone.png", "status": 404, "body": "no such image"})"));
    ASSERT_TRUE(svc.Script(R"({"path": "/fast3.png", "body": "third fast image"})"));
    // Time for the downloads' own end on an idle machine.
    const DWORD kMarginMs = 2000;
    struct Row {
        const char* name;
        std::string url;
        const char* file;
        const char* arrives;  // the file's text afterwards; null: no file
        const char* path;     // what the service sees asked for once; null: nothing
    } rows[] = {
        {"a byte every half second, first", svc.HttpsUrl("/drip1.png"), "drip1.png", nullptr, "/drip1.png"},
        {"nothing after the request", svc.HttpsUrl("/stall.png"), "stall.png", nullptr, "/stall.png"},
        {"a fast host", svc.HttpsUrl("/fast1.png"), "fast1.png", "first fast image", "/fast1.png"},
        {"a first piece, then silence", svc.HttpUrl("/slow.png"), "slow.png", nullptr, "/slow.png"},
        {"a redirect to a fast host", svc.HttpUrl("/moved.png"), "moved.png", "second fast image", "/fast2.png"},
        {"a byte every half second, again", svc.HttpUrl("/drip2.png"), "drip2.png", nullptr, "/drip2.png"},
        {"held until the downloads ended", svc.HttpsUrl("/held.png"), "held.png", nullptr, "/held.png"},
        {"404", svc.HttpsUrl("/gone.png"), "gone.png", nullptr, "/gone.png"},
        {"nothing listens", "https://127.0.0.1:1/refused.png", "refused.png", nullptr, nullptr},
        {"no URL", "", "none.png", nullptr, nullptr},
        {"a fast host, last", svc.HttpsUrl("/fast3.png"), "fast3.png", "third fast image", "/fast3.png"},
    };
    ASSERT_TRUE(CHttpClient::EnsureDirectory(dir + L"cache"));
    auto jobs = std::make_shared<std::vector<DownloadJob>>();
    for (const Row& r : rows) {
        const std::string file = r.file;
        jobs->push_back(DownloadJob{r.url, dir + L"cache\\" + std::wstring(file.begin(), file.end()), true});
        ASSERT_TRUE(WriteFile(jobs->back().path, "the image of an earlier download"));
    }

    DWORD took = 0;
    const DWORD bound = vexatest::TimerBound(kDownloadTimeoutMs, kMarginMs);
    ASSERT_TRUE(EndsOnItsOwn(
        [jobs] {
            CHttpClient client;
            client.DownloadFiles(*jobs);
        },
        bound, took))
        << "the downloads side by side did not end within " << took << " ms (bound " << bound << " ms)";
    std::printf("the downloads side by side ended after %u ms (bound %u ms)\n", unsigned(took), unsigned(bound));
    EXPECT_EQ(1, ArrivedAtHold(svc, "held"));
    ASSERT_TRUE(ReleaseHold(svc, "held"));
    EXPECT_LT(took, bound) << "the held files took more than one download's bound together";
    EXPECT_GE(took + 100, static_cast<DWORD>(kDownloadTimeoutMs)) << "cut before its time";
    std::vector<std::wstring> arrived;
    for (const Row& r : rows) {
        if (r.arrives) arrived.push_back(std::wstring(r.file, r.file + std::strlen(r.file)));
    }
    std::sort(arrived.begin(), arrived.end());
    EXPECT_EQ(arrived, vexatest::FolderNames(dir + L"cache")) << "a late or failed file left a piece";
    for (size_t i = 0; i < jobs->size(); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.arrives != nullptr, (*jobs)[i].done);
        std::string saved;
        EXPECT_EQ(r.arrives != nullptr, ReadFile((*jobs)[i].path, saved));
        if (r.arrives) {
            EXPECT_EQ(r.arrives, saved);
        }
        if (r.path) {
            int asked = 0;
            for (const Json::Value& e : svc.Journal()) asked += e["path"].asString() == r.path;
            EXPECT_EQ(1, asked) << "requests of " << r.path;
        }
    }

    // No time left: no transfer at all, and still no file left over.
    svc.Journal(true);
    for (DownloadJob& job : *jobs) ASSERT_TRUE(WriteFile(job.path, "old"));
    CHttpClient client;
    client.DownloadFiles(*jobs, 0);
    for (const DownloadJob& job : *jobs) {
        EXPECT_FALSE(job.done);
        EXPECT_FALSE(Exists(job.path));
    }
    EXPECT_EQ(0u, svc.Journal().size());
}

// A download is written beside its file and becomes it only once whole:
// while it runs the name is missing (the file that was there is gone), a
// good one then holds every byte, and one that fails, is cut short, is
// refused or comes late leaves neither the file nor a piece of it. Pieces
// another process left (a client killed in the middle of its downloads)
// are never taken for a file, and the next download into their folder
// clears them away; whole files of other names stay.
TEST_F(HttpTransportTest, ADownloadBecomesItsFileOnlyOnceWhole)
{
    const std::string body(3000, 'W');
    enum Way { kAlone, kInAList };
    struct Row {
        const char* name;
        Way way;
        std::string reply;  // the held host's answer once let go; empty: nothing listens
        bool late;          // let go only after the download has ended
        bool arrives;
    } rows[] = {
        {"a whole file, alone", kAlone, R"("body": ")" + body + "\"", false, true},
        {"a whole file, in a list", kInAList, R"("body": ")" + body + "\"", false, true},
        {"404, alone", kAlone, R"("status": 404, "body": "no such image")", false, false},
        {"404, in a list", kInAList, R"("status": 404, "body": "no such image")", false, false},
        {"cut short, alone", kAlone, R"("body": ")" + body + R"(", "partial": {"send": 1000})", false, false},
        {"cut short, in a list", kInAList, R"("body": ")" + body + R"(", "partial": {"send": 1000})", false, false},
        {"late, alone", kAlone, R"("body": ")" + body + "\"", true, false},
        {"late, in a list", kInAList, R"("body": ")" + body + "\"", true, false},
        {"nothing listens, alone", kAlone, "", false, false},
        {"nothing listens, in a list", kInAList, "", false, false},
    };
    // A late download's bound; the others have all the time a test may
    // wait, so that only the host's answer ends them.
    const long kLateBoundMs = 1000;
    const long kNoBoundMs = 600000;
    const std::wstring cache = dir + L"cache\\";
    ASSERT_TRUE(CHttpClient::EnsureDirectory(dir + L"cache"));
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.name);
        for (const std::wstring& name : vexatest::FolderNames(cache)) DeleteFileW((cache + name).c_str());
        for (const wchar_t* piece : kStalePieces) ASSERT_TRUE(WriteFile(cache + piece, "a torn piece"));
        ASSERT_TRUE(WriteFile(cache + L"keep.png", "a whole flag of another line"));
        ASSERT_TRUE(WriteFile(cache + L"image.png", "the image of an earlier download"));
        const std::string hold = "row" + std::to_string(i);
        std::string url = "https://127.0.0.1:1/image.png";
        if (!r.reply.empty()) {
            const std::string path = "/" + hold + "/image.png";
            ASSERT_TRUE(
                vexatest::ApiScript(svc, R"({"path": ")" + path + R"(", "hold": ")" + hold + "\", " + r.reply + "}"));
            url = svc.HttpsUrl(path);
        }

        auto ok = std::make_shared<bool>(!r.arrives);
        const std::wstring target = cache + L"image.png";
        const long bound = r.late ? kLateBoundMs : kNoBoundMs;
        const Way way = r.way;
        HANDLE download = StartOwnedWork([ok, url, target, bound, way] {
            CHttpClient client;
            if (way == kAlone) {
                *ok = client.DownloadFile(nullptr, url.c_str(), target, nullptr, bound);
            } else {
                std::vector<DownloadJob> jobs{DownloadJob{url, target, false}};
                client.DownloadFiles(jobs, bound);
                *ok = jobs[0].done;
            }
        });
        ASSERT_NE(nullptr, download);
        if (!r.reply.empty()) {
            ASSERT_TRUE(vexatest::PumpUntil([&] { return ArrivedAtHold(svc, hold) > 0; }))
                << "the download never asked for its file";
            EXPECT_FALSE(Exists(target)) << "the file's name is there while its download runs";
            if (!r.late) {
                ASSERT_TRUE(ReleaseHold(svc, hold));
            }
        }
        DWORD took = 0;
        ASSERT_TRUE(Ended(download, vexatest::kMustHappenMs, took)) << "the download did not end";
        if (r.late) {
            ASSERT_TRUE(ReleaseHold(svc, hold));
        }

        EXPECT_EQ(r.arrives, *ok);
        std::vector<std::wstring> expected{L"keep.png"};
        if (r.arrives) expected.insert(expected.begin(), L"image.png");
        EXPECT_EQ(expected, vexatest::FolderNames(cache)) << "pieces must go, a whole file of another name stays";
        EXPECT_EQ("a whole flag of another line", vexatest::ReadFileBytes(cache + L"keep.png"));
        if (r.arrives) {
            const std::string saved = vexatest::ReadFileBytes(target);
            EXPECT_TRUE(saved == body) << "the file holds " << saved.size() << " bytes of " << body.size();
        }
    }
}

// Two lists fetching one flag at once (two sign-ins, each on its own
// thread): each download writes a piece of its own, both come whole, and
// the name holds one whole file afterwards, no piece beside it.
TEST_F(HttpTransportTest, TwoDownloadsOfOneNameAtOnceLeaveOneWholeFile)
{
    const std::string body(3000, 'T');
    ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/both.png", "hold": "both", "body": ")" + body + "\"}"));
    const std::wstring target = dir + L"cache\\both.png";
    const std::string url = svc.HttpsUrl("/both.png");
    std::shared_ptr<bool> done[2] = {std::make_shared<bool>(false), std::make_shared<bool>(false)};
    HANDLE threads[2] = {};
    for (int i = 0; i < 2; ++i) {
        std::shared_ptr<bool> result = done[i];
        threads[i] = StartOwnedWork([result, url, target] {
            CHttpClient client;
            std::vector<DownloadJob> jobs{DownloadJob{url, target, false}};
            client.DownloadFiles(jobs, 600000);
            *result = jobs[0].done;
        });
        ASSERT_NE(nullptr, threads[i]);
    }
    // Both transfers run before either ends.
    ASSERT_TRUE(vexatest::PumpUntilOr([&] { return ArrivedAtHold(svc, "both") == 2; },
                                      [&] {
                                          return WaitForSingleObject(threads[0], 0) == WAIT_OBJECT_0 ||
                                                 WaitForSingleObject(threads[1], 0) == WAIT_OBJECT_0;
                                      }))
        << "both downloads never ran at once: " << ArrivedAtHold(svc, "both") << " asked for the file";
    EXPECT_FALSE(Exists(target)) << "the file's name is there while its downloads run";
    ASSERT_TRUE(ReleaseHold(svc, "both"));
    for (HANDLE thread : threads) {
        DWORD took = 0;
        ASSERT_TRUE(Ended(thread, vexatest::kMustHappenMs, took)) << "a download did not end";
    }
    EXPECT_TRUE(*done[0]);
    EXPECT_TRUE(*done[1]);
    const std::string saved = vexatest::ReadFileBytes(target);
    EXPECT_TRUE(saved == body) << "the file holds " << saved.size() << " bytes of " << body.size();
    EXPECT_EQ(std::vector<std::wstring>{L"both.png"}, vexatest::FolderNames(dir + L"cache"));
}

// The files a stopped worker was fetching are given up at once, long before
// their own bound.
struct StoppedDownloads {
    std::vector<DownloadJob> jobs;
    volatile LONG ended = 0;
};

void DownloadOnWorker(void* param)
{
    auto* run = static_cast<StoppedDownloads*>(param);
    CHttpClient client;
    // Far longer than any wait of the test: only the stop can end it early.
    client.DownloadFiles(run->jobs, 600000);
    InterlockedIncrement(&run->ended);
}

TEST_F(HttpTransportTest, AStoppedWorkerGivesUpItsFilesAtOnce)
{
    const std::string body(4096, 'S');
    ASSERT_TRUE(svc.Script(R"({"path": "/drip.png", "body": ")" + body + R"(", "drip": {"every_ms": 500}})"));
    ASSERT_TRUE(svc.Script(R"({"path": "/stall.png", "body": ")" + body + R"(", "stall_ms": 120000})"));
    // Left to the worker should it never end.
    StoppedDownloads& run = *new StoppedDownloads;
    for (const char* name : {"drip.png", "stall.png"}) {
        const std::string file = name;
        run.jobs.push_back(
            DownloadJob{svc.HttpsUrl("/" + file), dir + L"cache\\" + std::wstring(file.begin(), file.end()), false});
    }
    CWindowMultiThreadManager workers;
    ASSERT_NE(0u, workers.StartThread(&DownloadOnWorker, static_cast<void*>(&run)));
    auto arrived = [&] {
        size_t count = 0;
        for (const Json::Value& e : svc.Journal()) {
            const std::string path = e["path"].asString();
            count += path == "/drip.png" || path == "/stall.png";
        }
        return count == run.jobs.size();
    };
    ASSERT_TRUE(vexatest::PumpUntil(arrived)) << "the downloads were never asked for";

    const ULONGLONG stopped = GetTickCount64();
    workers.TerminateAll();
    ASSERT_TRUE(workers.WaitForStoppedThreads(vexatest::MustHappenBound()))
        << "the stopped worker's downloads did not end";
    const ULONGLONG took = GetTickCount64() - stopped;
    std::printf("the stopped worker ended %u ms after the stop\n", unsigned(took));
    EXPECT_LT(took, vexatest::ScaledBound(2000)) << "the stop did not end the downloads at once";
    EXPECT_EQ(1, run.ended);
    for (const DownloadJob& job : run.jobs) {
        EXPECT_FALSE(job.done);
        EXPECT_FALSE(Exists(job.path));
    }
    EXPECT_EQ(std::vector<std::wstring>{}, vexatest::FolderNames(dir + L"cache")) << "a stopped file left a piece";
    delete &run;
}

TEST_F(HttpTransportTest, ProbeViaProxy)
{
    const std::string target = "https://probe-target.example";
    struct Case {
        const char* name;
        const char* proxyMode;
        std::string proxy;
        std::string target;
        int result;
        bool reachesProxy;
    } cases[] = {
        {"tunnel works", R"({"mode": "accept"})", svc.ProxyUrl(), target, 0, true},
        {"proxy refuses", R"({"mode": "refuse", "status": 503})", svc.ProxyUrl(), target, 56 /*CURLE_RECV_ERROR*/,
         true},
        {"nothing listens", R"({"mode": "accept"})", "http://127.0.0.1:1", target, 7, false},
        {"no proxy", R"({"mode": "accept"})", "", target, 0, false},
        {"no target", R"({"mode": "accept"})", svc.ProxyUrl(), "", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(svc.SetProxy(c.proxyMode)) << svc.Error();
        CHttpClient client;
        EXPECT_EQ(c.result, client.ProbeViaProxy(c.proxy, c.target));
        Json::Value journal = svc.Journal(true);
        // Only the tunnel request: nothing is sent through the tunnel.
        ASSERT_EQ(c.reachesProxy ? 1u : 0u, journal.size());
        if (c.reachesProxy) {
            EXPECT_EQ("proxy", journal[0]["kind"].asString());
            EXPECT_EQ("CONNECT", journal[0]["method"].asString());
            EXPECT_EQ("probe-target.example:443", journal[0]["target"].asString());
        }
    }
}

TEST_F(HttpTransportTest, ProbeThroughAStalledProxyTimesOut)
{
    ASSERT_TRUE(svc.SetProxy(R"({"mode": "stall", "stall_ms": 60000})")) << svc.Error();
    CHttpClient client;
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(28 /*CURLE_OPERATION_TIMEDOUT*/, client.ProbeViaProxy(svc.ProxyUrl(), "https://probe-target.example"));
    const ULONGLONG elapsed = GetTickCount64() - start;
    EXPECT_GE(elapsed, 9000u);
    // The probe's own limit is fixed: only the slack around it grows with the load.
    EXPECT_LT(elapsed, vexatest::TimerBound(kProbeTimeoutSeconds * 1000, 5000)) << "the probe outlived its limit";
}

// One HTTPS request on a worker thread, as the client's workers make them.
struct HttpsWorkerJob {
    std::string url;
    volatile LONG ok = 0;
};

void HttpsWorker(void* param)
{
    auto* job = static_cast<HttpsWorkerJob*>(param);
    CHttpClient client;
    std::string body;
    if (client.Init(nullptr) && client.Request(job->url, HTTP_REQUEST_GET, body, nullptr, L"") == 200)
        InterlockedIncrement(&job->ok);
}

// OpenSSL is linked statically and never hears of a thread's end: each
// worker that made a TLS connection used to leave its random generators
// and error queue behind (connect cycles grew by kilobytes each).
TEST_F(HttpTransportTest, EndedWorkersLeaveNoTlsStateBehind)
{
    ASSERT_TRUE(svc.Script(R"({"path": "/tls", "body": "ok"})"));
    HttpsWorkerJob job;
    job.url = svc.HttpsUrl("/tls");
    CWindowMultiThreadManager workers;
    auto run = [&](int count) {
        for (int i = 0; i < count; ++i) {
            if (workers.StartThread(&HttpsWorker, static_cast<void*>(&job)) == 0 ||
                !vexatest::PumpUntil([] { return WaitForWorkerThreads(0); }))
                return false;
        }
        return true;
    };
    // First-use allocations (libcurl's and OpenSSL's global tables) come first.
    ASSERT_TRUE(run(10));
    const size_t before = vexatest::CommittedPrivateBytes();
    const int kWorkers = 150;
    ASSERT_TRUE(run(kWorkers));
    EXPECT_EQ(10 + kWorkers, job.ok);
    // About 4 KiB a worker before; now nothing but the heap's own slack. A
    // worker counts as ended before its thread is gone, and the system frees
    // the last threads' stacks a moment later (longer on a loaded machine).
    size_t after = 0;
    vexatest::PumpUntil(
        [&] {
            after = vexatest::CommittedPrivateBytes();
            return after < before + 150 * 1024;
        },
        10000);
    EXPECT_LT(after, before + 150 * 1024)
        << "grew by " << (after - before) / 1024 << " KiB over " << kWorkers << " workers";
}

}  // namespace
