// The account workers against the test service: the request each one sends
// (as the service decrypted it), the handler and code of every outcome, and
// what the records hold afterwards.
#include "client/services/account/AccountWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>

#include "client/services/account/NodeList.h"
#include "client/services/account/SignInResults.h"
#include "ImportPatch.h"
#include "client/services/api/StatusWorkers.h"
#include "tests/client/services/api/ApiWorkerFixture.h"

namespace {

using workertest::ApiWorkerTest;
using workertest::Compact;
using workertest::ParseJson;

// Runs each account worker on a real worker thread against the test service, then checks three
// things: the request the service journalled, the post that reached a window, and the user, line
// and device records. Window and Workers map a target number to one of the four windows of the
// fixture. Run starts a worker there, and the tests that expect a post go through it. The two
// tests that switch accounts in mid-run expect no post, so they start threads on the window's
// manager and wait for its handle count to reach 0. Those tests depend on a parameter being built
// while its own account is signed in.
class AccountWorkersTest : public ApiWorkerTest {
protected:
    // The case numbers are those of Target, which is declared after the class, so the two must be
    // changed together. A number other than 0, 1 or 2 falls through to the e-mail window.
    vexatest::PortRecorder& Window(int target)
    {
        switch (target) {
        case 0:
            return *mainWnd;
        case 1:
            return *loginWnd;
        case 2:
            return *pwdWnd;
        default:
            return *emailWnd;
        }
    }
    // Same mapping as Window, but to the manager that owns the window's worker threads. Tests use
    // it to start a worker without expecting a post and to see when the worker has ended.
    CWindowMultiThreadManager& Workers(int target)
    {
        switch (target) {
        case 0:
            return mainWnd->ThreadManager();
        case 1:
            return loginWnd->ThreadManager();
        case 2:
            return pwdWnd->ThreadManager();
        default:
            return emailWnd->ThreadManager();
        }
    }
    // Starts proc on the window that target names and returns its one post.
    bool Run(int target, WorkerProc proc, void* param, vexatest::PortPost& post)
    {
        bool ok = false;
        // The switch is repeated here because RunWorker is given the window itself, while Window
        // returns just its recorder.
        switch (target) {
        case 0:
            ok = RunWorker(*mainWnd, proc, param);
            break;
        case 1:
            ok = RunWorker(*loginWnd, proc, param);
            break;
        case 2:
            ok = RunWorker(*pwdWnd, proc, param);
            break;
        default:
            ok = RunWorker(*emailWnd, proc, param);
            break;
        }
        // The post is copied after success alone, as back() on an empty list would be undefined.
        // When Run returns false, post still holds whatever the caller had in it, which is why
        // callers assert on Run before they look at post.
        if (ok) post = Window(target).posts.back();
        return ok;
    }
};

// The values are the case labels of Window, Workers and Run; kEmail is reached there through the
// default branch.
enum Target { kMain = 0, kLogin = 1, kPwd = 2, kEmail = 3 };

// The parameters as the windows hand them: for the sign-in now.
void* SignInNow()
{
    // The generation is read at the moment of the call, not when the worker starts. A test that
    // wants a worker of account A must therefore call this before B signs in.
    return SignInParam(SignInGeneration());
}

void* DeviceParam(int id)
{
    // Allocated for one run and handed over to the worker; no test deletes it or uses it a second
    // time.
    return new DeviceRemoval{SignInGeneration(), id};
}

// Another account signs in: the records hold its number and token alone.
void SignInAs(const char* number, const char* token)
{
    // The old account is signed out first, and the new one starts from a fresh UserInfo. Its
    // passwordSet and email thus hold their defaults, and a late write by a worker of the previous
    // account shows up as a difference.
    recordstest::SignOut();
    UserInfo user;
    user.userNumber = number;
    user.accessToken = token;
    recordstest::SignInAs(user);
}

// The system's computer name, which the device id is computed from, held
// for a worker thread on request: the test reaches a point between a
// worker's check of its sign-in and its request without any hook in the
// client (the test program's own import table is rewritten).
typedef BOOL(WINAPI* GetComputerNameWProc)(LPWSTR, LPDWORD);
GetComputerNameWProc g_realGetComputerName = nullptr;
// Armed by the test thread and consumed by the worker, hence atomic. Arming it once holds one
// call.
std::atomic<bool> g_holdComputerName{false};
DWORD g_testThread = 0;
HANDLE g_computerNameAsked = nullptr;   // the held worker has come
HANDLE g_computerNameGoesOn = nullptr;  // the test lets it go on

// Takes the place of GetComputerNameW in the program's import table, with the same signature and
// calling convention, and passes every call on to the real function, whether it was held or not.
BOOL WINAPI HeldGetComputerName(LPWSTR name, LPDWORD size)
{
    // The thread is compared first, so a call from the test thread neither waits nor uses up the
    // hold. The exchange then clears the flag in the same step as reading it: the first worker
    // call waits, and later ones go straight through.
    if (GetCurrentThreadId() != g_testThread && g_holdComputerName.exchange(false)) {
        SetEvent(g_computerNameAsked);
        WaitForSingleObject(g_computerNameGoesOn, INFINITE);
    }
    return g_realGetComputerName(name, size);
}

// The access token a request of the journal carried.
std::string SentToken(const Json::Value& request)
{
    std::string token;
    // Each header is a pair of name and value. The name is compared with exact case, the last
    // match wins, and a request without the header gives an empty text.
    for (const Json::Value& header : request["headers"])
        if (header[0].asString() == "accessToken") token = header[1].asString();
    return token;
}

// The removed device's id, as the success post carries it.
const void* IdValue(int id)
{
    // The detour through intptr_t extends the sign to pointer width, so -5 becomes the pointer
    // with all bits set but the third lowest. The id is the pointer's value here, not something it
    // points to, and must not be dereferenced.
    return reinterpret_cast<const void*>(static_cast<intptr_t>(id));
}

TEST_F(AccountWorkersTest, EveryOutcomeOfEveryWorker)
{
    // Taken before the table is built, because the expected payloads below contain it.
    const std::string id = GetDeviceId();
    struct Case {
        const char* name;
        WorkerProc proc;
        // A function and not a pointer, since each case runs six times, once for success and five
        // times for the failures, and each run gives its parameter away.
        std::function<void*()> param;  // a fresh parameter for each run
        Target target;
        const char* method;
        const char* path;
        // Compared as text, so the order of the keys and the closing line break are part of the
        // expectation.
        std::string request;  // the decrypted payload; "" for GET
        const char* okHandler;
        const char* failHandler;
        std::wstring prefix;
        // Used for Ret 405 as well. Device removal is the one case here that expects ForceLogout
        // with code 0; the others expect their ordinary failure handler, told apart from a plain
        // failure by code 400.
        const char* expiredHandler;  // Ret 404
        int expiredCode;
    } cases[] = {
        {"change password", &ChangePasswordWorker,
         [] {
             return new PasswordChange{SignInGeneration(), L"old-pw", L"new-pw"};
         },
         kPwd, "POST", "/v1/user/password",
         "{\"deviceId\":\"" + id + "\",\"newPassword\":\"new-pw\",\"oldPassword\":\"old-pw\"}\n", "OnPasswordChanged",
         "OnPasswordChangeFailed", L"设置失败：", "OnPasswordChangeFailed", 400},
        {"bind email", &BindEmailWorker,
         [] {
             return new EmailChange{SignInGeneration(), L"a@b.cn"};
         },
         kEmail, "POST", "/v1/user/email", "{\"deviceId\":\"" + id + "\",\"email\":\"a@b.cn\"}\n", "CloseWithOk",
         "OnBindEmailFailed", L"设置失败：", "OnBindEmailFailed", 400},
        {"cancel account", &CancelAccountWorker, SignInNow, kMain, "POST", "/v1/user/cancel",
         "{\"action\":\"cancel\",\"deviceId\":\"" + id + "\"}\n", "OnAccountCancelled", "OnAccountCancelFailed",
         L"注销失败：", "OnAccountCancelFailed", 400},
        {"device list", &DeviceListWorker, SignInNow, kMain, "GET", "/v1/device", "", "OnDeviceListOk",
         "OnDeviceListFailed", L"设备列表获取失败：", "OnDeviceListFailed", 400},
        {"device offline", &DeviceOfflineWorker, [] { return DeviceParam(42); }, kMain, "POST", "/v1/device",
         "{\"appType\":\"win\",\"appVersion\":\"1.0.5\",\"deviceId\":\"" + id + "\",\"offline\":\"42\"}\n",
         "OnDeviceRemoved", "OnDeviceRemoveFailed", L"删除设备失败：", "ForceLogout", 0},
        {"forgot password", &ForgotPasswordWorker, [] { return new std::wstring(L"alice@vexa.test"); }, kLogin, "POST",
         "/v1/user/forgot", "{\"email\":\"alice@vexa.test\"}\n", "OnForgotPasswordSent", "OnForgotPasswordFailed",
         L"找回失败：", "OnForgotPasswordFailed", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed in every round: the last failure of the case before has left the client with no
        // host to reach.
        UseService();
        vexatest::PortPost post;

        // Success: the request as the service saw it, and the success post.
        vexatest::ApiJournal(svc, true);
        ASSERT_TRUE(vexatest::ApiScript(
            svc, std::string(R"({"path": ")") + c.path + R"(", "ret": 200, "message": "好", "data": {}, "times": 1})"));
        ASSERT_TRUE(Run(c.target, c.proc, c.param(), post)) << Window(c.target).Describe();
        Json::Value sent = RequestsTo(c.path);
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(c.method, sent[0]["method"].asString());
        if (c.request.empty()) {
            EXPECT_EQ("", sent[0]["body"].asString());
        } else {
            EXPECT_EQ(c.request, sent[0]["data_text"].asString());
        }
        EXPECT_EQ(c.okHandler, post.handler);
        EXPECT_EQ(0, post.code);
        // What a success post carries depends on the worker. The device list passes the address of
        // the record itself, the removal passes the id as a pointer value, the forgotten password
        // passes the server's message, and the other three pass no text.
        if (c.proc == &DeviceListWorker) {
            EXPECT_EQ(static_cast<const void*>(GetDeviceListRecord()), post.pointer);
        } else if (c.proc == &DeviceOfflineWorker) {
            EXPECT_EQ(IdValue(42), post.pointer);
        } else if (c.proc == &ForgotPasswordWorker) {
            EXPECT_EQ(L"好", post.text);  // the server's Message, whatever it says
        } else {
            EXPECT_FALSE(post.hasText);
        }

        // The expected text is the worker's prefix followed by the server's message. For the
        // password change, Ret 300 gives 设置失败：不行, while Ret 405 without a message leaves the bare
        // prefix. A reply that is not JSON and a host that does not answer get the client's own
        // wording after the prefix.
        struct Failure {
            const char* rule;  // null: no host answers
            const char* handler;
            int code;
            std::wstring text;
        } failures[] = {
            {R"("ret": 300, "message": "不行")", c.failHandler, 0, c.prefix + L"不行"},
            {R"("ret": 404, "message": "登录已失效")", c.expiredHandler, c.expiredCode, c.prefix + L"登录已失效"},
            {R"("ret": 405, "omit": ["Message"])", c.expiredHandler, c.expiredCode, c.prefix},
            {R"("body": "<html>busy</html>")", c.failHandler, 0, c.prefix + L"数据解析异常"},
            {nullptr, c.failHandler, 0, c.prefix + L"网络错误"},
        };
        for (const Failure& f : failures) {
            SCOPED_TRACE(f.rule ? f.rule : "no host");
            // Puts a token back before each failure, so that no run depends on what the previous
            // outcome left in the records. The parameter is built after this, from the sign-in as
            // it then stands.
            recordstest::ChangeUser([](UserInfo& u) { u.accessToken = "tok"; });
            if (f.rule) {
                UseService();
                ASSERT_TRUE(vexatest::ApiScript(
                    svc, std::string(R"({"path": ")") + c.path + R"(", "times": 1, )" + f.rule + "}"));
            } else {
                UseNoHost();
            }
            ASSERT_TRUE(Run(c.target, c.proc, c.param(), post)) << Window(c.target).Describe();
            EXPECT_EQ(f.handler, post.handler);
            EXPECT_EQ(f.code, post.code);
            EXPECT_TRUE(post.hasText);
            EXPECT_EQ(f.text, post.text);
        }
    }
}

// The operations against the service's own account model, one after another.
TEST_F(AccountWorkersTest, AccountJourneyAgainstTheService)
{
    // A fatal assertion inside SignInGuest would return from that function alone; the wrapper ends
    // this test as well.
    ASSERT_NO_FATAL_FAILURE(SignInGuest());
    vexatest::PortPost post;

    // No password yet: the old one goes as an empty text.
    ASSERT_TRUE(Run(kPwd, &ChangePasswordWorker, new PasswordChange{SignInGeneration(), L"", L"pw-1"}, post));
    ASSERT_EQ("OnPasswordChanged", post.handler);
    EXPECT_EQ("", RequestsTo("/v1/user/password")[0]["data"]["oldPassword"].asString());
    EXPECT_TRUE(CopyUserInfo().passwordSet);

    // A wrong old password is refused and changes nothing.
    ASSERT_TRUE(Run(kPwd, &ChangePasswordWorker, new PasswordChange{SignInGeneration(), L"nope", L"pw-2"}, post));
    EXPECT_EQ("OnPasswordChangeFailed", post.handler);
    EXPECT_EQ(L"设置失败：原密码错误", post.text);

    ASSERT_TRUE(Run(kEmail, &BindEmailWorker, new EmailChange{SignInGeneration(), L"宾客@vexa.test"}, post));
    EXPECT_EQ("CloseWithOk", post.handler);
    // The wide text must arrive as UTF-8: the six escaped bytes are the two characters 宾客, three
    // bytes each.
    EXPECT_EQ("\xE5\xAE\xBE\xE5\xAE\xA2@vexa.test", CopyUserInfo().email);

    Json::Value state = vexatest::ApiCall(svc, "api_state");
    ASSERT_EQ(1u, state["users"].size());
    // Still the first password, which shows that the attempt with the wrong old one left the
    // service's copy alone.
    EXPECT_EQ("pw-1", state["users"][0]["password"].asString());
    EXPECT_EQ("\xE5\xAE\xBE\xE5\xAE\xA2@vexa.test", state["users"][0]["email"].asString());

    // This worker takes a bare text with no sign-in generation, unlike the others in this test.
    ASSERT_TRUE(Run(kLogin, &ForgotPasswordWorker, new std::wstring(L"宾客@vexa.test"), post));
    EXPECT_EQ("OnForgotPasswordSent", post.handler);
    EXPECT_EQ(L"重置密码邮件已发送，请查收", post.text);
    ASSERT_TRUE(Run(kLogin, &ForgotPasswordWorker, new std::wstring(L"nobody@vexa.test"), post));
    EXPECT_EQ("OnForgotPasswordFailed", post.handler);
    EXPECT_EQ(0, post.code);
    EXPECT_EQ(L"找回失败：账号不存在", post.text);

    ASSERT_TRUE(Run(kMain, &DeviceListWorker, SignInNow(), post));
    EXPECT_EQ("OnDeviceListOk", post.handler);
    // A copy of the list. The removal below empties the record, but devices[0] is still needed for
    // the second removal.
    DeviceInfoList devices = GetDeviceList();
    ASSERT_EQ(1u, devices.size());
    EXPECT_EQ(1, devices[0].current);
    EXPECT_GT(devices[0].deviceId, 0);

    // Signing this very device out revokes its sign-in: the next call finds
    // it expired.
    ASSERT_TRUE(Run(kMain, &DeviceOfflineWorker, DeviceParam(devices[0].deviceId), post));
    EXPECT_EQ("OnDeviceRemoved", post.handler);
    EXPECT_TRUE(GetDeviceList().empty());
    ASSERT_TRUE(Run(kMain, &DeviceOfflineWorker, DeviceParam(devices[0].deviceId), post));
    EXPECT_EQ("ForceLogout", post.handler);
    EXPECT_EQ(0, post.code);
    EXPECT_EQ(L"删除设备失败：登录已失效，请重新登录", post.text);
    // The same expired sign-in as in the removal just before, but cancelling reports it through
    // its own failure handler with code 400 and does not force a logout.
    ASSERT_TRUE(Run(kMain, &CancelAccountWorker, SignInNow(), post));
    EXPECT_EQ("OnAccountCancelFailed", post.handler);
    EXPECT_EQ(400, post.code);
}

TEST_F(AccountWorkersTest, AReplyForAnAccountThatSignedOutChangesNothingOfTheNext)
{
    // Each worker is handed account A's sign-in. Held: the service holds its
    // request while A signs out and B signs in, then answers. Late: the
    // worker starts only once B has signed in. Nothing may reach a handler
    // of any window, B's lines, devices, token and record stay B's, and a
    // late worker sends nothing (it would go out with B's token).
    const char* const rejected = R"("ret": 404, "message": "登录已失效，请重新登录")";
    const struct {
        const char* name;
        WorkerProc proc;
        std::function<void*()> param;  // made while A is signed in
        Target target;
        // Part of the rule that holds a request, because /v1/device is used by GET for the list
        // and by POST for the removal.
        const char* method;
        const char* path;
        const char* reply;
    } cases[] = {
        {"line list", &NodeListWorker, SignInNow, kMain, "GET", "/v1/node",
         R"("data": {"vip": [{"country_id": 3, "country_cn_name": "A", "country_sort": 1}]})"},
        {"line list, A's token rejected", &NodeListWorker, SignInNow, kMain, "GET", "/v1/node", rejected},
        {"device list", &DeviceListWorker, SignInNow, kMain, "GET", "/v1/device",
         R"("data": {"device_list": [{"deviceId": 1, "deviceOs": "A"}]})"},
        {"device list, A's token rejected", &DeviceListWorker, SignInNow, kMain, "GET", "/v1/device", rejected},
        {"device removal", &DeviceOfflineWorker, [] { return DeviceParam(9); }, kMain, "POST", "/v1/device",
         R"("ret": 200)"},
        {"device removal, A's token rejected", &DeviceOfflineWorker, [] { return DeviceParam(9); }, kMain, "POST",
         "/v1/device", rejected},
        {"account cancellation", &CancelAccountWorker, SignInNow, kMain, "POST", "/v1/user/cancel", R"("ret": 200)"},
        {"account cancellation, A's token rejected", &CancelAccountWorker, SignInNow, kMain, "POST", "/v1/user/cancel",
         rejected},
        {"password change", &ChangePasswordWorker,
         [] {
             return new PasswordChange{SignInGeneration(), L"", L"pw-a"};
         },
         kPwd, "POST", "/v1/user/password", R"("ret": 200)"},
        {"password change, A's token rejected", &ChangePasswordWorker,
         [] {
             return new PasswordChange{SignInGeneration(), L"", L"pw-a"};
         },
         kPwd, "POST", "/v1/user/password", rejected},
        {"e-mail binding", &BindEmailWorker,
         [] {
             return new EmailChange{SignInGeneration(), L"a@vexa.test"};
         },
         kEmail, "POST", "/v1/user/email", R"("ret": 200)"},
        {"e-mail binding, A's token rejected", &BindEmailWorker,
         [] {
             return new EmailChange{SignInGeneration(), L"a@vexa.test"};
         },
         kEmail, "POST", "/v1/user/email", rejected},
        {"version check", &CheckUpdateWorker, SignInNow, kMain, "GET", "/v1/status",
         R"("data": {"userCancel": "2", "winVersion": "1.0.6"})"},
        {"version check, A's token rejected", &CheckUpdateWorker, SignInNow, kMain, "GET", "/v1/status", rejected},
    };
    // Counts every run, held or late, so each hold has a name of its own: the first case uses
    // held-1, the second held-3. The waiting count read below then cannot come from an earlier
    // round.
    int n = 0;
    for (const auto& c : cases) {
        for (const bool held : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (held ? ", held" : ", late"));
            const std::string hold = "held-" + std::to_string(++n);
            vexatest::ApiJournal(svc, true);
            SignInAs("A", "tok-a");
            // Must stay between the two sign-ins. Built after B's, the parameter would carry B's
            // generation and the test would prove nothing.
            void* param = c.param();
            CWindowMultiThreadManager& workers = Workers(c.target);
            if (held) {
                ASSERT_TRUE(vexatest::ApiScript(svc, std::string(R"({"path": ")") + c.path + R"(", "method": ")" +
                                                         c.method + R"(", "times": 1, "hold": ")" + hold + R"(", )" +
                                                         c.reply + "}"));
                ASSERT_NE(0u, workers.StartThread(c.proc, param));
                // B may sign in only once the service has A's request in hand. Without this wait
                // the switch could come before the worker has sent anything, and the held case
                // would turn into a late one.
                ASSERT_TRUE(vexatest::PumpUntil(
                    [&] { return vexatest::ApiCall(svc, "api_holds")["holds"][hold]["waiting"].asInt() == 1; }));
            }

            SignInAs("B", "tok-b");
            NodeInfoList lines(1);
            // Differs from the country 3 in A's scripted reply, so a list taken from that reply
            // would be noticed.
            lines[0].country_id = 7;
            recordstest::GiveLines(lines, lines);
            DeviceInfoList devices(1);
            // The same id that A's removal names. If A's success were applied to the current
            // records, B's own device would disappear from the list.
            devices[0].deviceId = 9;
            devices[0].deviceOs = "B";
            recordstest::GiveDevices(devices);

            if (held) {
                Json::Value release;
                release["hold"] = hold;
                ASSERT_TRUE(vexatest::ApiCall(svc, "api_release", release)["ok"].asBool());
            } else {
                ASSERT_NE(0u, workers.StartThread(c.proc, param));
            }
            // The worker has to be finished before its effects are judged. An empty list of posts
            // seen earlier could merely mean that it was still running.
            ASSERT_TRUE(vexatest::PumpUntil([&] { return workers.HandleCountForTest() == 0; }));
            // Whatever the worker queued runs now.
            mainWnd->DrainTasks();
            pwdWnd->DrainTasks();
            emailWnd->DrainTasks();
            for (int target : {kMain, kPwd, kEmail}) {
                EXPECT_TRUE(Window(target).posts.empty()) << Window(target).Describe();
                // Cleared even after a failed check, so that one stray post is not reported again
                // in the rounds that follow.
                Window(target).posts.clear();
            }
            const UserInfo user = CopyUserInfo();
            EXPECT_EQ("tok-b", user.accessToken);
            // A's password change and e-mail binding are answered with success in some rounds;
            // either one, if applied, would show in these two fields.
            EXPECT_FALSE(user.passwordSet);
            EXPECT_EQ("", user.email);
            ASSERT_EQ(1u, GetVipNodeList().size());
            EXPECT_EQ(7, GetVipNodeList()[0].country_id);
            ASSERT_EQ(1u, GetFreeNodeList().size());
            EXPECT_EQ(7, GetFreeNodeList()[0].country_id);
            ASSERT_EQ(1u, GetDeviceList().size());
            EXPECT_EQ("B", GetDeviceList()[0].deviceOs);
            // A held request went out as A's, before the switch; a late one
            // not at all.
            const Json::Value sent = RequestsTo(c.path, true);
            ASSERT_EQ(held ? 1u : 0u, sent.size());
            // A late run has sent nothing, so there is no first request to take a token from.
            if (!held) continue;
            EXPECT_EQ("tok-a", SentToken(sent[0]));
        }
    }
}

TEST_F(AccountWorkersTest, ASignInBetweenAWorkersCheckAndItsRequestSendsNothing)
{
    // Each worker is handed account A's sign-in and finds it still lasting;
    // the device id it then computes for its request (not yet known, so
    // computed anew) waits in the system while B signs in. The request would
    // go out with B's token: nothing is sent, and nothing reaches a window.
    // (The line and device lists and the version check compute nothing
    // between their check and their request.)
    const struct {
        const char* name;
        WorkerProc proc;
        std::function<void*()> param;  // made while A is signed in
        Target target;
        const char* path;
    } cases[] = {
        {"password change", &ChangePasswordWorker,
         [] {
             return new PasswordChange{SignInGeneration(), L"", L"pw-a"};
         },
         kPwd, "/v1/user/password"},
        {"e-mail binding", &BindEmailWorker,
         [] {
             return new EmailChange{SignInGeneration(), L"a@vexa.test"};
         },
         kEmail, "/v1/user/email"},
        {"account cancellation", &CancelAccountWorker, SignInNow, kMain, "/v1/user/cancel"},
        {"device removal", &DeviceOfflineWorker, [] { return DeviceParam(9); }, kMain, "/v1/device"},
    };
    // Computed before the import is replaced, as the reference for the check at the end of each
    // round.
    const std::string id = GetDeviceId();
    // Set before the replacement goes in, since the replacement uses it to let this thread's own
    // calls pass.
    g_testThread = GetCurrentThreadId();
    // Both events reset themselves when a wait is satisfied, so each round starts with them
    // unsignalled again.
    g_computerNameAsked = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    g_computerNameGoesOn = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // PatchImport hands back the function that was there before, which the replacement calls and
    // which is put back at the end.
    g_realGetComputerName = reinterpret_cast<GetComputerNameWProc>(
        vexatest::PatchImport(nullptr, "GetComputerNameW", reinterpret_cast<void*>(&HeldGetComputerName)));
    ASSERT_NE(nullptr, g_realGetComputerName) << "the program does not import GetComputerNameW";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vexatest::ApiJournal(svc, true);
        SignInAs("A", "tok-a");
        void* param = c.param();
        {
            // With a known id the worker would not ask for the computer name and would never stop
            // at the hold. The inner braces give the records' lock back before the worker starts.
            RecordsLockGuard guard;
            DeviceId.clear();
        }
        g_holdComputerName = true;
        CWindowMultiThreadManager& workers = Workers(c.target);
        ASSERT_NE(0u, workers.StartThread(c.proc, param));
        // Kept in a variable and asserted only after the event is set, so that a worker arriving
        // late is still let go before the test can return.
        const bool came = vexatest::WaitForObject(g_computerNameAsked);
        SignInAs("B", "tok-b");
        SetEvent(g_computerNameGoesOn);
        ASSERT_TRUE(came) << "the worker never computed the device id";
        ASSERT_TRUE(vexatest::PumpUntil([&] { return workers.HandleCountForTest() == 0; }, 20000));
        mainWnd->DrainTasks();
        pwdWnd->DrainTasks();
        emailWnd->DrainTasks();
        for (int target : {kMain, kPwd, kEmail}) {
            EXPECT_TRUE(Window(target).posts.empty()) << Window(target).Describe();
            Window(target).posts.clear();
        }
        const Json::Value sent = RequestsTo(c.path, true);
        // The condition keeps the message from reading a first request when there is none, which
        // is the expected outcome.
        EXPECT_EQ(0u, sent.size()) << "A's worker sent its request, with the token \""
                                   << (sent.empty() ? "" : SentToken(sent[0])) << "\"";
        const UserInfo user = CopyUserInfo();
        EXPECT_EQ("tok-b", user.accessToken);
        EXPECT_FALSE(user.passwordSet);
        EXPECT_EQ("", user.email);
        // The interrupted worker must not have spoiled the id: it is the same as before the
        // records were cleared.
        EXPECT_EQ(id, GetDeviceId());
    }
    // The import is restored before the events are closed, because the replacement function uses
    // their handles.
    vexatest::PatchImport(nullptr, "GetComputerNameW", reinterpret_cast<void*>(g_realGetComputerName));
    CloseHandle(g_computerNameAsked);
    CloseHandle(g_computerNameGoesOn);
}

TEST_F(AccountWorkersTest, DeviceListKeepsReplyOrderAndRemovalTakesTheFirstMatch)
{
    vexatest::PortPost post;
    // The second device gives its detail and time as numbers, which the list is expected to hold
    // as the texts 9 and 1714557600, and it has no current, which reads as 0. The first and third
    // share id 42 on purpose, for the removal below.
    ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/device", "method": "GET", "ret": 200, "times": 1,
      "data": {"device_list": [
        {"deviceId": 42, "deviceOs": "win 10.0", "deviceDetail": "PC-1", "time": "2024-05-01 10:00:00", "current": 1},
        {"deviceId": 7, "deviceOs": "android", "deviceDetail": 9, "time": 1714557600},
        {"deviceId": 42, "deviceOs": "ios", "current": "1"}]}})"));
    ASSERT_TRUE(Run(kMain, &DeviceListWorker, SignInNow(), post));
    ASSERT_EQ("OnDeviceListOk", post.handler);
    struct Row {
        int deviceId;
        const char* os;
        const char* detail;
        const char* time;
        int current;
    } rows[] = {{42, "win 10.0", "PC-1", "2024-05-01 10:00:00", 1},
                {7, "android", "9", "1714557600", 0},
                {42, "ios", "", "", 0}};  // an integer given as a text reads as 0
    DeviceInfoList devices = GetDeviceList();
    ASSERT_EQ(3u, devices.size());
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].deviceId, devices[i].deviceId);
        EXPECT_EQ(rows[i].os, devices[i].deviceOs);
        EXPECT_EQ(rows[i].detail, devices[i].deviceDetail);
        EXPECT_EQ(rows[i].time, devices[i].time);
        EXPECT_EQ(rows[i].current, devices[i].current);
    }

    // Without a times limit, unlike the rule for the list, because both removals below rely on it.
    ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/device", "method": "POST", "ret": 200})"));
    ASSERT_TRUE(Run(kMain, &DeviceOfflineWorker, DeviceParam(42), post));
    EXPECT_EQ("OnDeviceRemoved", post.handler);
    devices = GetDeviceList();
    // Of the two entries with id 42 the first is gone and the one behind android remains, so the
    // removal stops after one match and keeps the order.
    ASSERT_EQ(2u, devices.size());
    EXPECT_EQ("android", devices[0].deviceOs);
    EXPECT_EQ("ios", devices[1].deviceOs);
    // An identifier that is not listed: still a success, nothing removed.
    ASSERT_TRUE(Run(kMain, &DeviceOfflineWorker, DeviceParam(-5), post));
    EXPECT_EQ("OnDeviceRemoved", post.handler);
    // The post carries the id that was asked for, even though no entry matched it.
    EXPECT_EQ(IdValue(-5), post.pointer);
    EXPECT_EQ(2u, GetDeviceList().size());
    const Json::Value sent = RequestsTo("/v1/device");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ("-5", sent[sent.size() - 1]["data"]["offline"].asString());

    // No "device_list", or no "Data" at all: an empty list, still a success.
    for (const char* reply : {R"("data": {})", R"("omit": ["Data"])"}) {
        SCOPED_TRACE(reply);
        // One entry is put in first; otherwise an empty list afterwards could just be the one left
        // from before.
        recordstest::GiveDevices({DeviceInfo()});
        ASSERT_TRUE(vexatest::ApiScript(
            svc, std::string(R"({"path": "/v1/device", "method": "GET", "ret": 200, "times": 1, )") + reply + "}"));
        ASSERT_TRUE(Run(kMain, &DeviceListWorker, SignInNow(), post));
        EXPECT_EQ("OnDeviceListOk", post.handler);
        EXPECT_TRUE(GetDeviceList().empty());
    }
}

