// Client of the local test service (testbed/service, Debian's python3): a
// private instance per test on free loopback ports, serving HTTPS with a
// self-signed certificate, plain HTTP and a CONNECT proxy, with replies that
// the test scripts and a journal of what the service received.
//
// The service lives while this object holds its control connection: when
// the test process ends, even by a crash, the connection closes and the
// service stops on its own.
#pragma once

#include <json/json.h>

#include <string>
#include <vector>

namespace vexatest {

class TestService {
public:
    TestService() = default;
    ~TestService() { Stop(); }
    TestService(const TestService&) = delete;
    TestService& operator=(const TestService&) = delete;

    // Starts an instance and takes its lease. False, with Error() telling why,
    // when it is not up within 15 seconds.
    bool Start();
    // The instance's life from its start (the service's own default, 600 s,
    // when 0); set before Start. Long benchmark runs need more.
    void SetLifetimeSeconds(unsigned seconds) { m_lifetime = seconds; }
    // Stops the instance by its process id, waits until it is gone and removes
    // its run folder. Safe to call twice.
    void Stop();
    bool Running() const { return m_socket != kNoSocket; }
    const std::string& Error() const { return m_error; }

    unsigned Pid() const { return m_pid; }
    int HttpsPort() const { return m_httpsPort; }
    int HttpPort() const { return m_httpPort; }
    int ProxyPort() const { return m_proxyPort; }
    // "https://127.0.0.1:<port>" + pathAndQuery, and the same for plain HTTP.
    std::string HttpsUrl(const std::string& pathAndQuery) const;
    std::string HttpUrl(const std::string& pathAndQuery) const;
    // "http://127.0.0.1:<proxy port>".
    std::string ProxyUrl() const;

    // One control command, answered by the service ({"ok": false, "error": ...}
    // when it failed or the channel broke).
    Json::Value Call(const Json::Value& command);
    // Call with the command given as JSON text.
    Json::Value Call(const std::string& commandJson);
    // Adds one reply rule given as JSON text (see testbed/service/README.md).
    bool Script(const std::string& ruleJson);
    // Proxy behaviour given as JSON text, e.g. {"mode": "refuse", "status": 503}.
    bool SetProxy(const std::string& modeJson);
    // Requests received so far, oldest first; clear empties the journal.
    Json::Value Journal(bool clear = false);

    // "Name: value" lines of a journal entry's headers, in the order received.
    static std::vector<std::string> HeaderLines(const Json::Value& entry);
    // The Linux path of a Windows path (for "body_file" and the like).
    static std::string UnixPath(const std::wstring& windowsPath);

private:
    static const unsigned long long kNoSocket = ~0ull;

    bool Fail(const std::string& why);
    bool SendLine(const std::string& line);
    bool ReadLine(std::string& line);

    std::wstring m_runDir;
    unsigned m_lifetime = 0;
    std::string m_error;
    unsigned long long m_socket = kNoSocket;
    std::string m_pending;
    unsigned m_pid = 0;
    int m_httpsPort = 0;
    int m_httpPort = 0;
    int m_proxyPort = 0;
    int m_controlPort = 0;
};

}  // namespace vexatest
