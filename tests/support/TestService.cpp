/*
 * Runs the Python test service as a Linux process beside a Windows test program under Wine and
 * talks to it over one loopback connection. Start makes a run folder, spawns the script, waits for
 * its state file, takes the process id and ports from that file and connects to the control port.
 * Every command then goes through Call, which sends one line of JSON and reads one line back. The
 * socket and the unread bytes in m_pending are shared without a lock, so calls must not overlap.
 * Stop releases what Start gathered, and a failed Start cleans up through it too.
 */
#include "TestService.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "test_support.h"

namespace vexatest {
namespace {

// Debian's python3, not the one first on PATH.
const wchar_t kPython[] = L"Z:\\usr\\bin\\python3";
const wchar_t kKill[] = L"Z:\\usr\\bin\\kill";
const DWORD kStartTimeoutMs = 15000;
const DWORD kStopTimeoutMs = 5000;
// Bounds each recv on the control socket, not a whole reply.
const DWORD kReplyTimeoutMs = 20000;

std::string Narrow(const std::wstring& text)
{
    return Utf8(text);
}

std::wstring Wide(const std::string& text)
{
    // MultiByteToWideChar fails on a length of 0, so empty text is answered here.
    if (text.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

bool FileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Starts a Linux program. Wine gives no usable handle for it, so there is
// nothing to wait on: callers watch its effects instead.
bool Spawn(const wchar_t* program, const std::wstring& arguments)
{
    // CreateProcessW may write into the command line, so it gets a buffer of its own. Only the
    // program is quoted here; callers quote their arguments.
    std::wstring cmd = L"\"" + std::wstring(program) + L"\" " + arguments;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(program, &cmd[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
        return false;
    CloseStartedProcessHandles(pi);
    return true;
}

bool ParseJson(const std::string& text, Json::Value& out, std::string* error)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    return reader->parse(text.data(), text.data() + text.size(), &out, error);
}

std::string Compact(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    // Without indentation the writer puts no line breaks in the text, and breaks inside strings
    // are escaped, so a command stays one line.
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

bool WinsockReady()
{
    // Runs once per process; a failed WSAStartup is remembered too and not tried again.
    static const bool ready = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}

}  // namespace

std::string TestService::UnixPath(const std::wstring& windowsPath)
{
    typedef char*(CDECL * UnixNameFn)(const wchar_t*);
    // Only Wine's kernel32 exports this function, so it is looked up at run time; elsewhere the
    // result is an empty string, which Start reports.
    static UnixNameFn toUnix = reinterpret_cast<UnixNameFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix) return std::string();
    char* name = toUnix(windowsPath.c_str());
    if (!name) return std::string();
    std::string out(name);
    // Wine allocates the name on the process heap, and the caller has to free it.
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}

// Returns false in every case, so Start can release everything and leave with one statement.
bool TestService::Fail(const std::string& why)
{
    m_error = why;
    Stop();
    m_error = why;
    return false;
}

bool TestService::Start()
{
    Stop();
    m_error.clear();
    if (!WinsockReady()) return Fail("WSAStartup failed");
    // File names are appended to this path directly, so it must end in a separator.
    m_runDir = MakeTempDir(L"svc");
    if (m_runDir.empty()) return Fail("cannot make a run folder");
    std::string unixDir = UnixPath(m_runDir);
    std::string script = UnixPath(SourcePath(L"testbed/service/testservice.py"));
    if (unixDir.empty() || script.empty()) return Fail("no Unix path (not running under Wine?)");
    // -E ignores Python's environment variables and -s leaves out the user's site-packages, so the
    // user's own Python setup does not affect the service.
    std::wstring arguments = L"-E -s \"" + Wide(script) + L"\" --dir \"" + Wide(unixDir) + L"\"";
    if (m_lifetime != 0) arguments += L" --lifetime " + std::to_wstring(m_lifetime);
    if (!Spawn(kPython, arguments)) return Fail("cannot start " + Narrow(kPython));

    // The service writes its state file once every listener is up.
    const std::wstring stateFile = m_runDir + L"service.json";
    // Spawn only tells that the launch worked; a script that dies early shows up here, as a
    // timeout.
    if (!PumpUntil([&] { return FileExists(stateFile); }, kStartTimeoutMs))
        return Fail("the test service did not come up (no " + Narrow(stateFile) + ")");
    std::ifstream in(stateFile.c_str(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    Json::Value state;
    std::string parseError;
    if (!ParseJson(text.str(), state, &parseError)) return Fail("bad state file: " + parseError);
    // A key missing from the file reads as 0, and with a process id of 0 Stop sends no signal.
    m_pid = state["pid"].asUInt();
    m_httpsPort = state["https_port"].asInt();
    m_httpPort = state["http_port"].asInt();
    m_proxyPort = state["proxy_port"].asInt();
    m_controlPort = state["control_port"].asInt();

    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return Fail("socket failed");
    DWORD timeout = kReplyTimeoutMs;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<u_short>(m_controlPort));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        // Stop closes only m_socket, which does not hold this socket yet.
        closesocket(s);
        return Fail("cannot reach the control port");
    }
    m_socket = s;
    // The explicit std::string picks the overload: a bare literal converts equally well to
    // Json::Value. A connection alone does not prove that the service answers, so one exchange is
    // made.
    Json::Value hello = Call(std::string("{\"op\":\"hello\"}"));
    if (!hello["ok"].asBool()) return Fail("hello failed: " + hello["error"].asString());
    return true;
}

void TestService::Stop()
{
    // The run folder marks a start to undo, so a repeated Stop does nothing.
    if (m_runDir.empty()) return;
    const std::wstring stateFile = m_runDir + L"service.json";
    // A vanished state file counts as the service's end; its process id may by then belong to
    // another process.
    if (m_pid && FileExists(stateFile)) {
        // By its process id; closing the lease below stops it as well should
        // the kill not happen.
        Spawn(kKill, L"-TERM " + std::to_wstring(m_pid));
        PumpUntil([&] { return !FileExists(stateFile); }, kStopTimeoutMs);
    }
    if (m_socket != kNoSocket) {
        closesocket(static_cast<SOCKET>(m_socket));
        m_socket = kNoSocket;
        // Returns at once if the file is already gone; otherwise the two waits together can take
        // 10 s.
        PumpUntil([&] { return !FileExists(stateFile); }, kStopTimeoutMs);
    }
    RemoveTree(m_runDir);
    m_runDir.clear();
    // Bytes left from this connection would be read as the first reply of the next one.
    m_pending.clear();
    m_pid = 0;
    m_httpsPort = m_httpPort = m_proxyPort = m_controlPort = 0;
}

std::string TestService::HttpsUrl(const std::string& pathAndQuery) const
{
    return "https://127.0.0.1:" + std::to_string(m_httpsPort) + pathAndQuery;
}

std::string TestService::HttpUrl(const std::string& pathAndQuery) const
{
    return "http://127.0.0.1:" + std::to_string(m_httpPort) + pathAndQuery;
}

std::string TestService::ProxyUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_proxyPort);
}

// send may take only part of the data: if 4 of 10 bytes go, the next round sends 6 from offset 4.
// The caller supplies the line break.
bool TestService::SendLine(const std::string& line)
{
    size_t sent = 0;
    while (sent < line.size()) {
        int n = send(static_cast<SOCKET>(m_socket), line.data() + sent, static_cast<int>(line.size() - sent), 0);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Collects bytes until a line break is there and keeps the rest for the next call: "a\nb" returns
// "a" and leaves "b". A closed connection, an error and a timeout all return false.
bool TestService::ReadLine(std::string& line)
{
    for (;;) {
        size_t end = m_pending.find('\n');
        if (end != std::string::npos) {
            line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return true;
        }
        char buffer[65536];
        int n = recv(static_cast<SOCKET>(m_socket), buffer, sizeof(buffer), 0);
        if (n <= 0) return false;
        m_pending.append(buffer, static_cast<size_t>(n));
    }
}

Json::Value TestService::Call(const Json::Value& command)
{
    // Failures on this side take the form of a service answer, so callers check the same "ok" and
    // "error" either way.
    Json::Value failed(Json::objectValue);
    failed["ok"] = false;
    if (m_socket == kNoSocket) {
        failed["error"] = "the test service is not running";
        return failed;
    }
    std::string reply;
    if (!SendLine(Compact(command) + "\n") || !ReadLine(reply)) {
        failed["error"] = "the control channel broke";
        return failed;
    }
    Json::Value answer;
    std::string parseError;
    if (!ParseJson(reply, answer, &parseError)) {
        failed["error"] = "unreadable answer: " + parseError;
        return failed;
    }
    return answer;
}

// Parsing first lets the text span several lines, since the other overload writes it compactly
// again.
Json::Value TestService::Call(const std::string& commandJson)
{
    Json::Value command;
    std::string parseError;
    if (!ParseJson(commandJson, command, &parseError)) {
        Json::Value failed(Json::objectValue);
        failed["ok"] = false;
        failed["error"] = "bad command JSON: " + parseError;
        return failed;
    }
    return Call(command);
}

bool TestService::Script(const std::string& ruleJson)
{
    Json::Value rule;
    std::string parseError;
    if (!ParseJson(ruleJson, rule, &parseError)) {
        m_error = "bad rule JSON: " + parseError;
        return false;
    }
    Json::Value command(Json::objectValue);
    command["op"] = "script";
    command["rule"] = rule;
    Json::Value answer = Call(command);
    // A missing "error" reads as an empty string, so success clears the previous message.
    m_error = answer["error"].asString();
    return answer["ok"].asBool();
}

bool TestService::SetProxy(const std::string& modeJson)
{
    Json::Value command;
    std::string parseError;
    if (!ParseJson(modeJson, command, &parseError)) {
        m_error = "bad proxy JSON: " + parseError;
        return false;
    }
    // The given object itself becomes the command, unlike a rule, which is nested: {"a":1} goes
    // out with "op" added. The text must therefore be a JSON object.
    command["op"] = "proxy";
    Json::Value answer = Call(command);
    m_error = answer["error"].asString();
    return answer["ok"].asBool();
}

Json::Value TestService::Journal(bool clear)
{
    Json::Value command(Json::objectValue);
    command["op"] = "journal";
    command["clear"] = clear;
    Json::Value answer = Call(command);
    // A failed call has no "requests" and also gives an empty array.
    return answer.get("requests", Json::Value(Json::arrayValue));
}

std::vector<std::string> TestService::HeaderLines(const Json::Value& entry)
{
    std::vector<std::string> lines;
    // Each header is a name and value pair, so order and repeated names survive: ["Host","a"]
    // becomes "Host: a".
    for (const Json::Value& header : entry["headers"])
        lines.push_back(header[0].asString() + ": " + header[1].asString());
    return lines;
}

}  // namespace vexatest
