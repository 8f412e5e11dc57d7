// The API host list and the address of the host-list page, kept in
// config.dat: base64 of the AES encryption (API key and IV) of the compact
// JSON {"hostget":"<page>","hostlist":["<base>",...]}. The copy beside the
// program seeds the client's working copy in the local application-data
// folder ("<LocalAppData>\Vexa VPN\config.dat").
#pragma once

#include <string>
#include <vector>

// API base addresses in file order, and the host-list page. Direct access
// only under RecordsLockGuard.
extern std::vector<std::string> ApiHostList;
extern std::string HostListUrl;

struct HostConfigPaths {
    std::wstring local;    // working copy; empty when there is no app-data folder
    std::wstring program;  // ProgramDirectory + "config.dat"
};

// The two locations; the working copy's folder is created.
HostConfigPaths GetHostConfigPaths();

// Reads config.dat: the working copy (seeded from the program copy when
// missing); when it does not decrypt to a JSON object, the program copy,
// encrypted or plain. Sets HostListUrl and appends the hosts to
// ApiHostList; a file that gives no JSON object changes nothing.
void LoadHostConfig();
void LoadHostConfigFrom(const HostConfigPaths& paths);

// Rewrites both copies with HostListUrl and the "|"-separated domains, each
// through a temporary file and a rename. Empty domains save "hostget" alone,
// without "hostlist": the next start finds its hosts through the host-list
// page. The lists in memory are not touched: the new list counts from the
// next start.
void SaveHostConfig(const std::string& domains);
void SaveHostConfigTo(const HostConfigPaths& paths, const std::string& domains);

// Whole copies taken under the records' lock.
std::vector<std::string> CopyApiHostList();
std::string CopyHostListUrl();
