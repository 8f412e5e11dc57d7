// Writes every tunnel document the client builds (trojan and vmess, global
// and smart mode) into the folder given as the only argument, one file per
// document named as in data/tunnel/, for the tunnel program to check and run.
#include "client/services/tunnel/TunnelConfig.h"
#include "tests/client/services/tunnel/TunnelLinks.h"

#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tunnel_doc_writer <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        std::fprintf(stderr, "cannot create %s\n", folder.c_str());
        return 1;
    }
    for (const tunneltest::DocumentCase& c : tunneltest::kDocuments) {
        Json::Value root;
        if (!(c.vmess ? BuildVmessConfig(c.link, &root) : BuildTrojanConfig(c.link, &root))) {
            std::fprintf(stderr, "%s: link refused\n", c.file);
            return 1;
        }
        AddRoutingSection(&root, c.global, tunneltest::kApiBaseUrl);
        const std::string text = Json::FastWriter().write(root);
        const std::string path = folder + "\\" + c.file;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("wrote %s\n", path.c_str());
    }
    return 0;
}
