// The tunnel's whole road under Wine with the stand-in core.exe: connect,
// probe, watch, stop, replacement, a failing probe, a missing program and
// one connect through a real v2ray. Port 10709 and the system proxy are
// machine-wide, so these tests run one at a time.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>
#include <shellapi.h>

#include <curl/curl.h>

#include <atomic>
#include <string>

#include "client/services/tunnel/ConnectWorker.h"
#include "client/services/tunnel/ConnectivityProbe.h"
#include "client/services/common/TextUtil.h"
#include "LoopbackPort.h"
#include "tests/client/services/tunnel/ConnectFixture.h"
#include "tests/support/ImportPatch.h"

namespace connecttest {
namespace {

const std::string kExpectedProbeTarget = "www.google.com:443";
const unsigned short kTunnelPort = 10709;

// The probes' errors in the client's log, in order: the curl code of each,
// or -1 for an entry that is not a probe error.
std::vector<int> ProbeErrors(const std::vector<std::string>& entries)
{
    const std::string prefix = "user:U700001, proxy probe err:";
    std::vector<int> codes;
    for (const std::string& entry : entries)
        codes.push_back(entry.compare(0, prefix.size(), prefix) == 0 ? std::atoi(entry.c_str() + prefix.size()) : -1);
    return codes;
}

// The client's document as the tunnel program must receive it: the global
// trojan document, with the test service as the API host of the direct rule.
std::string ExpectedDocument(int apiPort)
{
    std::string doc = ReadText(vexatest::SourcePath(L"tests/client/services/tunnel/data/tunnel/trojan_global.json"));
    while (!doc.empty() && (doc.back() == '\n' || doc.back() == '\r')) doc.pop_back();
    const std::string from = "\"domain:api.vexa.example\"";
    const size_t at = doc.find(from);
    if (at == std::string::npos) return "fixture without the API host rule";
    doc.replace(at, from.size(), "\"domain:127.0.0.1:" + std::to_string(apiPort) + "\"");
    return doc + "\n";
}

// A handle on the stand-in of this test, from the id it records first.
HANDLE OpenStandIn(const std::wstring& report)
{
    HANDLE process = nullptr;
    vexatest::PumpUntil(
        [&] {
            const std::string pid = ReadText(report + L"process.txt");
            if (!pid.empty())
                process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, std::stoul(pid));
            return process != nullptr;
        },
        10000);
    return process;
}

// Programs the worker asked the shell to start (its import of
// ShellExecuteExW counts them from the first call on); the programs start as
// ever. A program ended at once may not have recorded anything itself.
std::atomic<int> g_programStarts{0};
BOOL(WINAPI* g_shellExecuteEx)(SHELLEXECUTEINFOW*) = nullptr;

BOOL WINAPI CountingShellExecuteEx(SHELLEXECUTEINFOW* info)
{
    ++g_programStarts;
    return g_shellExecuteEx(info);
}

int ProgramStarts()
{
    if (!g_shellExecuteEx) {
        g_shellExecuteEx = &::ShellExecuteExW;
        vexatest::PatchImport("shell32.dll", "ShellExecuteExW", reinterpret_cast<void*>(&CountingShellExecuteEx));
    }
    return g_programStarts.load();
}

using ConnectWorkerTest = ConnectFixture;

TEST_F(ConnectWorkerTest, ConnectsThroughTheTunnelProgramThenStops)
{
    StartConnect();
    ASSERT_TRUE(WaitPosts(1)) << wnd->Describe();
    ASSERT_EQ("OnConnected", wnd->posts[0].handler) << wnd->Describe() << " " << wnd->posts[0].text;
    EXPECT_EQ(nullptr, wnd->posts[0].pointer);
    HANDLE core = KeepHandle(wnd->posts[0].code);
    ASSERT_NE(nullptr, core);
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(core, 0));

    // What the tunnel program received, decrypted with its own cipher.
    EXPECT_EQ(ExpectedDocument(svc.HttpsPort()), ReadText(report + L"config.json"));
    EXPECT_EQ(std::to_string(GetCurrentProcessId()), ReadText(report + L"pid.txt"));
    // Started hidden (SW_HIDE), in the client's own current folder.
    EXPECT_EQ("0", ReadText(report + L"show.txt"));
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    EXPECT_EQ(WideToUtf8(folder), ReadText(report + L"cwd.txt"));
    // The probe went through the tunnel program's proxy.
    const std::vector<std::string> tunnels = Lines(ReadText(report + L"connects.log"));
    ASSERT_EQ(1u, tunnels.size());
    EXPECT_EQ(kExpectedProbeTarget, tunnels[0]);
    const LanProxy proxy = QueryLanProxy();
    EXPECT_FALSE(proxy.Direct());
    EXPECT_EQ(L"127.0.0.1:10709", proxy.server);
    EXPECT_TRUE(IsConnected());

