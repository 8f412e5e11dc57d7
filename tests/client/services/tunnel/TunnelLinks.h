// The share links behind the expected tunnel documents in data/tunnel/, also
// used by the document writer whose output the tunnel program checks and runs.
// The servers they name are the loopback servers of testbed/v2ray.
#pragma once

namespace tunneltest {

const char kApiBaseUrl[] = "https://api.vexa.example/";

const char kTrojanLink[] =
    "trojan://Vx-7pass@127.0.0.1:10711?security=tls&type=tcp&headerType=none&host=vexa.test#HK%2001";

// {"v":"2","ps":"HK 02","add":"127.0.0.1","port":"10712",
//  "id":"b831381d-6324-4d53-ad4f-8cda48b30811","aid":"2","scy":"auto","net":"ws",
//  "type":"none","host":"vexa.test","path":"/tunnel","tls":"tls"}
const char kVmessLink[] = "vmess://eyJ2IjoiMiIsInBzIjoiSEsgMDIiLCJhZGQiOiIxMjcuMC4wLjEiLCJwb3J0IjoiMTA3MTIiLCJpZCI6ImI4"
                          "MzEzODFkLTYzMjQtNGQ1My1hZDRmLThjZGE0OGIzMDgxMSIsImFpZCI6IjIiLCJzY3kiOiJhdXRvIiwibmV0Ijoid3Mi"
                          "LCJ0eXBlIjoibm9uZSIsImhvc3QiOiJ2ZXhhLnRlc3QiLCJwYXRoIjoiL3R1bm5lbCIsInRscyI6InRscyJ9";

struct DocumentCase {
    const char* file;  // name in data/tunnel/ and in the writer's output folder
    const char* link;
    bool vmess;
    bool global;
};

const DocumentCase kDocuments[] = {
    {"trojan_global.json", kTrojanLink, false, true},
    {"trojan_smart.json", kTrojanLink, false, false},
    {"vmess_global.json", kVmessLink, true, true},
    {"vmess_smart.json", kVmessLink, true, false},
};

}  // namespace tunneltest
