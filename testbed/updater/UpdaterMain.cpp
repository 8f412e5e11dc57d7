// The stand-in updater (update.exe): a Windows program the client can start
// and, while it runs, cannot overwrite (Wine, like Windows, refuses to write
// a running program's file). It records how it was started and then waits
// as long as the test asks.
//
//   VEXA_UPDATE_REPORT   folder (Windows path) where it writes
//                        commandline.txt (its raw command line, UTF-8,
//                        byte-exact) and image.txt (its own file, UTF-8)
//   VEXA_UPDATE_HOLD_MS  how long it keeps running (default 0)
#include <windows.h>

#include <string>

namespace {

std::wstring Variable(const wchar_t* name)
{
    wchar_t value[1024] = {};
    const DWORD n = GetEnvironmentVariableW(name, value, 1024);
    return n > 0 && n < 1024 ? std::wstring(value, n) : std::wstring();
}

std::string Utf8(const std::wstring& text)
{
    if (text.empty()) return std::string();
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

// Written to a temporary name and renamed, so a reader never sees half.
void WriteReport(const std::wstring& folder, const wchar_t* name, const std::string& bytes)
{
    const std::wstring path = folder + L"\\" + name;
    const std::wstring part = path + L".part";
    HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    wchar_t image[MAX_PATH * 2] = {};
    GetModuleFileNameW(nullptr, image, MAX_PATH * 2);
    const std::wstring report = Variable(L"VEXA_UPDATE_REPORT");
    if (!report.empty()) {
        WriteReport(report, L"image.txt", Utf8(image));
        WriteReport(report, L"commandline.txt", Utf8(GetCommandLineW()));
    }
    const std::wstring hold = Variable(L"VEXA_UPDATE_HOLD_MS");
    if (!hold.empty()) Sleep(static_cast<DWORD>(_wtoi(hold.c_str())));
    return 0;
}