    std::vector<Json::Value> requests = ConnectRequests();
    ASSERT_EQ(1u, requests.size());
    Json::Value open;
    open["type"] = 1;
    open["deviceId"] = GetDeviceId();
    open["nodeid"] = 0;
    open["group"] = "free";
    open["country_id"] = kLineId;
    EXPECT_EQ(open, requests[0]);
    const Json::Value state = vexatest::ApiCall(svc, "api_state");
    ASSERT_EQ(1u, state["connections"].size());
    const int connectid = state["connections"][0]["connectid"].asInt();
    EXPECT_EQ(connectid, attempt->Connection().connectid);
    EXPECT_EQ(kLineId, attempt->Connection().nodeid);
    EXPECT_EQ(tunneltest::kTrojanLink, attempt->Connection().linkURL);
    EXPECT_TRUE(attempt->OwesClose());

    // The user stops: the watcher ends first and reports nothing.
    ASSERT_NO_FATAL_FAILURE(StartWatcherLikeMainWindow(wnd->posts[0].code));
    vexatest::PumpFor(300);
    ASSERT_NE(0u, StartForTunnel(&DisconnectWorkerStop));
    ASSERT_TRUE(WaitPosts(2)) << wnd->Describe();
    vexatest::PumpFor(300);
    ASSERT_EQ(2u, wnd->posts.size()) << wnd->Describe();
    EXPECT_EQ("OnDisconnected", wnd->posts[1].handler);
    EXPECT_EQ(0, wnd->posts[1].code);
    EXPECT_EQ(nullptr, wnd->posts[1].pointer);

    EXPECT_TRUE(vexatest::WaitForObject(core));
    EXPECT_EQ(99u, ExitCodeOf(core));
    CloseHandle(core);
    EXPECT_TRUE(QueryLanProxy().Direct());
    EXPECT_FALSE(IsConnected());
    EXPECT_FALSE(attempt->OwesClose());
    requests = ConnectRequests();
    ASSERT_EQ(2u, requests.size());
    Json::Value close;
    close["type"] = 2;
    close["deviceId"] = GetDeviceId();
    close["connectid"] = connectid;
    EXPECT_EQ(close, requests[1]);
    EXPECT_FALSE(vexatest::ApiCall(svc, "api_state")["connections"][0]["open"].asBool());
    // A probe that passes logs nothing; none was made before the program
    // listened, however late a loaded machine started it.
    std::vector<std::string> entries;
    ASSERT_TRUE(DecryptLog(dir + L"log.txt", entries));
    EXPECT_TRUE(entries.empty()) << entries[0];
}

TEST_F(ConnectWorkerTest, ReportsAnUnexpectedEndOfTheTunnelProgram)
{
    const struct {
        const wchar_t* end;
        const wchar_t* report;
    } cases[] = {
        {L"exit:1:3500", L"加速被意外终止：1,0"},
        // STATUS_ACCESS_VIOLATION read as a signed number.
        {L"crash:3500", L"加速被意外终止：-1073741819,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        wnd->posts.clear();
        SetCoreEnv(L"VEXA_CORE_END", c.end);
        StartConnect();
        ASSERT_TRUE(WaitPosts(1)) << wnd->Describe();
        ASSERT_EQ("OnConnected", wnd->posts[0].handler) << wnd->posts[0].text;
        ASSERT_NO_FATAL_FAILURE(StartWatcherLikeMainWindow(wnd->posts[0].code));

        ASSERT_TRUE(WaitPosts(2, 10000)) << wnd->Describe();
        EXPECT_EQ("OnCoreExited", wnd->posts[1].handler);
        // The report names the program it watched by the code OnConnected had.
        EXPECT_EQ(wnd->posts[0].code, wnd->posts[1].code);
        EXPECT_EQ(std::wstring(c.report), wnd->posts[1].text);
        // The watcher's id goes with it: ids are reused.
        EXPECT_TRUE(vexatest::PumpUntil([&] { return wnd->CoreWatcherThreadId() == 0; }));

        // The main window's answer: the unexpected-stop disconnection.
        ASSERT_NE(0u, StartForTunnel(&DisconnectWorkerCoreExited));
        ASSERT_TRUE(WaitPosts(3)) << wnd->Describe();
        EXPECT_EQ("ShowErrorBox", wnd->posts[2].handler);
        EXPECT_TRUE(wnd->posts[2].hasText);
        EXPECT_EQ(L"加速模块异常退出", wnd->posts[2].text);
        EXPECT_TRUE(QueryLanProxy().Direct());
        EXPECT_FALSE(IsConnected());
        EXPECT_EQ(nullptr, CoreProcessHandle.load());
    }
}

TEST_F(ConnectWorkerTest, ANewConnectReplacesTheRunningTunnelProgram)
{
    StartConnect();
    ASSERT_TRUE(WaitPosts(1)) << wnd->Describe();
    ASSERT_EQ("OnConnected", wnd->posts[0].handler) << wnd->posts[0].text;
    HANDLE first = KeepHandle(wnd->posts[0].code);
    ASSERT_NO_FATAL_FAILURE(StartWatcherLikeMainWindow(wnd->posts[0].code));
    vexatest::PumpFor(300);

    StartConnect();
    ASSERT_TRUE(WaitPosts(2)) << wnd->Describe();
    vexatest::PumpFor(300);
    // The old watcher was stopped and reported nothing.
    ASSERT_EQ(2u, wnd->posts.size()) << wnd->Describe();
    ASSERT_EQ("OnConnected", wnd->posts[1].handler) << wnd->posts[1].text;
    EXPECT_TRUE(vexatest::WaitForObject(first));
    EXPECT_EQ(111u, ExitCodeOf(first));
    CloseHandle(first);
    HANDLE second = ProcessHandleFromCode(wnd->posts[1].code);
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(second, 0));
    EXPECT_TRUE(IsConnected());
    CloseHandle(second);  // no watcher took it
}

