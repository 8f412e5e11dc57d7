#include "client/services/tunnel/ConnectWorker.h"

#include <windows.h>
#include <shellapi.h>

#include <json/json.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <exception>
#include <memory>
#include <string>

#include "client/services/api/ApiRequest.h"
#include "client/services/tunnel/ConnectResults.h"
#include "client/services/tunnel/ConnectivityProbe.h"
#include "client/services/tunnel/LoopbackPortWait.h"
#include "client/services/account/DeviceIdentity.h"
#include "client/services/api/JsonConvert.h"
#include "client/services/system/LogFile.h"
#include "client/services/api/PayloadCipher.h"
#include "client/services/common/ProcessUtil.h"
#include "client/services/account/ServiceRecords.h"
#include "client/services/account/SignInWorkers.h"
#include "client/services/system/SettingsFile.h"
#include "client/services/tunnel/SystemProxy.h"
#include "client/services/common/TextUtil.h"
#include "client/services/common/WorkerThreads.h"
#include "client/services/tunnel/TunnelConfig.h"
#include "client/services/tunnel/TunnelWatch.h"
#include "client/services/system/WindowPorts.h"
#include "client/services/api/WorkerReply.h"

const char kTunnelProxyServer[] = "127.0.0.1:10709";

namespace {

const UINT kReplacedExitCode = 111;
const UINT kProbeFailedExitCode = 99;
const int kProbeAttempts = 3;
const DWORD kProbePauseMs = 500;
const unsigned short kTunnelProxyPort = 10709;
// How long a tunnel program may take to accept on its port after its start.
// A cold start under a virus scan of the new program, with the routing data
// to load on a busy PC, takes seconds; half a minute covers that with room.
// A program that has not taken its port by then fails the connect at once,
// with no proxy set and no probe sent. The user can stop the wait at any
// moment: leaving, signing out or updating stops this worker.
const DWORD kCoreListenWaitMs = 30000;
// How long a connect waits for the close of the connection before it (a
// line switch's, a stop's just before): a service answers a close in well
// under a second; one that does not answer then gets the new connect anyway.
const DWORD kPreviousCloseWaitMs = 5000;

// What one run has set up, so that any way out leaves nothing behind.
struct ConnectRun {
    std::string userNumber;
    HANDLE watcherHandle = nullptr;  // the watcher's own handle of core.exe
    HANDLE coreHandle = nullptr;     // what this run put into CoreProcessHandle
    bool coreStarted = false;
    bool proxySet = false;
};

// The IV is put together byte by byte where it is used and wiped afterwards,
// so it never lies whole in the program's data.
void BuildTunnelIv(unsigned char iv[16])
{
    iv[0] = 0x3A;
    iv[1] = 0x7C;
    iv[2] = 0x15;
    iv[3] = 0xE2;
    iv[4] = 0x48;
    iv[5] = 0x91;
    iv[6] = 0x06;
    iv[7] = 0xBD;
    iv[8] = 0x5F;
    iv[9] = 0x23;
    iv[10] = 0xC8;
    iv[11] = 0x6E;
    iv[12] = 0x0A;
    iv[13] = 0x94;
    iv[14] = 0x71;
    iv[15] = 0xD7;
}

// Every failure goes through here: a result of the attempt, which the
// window runs only while it waits for that connect. When the service had
// granted a connection, the window's failure handler closes it in the
// background.
void PostFailure(const ConnectAttempt& attempt, int code, const std::wstring& text)
{
    PostConnectResult(attempt, &CMainWndPort::OnConnectFailed, code, new std::wstring(text), nullptr);
}

// The tunnel program, its port and the system proxy are one for the whole
// process. A connect holds its turn from the moment it takes them over
// until it has handed them to the window or undone them, so a run that was
// stopped undoes its own program and proxy before the next run starts its
// own, and never takes down what the next one set up. Its requests to the
// service come before the turn: a request that runs to its reply holds up
// no other connect.
class TunnelTurn {
public:
    // Waits for the turn; not held when the calling worker was stopped
    // first.
    TunnelTurn()
    {
        static HANDLE const turn = CreateMutexW(nullptr, FALSE, nullptr);
        if (!turn) {
            error_ = GetLastError();
            return;
        }
        HANDLE waits[2] = {turn, WorkerStopEvent()};
        const DWORD result = WaitForMultipleObjects(waits[1] ? 2 : 1, waits, FALSE, INFINITE);
        // A holder whose thread ended without letting go held nothing that
        // is still set up: its thread undid it or the window ended it.
        if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED_0)
            held_ = turn;
        else if (result == WAIT_FAILED)
            error_ = GetLastError();
    }
    ~TunnelTurn()
    {
        if (held_) ReleaseMutex(held_);
    }
    TunnelTurn(const TunnelTurn&) = delete;
    TunnelTurn& operator=(const TunnelTurn&) = delete;

