// Fuzzes the share-link parsers and the document builders. The first byte
// picks how the rest is used: as a link as it comes, or as the JSON text of
// a vmess link (so the builder's member reads see real JSON). Any exception
// escaping here is a finding, except the vmess builder's Json::LogicError.
#include "client/services/api/Base64.h"
#include "client/services/tunnel/ShareLink.h"
#include "client/services/tunnel/TunnelConfig.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string link = (data[0] & 1) ? "vmess://" + Base64Encode(rest) : rest;

    std::string scheme, password, host, security, type, headerType, serverName;
    int port = 0;
    ParseTrojanLink(link, scheme, password, host, port, security, type, headerType, serverName);
    Json::Value decoded;
    ParseVmessLink(link, scheme, decoded);

    Json::FastWriter writer;
    Json::Value trojan;
    if (BuildTrojanConfig(link, &trojan)) {
        AddRoutingSection(&trojan, (data[0] & 2) != 0, rest);
        writer.write(trojan);
    }
    Json::Value vmess;
    try {
        if (BuildVmessConfig(link, &vmess)) {
            AddRoutingSection(&vmess, (data[0] & 2) != 0, rest);
            writer.write(vmess);
        }
    } catch (const Json::LogicError&) {
        // A value that is not an object or a "port" / "aid" that is not a
        // string: the builder's documented refusal by exception.
        if (!vmess.isNull()) __builtin_trap();  // it must leave the tree untouched
    }
    return 0;
}