TEST_F(ConnectWorkerTest, AFailedProbeEndsTheProgramAndResetsTheProxyBeforeReporting)
{
    // Every CONNECT the stand-in relays hits a closed port: 502, the probe fails.
    SetCoreEnv(L"VEXA_CORE_UPSTREAM", std::to_wstring(vexatest::ApiClosedPort(svc)));
    StartConnect();
    HANDLE core = OpenStandIn(report);
    ASSERT_NE(nullptr, core);
    ASSERT_TRUE(WaitPosts(1, 40000)) << wnd->Describe();
    EXPECT_EQ("OnConnectFailed", wnd->posts[0].handler);
    EXPECT_EQ(0, wnd->posts[0].code);
    EXPECT_EQ(L"当前节点不可用，请选择更换其他节点", wnd->posts[0].text);
    // By the time the failure arrives: three probes, program gone, proxy reset.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(core, 0));
    EXPECT_EQ(99u, ExitCodeOf(core));
    CloseHandle(core);
    EXPECT_TRUE(QueryLanProxy().Direct());
    EXPECT_FALSE(IsConnected());
    const ConnectAttemptRef failed = attempt;
    const int failedId = failed->Connection().connectid;
    EXPECT_GT(failedId, 0);
    std::vector<std::string> entries;
    ASSERT_TRUE(DecryptLog(dir + L"log.txt", entries));
    ASSERT_EQ(3u, entries.size());
    // Each probe logged its error, a CONNECT the program answered: none was
    // made before it listened, however late a loaded machine started it.
    for (int code : ProbeErrors(entries)) {
        EXPECT_NE(-1, code) << "not a probe error";
        EXPECT_NE(CURLE_COULDNT_CONNECT, code) << "a probe before the program listened";
    }
    EXPECT_EQ(3u, Lines(ReadText(report + L"connects.log")).size());

    // The failed connection's close runs beside the user's next connect and
    // is slow to be answered: it closes that connection alone and touches
    // nothing of the next connect's tunnel, which neither waits for it nor
    // loses its program or proxy to it.
    ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/node/connect", "times": 1, "hold": "close", "pass": true})"));
    SetCoreEnv(L"VEXA_CORE_UPSTREAM", std::to_wstring(svc.HttpsPort()));
    ASSERT_NE(0u, wnd->ThreadManager().StartThread(&DisconnectWorkerAfterFailure, AttemptParam(failed)));
    ASSERT_TRUE(vexatest::PumpUntil(
        [&] { return vexatest::ApiCall(svc, "api_holds")["holds"]["close"]["waiting"].asInt() == 1; }));
    StartConnect();
    ASSERT_TRUE(WaitPosts(2, 40000)) << wnd->Describe();
    ASSERT_EQ("OnConnected", wnd->posts[1].handler) << wnd->posts[1].text;
    Json::Value release;
    release["hold"] = "close";
    ASSERT_TRUE(vexatest::ApiCall(svc, "api_release", release)["ok"].asBool());
    ASSERT_TRUE(WaitPosts(3)) << wnd->Describe();
    EXPECT_EQ("OnBackgroundDisconnected", wnd->posts[2].handler);
    const std::vector<Json::Value> requests = ConnectRequests();
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ(2, requests[1]["type"].asInt());
    EXPECT_EQ(failedId, requests[1]["connectid"].asInt());
    EXPECT_EQ(1, requests[2]["type"].asInt());
    EXPECT_FALSE(failed->OwesClose());
    EXPECT_TRUE(IsConnected());
    EXPECT_GT(attempt->Connection().connectid, failedId);
    EXPECT_FALSE(QueryLanProxy().Direct());
    HANDLE next = ProcessHandleFromCode(wnd->posts[1].code);
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(next, 0)) << "the close ended the next program";
    CloseHandle(next);
}