    bool Held() const { return held_ != nullptr; }
    // Why the turn could not be had by a worker that was not stopped.
    DWORD Error() const { return error_; }

private:
    HANDLE held_ = nullptr;
    DWORD error_ = 0;
};

// A text member of the reply: null reads as empty, any other non-text throws.
std::string ReplyText(const Json::Value& value)
{
    return value.isNull() ? std::string() : value.asCString();
}

// Reads the connection record of the reply data into the attempt, member
// by member in the order the service documents them. Throws
// Json::Exception for a member of the wrong type or data that is neither an
// object nor null; what was read up to there is granted all the same, so an
// opened connectid can still be closed. False when the attempt was given
// up meanwhile.
bool GrantFromReply(const Json::Value& data, ConnectAttempt& attempt)
{
    ConnectInfo c;
    try {
        c.connectid = LeadingInteger(ReplyText(data["connectid"]));
        c.nodeid = JsonToInt(data["nodeid"]);
        c.name = Utf8ToWide(ReplyText(data["name"]));
        c.type = ReplyText(data["type"]);
        c.country = Utf8ToWide(ReplyText(data["country"]));
        c.node_ip = ReplyText(data["node_ip"]);
        c.protocol = ReplyText(data["protocol"]);
        c.linkURL = ReplyText(data["linkURL"]);
    } catch (...) {
        attempt.Grant(c);
        throw;
    }
    return attempt.Grant(c);
}

std::wstring ProgramFolder()
{
    RecordsLockGuard guard;
    return ProgramDirectory;
}

std::string FindGroup(int nodeId)
{
    for (const NodeInfo& node : GetFreeNodeList())
        if (node.country_id == nodeId) return "free";
    for (const NodeInfo& node : GetVipNodeList())
        if (node.country_id == nodeId) return "vip";
    return std::string();
}

// Runs one builder; false (after posting and logging) when it refused the link or threw.
template <class Builder>
bool BuildOutbound(Builder build, const std::string& link, Json::Value& tree, const ConnectAttempt& attempt,
                   const ConnectRun& run, const wchar_t* refusedText, const wchar_t* thrownText, const char* logFormat)
{
    bool built = false;
    try {
        built = build(link, &tree);
    } catch (...) {
        PostFailure(attempt, 0, thrownText);
        AppLog.Write(logFormat, run.userNumber.c_str(), link.c_str());
        return false;
    }
    if (!built) {
        PostFailure(attempt, 0, refusedText);
        AppLog.Write(logFormat, run.userNumber.c_str(), link.c_str());
    }
    return built;
}

