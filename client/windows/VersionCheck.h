// Comparing the client's version with the one the service announces.
#pragma once

#include <string>

// True when server is newer than client. Both are split at "."; as many
// parts as the client's version has are compared as numbers (the leading
// digits of each part; a part without them, or a part the server's version
// lacks, counts as 0), from the first on. Parts of the server's version
// beyond the client's count are not looked at: "1.0.5.1" is not newer than
// "1.0.5", "1.0.10" is, "1.1" is (1.1.0), "" is not.
bool IsNewerVersion(const std::string& server, const std::string& client);