// A connect stopped by its window (the window resets the proxy itself) never
// sets the proxy afterwards and probes no more: it ends its program at once,
// leaves the proxy direct and posts nothing.
TEST_F(ConnectWorkerTest, AStoppedConnectNeitherSetsTheProxyNorProbesAgain)
{
    enum class Stop { DuringRequest, BeforeThePortAccepts, AfterFirstProbe };
    struct Row {
        const char* what;
        Stop when;
    };
    for (const Row row : {Row{"stopped while the service answers", Stop::DuringRequest},
                          Row{"stopped while the program has not taken its port", Stop::BeforeThePortAccepts},
                          Row{"stopped after the first probe", Stop::AfterFirstProbe}}) {
        SCOPED_TRACE(row.what);
        const bool stopDuringRequest = row.when == Stop::DuringRequest;
        DeleteFileW((report + L"connects.log").c_str());
        DeleteFileW((report + L"process.txt").c_str());
        SetCoreEnv(L"VEXA_CORE_MODE", row.when == Stop::BeforeThePortAccepts ? L"silent" : L"proxy");
        if (stopDuringRequest) {
            // The line's reply, slow to come.
            Json::Value rule;
            rule["path"] = "/v1/node/connect";
            rule["times"] = 1;
            rule["stall_ms"] = 1500;
            rule["data"]["connectid"] = "77";
            rule["data"]["nodeid"] = kLineId;
            rule["data"]["linkURL"] = tunneltest::kTrojanLink;
            ASSERT_TRUE(vexatest::ApiScript(svc, Json::FastWriter().write(rule)));
            SetCoreEnv(L"VEXA_CORE_UPSTREAM", std::to_wstring(svc.HttpsPort()));
        } else {
            // Every probe fails (502), so without a stop there would be three.
            SetCoreEnv(L"VEXA_CORE_UPSTREAM", std::to_wstring(vexatest::ApiClosedPort(svc)));
        }
        const int startsBefore = ProgramStarts();
        StartConnect();
        HANDLE core = nullptr;
        if (stopDuringRequest) {
            vexatest::PumpFor(400);
        } else {
            core = OpenStandIn(report);
            ASSERT_NE(nullptr, core);
            if (row.when == Stop::AfterFirstProbe)
                ASSERT_TRUE(vexatest::PumpUntil([&] { return !ReadText(report + L"connects.log").empty(); }));
            else
                vexatest::PumpFor(1000);  // the worker waits for a port that never comes
        }
        const ULONGLONG stopped = GetTickCount64();
        wnd->ThreadManager().TerminateAll();
        if (row.when == Stop::BeforeThePortAccepts) {
            EXPECT_TRUE(vexatest::PumpUntil([] { return WaitForWorkerThreads(0); }));
            EXPECT_LT(GetTickCount64() - stopped, vexatest::ScaledBound(3000)) << "the stop did not end the wait";
        }
        if (core) {
            EXPECT_TRUE(vexatest::WaitForObject(core));
            EXPECT_EQ(99u, ExitCodeOf(core));
            CloseHandle(core);
        }
        // The reply comes after 1.5 s; the stopped run ends its program (here
        // before the program wrote anything) without setting the proxy.
        ASSERT_TRUE(vexatest::PumpUntil([&] { return CoreProcessHandle.load() == nullptr; }));
        vexatest::PumpFor(stopDuringRequest ? 4000 : 800);
        EXPECT_EQ(nullptr, CoreProcessHandle.load());
        EXPECT_EQ(row.when == Stop::AfterFirstProbe ? 1u : 0u, Lines(ReadText(report + L"connects.log")).size());
        EXPECT_TRUE(QueryLanProxy().Direct());
        EXPECT_FALSE(IsConnected());
        EXPECT_TRUE(wnd->posts.empty()) << wnd->Describe();
        // The request ran to its reply all the same, and the connection the
        // service granted was closed, once.
        if (stopDuringRequest) {
            ASSERT_TRUE(vexatest::PumpUntil([&] { return ConnectRequests().size() >= 2; })) << "no close was sent";
            // Sent as the worker ended: it had started no program, not even
            // one ended at once.
            EXPECT_EQ(0, ProgramStarts() - startsBefore) << "the stopped connect started the tunnel program";
            const std::vector<Json::Value> requests = ConnectRequests();
            ASSERT_EQ(2u, requests.size());
            EXPECT_EQ(2, requests[1]["type"].asInt());
            EXPECT_EQ(77, requests[1]["connectid"].asInt());
        }
        vexatest::ApiJournal(svc, true);
    }
}