bool StartCore(const std::wstring& parameters, const ConnectAttempt& attempt, ConnectRun& run)
{
    const std::wstring program = ProgramFolder() + L"core.exe";
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    // No error box may open on a worker thread; a missing program then fails
    // with its own code (2).
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = program.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = IsCoreWindowVisible() ? SW_SHOWNORMAL : SW_HIDE;
    DWORD error = 0;
    if (!ShellExecuteExW(&info)) {
        error = GetLastError();
    } else if (!info.hProcess) {
        error = ERROR_INVALID_HANDLE;
    } else {
        CoreProcessHandle.store(info.hProcess);
        run.coreHandle = info.hProcess;
        run.coreStarted = true;
        // The watcher gets a handle of its own: CoreProcessHandle is closed by
        // whoever ends the program, possibly while the watcher still waits.
        HANDLE own = nullptr;
        if (!DuplicateHandle(GetCurrentProcess(), info.hProcess, GetCurrentProcess(), &own, 0, FALSE,
                             DUPLICATE_SAME_ACCESS)) {
            error = GetLastError();
        } else if (ProcessHandleFromCode(ProcessHandleToCode(own)) != own) {
            CloseHandle(own);
            error = ERROR_INVALID_HANDLE;
        } else {
            run.watcherHandle = own;
            return true;
        }
        EndTunnelProgram(kProbeFailedExitCode);
    }
    wchar_t text[64] = {};
    std::swprintf(text, 64, L"core启动失败:%d", static_cast<int>(error));
    PostFailure(attempt, 0, text);
    AppLog.Write("start failed: user:%s,msg:%s", run.userNumber.c_str(), WideToUtf8(text).c_str());
    return false;
}

// Undoes what the run set up when it cannot report success. Only its own
// program goes: a stopped run may end after the next connect has started
// another.
void Abandon(ConnectRun& run)
{
    if (run.coreStarted) {
        HANDLE own = run.coreHandle;
        // Whoever took it out of CoreProcessHandle has ended it already.
        if (CoreProcessHandle.compare_exchange_strong(own, nullptr)) {
            TerminateProcess(run.coreHandle, kProbeFailedExitCode);
            WaitForSingleObject(run.coreHandle, 3000);
            CloseHandle(run.coreHandle);
        } else if (run.watcherHandle) {
            TerminateProcess(run.watcherHandle, kProbeFailedExitCode);
        }
    }
    run.coreStarted = false;
    run.coreHandle = nullptr;
    if (run.proxySet) DisableConnectionProxy();
    run.proxySet = false;
    if (run.watcherHandle) CloseHandle(run.watcherHandle);
    run.watcherHandle = nullptr;
}

void RunTunnel(ConnectAttempt& attempt, ConnectRun& run, const std::string& document);

