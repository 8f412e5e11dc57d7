// registry_watch.exe: the Wine side of the slots' reset (scripts/slot-reset.sh).
// One runs in each slot for as long as the slot's wineserver does, so that
// checking the registry after a test starts no Wine program (on a loaded
// machine that alone takes seconds).
//   registry_watch <folder>
// It waits for <folder>\request and answers in <folder>\answer:
//   mark   takes HKCU and HKLM\Software as they are now as the slot's
//          prepared state; answers "marked"
//   check  puts the proxy settings back as they were marked, then compares
//          the rest with that state; answers "same" or "changed", then a
//          few of the differing lines ("< " the prepared state's, "> " the
//          present one's, each after its key) and a line "put back <what>"
//          when a proxy setting was put back
// and "failed" when the registry cannot be read. The proxy settings are the
// one machine setting that every test of a connection writes, and the system
// keeps the last proxy's address when a proxy is switched off: putting them
// back here spares those tests the full reset. Both files are written
// whole under another name and then renamed, so neither side reads half of
// one.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

bool EnableBackupPrivilege()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    const bool ok = LookupPrivilegeValueW(nullptr, L"SeBackupPrivilege", &privileges.Privileges[0].Luid) &&
                    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                    GetLastError() == ERROR_SUCCESS;
    CloseHandle(token);
    return ok;
}

bool ReadWhole(const std::wstring& path, std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bytes.clear();
    char buffer[65536];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(file, buffer, sizeof(buffer), &got, nullptr) != 0) && got) bytes.append(buffer, got);
    CloseHandle(file);
    return ok;
}

bool WriteWhole(const std::wstring& path, const std::string& bytes)
{
    const std::wstring partial = path + L".partial";
    HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    CloseHandle(file);
    return ok && MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// The lines of one key as the registry writes it out, each after the name of
// its key ("[key]\tline"), the keys' times left out, and the keys Wine writes
// anew from the locale as every program starts left out altogether (a test
// that pins LC_ALL changes them, and the next program writes them back).
bool SaveKey(HKEY top, const wchar_t* subkey, const std::wstring& file, std::vector<std::string>& lines)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(top, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    // The system refuses to write over a file.
    DeleteFileW(file.c_str());
    const LONG saved = RegSaveKeyW(key, file.c_str(), nullptr);
    RegCloseKey(key);
    std::string text;
    const bool read = saved == ERROR_SUCCESS && ReadWhole(file, text);
    DeleteFileW(file.c_str());
    if (!read) return false;
    static const char* const kRewritten[] = {"[Control Panel\\\\International",
                                             "[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion\\\\FontLink"};
    std::string section;
    bool skip = true;  // the file's head, before its first key
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line[0] == '[') {
            section = line.substr(0, line.rfind(']') + 1);
            skip = std::any_of(std::begin(kRewritten), std::end(kRewritten),
                               [&](const char* prefix) { return section.rfind(prefix, 0) == 0; });
            if (!skip) lines.push_back(section);
            continue;
        }
        if (skip || line.rfind("#time=", 0) == 0) continue;
        lines.push_back(section + "\t" + line);
    }
    return true;
}

const wchar_t kProxySettings[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

struct Value {
    DWORD type = 0;
    std::vector<BYTE> data;
    bool operator==(const Value& other) const { return type == other.type && data == other.data; }
};
// A key and its subkeys: each by its path under the top key, with its values.
using Tree = std::map<std::wstring, std::map<std::wstring, Value>>;

bool ReadTree(HKEY top, const std::wstring& path, Tree& tree)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(top, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    auto& values = tree[path];
    DWORD subkeys = 0, longestSubkey = 0, count = 0, longestName = 0, longestData = 0;
    bool ok = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &longestSubkey, nullptr, &count, &longestName,
                               &longestData, nullptr, nullptr) == ERROR_SUCCESS;
    std::vector<wchar_t> name(std::max(longestName, longestSubkey) + 2);
    for (DWORD i = 0; ok && i < count; ++i) {
        DWORD nameLength = static_cast<DWORD>(name.size()), size = longestData;
        Value value;
        value.data.resize(longestData);
        ok = RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &value.type, value.data.data(), &size) ==
             ERROR_SUCCESS;
        value.data.resize(size);
        values[std::wstring(name.data(), nameLength)] = value;
    }
    std::vector<std::wstring> children;
    for (DWORD i = 0; ok && i < subkeys; ++i) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        ok = RegEnumKeyExW(key, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        children.emplace_back(name.data(), nameLength);
    }
    RegCloseKey(key);
    for (const std::wstring& child : children) ok = ok && ReadTree(top, path + L"\\" + child, tree);
    return ok;
}

