#include "client/services/common/ProcessUtil.h"

#include <windows.h>
#include <tlhelp32.h>

bool KillProcessesByName(const std::wstring& name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  try {
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
      if (name != entry.szExeFile) continue;
      HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
      if (!process) continue;
      TerminateProcess(process, 0);
      CloseHandle(process);
    }
  } catch (...) {
  }
  CloseHandle(snapshot);
  return true;
}

bool IsCoreWindowVisible() { return false; }
