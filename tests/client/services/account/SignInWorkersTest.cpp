// The three sign-in workers against the test service: the request as the
// service decrypted it, the records a sign-in fills, the advertisement image,
// every failure posted with code 0, and the late answer of a sign-in that
// another one from the same signed-out state overtook.
#include "client/services/account/SignInWorkers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

#include "tests/client/services/api/ApiWorkerFixture.h"
#include "tests/client/services/account/SignInSettings.h"
#include "client/services/account/NodeList.h"
#include "client/services/account/SignInResults.h"
#include "client/services/system/SystemInfo.h"
#include "client/services/common/TextUtil.h"

namespace {

using signintest::SignInSettings;
using workertest::ApiWorkerTest;
using workertest::Compact;
using workertest::Exists;
using workertest::ParseJson;
using workertest::ReadFileBytes;

// The expected body in RequestOfEachWorker is compared as text, so values that vary by machine,
// such as the product name, get the JSON library's own quoting and escaping here instead of plain
// quotation marks.
std::string Quoted(const std::string& text)
{
    return Json::valueToQuotedString(text.c_str());
}

// Ties each worker to the window it reports to, its two handler names and its failure prefix, so
// that the tables below need to name only the worker. The windows, the service and RunWorker come
// from the base fixture.
class SignInWorkersTest : public ApiWorkerTest {
protected:
    // kAuto alone reports to the main window; the other two report to the login window.
    enum Worker { kAuto, kAutoForLogin, kLogin };

    // Runs one worker on the window it reports to and returns its one post.
    bool Run(Worker worker, vexatest::PortPost& post)
    {
        // The post is read only after RunWorker succeeded, since back() on an empty list is
        // undefined. On false the caller's post keeps its earlier content, which is why callers
        // assert the result before looking at it.
        bool ok = false;
        if (worker == kAuto) {
            ok = RunWorker(*mainWnd, &AutoLoginWorker, SignInParam(SignInGeneration()));
            if (ok) post = mainWnd->posts.back();
        } else {
            // The generation is read at each start and not kept between runs, because a successful
            // sign-in moves it on and a worker started with an old one counts as overtaken.
            ok = RunWorker(*loginWnd, worker == kLogin ? &LoginWorker : &AutoLoginWorkerForLogin,
                           SignInParam(SignInGeneration()));
            if (ok) post = loginWnd->posts.back();
        }
        return ok;
    }

    // The handler depends on the window: both login window workers share one pair of names.
    static const char* OkHandler(Worker w) { return w == kAuto ? "OnAutoLoginOk" : "CloseWithOk"; }
    static const char* FailHandler(Worker w) { return w == kAuto ? "OnAutoLoginFailed" : "OnLoginFailed"; }
    // The prefix divides the workers differently from the handlers: kAutoForLogin reports to the
    // login window, yet its text speaks of an automatic sign-in like kAuto's.
    static std::wstring Prefix(Worker w) { return w == kLogin ? L"登录失败：" : L"自动登录失败："; }