void RunConnect(ConnectAttempt& attempt, ConnectRun& run)
{
    run.userNumber = CopyUserInfo().userNumber;
    const char* user = run.userNumber.c_str();

    const int nodeId = attempt.NodeId();
    const std::string group = FindGroup(nodeId);
    const UserInfo account = CopyUserInfo();
    if (group == "vip") {
        if (account.userType == "free") {
            PostFailure(attempt, 0, L"您还不是高级vip，无法使用此线路加速");
            AppLog.Write("start failed: %s not vip", user);
            return;
        }
        if (account.expire == 0) {
            PostFailure(attempt, 0, L"高级vip已到期，无法使用此线路加速");
            AppLog.Write("start failed: %s vip expired", user);
            return;
        }
    } else if (account.expire == 0) {
        PostFailure(attempt, 0, L"服务已到期，无法使用此线路加速");
        AppLog.Write("start failed: %s expired", user);
        return;
    }

    // The connection before it is closed first, when its close is under way
    // (bounded: a silent service must not hold the connect).
    if (const ConnectAttemptRef previous = attempt.TakePrevious()) previous->WaitForClose(kPreviousCloseWaitMs);
    // Given up before it was asked: nothing goes to the service.
    if (WorkerStopRequested()) return;
    Json::Value request;
    request["type"] = 1;
    request["deviceId"] = GetDeviceId();
    request["nodeid"] = 0;
    request["group"] = group;
    request["country_id"] = nodeId;
    Json::FastWriter writer;
    // Once sent, the request runs to its reply even when the connect is
    // given up meanwhile: the service grants it all the same, and only the
    // reply names the connection to close. A given-up connect tries no
    // other host.
    const std::string reply = attempt.HasCredentials() ? ApiRequestAs(attempt.Credentials(), "/v1/node/connect", false,
                                                                      writer.write(request), OnWorkerStop::FinishTry)
                                                       : std::string();
    std::string data;
    std::string serviceMessage;
    bool expired = false;
    const std::wstring error =
        ParseApiResponseFor(attempt.SignIn(), reply, data, L"加速信息获取失败：", expired, serviceMessage);
    if (!error.empty()) {
        PostFailure(attempt, expired ? 400 : 0, error);
        AppLog.Write("start failed: user:%s,msg:%s", user, reply.c_str());
        return;
    }

    Json::Value parsed;
    // Data that cannot be read names no line: going on would start a tunnel
    // without one and report it connected.
    if (!ParseReplyData(data, parsed)) {
        PostFailure(attempt, 0, std::wstring(L"加速信息获取失败：") + kDataParseErrorText);
        AppLog.Write("start failed: user:%s,msg:%s", user, data.c_str());
        return;
    }
    // A connect given up while its request ran goes no further; its
    // connection is closed as the worker ends.
    if (!GrantFromReply(parsed, attempt) || WorkerStopRequested()) return;
    const ConnectInfo connection = attempt.Connection();
    if (connection.nodeid < 0) {
        PostFailure(attempt, 0, L"加速信息获取错误");
        AppLog.Write("start failed: user:%s,msg:%s", user, data.c_str());
        return;
    }

    Json::Value tree;
    const std::string& link = connection.linkURL;
    if (link.find("trojan://") != std::string::npos) {
        if (!BuildOutbound(BuildTrojanConfig, link, tree, attempt, run, L"加速信息获取错误!", L"加速信息获取异常!",
                           "start failed: user:%s,tjlinkurl:%s"))
            return;
    } else if (link.find("vmess://") != std::string::npos) {
        if (!BuildOutbound(BuildVmessConfig, link, tree, attempt, run, L"加速信息获取错误", L"加速信息获取异常",
                           "start failed: user:%s,vmlinkurl:%s"))
            return;
    }
    const bool global = GetPrivateProfileIntW(L"config", L"global_mode", 0, SettingsFilePath().c_str()) == 1;
    AddRoutingSection(&tree, global);

    const std::string document = writer.write(tree);
    const TunnelTurn turn;
    // A run stopped meanwhile starts no program: the window that stopped it
    // has ended the tunnel already, and the connection granted above is
    // closed as the worker ends.
    if (WorkerStopRequested() || attempt.GivenUp()) return;
    if (!turn.Held()) {
        // Its program and the proxy cannot be taken safely; the window's
        // failure handler closes the connection granted above.
        wchar_t text[64] = {};
        std::swprintf(text, 64, L"core启动失败:%d", static_cast<int>(turn.Error()));
        PostFailure(attempt, 0, text);
        return;
    }
    try {
        RunTunnel(attempt, run, document);
    } catch (...) {
        // Undone while the turn is held: a stopped run's undo must not come
        // after the next run has set up its own.
        Abandon(run);
        throw;
    }
}