// Makes the tree under HKCU what it was; names what it changed.
bool PutBack(const Tree& marked, std::string& what)
{
    Tree now;
    if (!ReadTree(HKEY_CURRENT_USER, kProxySettings, now)) return false;
    // Named from "Internet Settings" on, for the reset log.
    auto name = [](const std::wstring& path) {
        const std::wstring shown = path.substr(path.find(L"Internet Settings"));
        return std::string(shown.begin(), shown.end());
    };
    bool ok = true;
    // Keys that were not there go with everything under them (outermost first:
    // a map keeps a key before its subkeys).
    for (const auto& [path, values] : now) {
        if (marked.count(path)) continue;
        const size_t slash = path.rfind(L'\\');
        if (marked.count(path.substr(0, slash)) == 0) continue;  // went with its parent
        ok = RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str()) == ERROR_SUCCESS && ok;
        what += " " + name(path);
    }
    for (const auto& [path, values] : marked) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return false;
        const auto present = now.find(path);
        static const std::map<std::wstring, Value> kNone;
        const auto& have = present == now.end() ? kNone : present->second;
        for (const auto& [value, was] : values) {
            const auto found = have.find(value);
            if (found != have.end() && found->second == was) continue;
            ok = RegSetValueExW(key, value.c_str(), 0, was.type, was.data.data(),
                                static_cast<DWORD>(was.data.size())) == ERROR_SUCCESS &&
                 ok;
            what += " " + name(path + L"\\" + value);
        }
        for (const auto& [value, is] : have) {
            if (values.count(value)) continue;
            ok = RegDeleteValueW(key, value.c_str()) == ERROR_SUCCESS && ok;
            what += " " + name(path + L"\\" + value);
        }
        RegCloseKey(key);
    }
    return ok;
}

bool SaveRegistry(const std::wstring& folder, std::vector<std::string>& lines)
{
    lines.clear();
    return SaveKey(HKEY_CURRENT_USER, L"", folder + L"\\hkcu.reg", lines) &&
           SaveKey(HKEY_LOCAL_MACHINE, L"Software", folder + L"\\hklm.reg", lines);
}

// "same", or "changed" and the first lines only one side has.
std::string Compare(const std::vector<std::string>& prepared, const std::vector<std::string>& now)
{
    if (prepared == now) return "same\n";
    std::vector<std::string> before = prepared, after = now, gone, added;
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    std::string answer = "changed\n";
    for (size_t i = 0; i < gone.size() && i < 3; ++i) answer += "< " + gone[i] + "\n";
    for (size_t i = 0; i < added.size() && i < 3; ++i) answer += "> " + added[i] + "\n";
    return answer;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        fwprintf(stderr, L"usage: registry_watch <folder>\n");
        return 2;
    }
    if (!EnableBackupPrivilege()) fwprintf(stderr, L"registry_watch: no backup privilege\n");
    // Holding the slot's desktop keeps Wine's desktop process up between
    // tests: otherwise it ends a moment after each test's last window and the
    // next test starts it again.
    GetDesktopWindow();
    const std::wstring folder = argv[1];
    const std::wstring request = folder + L"\\request", answer = folder + L"\\answer";
    std::vector<std::string> prepared, now;
    Tree proxy;
    bool marked = false;
    for (;;) {
        // A look at the file's name costs the wineserver nothing; opening it would.
        std::string what;
        if (GetFileAttributesW(request.c_str()) == INVALID_FILE_ATTRIBUTES || !ReadWhole(request, what)) {
            Sleep(10);
            continue;
        }
        DeleteFileW(request.c_str());
        while (!what.empty() && (what.back() == '\n' || what.back() == '\r')) what.pop_back();
        std::string reply;
        if (what == "mark") {
            proxy.clear();
            marked = ReadTree(HKEY_CURRENT_USER, kProxySettings, proxy) && SaveRegistry(folder, prepared);
            reply = marked ? "marked\n" : "failed\n";
        } else if (what == "check" && marked) {
            std::string putBack;
            if (!PutBack(proxy, putBack) || !SaveRegistry(folder, now)) {
                reply = "failed\n";
            } else {
                reply = Compare(prepared, now);
                if (!putBack.empty()) reply += "put back" + putBack + "\n";
            }
        } else {
            reply = "failed\n";
        }
        if (!WriteWhole(answer, reply)) fwprintf(stderr, L"registry_watch: no answer could be written\n");
    }
}