    // Built anew with the fixture for each test, so every test starts with none of the four
    // registry values and puts the machine's own back when the fixture is destroyed.
    SignInSettings settings;
};

// Compares the whole decrypted body as one string. A member that is missing, added, renamed or
// moved fails the test, not just a wrong value.
TEST_F(SignInWorkersTest, RequestOfEachWorker)
{
    // This one user decides the last two rows: alice with her password is let in, while the empty
    // name and password of the last row match nobody.
    ASSERT_TRUE(vexatest::ApiSetup(svc, R"({"users": [{"userName": "alice", "password": "s3cret"}]})"));
    int major = 0, minor = 0;
    GetOsVersion(major, minor);
    // The fragments follow the alphabetical order of the member names, in which the body is
    // expected. The version is one string of both numbers: major 10 and minor 0 give "10.0".
    const std::string os = "\"osLang\":\"zh-CN\",\"osName\":\"win\",\"osVersion\":" +
                           Quoted(std::to_string(major) + "." + std::to_string(minor));
    const std::string phone = ",\"phoneModel\":" + Quoted(WideToUtf8(GetOsProductName()));
    const std::string device = "\"deviceId\":" + Quoted(GetDeviceId());
    // A null input means that the registry value is deleted or the clipboard emptied, so each row
    // states its complete starting state.
    struct Case {
        const char* name;
        Worker worker;
        const wchar_t* setup;
        const char* clipboard;
        const wchar_t* account;
        const wchar_t* password;
        std::string passwordMember;  // between "osVersion" and "phoneModel"
        std::string after_t;         // members after "t"
        bool ok;
        const wchar_t* failure;
    } cases[] = {
        {"device sign-in, no code", kAuto, nullptr, nullptr, nullptr, nullptr, "", ",\"type\":1", true, L""},
        {"device sign-in for the login window, code from setup", kAutoForLogin, L"pkg_AB12cd.exe", nullptr, nullptr,
         nullptr, "", ",\"type\":1", true, L""},
        {"account sign-in, code from the clipboard", kLogin, L"pkg_AB12cd.exe", "xx*#*Q7 z#*#yy", L"alice", L"s3cret",
         ",\"password\":\"s3cret\"", ",\"type\":2,\"userName\":\"alice\"", true, L""},
        {"account sign-in, nothing stored", kLogin, nullptr, nullptr, nullptr, nullptr, ",\"password\":\"\"",
         ",\"type\":2,\"userName\":\"\"", false, L"登录失败：账号或密码错误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All inputs are set again in every row, the null ones too. Otherwise the account stored
        // for the third row would still be there in the fourth, which needs nothing stored.
        ASSERT_TRUE(SignInSettings::Set(L"setup", c.setup));
        ASSERT_TRUE(SignInSettings::Set(L"account", c.account));
        ASSERT_TRUE(SignInSettings::Set(L"pwd", c.password));
        // The zero is added by hand because the string made from the literal stops before it, and
        // SetClipboardBytes stores exactly the bytes it is given.
        ASSERT_TRUE(c.clipboard ? settings.SetClipboardBytes(std::string(c.clipboard) + '\0')
                                : settings.ClearClipboard());
        // The rows share one service, and exactly one request is expected below, so the requests
        // of earlier rows must not be counted.
        vexatest::ApiJournal(svc, true);
        // The worker takes its time somewhere between the two readings, so the test accepts the
        // closed range and a second that ticks over during the run does no harm.
        const long long before = time(nullptr);
        vexatest::PortPost post;
        ASSERT_TRUE(Run(c.worker, post));
        const long long after = time(nullptr);

        Json::Value sent = RequestsTo("/v1/user");
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ("POST", sent[0]["method"].asString());
        const std::string t = sent[0]["data"]["t"].asString();
        // The digit check alone would pass an empty string, and stoll would throw on one.
        ASSERT_FALSE(t.empty());
        EXPECT_EQ(std::string::npos, t.find_first_not_of("0123456789")) << t;
        EXPECT_GE(std::stoll(t), before);
        EXPECT_LE(std::stoll(t), after);
        // The clipboard wins over the setup name: the third row has both and expects "Q7 z", the
        // text between the two markers, with its space kept. From "pkg_AB12cd.exe" the code is
        // AB12cd. With neither, the member is left out altogether, not sent empty.
        std::string invite;
        if (c.clipboard) {
            invite = "\"inviteCode\":\"Q7 z\",";
        } else if (c.setup) {
            invite = "\"inviteCode\":\"AB12cd\",";
        }
        // The time cannot be known beforehand, so it is copied from the request, after its form
        // and range were checked above. The line feed at the end belongs to the serialized text.
        const std::string expected =
            "{" + device + "," + invite + os + c.passwordMember + phone + ",\"t\":\"" + t + "\"" + c.after_t + "}\n";
        EXPECT_EQ(expected, sent[0]["data_text"].asString());

        EXPECT_EQ(c.ok ? OkHandler(c.worker) : FailHandler(c.worker), post.handler);
        // Code 0 comes with success and failure alike, so only the handler and the text tell them
        // apart.
        EXPECT_EQ(0, post.code);
        EXPECT_EQ(c.failure, post.text);
    }
}

// First a sign-in with every field set by the service, then scripted answers whose members have
// unusual types.
TEST_F(SignInWorkersTest, SuccessFillsTheSignedInUser)
{
    // The guest is tied to this machine's device id, which is what a device sign-in sends, so the
    // worker finds this user without any stored account.
    ASSERT_TRUE(vexatest::ApiSetup(
        svc, "{\"users\": [{\"guestDevice\": \"" + GetDeviceId() +
                 R"(", "userNumber": "U123456", "userType": "vip", "email": "g@vexa.test", "password": "pw",
      "expire": "30", "dueTime": "2030-01-02 03:04:05", "createdAt": "2024-02-03 04:05:06",
      "inviteCode": "INV9"}]})"));
    // The records are filled before the result is posted: the handler finds them.
    UserInfo atPost;
    // The hook copies the records while the post is being delivered. A worker that posted first
    // and filled them later would leave atPost empty, though a copy taken after Run could still
    // look right.
    mainWnd->onPost = [&](const vexatest::PortPost&) { atPost = CopyUserInfo(); };
    // The copied function refers to the same atPost, so the login window runs further down fill it
    // too.
    loginWnd->onPost = mainWnd->onPost;
    vexatest::PortPost post;
    ASSERT_TRUE(Run(kAuto, post));
    ASSERT_EQ("OnAutoLoginOk", post.handler);
    EXPECT_EQ(nullptr, post.pointer);
    UserInfo user = CopyUserInfo();
    EXPECT_EQ("U123456", atPost.userNumber);
    EXPECT_EQ(30, atPost.expire);
    EXPECT_EQ("U123456", user.userNumber);
    EXPECT_EQ("vip", user.userType);
    EXPECT_EQ("g@vexa.test", user.email);
    EXPECT_TRUE(user.passwordSet);
    EXPECT_EQ(1, user.deviceNum);
    EXPECT_EQ("zh-CN", user.defaultLang);
    EXPECT_EQ("INV9", user.inviteCode);
    EXPECT_EQ("https://vexa.test/i/INV9", user.invitationLink);
    EXPECT_EQ("2024-02-03 04:05:06", user.createdAt);
    EXPECT_EQ("2030-01-02 03:04:05", user.dueTime);
    // The service makes up the token, so only its start is checked here; the complete value is
    // compared with the service's own list below.
    EXPECT_EQ(0u, user.accessToken.find("tok-")) << user.accessToken;
    EXPECT_EQ(30, user.expire);
    // The token is the service's: the next call is signed in.
    Json::Value state = vexatest::ApiCall(svc, "api_state");
    ASSERT_EQ(1u, state["tokens"].size());
    EXPECT_EQ(user.accessToken, state["tokens"][0].asString());

