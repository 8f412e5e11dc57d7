#include "uninstaller/UninstallList.h"

#include <json/json.h>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

}  // namespace

std::string TrimListName(const std::string& name)
{
    size_t begin = 0;
    size_t end = name.size();
    while (begin < end && IsBlank(name[begin])) ++begin;
    while (end > begin && IsBlank(name[end - 1])) --end;
    return name.substr(begin, end - begin);
}

bool IsSafeListName(const std::string& trimmed)
{
    if (trimmed.empty() || IsSeparator(trimmed[0])) return false;
    if (trimmed.find("..") != std::string::npos) return false;
    for (char c : trimmed) {
        // A zero would cut the name short when it is converted, leaving the
        // folder itself to be deleted.
        if (static_cast<unsigned char>(c) < 0x20) return false;
        if (c == ':' || c == '*' || c == '?') return false;
    }
    // "." alone or as a part names the folder above the entry.
    size_t start = 0;
    while (start <= trimmed.size()) {
        size_t stop = start;
        while (stop < trimmed.size() && !IsSeparator(trimmed[stop])) ++stop;
        if (trimmed.compare(start, stop - start, ".") == 0) return false;
        start = stop + 1;
    }
    return true;
}

UninstallList ReadUninstallList(const std::string& text)
{
    UninstallList list;
    Json::Value root;
    try {
        Json::Reader reader;
        if (!reader.parse(text, root, true)) return list;
    } catch (...) {
        // jsoncpp throws when the nesting runs too deep.
        return list;
    }
    list.parsed = true;
    if (!root.isArray()) return list;
    for (Json::ArrayIndex i = 0; i < root.size(); ++i) {
        const Json::Value& element = root[i];
        if (!element.isObject()) break;
        const Json::Value& name = element["name"];
        // A missing or null name ends the list like an empty one.
        if (name.isNull()) break;
        if (!name.isString()) break;
        const std::string raw = name.asString();
        if (raw.empty()) break;
        const std::string trimmed = TrimListName(raw);
        if (!IsSafeListName(trimmed)) {
            ++list.skipped;
            continue;
        }
        list.names.push_back(trimmed);
    }
    return list;
}
