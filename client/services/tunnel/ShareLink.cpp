#include "client/services/tunnel/ShareLink.h"

#include "client/services/api/Base64.h"

#include <climits>
#include <exception>
#include <vector>

namespace {

// The value of the first "name" in text, up to the next terminator after it
// (or the end of the text). Returns false when the name does not occur.
bool FindParameter(const std::string& text, const char* name, char terminator, std::string& value)
{
    const size_t at = text.find(name);
    if (at == std::string::npos) return false;
    const size_t begin = at + std::char_traits<char>::length(name);
    const size_t end = text.find(terminator, begin);
    value = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    return true;
}

}  // namespace

int LeadingInt(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;  // clamp, keep reading the digits
    }
    if (negative) return static_cast<int>(-value < INT_MIN ? INT_MIN : -value);
    return static_cast<int>(value > INT_MAX ? INT_MAX : value);
}

bool ParseTrojanLink(std::string link, std::string& scheme, std::string& password, std::string& host, int& port,
                     std::string& security, std::string& type, std::string& headerType, std::string& serverName)
{
    const size_t schemeEnd = link.find("://");
    if (schemeEnd == std::string::npos) return false;
    scheme = link.substr(0, schemeEnd);
    // Working copy without the scheme and its ":", so it begins with "//".
    const std::string rest = link.substr(schemeEnd + 1);

    const size_t at = rest.find('@');  // never before index 2
    if (at == std::string::npos) return false;
    password = rest.substr(2, at - 2);
    if (password.empty()) return false;

    const size_t hostEnd = rest.find(':', at + 1);
    if (hostEnd == std::string::npos) return false;
    host = rest.substr(at + 1, hostEnd - at - 1);
    if (host.empty()) return false;

    // The port follows the first ":" of the working copy; the query must come after it.
    const size_t colon = rest.find(':');
    const size_t query = rest.find('?', colon + 1);
    if (query == std::string::npos) return false;
    port = LeadingInt(rest.substr(colon + 1, query - colon - 1));
    if (port == 0) return false;

    if (!FindParameter(rest, "security=", '&', security) || security.empty()) return false;
    if (!FindParameter(rest, "type=", '&', type) || type.empty()) return false;
    std::string value;
    if (FindParameter(rest, "headerType=", '&', value)) {
        headerType = value;
        if (headerType.empty()) return false;
    }
    // "host=" wins over "sni="; either runs to the remark.
    if (FindParameter(rest, "host=", '#', value) || FindParameter(rest, "sni=", '#', value)) {
        serverName = value;
        if (serverName.empty()) return false;
    }
    return true;
}

bool ParseVmessLink(std::string link, std::string& scheme, Json::Value& object)
{
    const size_t schemeEnd = link.find("://");
    if (schemeEnd == std::string::npos) return false;
    scheme = link.substr(0, schemeEnd);
    const std::string encoded = link.substr(schemeEnd + 3);

    // Three bytes for every group of four characters, a started group counting whole.
    std::vector<unsigned char> decoded((encoded.size() + 3) / 4 * 3 + 1);
    const int count = Base64Decode(encoded.c_str(), decoded.data());
    if (count < 0 || static_cast<size_t>(count) > decoded.size()) return false;
    const char* text = reinterpret_cast<const char*>(decoded.data());

    try {
        Json::Reader reader;  // default features: comments allowed, any root value
        return reader.parse(text, text + count, object, true);
    } catch (const std::exception&) {
        return false;  // e.g. nesting deeper than the reader's stack limit
    }
}
