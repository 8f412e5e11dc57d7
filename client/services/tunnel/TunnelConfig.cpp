#include "client/services/tunnel/TunnelConfig.h"

#include "client/services/api/JsonConvert.h"
#include "client/services/tunnel/ShareLink.h"

#include <initializer_list>

namespace {

// Placeholder address of the vmess user; the server does not check it.
const char kVmessUserEmail[] = "user@vexa.local";
// An IP-lookup site, reached directly like the API host.
const char kIpLookupDomain[] = "ip-api.com";

Json::Value StringArray(std::initializer_list<const char*> items)
{
    Json::Value array(Json::arrayValue);
    for (const char* item : items) array.append(item);
    return array;
}

// A vmess text member: strings as they are, numbers and booleans as their
// text, anything else (missing, null, array, object) as the empty text.
std::string MemberText(const Json::Value& object, const char* key)
{
    return JsonToString(object[key]);
}

// A vmess number member: only a JSON string holding a decimal number is
// accepted. Anything else, a JSON number or a missing member included,
// throws Json::LogicError, which the connect worker reports as such.
int NumberText(const Json::Value& object, const char* key)
{
    const char* text = object[key].asCString();
    return LeadingInt(text ? text : "");
}

// Writes every section but the proxy outbound's own part into root.
void WriteSections(Json::Value& root, Json::Value proxy)
{
    Json::Value log(Json::objectValue);
    log["access"] = "";
    log["error"] = "";
    log["loglevel"] = "warning";

    Json::Value inbound(Json::objectValue);
    inbound["listen"] = "127.0.0.1";
    inbound["port"] = 10709;
    inbound["protocol"] = "http";
    inbound["settings"]["allowTransparent"] = false;
    inbound["settings"]["auth"] = "noauth";
    inbound["settings"]["udp"] = true;
    inbound["sniffing"]["destOverride"] = StringArray({"http", "tls"});
    inbound["sniffing"]["enabled"] = true;
    inbound["tag"] = "http";

    proxy["mux"]["concurrency"] = -1;
    proxy["mux"]["enabled"] = false;
    proxy["tag"] = "proxy";

    Json::Value direct(Json::objectValue);
    direct["protocol"] = "freedom";
    direct["settings"] = Json::Value();  // written as null
    direct["tag"] = "direct";

    Json::Value block(Json::objectValue);
    block["protocol"] = "blackhole";
    block["settings"]["response"]["type"] = "http";
    block["tag"] = "block";

    Json::Value inbounds(Json::arrayValue);
    inbounds.append(inbound);
    Json::Value outbounds(Json::arrayValue);
    outbounds.append(proxy);
    outbounds.append(direct);
    outbounds.append(block);

    root["log"] = log;
    root["inbounds"] = inbounds;
    root["outbounds"] = outbounds;
}

bool CanFill(const Json::Value* root)
{
    return root && (root->isNull() || root->isObject());
}

}  // namespace

bool BuildTrojanConfig(std::string link, Json::Value* root)
{
    std::string scheme, password, host, security, type, headerType, serverName;
    int port = 0;
    if (!CanFill(root) || !ParseTrojanLink(link, scheme, password, host, port, security, type, headerType, serverName))
        return false;

    Json::Value proxy(Json::objectValue);
    proxy["protocol"] = scheme;
    Json::Value& server = proxy["settings"]["servers"][0];
    server["address"] = host;
    server["flow"] = "";
    server["level"] = 1;
    server["method"] = "chacha20";
    server["ota"] = false;
    server["password"] = password;
    server["port"] = port;
    Json::Value& stream = proxy["streamSettings"];
    stream["network"] = type;
    stream["security"] = security;
    stream["tlsSettings"]["allowInsecure"] = false;
    stream["tlsSettings"]["serverName"] = serverName;

    WriteSections(*root, proxy);
    return true;
}

bool BuildVmessConfig(std::string link, Json::Value* root)
{
    std::string scheme;
    Json::Value decoded;
    if (!CanFill(root) || !ParseVmessLink(link, scheme, decoded)) return false;
    const Json::Value& vmess = decoded;

    // Built apart and written last, so a throw leaves root untouched.
    Json::Value proxy(Json::objectValue);
    proxy["protocol"] = scheme;
    Json::Value& server = proxy["settings"]["vnext"][0];
    server["address"] = MemberText(vmess, "add");
    server["port"] = NumberText(vmess, "port");
    Json::Value& user = server["users"][0];
    user["id"] = MemberText(vmess, "id");
    user["alterId"] = NumberText(vmess, "aid");
    user["security"] = MemberText(vmess, "scy");
    user["email"] = kVmessUserEmail;
    Json::Value& stream = proxy["streamSettings"];
    stream["network"] = MemberText(vmess, "net");
    stream["security"] = MemberText(vmess, "tls");
    stream["tlsSettings"]["allowInsecure"] = false;
    stream["tlsSettings"]["serverName"] = MemberText(vmess, "host");
    stream["wsSettings"]["path"] = MemberText(vmess, "path");
    stream["wsSettings"]["headers"]["Host"] = MemberText(vmess, "host");

    WriteSections(*root, proxy);
    return true;
}

void AddRoutingSection(Json::Value* root, bool global, const std::string& apiBaseUrl)
{
    if (!CanFill(root)) return;
    // Host part of the base address; a text without a scheme is taken whole.
    const size_t schemeEnd = apiBaseUrl.find("://");
    std::string apiHost = schemeEnd == std::string::npos ? apiBaseUrl : apiBaseUrl.substr(schemeEnd + 3);
    if (!apiHost.empty() && apiHost.back() == '/') apiHost.pop_back();

    Json::Value rules(Json::arrayValue);
    Json::Value rule(Json::objectValue);
    rule["type"] = "field";
    rule["enabled"] = true;

    Json::Value api = rule;
    api["inboundTag"] = StringArray({"api"});
    api["outboundTag"] = "api";
    rules.append(api);

    Json::Value direct = rule;
    direct["inboundTag"] = Json::Value(Json::arrayValue);
    direct["outboundTag"] = "direct";
    direct["domain"].append("domain:" + apiHost);
    direct["domain"].append(std::string("domain:") + kIpLookupDomain);
    rules.append(direct);

    if (!global) {
        Json::Value ads = rule;
        ads["outboundTag"] = "block";
        ads["domain"] = StringArray({"geosite:category-ads-all"});
        rules.append(ads);

        Json::Value cnSites = rule;
        cnSites["outboundTag"] = "direct";
        cnSites["domain"] = StringArray({"geosite:cn"});
        rules.append(cnSites);

        Json::Value cnAddresses = rule;
        cnAddresses["outboundTag"] = "direct";
        cnAddresses["ip"] = StringArray({"geoip:private", "geoip:cn"});
        rules.append(cnAddresses);
    }

    Json::Value rest = rule;
    rest["port"] = "0-65535";  // a text, as the tunnel program expects a range
    rest["outboundTag"] = "proxy";
    rules.append(rest);

    Json::Value routing(Json::objectValue);
    routing["domainStrategy"] = "IPIfNonMatch";
    routing["rules"] = rules;
    (*root)["routing"] = routing;
}
