// Every worker that talks to the service, run once against each broken
// reply the test service can make of its own answer (testbed/service/
// mangle.py), then once more against a clean reply. A broken reply must end
// the worker with one failure whose text a user can read; the clean run
// after it must succeed. Writes the client's registry values and the
// app-data config.dat (put back afterwards): SERIAL.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "ApiWorkerFixture.h"
#include "client/services/account/AccountWorkers.h"
#include "client/services/account/NodeList.h"
#include "client/services/account/SignInResults.h"
#include "client/services/account/SignInWorkers.h"
#include "client/services/api/ApiHosts.h"
#include "client/services/api/StatusWorkers.h"
#include "client/services/common/FileUtil.h"
#include "client/services/common/TextUtil.h"
#include "tests/client/services/account/SignInSettings.h"

namespace {

using vexatest::PortPost;
using workertest::Compact;

const char kAccount[] = "fuzz-user";
const char kPassword[] = "pw-123456";
const char kEmail[] = "fuzz@vexa.test";
const wchar_t kDataError[] = L"数据解析异常";

enum class Wnd { kMain, kLogin, kPwd, kEmail };
// kSignIn: the sign-in now, as the windows hand it to their workers.
enum class Param { kSignIn, kPasswordChange, kEmail, kEmailChange, kOwnDevice };

struct WorkerRow {
    const char* name;
    WorkerProc proc;
    Param param;
    Wnd wnd;
    const char* path;       // the request whose reply is broken
    const char* ok;         // the success handler
    const char* failed;     // the failure handler
    const wchar_t* prefix;  // every envelope failure starts with it
    // What a reply with unreadable data gives; null when the worker never
    // reads the data (it then succeeds: "Ret" 200 is all it needs).
    const wchar_t* dataFailure;
    // The state model's effect of the broken run (an account cancelled, a
    // device removed) must be undone before the clean run.
    bool spendsAccount = false;
};

const WorkerRow kWorkers[] = {
    {"StatusWorker", &StatusWorker, Param::kSignIn, Wnd::kMain, "/v1/status", "OnStatusOk", "OnStatusFailed",
     L"请求失败：", L"当前获取网络信息失败2，请前往最新失联页面下载最新版"},
    {"CheckUpdateWorker", &CheckUpdateWorker, Param::kSignIn, Wnd::kMain, "/v1/status", "OnUpdateCheckOk",
     "OnUpdateCheckFailed", L"检查更新失败：", L"错误：数据解析失败"},
    {"AutoLoginWorker", &AutoLoginWorker, Param::kSignIn, Wnd::kMain, "/v1/user", "OnAutoLoginOk", "OnAutoLoginFailed",
     L"自动登录失败：", L"自动登录失败：数据解析异常"},
    {"AutoLoginWorkerForLogin", &AutoLoginWorkerForLogin, Param::kSignIn, Wnd::kLogin, "/v1/user", "CloseWithOk",
     "OnLoginFailed", L"自动登录失败：", L"自动登录失败：数据解析异常"},
    {"LoginWorker", &LoginWorker, Param::kSignIn, Wnd::kLogin, "/v1/user", "CloseWithOk", "OnLoginFailed",
     L"登录失败：", L"登录失败：数据解析异常"},
    {"NodeListWorker", &NodeListWorker, Param::kSignIn, Wnd::kMain, "/v1/node", "OnNodeListOk", "OnNodeListFailed",
     L"服务器获取失败：", L"服务器获取失败：数据解析异常"},
    {"DeviceListWorker", &DeviceListWorker, Param::kSignIn, Wnd::kMain, "/v1/device", "OnDeviceListOk",
     "OnDeviceListFailed", L"设备列表获取失败：", L"设备列表获取失败：数据解析异常"},
    {"ChangePasswordWorker", &ChangePasswordWorker, Param::kPasswordChange, Wnd::kPwd, "/v1/user/password",
     "OnPasswordChanged", "OnPasswordChangeFailed", L"设置失败：", nullptr},
    {"BindEmailWorker", &BindEmailWorker, Param::kEmailChange, Wnd::kEmail, "/v1/user/email", "CloseWithOk",
     "OnBindEmailFailed", L"设置失败：", nullptr},
    {"CancelAccountWorker", &CancelAccountWorker, Param::kSignIn, Wnd::kMain, "/v1/user/cancel", "OnAccountCancelled",
     "OnAccountCancelFailed", L"注销失败：", nullptr, true},
    {"DeviceOfflineWorker", &DeviceOfflineWorker, Param::kOwnDevice, Wnd::kMain, "/v1/device", "OnDeviceRemoved",
     "OnDeviceRemoveFailed", L"删除设备失败：", nullptr, true},
    {"ForgotPasswordWorker", &ForgotPasswordWorker, Param::kEmail, Wnd::kLogin, "/v1/user/forgot",
     "OnForgotPasswordSent", "OnForgotPasswordFailed", L"找回失败：", nullptr},
};

// The manglings whose whole envelope is unreadable give exactly the
// worker's prefix and "数据解析异常"; the others (a "Ret" that reads as 0,
// a "Message" of the wrong type or size) give the prefix and a reason.
const std::set<std::string> kUnreadableEnvelope = {"truncated", "not_json",         "root_array",      "ret_text",
                                                   "ret_huge",  "message_non_utf8", "message_escapes", "deep_nesting"};

// Text a user can be shown: not empty, no replacement characters, no
// control characters but line feeds, no lone surrogates, no wall of text.
::testing::AssertionResult Readable(const std::wstring& text)
{
    if (text.empty()) return ::testing::AssertionFailure() << "empty";
    if (text.size() > 100) return ::testing::AssertionFailure() << text.size() << " characters";
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == 0xFFFD) return ::testing::AssertionFailure() << "a replacement character at " << i;
        if ((c < 0x20 && c != L'\n') || (c >= 0x7F && c < 0xA0))
            return ::testing::AssertionFailure() << "control " << int(c) << " at " << i;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return ::testing::AssertionFailure() << "a lone surrogate at " << i;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return ::testing::AssertionFailure() << "a lone surrogate at " << i;
        }
    }
    return ::testing::AssertionSuccess();
}

