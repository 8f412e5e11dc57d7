// Share-link parsers and the tunnel document builders. Built twice: for
// Windows (run under Wine) and natively with the sanitizers.
#include "client/services/api/Base64.h"
#include "client/services/tunnel/ShareLink.h"
#include "client/services/tunnel/TunnelConfig.h"
#include "tests/client/services/tunnel/TunnelLinks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Outputs of optional parameters start as this text and must stay so when
// the parameter is absent.
const char kAsPassed[] = "(as passed)";

struct TrojanCase {
    const char* link;
    const char* scheme;
    const char* password;
    const char* host;
    int port;
    const char* security;
    const char* type;
    const char* headerType;
    const char* serverName;
};

const TrojanCase kGoodTrojanLinks[] = {
    // Every part present; the remark after "#" is dropped.
    {"trojan://secret@line1.example.net:443?security=tls&type=tcp&headerType=none&host=cdn.example.net#HK 01", "trojan",
     "secret", "line1.example.net", 443, "tls", "tcp", "none", "cdn.example.net"},
    // sni without host; no headerType.
    {"trojan://pw@10.0.0.1:8443?security=tls&type=ws&sni=sni.example.org#x", "trojan", "pw", "10.0.0.1", 8443, "tls",
     "ws", kAsPassed, "sni.example.org"},
    // host wins over sni wherever it stands.
    {"trojan://pw@h:1?security=tls&type=ws&sni=s.example&host=h.example#r", "trojan", "pw", "h", 1, "tls", "ws",
     kAsPassed, "h.example"},
    // Neither host nor sni; type, the last parameter, runs to the end, remark included.
    {"trojan://pw@h.example:443?security=tls&type=tcp#remark", "trojan", "pw", "h.example", 443, "tls", "tcp#remark",
     kAsPassed, kAsPassed},
    // security as the last parameter runs to the end as well.
    {"trojan://pw@h:443?type=grpc&security=xtls#r", "trojan", "pw", "h", 443, "xtls#r", "grpc", kAsPassed, kAsPassed},
    // host= ends at "#" only, so "&" stays in it; letters after the port are ignored.
    {"trojan://pw@h:443abc?security=tls&type=tcp&host=a.example&x=1#r", "trojan", "pw", "h", 443, "tls", "tcp",
     kAsPassed, "a.example&x=1"},
    // atoi-like port: leading blanks and a sign; a negative port is accepted.
    {"trojan://pw@h: 80?security=tls&type=tcp", "trojan", "pw", "h", 80, "tls", "tcp", kAsPassed, kAsPassed},
    {"trojan://pw@h:-5?security=tls&type=tcp", "trojan", "pw", "h", -5, "tls", "tcp", kAsPassed, kAsPassed},
    // Too large a port is clamped, not wrapped.
    {"trojan://pw@h:99999999999?security=tls&type=tcp", "trojan", "pw", "h", 2147483647, "tls", "tcp", kAsPassed,
     kAsPassed},
    // Percent-escapes stay as they are; the scheme is not checked.
    {"trojan-go://p%40ss@h%2D1:443?security=tls&type=tcp&sni=a%2Eb#r", "trojan-go", "p%40ss", "h%2D1", 443, "tls",
     "tcp", kAsPassed, "a%2Eb"},
    // "?" in the password: the port still follows the first ":".
    {"trojan://p?w@h:443?security=tls&type=tcp", "trojan", "p?w", "h", 443, "tls", "tcp", kAsPassed, kAsPassed},
};

const char* const kBadTrojanLinks[] = {
    // Empty values and a zero port.
    "trojan://@h:443?security=tls&type=tcp",
    "trojan://pw@:443?security=tls&type=tcp",
    "trojan://pw@h:0?security=tls&type=tcp",
    "trojan://pw@h:?security=tls&type=tcp",
    "trojan://pw@h:abc?security=tls&type=tcp",
    "trojan://pw@h:443?security=&type=tcp",
    "trojan://pw@h:443?security=tls&type=&host=x#r",
    "trojan://pw@h:443?security=tls&type=",
    "trojan://pw@h:443?security=tls&type=tcp&headerType=&host=x",
    "trojan://pw@h:443?security=tls&type=tcp&sni=a.example&host=#r",
    "trojan://pw@h:443?security=tls&type=tcp&sni=#r",
    // A ":" in the password moves the port text: "w@h:443" reads as 0.
    "trojan://p:w@h:443?security=tls&type=tcp",
    // Missing separators or parameters.
    "trojan:pw@h:443?security=tls&type=tcp",
    "trojan://pwh:443?security=tls&type=tcp",
    "trojan://pw@h?security=tls&type=tcp",
    "trojan://pw@h:443&security=tls&type=tcp",
    "trojan://pw@h:443?type=tcp",
    "trojan://pw@h:443?security=tls&headerType=none",  // "type=" is case-sensitive
    "trojan://",
    "",
};