// Whether the system proxy settings were written at all since it was made.
// The key's change notification stays signalled until it is looked at, so a
// proxy set and reset at once is seen as surely as one left set.
class ProxySettingsWrites {
public:
    ProxySettingsWrites()
    {
        event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0,
                          KEY_NOTIFY, &key_) != ERROR_SUCCESS)
            key_ = nullptr;
        armed_ = event_ && key_ &&
                 RegNotifyChangeKeyValue(key_, TRUE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET, event_,
                                         TRUE) == ERROR_SUCCESS;
    }
    ~ProxySettingsWrites()
    {
        if (key_) RegCloseKey(key_);
        if (event_) CloseHandle(event_);
    }
    ProxySettingsWrites(const ProxySettingsWrites&) = delete;
    ProxySettingsWrites& operator=(const ProxySettingsWrites&) = delete;

    bool Armed() const { return armed_; }
    bool Written() const { return WaitForSingleObject(event_, 0) == WAIT_OBJECT_0; }

private:
    HKEY key_ = nullptr;
    HANDLE event_ = nullptr;
    bool armed_ = false;
};

// The system proxy points at the tunnel program only once its port accepts,
// and nothing is probed through a port that never did: a program that ends
// first, one stopped while it waits, and one that has not taken its port
// when the wait is over all leave the proxy settings unwritten and the log
// without a probe. The one that takes its port shows the watch sees writes.
TEST_F(ConnectWorkerTest, OnlyAProgramThatTakesItsPortGetsTheProxyAndTheProbes)
{
    const DWORD kPortWaitMs = 30000;  // the worker's own bound
    enum class Then { Connects, Fails, Stopped };
    struct Row {
        const char* what;
        const wchar_t* mode;
        const wchar_t* end;
        Then then;
        DWORD waitedMs;  // the failure comes after the worker's wait
    };
    const Row rows[] = {
        {"takes its port at once: the proxy is set", L"proxy", L"", Then::Connects, 0},
        {"ends at once: no proxy, no probe", L"silent", L"exit:1:0", Then::Fails, 0},
        {"stopped while it waits for the port: no proxy, no probe", L"silent", L"", Then::Stopped, 0},
        {"never takes its port: fails when the wait is over, with no proxy and no probe", L"silent", L"", Then::Fails,
         kPortWaitMs},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A window of its own per row; the last one goes first, taking the
        // instance pointer with it.
        wnd.reset();
        wnd.reset(new vexatest::TestMainWnd());
        DeleteFileW((report + L"process.txt").c_str());
        DeleteFileW((dir + L"log.txt").c_str());
        SetCoreEnv(L"VEXA_CORE_MODE", row.mode);
        SetCoreEnv(L"VEXA_CORE_END", row.end);
        ASSERT_TRUE(QueryLanProxy().Direct());
        const ProxySettingsWrites writes;
        ASSERT_TRUE(writes.Armed());
        const ULONGLONG started = GetTickCount64();
        StartConnect();
        HANDLE core = OpenStandIn(report);
        ASSERT_NE(nullptr, core);
        if (row.then == Then::Stopped) {
            // Well inside the wait for the port, which never comes.
            vexatest::PumpFor(1000);
            wnd->ThreadManager().TerminateAll();
            ASSERT_TRUE(vexatest::PumpUntil([] { return WaitForWorkerThreads(0); }));
        } else {
            ASSERT_TRUE(WaitPosts(1, vexatest::TimerBound(row.waitedMs, 20000))) << wnd->Describe();
        }
        const ULONGLONG answered = GetTickCount64() - started;
        if (row.then == Then::Connects) {
            ASSERT_EQ("OnConnected", wnd->posts[0].handler) << wnd->posts[0].text;
            CloseHandle(ProcessHandleFromCode(wnd->posts[0].code));
            EXPECT_TRUE(writes.Written()) << "the watch on the proxy settings sees nothing";
            EndTunnelNow(3000);
        }
        EXPECT_TRUE(vexatest::WaitForObject(core)) << "the tunnel program was left running";
        CloseHandle(core);
        if (row.then == Then::Connects) continue;
        if (row.then == Then::Fails) {
            ASSERT_EQ(1u, wnd->posts.size()) << wnd->Describe();
            EXPECT_EQ("OnConnectFailed", wnd->posts[0].handler);
            EXPECT_EQ(L"当前节点不可用，请选择更换其他节点", wnd->posts[0].text);
            EXPECT_GE(answered, row.waitedMs) << "the worker gave up before its wait was over";
            EXPECT_LT(answered, vexatest::TimerBound(row.waitedMs, 8000));
        } else {
            vexatest::PumpFor(300);
            EXPECT_TRUE(wnd->posts.empty()) << wnd->Describe();
        }
        EXPECT_FALSE(writes.Written()) << "the proxy was set for a program that never took its port";
        EXPECT_TRUE(QueryLanProxy().Direct());
        EXPECT_FALSE(IsConnected());
        std::vector<std::string> entries;
        ASSERT_TRUE(DecryptLog(dir + L"log.txt", entries));
        for (int code : ProbeErrors(entries)) EXPECT_EQ(-1, code) << "a probe through a port that never accepted";
    }
}

