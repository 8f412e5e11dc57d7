// The REST API side of the local test service (testbed/service/api.py), for
// the tests of the client's API workers: its journal of decrypted requests,
// envelope-level scripted replies, extra listeners, a refusing port and its
// own, independent AES.
#pragma once

#include <json/json.h>

#include <string>
#include <vector>

#include "TestService.h"

namespace vexatest {

// One API operation; args holds its arguments (an object). The answer has
// "ok" false and "error" when it failed.
Json::Value ApiCall(TestService& svc, const std::string& op, const Json::Value& args = Json::Value());

// Every request the service received (any listener), oldest first, each with
// "port", "method", "path", "query", "headers" ([[name, value]...] in order),
// "body" (raw), "data_text" (decrypted "Data" or null) and "data" (parsed).
Json::Value ApiJournal(TestService& svc, bool clear = false);
// Requests of the journal that went to one port.
Json::Value ApiJournalFor(TestService& svc, int port);

// Adds one envelope-level reply rule given as JSON text, e.g.
// {"path": "/v1/status", "port": 1234, "status": 500} or
// {"path": "/v1/user", "ret": 404, "message": "..."}; see api.py.
bool ApiScript(TestService& svc, const std::string& ruleJson);
// State set-up ({"users": [...], "lines": [...], "status": {...}}).
bool ApiSetup(TestService& svc, const std::string& setupJson);

// count more listeners of kind "https" or "http"; their ports.
std::vector<int> ApiListen(TestService& svc, int count, const std::string& kind = "https");
// A loopback port where nothing listens: a host that refuses.
int ApiClosedPort(TestService& svc);
// "https://127.0.0.1:<port>".
std::string HttpsBase(int port);

// The service's own AES (API key and IV) as base64, and back.
std::string ApiEncrypt(TestService& svc, const std::string& text);
bool ApiDecrypt(TestService& svc, const std::string& base64, std::string& text);

}  // namespace vexatest