TEST(ShareLink, TrojanLinks)
{
    for (const TrojanCase& c : kGoodTrojanLinks) {
        SCOPED_TRACE(c.link);
        std::string scheme, password, host, security, type;
        std::string headerType = kAsPassed, serverName = kAsPassed;
        int port = 0;
        ASSERT_TRUE(ParseTrojanLink(c.link, scheme, password, host, port, security, type, headerType, serverName));
        EXPECT_EQ(c.scheme, scheme);
        EXPECT_EQ(c.password, password);
        EXPECT_EQ(c.host, host);
        EXPECT_EQ(c.port, port);
        EXPECT_EQ(c.security, security);
        EXPECT_EQ(c.type, type);
        EXPECT_EQ(c.headerType, headerType);
        EXPECT_EQ(c.serverName, serverName);
    }
    for (const char* link : kBadTrojanLinks) {
        SCOPED_TRACE(link);
        std::string scheme, password, host, security, type, headerType, serverName;
        int port = 0;
        EXPECT_FALSE(ParseTrojanLink(link, scheme, password, host, port, security, type, headerType, serverName));
    }
}

std::string VmessLink(const std::string& json)
{
    return "vmess://" + Base64Encode(json);
}

TEST(ShareLink, VmessLinks)
{
    struct Case {
        std::string link;
        bool ok;
        const char* expected;  // the decoded value, compactly written
    };
    const Case cases[] = {
        {VmessLink(R"({"add":"h.example","port":"443"})"), true, R"({"add":"h.example","port":"443"})"},
        // Any JSON value is accepted here; the builder checks for an object.
        {VmessLink("42"), true, "42"},
        {VmessLink(R"("text")"), true, R"("text")"},
        // Comments are allowed and text after the value is not examined.
        {VmessLink("/* line */ {\"a\":1} // end\n"), true, R"({"a":1})"},
        {VmessLink(R"({"a":1} trailing {)"), true, R"({"a":1})"},
        // Not JSON, nothing decoded, or broken base64.
        {VmessLink("hello"), false, nullptr},
        {VmessLink(R"({"a":)"), false, nullptr},
        {"vmess://", false, nullptr},
        {"vmess://e", false, nullptr},
        {"vmess://!!!!####", false, nullptr},
        {"vmess:" + Base64Encode(std::string("{}")), false, nullptr},
        // Nesting beyond the reader's limit is refused, not thrown.
        {VmessLink(std::string(2000, '[')), false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.substr(0, 80));
        std::string scheme;
        Json::Value value;
        const bool ok = ParseVmessLink(c.link, scheme, value);
        ASSERT_EQ(c.ok, ok);
        if (!ok) continue;
        EXPECT_EQ("vmess", scheme);
        Json::FastWriter writer;
        EXPECT_EQ(std::string(c.expected) + "\n", writer.write(value));
    }
}

std::string ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(VEXA_TUNNEL_DATA_DIR) + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << "missing fixture " << name;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The whole document as the connect worker writes it, byte for byte.
TEST(TunnelConfig, DocumentsMatchFixtures)
{
    for (const tunneltest::DocumentCase& c : tunneltest::kDocuments) {
        SCOPED_TRACE(c.file);
        Json::Value root;
        ASSERT_TRUE(c.vmess ? BuildVmessConfig(c.link, &root) : BuildTrojanConfig(c.link, &root));
        AddRoutingSection(&root, c.global, tunneltest::kApiBaseUrl);
        Json::FastWriter writer;
        EXPECT_EQ(ReadFixture(c.file), writer.write(root));
    }
}