TEST_F(ConnectWorkerTest, AProbeWithNothingListeningFailsAtOnceAndLogsOneLine)
{
    const ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(TestProxyConnectivity());
    EXPECT_LT(GetTickCount64() - start, vexatest::ScaledBound(3000));
    std::vector<std::string> entries;
    ASSERT_TRUE(DecryptLog(dir + L"log.txt", entries));
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("user:U700001, proxy probe err:7", entries[0]);
}

// 1: the worker ran to its end; 2: it was stopped.
std::atomic<int> g_workerEnd{0};

// A worker that finds its own id stored as the watcher's and stops the watcher.
void NamesItselfTheWatcher(void*)
{
    MainWndInstance->SetCoreWatcherThreadId(GetCurrentThreadId());
    StopCoreWatcher();
    g_workerEnd = WorkerStopRequested() ? 2 : 1;
}

// Any other worker of the main window, waiting for 1.5 s unless stopped.
void WaitsAWhile(void*)
{
    g_workerEnd = WaitForSingleObject(WorkerStopEvent(), 1500) == WAIT_OBJECT_0 ? 2 : 1;
}

TEST_F(ConnectWorkerTest, AStaleWatcherIdStopsNeitherTheCallerNorAnotherWorker)
{
    // Thread ids are reused: the stored id may name the caller itself ...
    g_workerEnd = 0;
    ASSERT_NE(0u, wnd->ThreadManager().StartThread(&NamesItselfTheWatcher, nullptr));
    ASSERT_TRUE(vexatest::PumpUntil([] { return g_workerEnd != 0; }));
    EXPECT_EQ(1, g_workerEnd.load());

    // ... or another worker of the window.
    g_workerEnd = 0;
    const unsigned other = wnd->ThreadManager().StartThread(&WaitsAWhile, nullptr);
    ASSERT_NE(0u, other);
    wnd->SetCoreWatcherThreadId(other);
    ASSERT_NE(0u, wnd->ThreadManager().StartThread(&DisconnectWorkerStop, nullptr));
    ASSERT_TRUE(WaitPosts(1)) << wnd->Describe();
    EXPECT_EQ("OnDisconnected", wnd->posts[0].handler);
    ASSERT_TRUE(vexatest::PumpUntil([] { return g_workerEnd != 0; }));
    EXPECT_EQ(1, g_workerEnd.load()) << "Disconnect stopped a worker that is not the watcher";
}

TEST_F(ConnectWorkerTest, AMissingTunnelProgramFailsWithFileNotFound)
{
    ASSERT_TRUE(DeleteFileW((dir + L"core.exe").c_str()));
    StartConnect();
    ASSERT_TRUE(WaitPosts(1)) << wnd->Describe();
    EXPECT_EQ("OnConnectFailed", wnd->posts[0].handler);
    EXPECT_EQ(0, wnd->posts[0].code);
    EXPECT_EQ(L"core启动失败:2", wnd->posts[0].text);
    EXPECT_TRUE(QueryLanProxy().Direct());
    EXPECT_EQ(nullptr, CoreProcessHandle.load());
    // The connection the service opened stays for the window's handler to close.
    EXPECT_TRUE(attempt->OwesClose());
    std::vector<std::string> entries;
    ASSERT_TRUE(DecryptLog(dir + L"log.txt", entries));
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("start failed: user:U700001,msg:core启动失败:2", entries[0]);
}