// Starts the program, waits for its port, sets the proxy and probes it;
// called with the tunnel turn held.
void RunTunnel(ConnectAttempt& attempt, ConnectRun& run, const std::string& document)
{
    StopCoreWatcher();
    EndTunnelProgram(kReplacedExitCode);
    if (!StartCore(BuildCoreCommandLine(document, GetCurrentProcessId()), attempt, run)) return;

    // The probes are refused until the program takes its port, which can be
    // seconds after its start. The proxy is set only then: meanwhile the
    // user's traffic is not sent to a port that nothing serves.
    const PortWait port =
        WaitForLoopbackPort(kTunnelProxyPort, run.watcherHandle, WorkerStopEvent(), kCoreListenWaitMs);
    // A window that stopped this run has reset the proxy already: a stopped
    // run must not set it again, and ends its own program and proxy.
    if (WorkerStopRequested()) {
        Abandon(run);
        return;
    }
    if (port != PortWait::Accepting) {
        // Nothing can pass through a program that has gone, or that has not
        // taken its port within the bound: no proxy is set and no probe sent.
        Abandon(run);
        PostFailure(attempt, 0, L"当前节点不可用，请选择更换其他节点");
        return;
    }
    SetSystemProxy(kTunnelProxyServer);
    run.proxySet = true;
    bool passed = false;
    for (int attempt = 0; attempt < kProbeAttempts && !passed; ++attempt) {
        // The pause ends early when the run is stopped.
        if (HANDLE stop = WorkerStopEvent())
            WaitForSingleObject(stop, kProbePauseMs);
        else
            Sleep(kProbePauseMs);
        if (WorkerStopRequested()) break;
        passed = TestProxyConnectivity();
        if (WorkerStopRequested()) break;
    }
    if (WorkerStopRequested()) {
        Abandon(run);
        return;
    }
    if (!passed) {
        // The user must not be left with a proxy that points at a dead tunnel.
        Abandon(run);
        PostFailure(attempt, 0, L"当前节点不可用，请选择更换其他节点");
        return;
    }
    SetConnected(true);
    if (!PostConnectResult(attempt, &CMainWndPort::OnConnected, ProcessHandleToCode(run.watcherHandle), nullptr,
                           run.watcherHandle)) {
        SetConnected(false);
        Abandon(run);
        return;
    }
    run.watcherHandle = nullptr;  // the window's (its watcher's) now
}

}  // namespace

std::wstring BuildCoreCommandLine(const std::string& document, unsigned long processId)
{
    unsigned char iv[16];
    BuildTunnelIv(iv);
    const std::string key(TunnelAesKey);
    const std::string configCipher = AesEncryptBase64(document, key, iv);
    char pidText[16] = {};
    std::snprintf(pidText, sizeof(pidText), "%d", static_cast<int>(processId));
    const std::string pidCipher = AesEncryptBase64(pidText, key, iv);
    SecureZeroMemory(iv, sizeof(iv));
    // Grown as needed: a long document never overruns a fixed buffer.
    return AnsiToWide(configCipher) + L" " + AnsiToWide(pidCipher);
}

void ConnectWorker(void* param)
{
    const ConnectAttemptRef attempt = TakeAttemptParam(param);
    if (!attempt) return;
    ConnectRun run;
    try {
        RunConnect(*attempt, run);
    } catch (const std::exception& e) {
        // Nothing escapes the worker: a reply of unexpected shape or exhausted
        // memory ends the attempt like any other failure.
        try {
            Abandon(run);
            const bool parse = dynamic_cast<const Json::Exception*>(&e) != nullptr;
            PostFailure(*attempt, 0,
                        parse ? std::wstring(L"加速信息获取失败：") + kDataParseErrorText : L"加速信息获取异常");
            AppLog.Write("start failed: user:%s,msg:%s", run.userNumber.c_str(), e.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            Abandon(run);
            PostFailure(*attempt, 0, L"加速信息获取异常");
        } catch (...) {
        }
    }
    // A stopped worker's connect is given up. Its connection, granted while
    // its request ran, is closed here unless whoever gave it up has taken
    // that close already (ConnectAttempt closes once).
    if (WorkerStopRequested()) attempt->GiveUp();
    if (attempt->GivenUp()) CloseAttemptConnection(attempt);
}

unsigned StartConnectWorker(CWindowMultiThreadManager& workers, const ConnectAttemptRef& attempt)
{
    return workers.StartThread(&ConnectWorker, AttemptParam(attempt));
}