// Single fields of the document for links that differ from the fixtures'.
TEST(TunnelConfig, LinkFieldsInDocument)
{
    struct Case {
        std::string link;
        bool vmess;
        const char* path;      // members separated by "/", array indexes as digits
        const char* expected;  // compact JSON of that member
    };
    const Case cases[] = {
        {"trojan://pw@h:443?security=tls&type=tcp&sni=s.example#r", false,
         "outbounds/0/streamSettings/tlsSettings/serverName", R"("s.example")"},
        {"trojan://pw@h:443?security=tls&type=tcp", false, "outbounds/0/streamSettings/tlsSettings/serverName",
         R"("")"},
        {"trojan://pw@h:443?security=tls&type=tcp&headerType=http", false, "outbounds/0/streamSettings",
         R"({"network":"tcp","security":"tls","tlsSettings":{"allowInsecure":false,"serverName":""}})"},
        // Number texts read like atoi.
        {VmessLink(R"({"port":" 8443x","aid":"x"})"), true, "outbounds/0/settings/vnext/0",
         R"({"address":"","port":8443,"users":[{"alterId":0,"email":"user@vexa.local","id":"","security":""}]})"},
        // Numbers and booleans read as their text; arrays, objects and null as empty.
        {VmessLink(
             R"({"port":"1","aid":"-1","add":[1],"id":{"a":1},"scy":5,"net":null,"tls":true,"host":7,"path":false})"),
         true, "outbounds/0",
         R"({"mux":{"concurrency":-1,"enabled":false},"protocol":"vmess","settings":{"vnext":[{"address":"","port":1,"users":[{"alterId":-1,"email":"user@vexa.local","id":"","security":"5"}]}]},"streamSettings":{"network":"","security":"true","tlsSettings":{"allowInsecure":false,"serverName":"7"},"wsSettings":{"headers":{"Host":"7"},"path":"false"}},"tag":"proxy"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        Json::Value root;
        ASSERT_TRUE(c.vmess ? BuildVmessConfig(c.link, &root) : BuildTrojanConfig(c.link, &root));
        const Json::Value* node = &root;
        std::istringstream path(c.path);
        for (std::string step; std::getline(path, step, '/');)
            node = step[0] >= '0' && step[0] <= '9' ? &(*node)[std::stoi(step)] : &(*node)[step];
        Json::FastWriter writer;
        EXPECT_EQ(std::string(c.expected) + "\n", writer.write(*node));
    }
}

// Refused links leave the tree as it was. A vmess value that is not an
// object, or whose "port" / "aid" is not a JSON string, throws the JSON
// library's error instead (the connect worker tells the two apart), and the
// tree stays as it was as well.
TEST(TunnelConfig, RefusedLinksLeaveTreeUntouched)
{
    const std::string trojan[] = {
        "trojan://pw@h:0?security=tls&type=tcp",
        "trojan://pwh:443",
        "trojan://pw@h:443?security=tls",
    };
    const std::string vmessRefused[] = {
        VmessLink("not json"),
        "vmess://%%%%",
    };
    const std::string vmessThrows[] = {
        VmessLink("[1,2]"),
        VmessLink("null"),
        VmessLink(R"("text")"),
        VmessLink(R"({"port":443,"aid":"0"})"),
        VmessLink(R"({"port":"443","aid":0})"),
        VmessLink(R"({"port":"443"})"),
        VmessLink(R"({"port":["443"],"aid":"0"})"),
    };
    for (const std::string& link : trojan) {
        SCOPED_TRACE(link);
        Json::Value root;
        EXPECT_FALSE(BuildTrojanConfig(link, &root));
        EXPECT_TRUE(root.isNull());
    }
    for (const std::string& link : vmessRefused) {
        SCOPED_TRACE(link);
        Json::Value root;
        bool ok = true;
        EXPECT_NO_THROW(ok = BuildVmessConfig(link, &root));
        EXPECT_FALSE(ok);
        EXPECT_TRUE(root.isNull());
    }
    for (const std::string& link : vmessThrows) {
        SCOPED_TRACE(link);
        Json::Value root;
        EXPECT_THROW(BuildVmessConfig(link, &root), Json::LogicError);
        EXPECT_TRUE(root.isNull());
    }
}

// The direct rule's first domain from the API base address.
TEST(TunnelConfig, DirectRuleApiHost)
{
    const struct {
        const char* base;
        const char* domain;
    } cases[] = {
        {"https://api.vexa.example/", "domain:api.vexa.example"},
        {"https://api.vexa.example//", "domain:api.vexa.example/"},
        {"http://10.1.2.3:8080/v1", "domain:10.1.2.3:8080/v1"},
        {"https://a.example/x://y", "domain:a.example/x://y"},
        // Without a scheme the text is taken whole.
        {"api.vexa.example/", "domain:api.vexa.example"},
        {"", "domain:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        for (bool global : {true, false}) {
            Json::Value root;
            EXPECT_NO_THROW(AddRoutingSection(&root, global, c.base));
            EXPECT_EQ(c.domain, root["routing"]["rules"][1]["domain"][0].asString());
            EXPECT_EQ(global ? 3u : 6u, root["routing"]["rules"].size());
        }
    }
}

}  // namespace