    // Members read leniently, and "expire" from its leading digits.
    struct Case {
        // Wrong types give defaults instead of a failure: the string "3" as deviceNum gives 0 and
        // the string "true" as passwordSet gives false, while 2.9 is cut to 2 and the number 1
        // counts as true. For expire, " -7 days" gives -7, "abc" gives 0 and 99999999999 stops at
        // the largest int.
        const char* data;
        int expire;
        int deviceNum;
        bool passwordSet;
        const char* userNumber;
    } cases[] = {
        {R"({"expire": "abc", "deviceNum": 3, "passwordSet": true, "userNumber": 88})", 0, 3, true, "88"},
        {R"({"expire": " -7 days", "deviceNum": "3", "passwordSet": "true", "userNumber": null})", -7, 0, false, ""},
        {R"({"expire": "+12", "deviceNum": 2.9, "passwordSet": 1, "userNumber": ["U1"]})", 12, 2, true, ""},
        {R"({"expire": "99999999999", "userNumber": "U2"})", 2147483647, 0, false, "U2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        // The scripted answer serves one request, so each row uses up its own and the next one
        // starts with none left over.
        ASSERT_TRUE(vexatest::ApiScript(
            svc, std::string(R"({"path": "/v1/user", "ret": 200, "times": 1, "data": )") + c.data + "}"));
        ASSERT_TRUE(Run(kAutoForLogin, post));
        EXPECT_EQ("CloseWithOk", post.handler);
        // Checked in both copies: atPost shows what the handler would have found, user what
        // remained afterwards.
        EXPECT_EQ(c.expire, atPost.expire);
        EXPECT_EQ(c.userNumber, atPost.userNumber);
        user = CopyUserInfo();
        EXPECT_EQ(c.expire, user.expire);
        EXPECT_EQ(c.deviceNum, user.deviceNum);
        EXPECT_EQ(c.passwordSet, user.passwordSet);
        EXPECT_EQ(c.userNumber, user.userNumber);
        EXPECT_EQ("", user.accessToken);  // every field is overwritten
    }
    // The hooks refer to atPost, a local of this test, while the windows belong to the fixture and
    // live longer. A post delivered after the return would otherwise write to a variable that is
    // gone.
    mainWnd->onPost = nullptr;
    loginWnd->onPost = nullptr;
}

// Goes through refusals by the service, transport errors and answers that cannot be used, spread
// over the three workers.
TEST_F(SignInWorkersTest, FailuresAreCodeZeroAndLeaveTheUserAlone)
{
    // Some rows differ from a good answer in one detail: expire must be present and a string, so
    // the number 30 is refused where "30" is accepted, and a deviceNum of 1e12, which fits no int,
    // spoils the whole answer instead of becoming 0.
    struct Case {
        const char* rule;  // null: no host answers
        Worker worker;
        std::wstring text;  // after the prefix
    } cases[] = {
        {R"("ret": 300, "message": "账号已冻结")", kLogin, L"账号已冻结"},
        {R"("ret": 404, "message": "登录已失效")", kAuto, L"登录已失效"},
        {R"("ret": 405, "message": "登录已失效")", kAutoForLogin, L"登录已失效"},
        {R"("status": 502)", kAuto, L"网络错误"},
        {nullptr, kLogin, L"网络错误"},
        {R"("body": "<html>")", kAutoForLogin, L"数据解析异常"},
        {R"("data_text": "{\"userNumber\": ")", kAuto, L"数据解析异常"},
        {R"("omit": ["Data"])", kLogin, L"数据解析异常"},
        {R"("data": ["U1"])", kAutoForLogin, L"数据解析异常"},
        {R"("data": {"userNumber": "U1"})", kAuto, L"数据解析异常"},  // no "expire"
        {R"("data": {"userNumber": "U1", "expire": 30})", kLogin, L"数据解析异常"},
        {R"("data": {"userNumber": "U1", "expire": "30", "deviceNum": 1e12})", kAutoForLogin, L"数据解析异常"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule ? c.rule : "no host");
        // A recognizable user is signed in first, so a worker that cleared or overwrote the
        // records before it had judged the answer would be noticed.
        UserInfo kept;
        kept.userNumber = "keep";
        kept.accessToken = "tok-kept";
        recordstest::SignInAs(kept);
        if (c.rule) {
            // Needed in every row with a rule, because the row without a host switches the service
            // off for those after it.
            UseService();
            ASSERT_TRUE(vexatest::ApiScript(svc, std::string(R"({"path": "/v1/user", "times": 2, )") + c.rule + "}"));
        } else {
            UseNoHost();
        }
        vexatest::PortPost post;
        ASSERT_TRUE(Run(c.worker, post));
        EXPECT_EQ(FailHandler(c.worker), post.handler);
        EXPECT_EQ(0, post.code);  // also for an expired sign-in
        // For the 502 row on kAuto this gives "自动登录失败：网络错误": the prefix names the kind of sign-in,
        // the rest the cause.
        EXPECT_EQ(Prefix(c.worker) + c.text, post.text);
        EXPECT_EQ("keep", CopyUserInfo().userNumber);
        // The rule may answer twice; resetting here keeps an unused turn from answering the next
        // row.
        vexatest::ApiCall(svc, "api_reset");
    }
}

// The first half follows one image through three sign-ins, the second half the answers that bring
// no image to fetch.
TEST_F(SignInWorkersTest, AdvertisementIsFetchedAnewAtEverySignIn)
{
    ASSERT_TRUE(vexatest::ApiSetup(svc, R"({"ad": {"adImg": ")" + svc.HttpUrl("/pic/ad.gif") +
                                            R"(", "adimgUrl": "https://vexa.test/\u4fc3\u9500"}})"));
    // Each body is good for one request, so the first two sign-ins get different images and the
    // third finds none.
    ASSERT_TRUE(svc.Script(R"({"path": "/pic/ad.gif", "body": "GIF89a one", "times": 1})"));
    ASSERT_TRUE(svc.Script(R"({"path": "/pic/ad.gif", "body": "GIF89a two", "times": 1})"));
    // The file takes its name from the last part of the image's address.
    const std::wstring image = CacheDir() + L"ad.gif";
    struct Round {
        const char* content;  // null: the file is gone
    } rounds[] = {{"GIF89a one"}, {"GIF89a two"}, {nullptr}};
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.content ? r.content : "404");
        vexatest::PortPost post;
        ASSERT_TRUE(Run(kAuto, post));
        EXPECT_EQ("OnAutoLoginOk", post.handler);  // the image's fate is not reported
        const StatusInfo status = CopyStatusInfo();
        // The path is recorded in the third round too, although no file is there. The image of the
        // second round must be gone by then, or an outdated advertisement would still be shown.
        EXPECT_EQ(image, status.adImgPath);
        EXPECT_EQ(L"https://vexa.test/促销", status.adimgUrl);
        if (r.content) {
            EXPECT_EQ(r.content, ReadFileBytes(image));
        } else {
            EXPECT_FALSE(Exists(image));
        }
    }
    // A file already in the cache does not save a request.
    EXPECT_EQ(3u, RequestsTo("/pic/ad.gif").size());

    // Without a usable "adImg" nothing is fetched and both fields stay.
    struct Case {
        // The link follows the image: where adImg is missing, null, empty or no string, the new
        // link is ignored too. In the last two rows the name is refused, a device name and the
        // parent folder, but the link is taken and the path emptied.
        const char* data;
        const wchar_t* path;  // below the program folder; null: unchanged; "": no image
        const wchar_t* link;
    } cases[] = {
        {R"({"expire": "1"})", nullptr, nullptr},
        {R"({"expire": "1", "adImg": null, "adimgUrl": "https://x.test/"})", nullptr, nullptr},
        {R"({"expire": "1", "adImg": "", "adimgUrl": "https://x.test/"})", nullptr, nullptr},
        {R"({"expire": "1", "adImg": ["a.gif"], "adimgUrl": "https://x.test/"})", nullptr, nullptr},
        // A name that would not be a file of the cache folder is never fetched
        // and leaves no image: the main page then shows no advertisement.
        {R"({"expire": "1", "adImg": "http://127.0.0.1:9/pic/NUL", "adimgUrl": "https://x.test/"})", L"",
         L"https://x.test/"},
        {R"({"expire": "1", "adImg": "http://127.0.0.1:9/pic/..", "adimgUrl": "https://x.test/"})", L"",
         L"https://x.test/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        // Known old values make "left unchanged" distinguishable from "set to empty", which the
        // two groups of rows expect in turn.
        recordstest::SignInAgainWithAdvertisement(L"old path", L"old link");
        vexatest::ApiJournal(svc, true);
        // The script decides the answer, so the account worker succeeds here although no account
        // or password is stored.
        ASSERT_TRUE(vexatest::ApiScript(
            svc, std::string(R"({"path": "/v1/user", "ret": 200, "times": 1, "data": )") + c.data + "}"));
        vexatest::PortPost post;
        ASSERT_TRUE(Run(kLogin, post));
        EXPECT_EQ("CloseWithOk", post.handler);
        const StatusInfo status = CopyStatusInfo();
        // Null and the empty string mean different things here: null expects "old path" to have
        // stayed, the empty string expects the path to have been cleared.
        EXPECT_EQ(!c.path ? L"old path" : *c.path ? dir + c.path : L"", status.adImgPath);
        EXPECT_EQ(c.link ? c.link : L"old link", status.adimgUrl);
        EXPECT_EQ(1u, vexatest::ApiJournal(svc).size());  // the sign-in alone
    }
}

// Two sign-ins started from the same signed-out state, as a login window
// that let Enter start a second one did: the guest's request held at the
// service, the account's answered first. The guest's late answer (with an
// advertisement of its own) writes nothing and reports nothing: the records
// keep the account's user, token and advertisement, the window got one
// result, and the account's lines come, whether its line worker starts after
// the late answer or had started before it and is answered after it.
TEST_F(SignInWorkersTest, ALateAnswerOfAnotherSignInFromTheSameStateChangesNothing)
{
    // The guest is found by the device id and alice by her password, so two workers on one machine
    // sign in as different users. The single line with id 21 marks the lines as alice's.
    ASSERT_TRUE(vexatest::ApiSetup(svc, "{\"users\": [{\"guestDevice\": \"" + GetDeviceId() +
                                            R"(", "userNumber": "U-GUEST"},
      {"userName": "alice", "password": "pw-a", "userNumber": "U-ALICE",
       "lines": [{"country_id": 21, "country_cn_name": "甲", "country_sort": 1}]}]})"));
    // Both images can be fetched, so if the late answer did ask for the guest's, the file would
    // appear and be noticed at the end.
    ASSERT_TRUE(svc.Script(R"({"path": "/ads/account.gif", "body": "GIF89a account"})"));
    ASSERT_TRUE(svc.Script(R"({"path": "/ads/guest.gif", "body": "GIF89a guest"})"));
    // What the state model answers every sign-in with from now on.
    auto advertise = [&](const std::string& name) {
        // Only the advertisement is sent; the users set up above stay, as the later sign-ins need
        // them.
        Json::Value setup;
        setup["ad"]["adImg"] = svc.HttpUrl("/ads/" + name + ".gif");
        setup["ad"]["adimgUrl"] = "https://vexa.test/" + name;
        return vexatest::ApiSetup(svc, Compact(setup));
    };
    auto release = [&](const std::string& hold) {
        Json::Value args;
        args["hold"] = hold;
        return vexatest::ApiCall(svc, "api_release", args)["ok"].asBool();
    };
    auto arrived = [&](const std::string& hold) {
        // Messages are handled while waiting, for up to 20 seconds, so the windows keep receiving
        // posts in the meantime.
        return vexatest::PumpUntil(
            [&] { return vexatest::ApiCall(svc, "api_holds")["holds"][hold]["arrived"].asInt() == 1; }, 20000);
    };
    ASSERT_TRUE(SignInSettings::Set(L"account", L"alice"));
    ASSERT_TRUE(SignInSettings::Set(L"pwd", L"pw-a"));
    struct Case {
        const char* name;
        bool linesAskedBefore;  // the account's line worker runs before the late answer
    } cases[] = {
        {"the account's lines asked for after the late answer", false},
        {"the account's lines asked for before it and answered after it", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every round has its own hold names, guest-1 and lines-1, then guest-2 and lines-2, so a
        // hold already released in the first round cannot be taken for one of the second.
        const std::string guestHold = "guest-" + std::to_string(++n);
        const std::string linesHold = "lines-" + std::to_string(n);
        // Puts back what the first round left: records, cached images and posts. The checks below
        // count posts from zero and take the presence or absence of a file as the work of this
        // round.
        recordstest::SignOut();
        DeleteFileW((CacheDir() + L"account.gif").c_str());
        DeleteFileW((CacheDir() + L"guest.gif").c_str());
        loginWnd->posts.clear();
        mainWnd->posts.clear();
        vexatest::ApiJournal(svc, true);
        ASSERT_TRUE(advertise("account"));
        // Read once, after the sign-out, and given to both workers: this makes them two sign-ins
        // from the same state.
        const unsigned signedOut = SignInGeneration();
        ASSERT_TRUE(vexatest::ApiScript(
            svc, R"({"path": "/v1/user", "times": 1, "pass": true, "hold": ")" + guestHold + "\"}"));
        // Started directly and not through Run, which would wait for a result that cannot come
        // while the request is held.
        ASSERT_NE(0u, loginWnd->ThreadManager().StartThread(&AutoLoginWorkerForLogin, SignInParam(signedOut)));
        // The hold applies to one request only. Without this wait the account's request could
        // reach the service first and be held in place of the guest's.
        ASSERT_TRUE(arrived(guestHold));
        ASSERT_NE(0u, loginWnd->ThreadManager().StartThread(&LoginWorker, SignInParam(signedOut)));
        ASSERT_TRUE(loginWnd->WaitForPosts(1, 20000)) << "the account's sign-in was not answered";
        ASSERT_EQ("CloseWithOk", loginWnd->posts[0].handler);
        // Kept for comparison: the token must still be this one after the late answer.
        const UserInfo account = CopyUserInfo();
        ASSERT_EQ("U-ALICE", account.userNumber);
        ASSERT_FALSE(account.accessToken.empty());
        const unsigned signedIn = SignInGeneration();
        // The generation has moved on, so the guest's worker now carries an outdated one.
        ASSERT_NE(signedOut, signedIn);
        if (c.linesAskedBefore) {
            ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/node", "times": 1, "pass": true, "user": "U-ALICE",
              "hold": ")" + linesHold + "\"}"));
            // This worker carries the account's generation across the late answer. Had that answer
            // changed the generation, these lines would no longer belong to the current sign-in.
            ASSERT_NE(0u, mainWnd->ThreadManager().StartThread(&NodeListWorker, SignInParam(signedIn)));
            ASSERT_TRUE(arrived(linesHold));
        }

        // The guest's answer arrives, with the guest's advertisement.
        ASSERT_TRUE(advertise("guest"));
        ASSERT_TRUE(release(guestHold));
        // No post is expected from the guest's worker, so the end of its thread is the only thing
        // to wait for.
        ASSERT_TRUE(vexatest::PumpUntil([&] { return loginWnd->ThreadManager().HandleCountForTest() == 0; }, 20000))
            << "the guest's sign-in did not end";
        vexatest::PumpFor(100);  // a post it made would be drained by now
        EXPECT_EQ(1u, loginWnd->posts.size()) << loginWnd->Describe();
        // Rules out a quiet pass in which the guest's request was never made.
        EXPECT_EQ(2u, RequestsTo("/v1/user").size()) << "both sign-ins were answered";

        if (c.linesAskedBefore) {
            ASSERT_TRUE(release(linesHold));
        } else {
            ASSERT_NE(0u, mainWnd->ThreadManager().StartThread(&NodeListWorker, SignInParam(SignInGeneration())));
        }
        EXPECT_TRUE(mainWnd->WaitForPosts(1, 20000)) << "the account's lines never came";
        // The checks from here on do not stop the test, so an empty list has to be caught before
        // its first element is used; the same goes for the lines below.
        EXPECT_EQ("OnNodeListOk", mainWnd->posts.empty() ? "nothing" : mainWnd->posts[0].handler);
        const NodeInfoList lines = GetVipNodeList();
        EXPECT_EQ(1u, lines.size()) << "the account's one line";
        EXPECT_EQ(21, lines.empty() ? 0 : lines[0].country_id);
        const Json::Value nodeRequests = RequestsTo("/v1/node");
        EXPECT_EQ(1u, nodeRequests.size());
        std::string carried;
        // Headers are pairs of name and value. If none matches, carried stays empty and differs
        // from the account's token, which was checked to be non-empty.
        for (const Json::Value& header : nodeRequests[0]["headers"])
            if (header[0].asString() == "accessToken") carried = header[1].asString();
        EXPECT_EQ(account.accessToken, carried) << "the lines were asked for with another token";

        const UserInfo user = CopyUserInfo();
        EXPECT_EQ("U-ALICE", user.userNumber);
        EXPECT_EQ(account.accessToken, user.accessToken);
        // The late answer must not count as a new sign-in either, even if the user's fields look
        // the same.
        EXPECT_EQ(signedIn, SignInGeneration());
        const StatusInfo status = CopyStatusInfo();
        EXPECT_EQ(CacheDir() + L"account.gif", status.adImgPath);
        EXPECT_EQ(L"https://vexa.test/account", status.adimgUrl);
        EXPECT_EQ("GIF89a account", ReadFileBytes(CacheDir() + L"account.gif"));
        EXPECT_FALSE(Exists(CacheDir() + L"guest.gif")) << "the late answer fetched its advertisement";
    }
}

}  // namespace
