/*
 * Decides whether an update is newer by walking two dotted texts in step: SplitAtDots cuts both,
 * PartNumber turns each part into a number, and the first unequal pair settles the answer.
 */
#include "client/windows/VersionCheck.h"

#include <climits>
#include <vector>

namespace {

// An empty text gives one empty part and "1." gives "1" and "", so the result always holds at
// least one element.
std::vector<std::string> SplitAtDots(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts;
}

// The part's leading number as atoi reads it (blanks and a sign allowed),
// held within the int range.
long long PartNumber(const std::vector<std::string>& parts, size_t i)
{
    if (i >= parts.size()) return 0;
    const std::string& part = parts[i];
    size_t p = 0;
    while (p < part.size() && (part[p] == ' ' || part[p] == '\t')) ++p;
    bool negative = false;
    if (p < part.size() && (part[p] == '+' || part[p] == '-')) negative = part[p++] == '-';
    long long value = 0;
    for (; p < part.size() && part[p] >= '0' && part[p] <= '9'; ++p) {
        value = value * 10 + (part[p] - '0');
        // Capping after each digit keeps the next multiplication by ten well inside long long,
        // however many digits follow.
        if (value > INT_MAX) value = INT_MAX;
    }
    return negative ? -value : value;
}

}  // namespace

bool IsNewerVersion(const std::string& server, const std::string& client)
{
    const std::vector<std::string> serverParts = SplitAtDots(server);
    const std::vector<std::string> clientParts = SplitAtDots(client);
    for (size_t i = 0; i < clientParts.size(); ++i) {
        const long long mine = PartNumber(clientParts, i);
        const long long theirs = PartNumber(serverParts, i);
        // Client "1.0.5" against server "1.1": 1 equals 1, then 0 < 1 returns true before the 5 is
        // looked at.
        if (mine < theirs) return true;
        if (theirs < mine) return false;
    }
    return false;
}
