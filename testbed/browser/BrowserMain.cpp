// Stand-in web browser for the tests: registered as the handler of http and
// https URLs in a test's Wine prefix, it opens nothing and appends the URL
// it was given (its first argument, UTF-8, one line) to the file that the
// environment variable VEXA_BROWSER_LOG names. Without the variable it
// records nothing.
#include <windows.h>
#include <shellapi.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t log[MAX_PATH] = {};
  const DWORD n = GetEnvironmentVariableW(L"VEXA_BROWSER_LOG", log, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 0;
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) return 1;
  const std::wstring url = argc >= 2 ? argv[1] : L"";
  LocalFree(argv);
  std::string line(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, url.c_str(), -1, nullptr, 0, nullptr, nullptr)),
                   '\0');
  WideCharToMultiByte(CP_UTF8, 0, url.c_str(), -1, &line[0], static_cast<int>(line.size()), nullptr, nullptr);
  line.back() = '\n';  // the terminating zero becomes the line's end
  // Appended whole, so a reader never sees half a line of a second URL.
  HANDLE file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
  return 0;
}