TEST_F(AccountWorkersTest, MalformedDeviceListIsReportedAndKeepsTheList)
{
    // Wrong at each level in turn: text that does not parse, data that is no object, a device_list
    // that is no array, and entries that are no objects. The last id is 2 to the power of 40, too
    // large for a 32-bit int. Three replies begin with a valid entry or hold one, so a worker that
    // stored entries while still reading would be caught.
    const char* const replies[] = {
        R"("data_text": "{\"device_list\": [")",
        R"("data_text": "not json at all")",
        R"("data": [1, 2])",
        R"("data": "device_list")",
        R"("data": {"device_list": "none"})",
        R"("data": {"device_list": {"a": {"deviceId": 1}}})",
        R"("data": {"device_list": [{"deviceId": 1}, 5]})",
        R"("data": {"device_list": [{"deviceId": 1}, null]})",
        R"("data": {"device_list": [{"deviceId": 1099511627776}]})",
    };
    DeviceInfo kept;
    kept.deviceId = 9;
    kept.deviceOs = "kept";
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        // Refilled each round, so a list lost to one reply does not make the following ones fail
        // too.
        recordstest::GiveDevices({kept});
        ASSERT_TRUE(
            vexatest::ApiScript(svc, std::string(R"({"path": "/v1/device", "ret": 200, "times": 1, )") + reply + "}"));
        vexatest::PortPost post;
        ASSERT_TRUE(Run(kMain, &DeviceListWorker, SignInNow(), post)) << mainWnd->Describe();
        EXPECT_EQ("OnDeviceListFailed", post.handler);
        EXPECT_EQ(0, post.code);
        EXPECT_EQ(L"设备列表获取失败：数据解析异常", post.text);
        DeviceInfoList devices = GetDeviceList();
        // The old entry must survive whole: a reply counts completely or not at all.
        ASSERT_EQ(1u, devices.size());
        EXPECT_EQ("kept", devices[0].deviceOs);
    }
}

}  // namespace