// Reply data without a link: the program gets a document of routing alone,
// in the mode configuration.ini holds at each connect. (Data that cannot be
// read is refused: ConnectFuzzTest.)
TEST_F(ConnectWorkerTest, DataWithoutALinkGivesARoutingOnlyDocumentInTheModeReadAfresh)
{
    auto routingOf = [&](const char* fixture) {
        std::string doc = ReadText(vexatest::SourcePath(
            (std::wstring(L"tests/client/services/tunnel/data/tunnel/") + Widen(fixture)).c_str()));
        const std::string from = "\"domain:api.vexa.example\"";
        const size_t at = doc.find(from);
        if (at != std::string::npos)
            doc.replace(at, from.size(), "\"domain:127.0.0.1:" + std::to_string(svc.HttpsPort()) + "\"");
        Json::Value root;
        Json::Reader().parse(doc, root);
        return root["routing"];
    };
    struct Row {
        bool global;
        const char* fixture;
    };
    size_t posts = 0;
    for (const Row row : {Row{true, "trojan_global.json"}, Row{false, "trojan_smart.json"}}) {
        SCOPED_TRACE(row.fixture);
        SetGlobalMode(row.global);
        DeleteFileW((report + L"config.json").c_str());
        ASSERT_TRUE(vexatest::ApiScript(svc, R"({"path": "/v1/node/connect", "times": 1, "data_text": "{}"})"));
        StartConnect();
        ASSERT_TRUE(WaitPosts(++posts)) << wnd->Describe();
        ASSERT_EQ("OnConnected", wnd->posts.back().handler) << wnd->posts.back().text;
        CloseHandle(ProcessHandleFromCode(wnd->posts.back().code));  // no watcher takes it
        Json::Value doc;
        ASSERT_TRUE(Json::Reader().parse(ReadText(report + L"config.json"), doc)) << ReadText(report + L"config.json");
        for (const Json::Value& outbound : doc["outbounds"])
            EXPECT_TRUE(outbound["protocol"] != "trojan" && outbound["protocol"] != "vmess") << outbound;
        EXPECT_EQ(routingOf(row.fixture), doc["routing"]);
        EXPECT_EQ(0, attempt->Connection().connectid) << "a connection was read from data without one";
    }
}

// Each variant of the disconnection worker closes the connection, restores
// direct access and posts its own next step.
TEST_F(ConnectWorkerTest, DisconnectVariantsPostTheirNextStep)
{
    struct Row {
        WorkerProc worker;
        const char* handler;
        bool text;
    };
    const Row rows[] = {
        {&DisconnectWorkerStop, "OnDisconnected", false},
        {&DisconnectWorkerLogout, "LogoutToLogin", false},
        {&DisconnectWorkerSwitchLine, "Reconnect", false},
        {&DisconnectWorkerExit, "ExitAfterDisconnect", false},
        {&DisconnectWorkerUpdate, "UpdateAfterDisconnect", false},
        {&DisconnectWorkerCoreExited, "ShowErrorBox", true},
        {&DisconnectWorkerAfterFailure, "OnBackgroundDisconnected", false},
    };
    int connectid = 40;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.handler);
        const ConnectAttemptRef tunnel = std::make_shared<ConnectAttempt>(++serial, SignInGeneration(), kLineId);
        ConnectInfo open;
        open.connectid = ++connectid;
        ASSERT_TRUE(tunnel->Grant(open));
        SetConnected(true);
        wnd->posts.clear();
        vexatest::ApiJournal(svc, true);
        ASSERT_NE(0u, wnd->ThreadManager().StartThread(row.worker, AttemptParam(tunnel)));
        ASSERT_TRUE(WaitPosts(1)) << wnd->Describe();
        vexatest::PumpFor(100);
        ASSERT_EQ(1u, wnd->posts.size()) << wnd->Describe();
        EXPECT_EQ(row.handler, wnd->posts[0].handler);
        EXPECT_EQ(0, wnd->posts[0].code);
        EXPECT_EQ(row.text, wnd->posts[0].hasText);
        EXPECT_EQ(row.text ? L"加速模块异常退出" : L"", wnd->posts[0].text);
        const std::vector<Json::Value> requests = ConnectRequests();
        ASSERT_EQ(1u, requests.size());
        EXPECT_EQ(2, requests[0]["type"].asInt());
        EXPECT_EQ(connectid, requests[0]["connectid"].asInt());
        EXPECT_FALSE(tunnel->OwesClose());
        // The close after a failed connect leaves the tunnel to the failed
        // worker, which undid it; every other variant takes it down.
        EXPECT_EQ(row.worker != &DisconnectWorkerAfterFailure, !IsConnected());
        SetConnected(false);
        EXPECT_TRUE(QueryLanProxy().Direct());
    }
}

// The line's server (testbed/core/line_server.py) for the real v2ray mode;
// it lives while the test holds its lease connection.
class LineServer {
public:
    ~LineServer()
    {
        if (lease_ != INVALID_SOCKET) closesocket(lease_);
        WSACleanup();
    }
    bool Start(const std::wstring& runDir)
    {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        runDir_ = runDir;
        const std::string script =
            vexatest::TestService::UnixPath(vexatest::SourcePath(L"testbed/core/line_server.py"));
        const std::string unixDir = vexatest::TestService::UnixPath(runDir);
        if (script.empty() || unixDir.empty()) return false;
        if (!SpawnLinux(L"Z:\\usr\\bin\\python3 -E -s \"" + Widen(script) + L"\" --dir \"" + Widen(unixDir) + L"\""))
            return false;
        if (!vexatest::PumpUntil([&] { return FileExists(runDir + L"line.json"); })) return false;
        if (!Json::Reader().parse(ReadText(runDir + L"line.json"), state)) return false;
        lease_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<u_short>(state["lease_port"].asInt()));
        return connect(lease_, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0;
    }
    size_t Handshakes() const { return Lines(ReadText(runDir_ + L"handshakes.log")).size(); }
    Json::Value state;

private:
    std::wstring runDir_;
    SOCKET lease_ = INVALID_SOCKET;
};

