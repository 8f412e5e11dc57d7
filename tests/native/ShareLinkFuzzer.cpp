// Fuzzes the share-link parsers and the document builders. The first byte
// picks how the rest is used: as a link as it comes, or as the JSON text of
// a vmess link (so the builder's member reads see real JSON). Any exception
// escaping here is a finding.
#include "client/services/Base64.h"
#include "client/services/ShareLink.h"
#include "client/services/TunnelConfig.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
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
    if (BuildVmessConfig(link, &vmess)) {
        AddRoutingSection(&vmess, (data[0] & 2) != 0, rest);
        writer.write(vmess);
    }
    return 0;
}
