/*
 * Turns operations of the test service into plain function calls for tests. The wrappers pack
 * their arguments into a JSON object and pass it to ApiCall, which adds the operation name, sends
 * it through TestService::Call and returns the answer for them to pick fields from. A field
 * missing from the answer reads as null and becomes false, 0 or an empty string or list, so a
 * failed operation shows only as such a value.
 */
#include "ApiService.h"

namespace vexatest {

Json::Value ApiCall(TestService& svc, const std::string& op, const Json::Value& args)
{
    // The default null argument becomes an empty object here. The copy keeps "op" out of the
    // caller's value.
    Json::Value command = args.isObject() ? args : Json::Value(Json::objectValue);
    command["op"] = op;
    return svc.Call(command);
}

Json::Value ApiJournal(TestService& svc, bool clear)
{
    Json::Value args(Json::objectValue);
    args["clear"] = clear;
    return ApiCall(svc, "api_journal", args)["requests"];
}

Json::Value ApiJournalFor(TestService& svc, int port)
{
    // Leaves clear at false and filters on this side, keeping the journal's order.
    Json::Value all = ApiJournal(svc);
    Json::Value out(Json::arrayValue);
    for (const Json::Value& entry : all) {
        if (entry["port"].asInt() == port) out.append(entry);
    }
    return out;
}

bool ApiScript(TestService& svc, const std::string& ruleJson)
{
    Json::Value rule;
    // Text that does not parse gives false before anything is sent.
    if (!Json::Reader().parse(ruleJson, rule)) return false;
    Json::Value args(Json::objectValue);
    args["rule"] = rule;
    return ApiCall(svc, "api_script", args)["ok"].asBool();
}

bool ApiSetup(TestService& svc, const std::string& setupJson)
{
    Json::Value args;
    if (!Json::Reader().parse(setupJson, args)) return false;
    return ApiCall(svc, "api_setup", args)["ok"].asBool();
}

std::vector<int> ApiListen(TestService& svc, int count, const std::string& kind)
{
    Json::Value args(Json::objectValue);
    args["count"] = count;
    args["kind"] = kind;
    std::vector<int> ports;
    const Json::Value answer = ApiCall(svc, "api_listen", args);
    for (const Json::Value& port : answer["ports"]) ports.push_back(port.asInt());
    return ports;
}

int ApiClosedPort(TestService& svc)
{
    return ApiCall(svc, "api_closed_port")["port"].asInt();
}

std::string HttpsBase(int port)
{
    return "https://127.0.0.1:" + std::to_string(port);
}

std::string ApiEncrypt(TestService& svc, const std::string& text)
{
    Json::Value args(Json::objectValue);
    args["text"] = text;
    return ApiCall(svc, "api_encrypt", args)["base64"].asString();
}

bool ApiDecrypt(TestService& svc, const std::string& base64, std::string& text)
{
    Json::Value args(Json::objectValue);
    args["base64"] = base64;
    Json::Value answer = ApiCall(svc, "api_decrypt", args);
    // On failure the caller's text keeps its old value.
    if (!answer["ok"].asBool()) return false;
    text = answer["text"].asString();
    return true;
}

}  // namespace vexatest
