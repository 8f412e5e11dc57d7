// What the connect, watch and disconnect tests share: a test service with a
// signed-in guest and one line, a program folder holding the stand-in
// core.exe (testbed/core) and configuration.ini, the stand-in's report
// folder, a message-only main window that records posts, and the system
// proxy read back through WinINet. Everything is undone in TearDown.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <wininet.h>

#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

#include "ApiService.h"
#include "PortWindows.h"
#include "TestService.h"
#include "client/services/api/ApiRequest.h"
#include "client/services/account/DeviceIdentity.h"
#include "client/services/common/FileUtil.h"
#include "client/services/system/LogFile.h"
#include "client/services/account/ServiceRecords.h"
#include "client/services/tunnel/ConnectAttempt.h"
#include "client/services/tunnel/ConnectWorker.h"
#include "client/services/tunnel/SystemProxy.h"
#include "client/services/tunnel/TunnelWatch.h"
#include "test_support.h"
#include "tests/client/services/account/SignedInRecords.h"
#include "tests/client/services/tunnel/TunnelLinks.h"

namespace connecttest {

const int kLineId = 3;

inline std::wstring Widen(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

inline std::string ReadText(const std::wstring& path)
{
    return ReadWholeFile(path);
}

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    return out;
}

// The LAN proxy as WinINet reports it.
struct LanProxy {
    DWORD flags = 0;
    std::wstring server;
    bool Direct() const { return (flags & PROXY_TYPE_PROXY) == 0; }
};

inline LanProxy QueryLanProxy()
{
    INTERNET_PER_CONN_OPTIONW options[2] = {};
    options[0].dwOption = INTERNET_PER_CONN_FLAGS;
    options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
    INTERNET_PER_CONN_OPTION_LISTW list = {};
    list.dwSize = sizeof(list);
    list.dwOptionCount = 2;
    list.pOptions = options;
    DWORD size = sizeof(list);
    LanProxy p;
    if (!InternetQueryOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &size)) return p;
    p.flags = options[0].Value.dwValue;
    if (options[1].Value.pszValue) {
        p.server = options[1].Value.pszValue;
        GlobalFree(options[1].Value.pszValue);
    }
    return p;
}

inline DWORD ExitCodeOf(HANDLE process)
{
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process, &code);
    return code;
}

// Starts a Linux program; Wine hands back no usable handle for it.
inline bool SpawnLinux(const std::wstring& commandLine)
{
    std::wstring cmd = commandLine;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
        return false;
    vexatest::CloseStartedProcessHandles(pi);
    return true;
}

inline std::string Unhex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The entries of the client's log, decrypted by log_decrypt.py (Linux
// python, independent of the client's cipher); empty when there is no log.
inline ::testing::AssertionResult DecryptLog(const std::wstring& log, std::vector<std::string>& entries)
{
    entries.clear();
    if (!FileExists(log)) return ::testing::AssertionSuccess();
    const std::wstring result = log + L".result";
    const std::string script =
        vexatest::TestService::UnixPath(vexatest::SourcePath(L"tests/client/services/system/log_decrypt.py"));
    if (!SpawnLinux(L"Z:\\usr\\bin\\python3 \"" + Widen(script) + L"\" \"" +
                    Widen(vexatest::TestService::UnixPath(log)) + L"\" 0 \"" +
                    Widen(vexatest::TestService::UnixPath(result)) + L"\""))
        return ::testing::AssertionFailure() << "cannot start log_decrypt.py";
    if (!vexatest::PumpUntil([&] { return FileExists(result); }))
        return ::testing::AssertionFailure() << "log_decrypt.py gave no result";
    const std::string text = ReadText(result);
    DeleteFileW(result.c_str());
    const std::vector<std::string> rows = Lines(text);
    if (rows.empty() || rows[0] != "OK") return ::testing::AssertionFailure() << "log_decrypt.py: " << text;
    for (size_t i = 1; i < rows.size(); ++i) entries.push_back(Unhex(rows[i].substr(rows[i].find('\t') + 1)));
    return ::testing::AssertionSuccess();
}

class ConnectFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(svc.Start()) << svc.Error();
        dir = vexatest::MakeTempDir(L"connect");
        ASSERT_FALSE(dir.empty());
        report = dir + L"report\\";
        ASSERT_TRUE(CreateDirectoryW(report.c_str(), nullptr));
        ASSERT_TRUE(
            CopyFileW(vexatest::BinaryPath(L"testbed/core/core.exe").c_str(), (dir + L"core.exe").c_str(), FALSE))
            << "the stand-in core.exe is not built";
        ProgramDirectory = dir;
        SetGlobalMode(true);
        SetCoreEnv(L"VEXA_CORE_REPORT", report);
        SetCoreEnv(L"VEXA_CORE_MODE", L"proxy");
        SetCoreEnv(L"VEXA_CORE_UPSTREAM", std::to_wstring(svc.HttpsPort()));
        AppLog.Open(dir + L"log.txt", 1024);

        SetApiHosts(vexatest::HttpsBase(svc.HttpsPort()), vexatest::HttpsBase(svc.HttpsPort()));
        ASSERT_NO_FATAL_FAILURE(SignIn("vip", "30"));
        NodeInfo line;
        line.country_id = kLineId;
        recordstest::GiveLines({line}, {});
        wnd.reset(new vexatest::TestMainWnd());
        ASSERT_TRUE(QueryLanProxy().Direct()) << "a proxy was set before the test";
    }

    void TearDown() override
    {
        wnd.reset();
        EndTunnelProgram(99);
        DisableConnectionProxy();
        SetConnected(false);
        attempt.reset();
        recordstest::SignOut();
        for (const wchar_t* name : {L"VEXA_CORE_REPORT", L"VEXA_CORE_MODE", L"VEXA_CORE_UPSTREAM", L"VEXA_CORE_END",
                                    L"SSL_CERT_FILE", L"SSL_CERT_DIR"})
            SetEnvironmentVariableW(name, nullptr);
        AppLog.Open(L"", 1024);
        if (!dir.empty()) vexatest::RemoveTree(dir);
        svc.Stop();
    }

    void SetCoreEnv(const wchar_t* name, const std::wstring& value) { SetEnvironmentVariableW(name, value.c_str()); }

    void SetGlobalMode(bool global)
    {
        WritePrivateProfileStringW(L"config", L"global_mode", global ? L"1" : L"0",
                                   (dir + L"configuration.ini").c_str());
    }

    // A guest of this device with the given membership, signed in with a
    // token of the service; the service's one line carries the trojan link.
    void SignIn(const std::string& userType, const std::string& expire)
    {
        Json::Value setup;
        setup["clear"] = true;
        Json::Value user;
        user["guestDevice"] = GetDeviceId();
        user["userNumber"] = "U700001";
        user["userType"] = userType;
        user["expire"] = expire;
        setup["users"].append(user);
        Json::Value line;
        line["country_id"] = kLineId;
        line["country_cn_name"] = "香港";
        line["node_ip"] = "127.0.0.1";
        line["protocol"] = "trojan";
        line["link"] = tunneltest::kTrojanLink;
        setup["lines"].append(line);
        ASSERT_TRUE(vexatest::ApiSetup(svc, Json::FastWriter().write(setup)));

        Json::Value request;
        request["type"] = 1;
        request["deviceId"] = GetDeviceId();
        std::string data, message;
        bool expired = false;
        const std::wstring error = ParseApiResponseFor(
            SignInGeneration(), ApiRequest(SignInGeneration(), "/v1/user", false, Json::FastWriter().write(request)),
            data, L"", expired, message);
        ASSERT_EQ(L"", error);
        Json::Value signedIn;
        ASSERT_TRUE(Json::Reader().parse(data, signedIn));
        UserInfo info;
        info.userNumber = signedIn["userNumber"].asString();
        info.userType = userType;
        info.expire = std::stoi(expire);
        info.accessToken = signedIn["accessToken"].asString();
        ASSERT_FALSE(info.accessToken.empty());
        recordstest::SignInAs(info);
    }

    // A connect of the sign-in now, whose results the window waits for, as
    // the main window starts one.
    void StartConnect(int lineId = kLineId)
    {
        attempt = std::make_shared<ConnectAttempt>(++serial, SignInGeneration(), lineId);
        wnd->AwaitConnect(attempt->Serial());
        ASSERT_NE(0u, StartConnectWorker(wnd->ThreadManager(), attempt));
    }

    // A worker of the tunnel (a disconnection, the close) handed the last
    // connect's attempt, as the main window hands it.
    unsigned StartForTunnel(WorkerProc worker)
    {
        return wnd->ThreadManager().StartThread(worker, AttemptParam(attempt));
    }

    // What the main window does with OnConnected's code.
    void StartWatcherLikeMainWindow(int code)
    {
        const unsigned id = wnd->ThreadManager().StartThread(&CoreWatchWorker, ProcessHandleFromCode(code));
        ASSERT_NE(0u, id);
        wnd->SetCoreWatcherThreadId(id);
    }

    // A handle of the test's own on the program that OnConnected named.
    HANDLE KeepHandle(int code)
    {
        HANDLE own = nullptr;
        EXPECT_TRUE(DuplicateHandle(GetCurrentProcess(), ProcessHandleFromCode(code), GetCurrentProcess(), &own, 0,
                                    FALSE, DUPLICATE_SAME_ACCESS));
        return own;
    }

    // Requests to /v1/node/connect, oldest first, as their decrypted data.
    std::vector<Json::Value> ConnectRequests()
    {
        std::vector<Json::Value> out;
        const Json::Value journal = vexatest::ApiJournal(svc);
        for (const Json::Value& entry : journal)
            if (entry["path"].asString() == "/v1/node/connect") out.push_back(entry["data"]);
        return out;
    }

    bool WaitPosts(size_t count, DWORD ms = 20000) { return wnd->WaitForPosts(count, ms); }

    vexatest::TestService svc;
    std::wstring dir;     // the program folder
    std::wstring report;  // where the stand-in writes what it received
    std::unique_ptr<vexatest::TestMainWnd> wnd;
    // The last connect started, with the connection the service granted it.
    ConnectAttemptRef attempt;
    unsigned serial = 0;
};

}  // namespace connecttest