TEST_F(ConnectWorkerTest, ConnectsThroughARealV2rayToTheLinesServer)
{
    LineServer line;
    ASSERT_TRUE(line.Start(dir + L"line\\")) << "line server did not come up";
    // The client-side v2ray trusts the test's CA only.
    SetCoreEnv(L"SSL_CERT_FILE", Widen(line.state["ca"].asString()));
    SetCoreEnv(L"SSL_CERT_DIR", Widen(line.state["no_certs"].asString()));
    SetCoreEnv(L"VEXA_CORE_MODE", L"v2ray");

    StartConnect();
    ASSERT_TRUE(WaitPosts(1, 40000)) << wnd->Describe();
    ASSERT_EQ("OnConnected", wnd->posts[0].handler) << wnd->Describe() << " " << wnd->posts[0].text << "\n"
                                                    << ReadText(report + L"v2ray.log");
    EXPECT_TRUE(vexatest::PumpUntil([&] { return line.Handshakes() >= 1; }))
        << "the probe's TLS handshake did not reach the server behind the line";
    // v2ray's proxy listens behind core.exe's port.
    const int v2rayPort = std::atoi(ReadText(report + L"v2ray_port.txt").c_str());
    EXPECT_TRUE(vexatest::LoopbackPortOpen(kTunnelPort));
    EXPECT_TRUE(v2rayPort > 0 && vexatest::LoopbackPortOpen(static_cast<unsigned short>(v2rayPort)));

    ASSERT_NO_FATAL_FAILURE(StartWatcherLikeMainWindow(wnd->posts[0].code));
    ASSERT_NE(0u, StartForTunnel(&DisconnectWorkerStop));
    ASSERT_TRUE(WaitPosts(2)) << wnd->Describe();
    EXPECT_EQ("OnDisconnected", wnd->posts[1].handler);
    // core.exe was terminated; the v2ray it started follows it.
    EXPECT_TRUE(vexatest::PumpUntil([&] {
        return !vexatest::LoopbackPortOpen(kTunnelPort) &&
               !vexatest::LoopbackPortOpen(static_cast<unsigned short>(v2rayPort));
    })) << "v2ray outlived core.exe";
    EXPECT_TRUE(QueryLanProxy().Direct());
}

// The window goes away while the probe hangs inside the tunnel: the stopped
// worker leaves libcurl at once, ends the tunnel program and clears the
// proxy itself, and reports nothing.
TEST_F(ConnectWorkerTest, AConnectStoppedMidwayEndsTheTunnelProgramAndLeavesNoProxy)
{
    // Behind the tunnel a port that accepts and never answers: the probe's TLS
    // handshake would wait for its full time-out.
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    SOCKET silent = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(silent, reinterpret_cast<sockaddr*>(&at), sizeof(at)));
    ASSERT_EQ(0, listen(silent, 4));
    int length = sizeof(at);
    getsockname(silent, reinterpret_cast<sockaddr*>(&at), &length);
    SetCoreEnv(L"VEXA_CORE_UPSTREAM", std::to_wstring(ntohs(at.sin_port)));

    StartConnect();
    HANDLE core = OpenStandIn(report);
    ASSERT_NE(nullptr, core);
    ASSERT_TRUE(vexatest::PumpUntil([] { return !QueryLanProxy().Direct(); }));
    vexatest::PumpUntil([&] { return !ReadText(report + L"connects.log").empty(); }, 5000);

    const DWORD t0 = GetTickCount();
    wnd->ThreadManager().TerminateAll();
    EXPECT_TRUE(vexatest::PumpUntil([] { return WaitForWorkerThreads(0); }));
    EXPECT_LT(GetTickCount() - t0, vexatest::ScaledBound(3000)) << "the stopped worker waited for the probe's time-out";
    EXPECT_TRUE(vexatest::WaitForObject(core));
    CloseHandle(core);
    EXPECT_TRUE(QueryLanProxy().Direct());
    EXPECT_FALSE(IsConnected());
    vexatest::PumpFor(300);
    EXPECT_TRUE(wnd->posts.empty()) << wnd->Describe();
    closesocket(silent);
    WSACleanup();
}

}  // namespace
}  // namespace connecttest