// The start of a text for a failure message (the texts under test may be
// megabytes long).
std::string Show(const std::wstring& text)
{
    return WideToUtf8(text.substr(0, 60)) + (text.size() > 60 ? "... (" + std::to_string(text.size()) + ")" : "");
}

bool StartsWith(const std::wstring& text, const std::wstring& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

class EnvelopeFuzzTest : public workertest::ApiWorkerTest {
protected:
    void SetUp() override
    {
        ApiWorkerTest::SetUp();
        if (HasFatalFailure()) return;
        paths = GetHostConfigPaths();
        ASSERT_FALSE(paths.local.empty()) << "the prefix has a local app-data folder";
        hadLocal = FileExists(paths.local);
        if (hadLocal) savedLocal = ReadWholeFile(paths.local);
        settings.reset(new signintest::SignInSettings());
        signintest::SignInSettings::Set(L"account", L"fuzz-user");
        signintest::SignInSettings::Set(L"pwd", L"pw-123456");
    }
    void TearDown() override
    {
        settings.reset();
        DeleteFileW(paths.local.c_str());
        if (hadLocal) WriteWholeFile(savedLocal, paths.local);
        {
            RecordsLockGuard guard;
            ApiHostList.clear();
            HostListUrl.clear();
        }
        ApiWorkerTest::TearDown();
    }

    // A fresh account of this device, signed in, and the service's status
    // host list beside the program; every run starts from here, since a
    // broken reply may hide an effect the state model kept (a cancelled
    // account, a removed device).
    void Prepare()
    {
        Json::Value setup;
        setup["clear"] = true;
        Json::Value user;
        user["guestDevice"] = GetDeviceId();
        user["userNumber"] = "U600001";
        user["userName"] = kAccount;
        user["password"] = kPassword;
        user["email"] = kEmail;
        setup["users"].append(user);
        setup["status"]["domains"] = vexatest::HttpsBase(svc.HttpsPort());
        ASSERT_TRUE(vexatest::ApiSetup(svc, Compact(setup)));
        UseService();
        Json::Value request;
        request["type"] = 1;
        request["deviceId"] = GetDeviceId();
        std::string data, message;
        bool expired = false;
        ASSERT_EQ(L"", ParseApiResponseFor(SignInGeneration(),
                                           ApiRequest(SignInGeneration(), "/v1/user", false, Compact(request)), data,
                                           L"", expired, message));
        const std::string token = workertest::ParseJson(data)["accessToken"].asString();
        ASSERT_FALSE(token.empty());
        recordstest::ChangeUser([&](UserInfo& u) {
            u.accessToken = token;
            u.expire = 30;
        });
        // The status worker reads its hosts from config.dat.
        DeleteFileW(paths.local.c_str());
        Json::Value config(Json::objectValue);
        config["path"] = vexatest::TestService::UnixPath(paths.program);
        config["hostget"] = "";
        config["hostlist"].append(vexatest::HttpsBase(svc.HttpsPort()));
        ASSERT_TRUE(vexatest::ApiCall(svc, "api_write_config", config)["ok"].asBool());
        ownDevice = vexatest::ApiCall(svc, "api_state")["users"][0]["devices"][0]["deviceId"].asInt();
        ASSERT_GT(ownDevice, 0);
        vexatest::ApiJournal(svc, true);
    }

    void* MakeParam(Param p)
    {
        switch (p) {
        case Param::kSignIn:
            return SignInParam(SignInGeneration());
        case Param::kPasswordChange:
            return new PasswordChange{SignInGeneration(), L"pw-123456", L"pw-123456"};
        case Param::kEmail:
            return new std::wstring(L"fuzz@vexa.test");
        case Param::kEmailChange:
            return new EmailChange{SignInGeneration(), L"fuzz@vexa.test"};
        case Param::kOwnDevice:
            return new DeviceRemoval{SignInGeneration(), ownDevice};
        }
        return nullptr;
    }

    // Runs the worker once; its one post, or a failure.
    ::testing::AssertionResult Run(const WorkerRow& w, PortPost& post)
    {
        vexatest::PortRecorder* recorder = nullptr;
        CWindowMultiThreadManager* manager = nullptr;
        switch (w.wnd) {
        case Wnd::kMain:
            recorder = mainWnd.get();
            manager = &mainWnd->ThreadManager();
            break;
        case Wnd::kLogin:
            recorder = loginWnd.get();
            manager = &loginWnd->ThreadManager();
            break;
        case Wnd::kPwd:
            recorder = pwdWnd.get();
            manager = &pwdWnd->ThreadManager();
            break;
        case Wnd::kEmail:
            recorder = emailWnd.get();
            manager = &emailWnd->ThreadManager();
            break;
        }
        const size_t before = recorder->posts.size();
        void* param = MakeParam(w.param);
        if (!manager->StartThread(w.proc, param)) return ::testing::AssertionFailure() << "not started";
        if (!recorder->WaitForPosts(before + 1, 60000))
            return ::testing::AssertionFailure() << "no result within 60 s (a hang)";
        // The worker has ended when nothing more follows and its thread is gone.
        vexatest::PumpFor(50);
        if (recorder->posts.size() != before + 1)
            return ::testing::AssertionFailure() << "more than one result: " << recorder->Describe();
        post = recorder->posts.back();
        return ::testing::AssertionSuccess();
    }

    HostConfigPaths paths;
    bool hadLocal = false;
    std::string savedLocal;
    std::unique_ptr<signintest::SignInSettings> settings;
    int ownDevice = 0;
};

TEST_F(EnvelopeFuzzTest, EveryWorkerReportsABrokenReplyAndGoesOn)
{
    const Json::Value names = vexatest::ApiCall(svc, "api_manglings");
    ASSERT_TRUE(names["envelope"].isArray() && names["data"].isArray()) << names.toStyledString();
    std::vector<std::pair<std::string, bool>> manglings;  // name, data only
    for (const Json::Value& n : names["envelope"]) manglings.emplace_back(n.asString(), false);
    for (const Json::Value& n : names["data"]) manglings.emplace_back(n.asString(), true);
    ASSERT_GE(manglings.size(), 15u);
    for (const std::string& n : kUnreadableEnvelope) {
        bool known = false;
        for (const auto& m : manglings) known = known || m.first == n;
        EXPECT_TRUE(known) << n << " is no longer made by the service";
    }

    const auto started = std::chrono::steady_clock::now();
    int runs = 0;
    for (const WorkerRow& w : kWorkers) {
        for (const auto& m : manglings) {
            SCOPED_TRACE(std::string(w.name) + " / " + m.first);
            ASSERT_NO_FATAL_FAILURE(Prepare());
            Json::Value rule;
            rule["path"] = w.path;
            rule["mangle"] = m.first;
            rule["times"] = 1;
            ASSERT_TRUE(vexatest::ApiScript(svc, Compact(rule)));

            PortPost broken;
            ASSERT_TRUE(Run(w, broken));
            ++runs;
            const bool succeeds = m.second && w.dataFailure == nullptr;
            if (succeeds) {
                EXPECT_EQ(w.ok, broken.handler) << "data the worker never reads";
            } else {
                EXPECT_EQ(w.failed, broken.handler) << "a broken reply reported as success";
                EXPECT_TRUE(Readable(broken.text)) << Show(broken.text);
                if (m.second) {
                    EXPECT_TRUE(broken.text == w.dataFailure) << Show(broken.text);
                } else if (kUnreadableEnvelope.count(m.first)) {
                    EXPECT_TRUE(broken.text == std::wstring(w.prefix) + kDataError) << Show(broken.text);
                } else {
                    EXPECT_TRUE(StartsWith(broken.text, w.prefix)) << Show(broken.text);
                }
            }
            // The broken reply was really the one used.
            const Json::Value asked = RequestsTo(w.path);
            EXPECT_GE(asked.size(), 1u);

            // It goes on: the same worker against a clean reply succeeds.
            if (w.spendsAccount) {
                ASSERT_NO_FATAL_FAILURE(Prepare());
            }
            PortPost clean;
            ASSERT_TRUE(Run(w, clean));
            ++runs;
            EXPECT_EQ(w.ok, clean.handler) << Show(clean.text);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%d worker runs (%zu workers x %zu manglings, each followed by a clean run) in %.1f s\n", runs,
                sizeof(kWorkers) / sizeof(kWorkers[0]), manglings.size(), seconds);
}

}  // namespace
