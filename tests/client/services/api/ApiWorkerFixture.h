// What the sign-in, account and line worker tests share: a test service
// that is the API host, a program folder of their own (for the cache), the
// four recording windows, and running one worker until its post arrives.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>

#include "ApiService.h"
#include "PortWindows.h"
#include "TestService.h"
#include "client/services/api/ApiRequest.h"
#include "client/services/account/DeviceIdentity.h"
#include "client/services/api/HttpTransport.h"
#include "client/services/account/ServiceRecords.h"
#include "client/services/common/WorkerThreads.h"
#include "test_support.h"
#include "tests/client/services/account/SignedInRecords.h"

namespace workertest {

inline std::string Compact(const Json::Value& value)
{
    return Json::FastWriter().write(value);
}

inline Json::Value ParseJson(const std::string& text)
{
    Json::Value value;
    Json::Reader().parse(text, value);
    return value;
}

using vexatest::ReadFileBytes;

inline bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class ApiWorkerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitLibCurl()); }
    static void TearDownTestSuite() { CleanupLibCurl(); }

    void SetUp() override
    {
        ASSERT_TRUE(svc.Start()) << svc.Error();
        dir = vexatest::MakeTempDir(L"apiworker");
        ASSERT_FALSE(dir.empty());
        {
            RecordsLockGuard guard;
            ProgramDirectory = dir;
        }
        UseService();
        recordstest::SignOut();
        mainWnd.reset(new vexatest::TestMainWnd());
        loginWnd.reset(new vexatest::TestLoginWnd());
        pwdWnd.reset(new vexatest::TestSetPwdWnd());
        emailWnd.reset(new vexatest::TestSetEmailWnd());
    }

    void TearDown() override
    {
        emailWnd.reset();
        pwdWnd.reset();
        loginWnd.reset();
        mainWnd.reset();
        // No advertisement, user, lines or devices left for the next test.
        recordstest::SignInAgainWithAdvertisement(L"", L"");
        recordstest::SignOut();
        SetApiHosts("", "");
        {
            RecordsLockGuard guard;
            ProgramDirectory.clear();
        }
        svc.Stop();
        vexatest::RemoveTree(dir);
    }

    void UseService() { SetApiHosts(vexatest::HttpsBase(svc.HttpsPort()), vexatest::HttpsBase(svc.HttpsPort())); }
    // Both hosts refuse connections: a network error.
    void UseNoHost()
    {
        const std::string closed = vexatest::HttpsBase(vexatest::ApiClosedPort(svc));
        SetApiHosts(closed, closed);
    }

    // A guest of this device signed in through the service's own state model;
    // its token goes into UserInfo so that later requests carry it.
    void SignInGuest()
    {
        Json::Value setup;
        setup["clear"] = true;
        Json::Value user;
        user["guestDevice"] = GetDeviceId();
        user["userNumber"] = "U500001";
        setup["users"].append(user);
        ASSERT_TRUE(vexatest::ApiSetup(svc, Compact(setup)));
        Json::Value request;
        request["type"] = 1;
        request["deviceId"] = GetDeviceId();
        std::string data, message;
        bool expired = false;
        ASSERT_EQ(L"", ParseApiResponseFor(SignInGeneration(),
                                           ApiRequest(SignInGeneration(), "/v1/user", false, Compact(request)), data,
                                           L"", expired, message));
        const std::string token = ParseJson(data)["accessToken"].asString();
        ASSERT_FALSE(token.empty());
        recordstest::ChangeUser([&](UserInfo& u) { u.accessToken = token; });
        vexatest::ApiJournal(svc, true);
    }

    // Starts proc on the window's worker manager and waits for its first post.
    template <class W>
    bool RunWorker(W& wnd, WorkerProc proc, void* param, DWORD timeoutMs = 20000)
    {
        const size_t before = wnd.posts.size();
        if (!wnd.ThreadManager().StartThread(proc, param)) return false;
        if (!wnd.WaitForPosts(before + 1, timeoutMs)) return false;
        // Nothing more may follow: every worker posts once.
        vexatest::PumpFor(50);
        return wnd.posts.size() == before + 1;
    }

    // The requests of the journal to path, oldest first.
    Json::Value RequestsTo(const std::string& path, bool clear = false)
    {
        Json::Value all = vexatest::ApiJournal(svc, clear);
        Json::Value out(Json::arrayValue);
        for (const Json::Value& entry : all) {
            if (entry["path"].asString() == path) out.append(entry);
        }
        return out;
    }

    std::wstring CacheDir() const { return dir + L"cache\\"; }

    vexatest::TestService svc;
    std::wstring dir;
    std::unique_ptr<vexatest::TestMainWnd> mainWnd;
    std::unique_ptr<vexatest::TestLoginWnd> loginWnd;
    std::unique_ptr<vexatest::TestSetPwdWnd> pwdWnd;
    std::unique_ptr<vexatest::TestSetEmailWnd> emailWnd;
};

}  // namespace workertest
