// Small helpers shared by the test programs: where the trees are as seen
// from Wine, and pumping a thread's message queue while waiting.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace vexatest {

// Windows path of a file under the source tree, e.g. SourcePath(L"tests/data/x.png").
std::wstring SourcePath(const std::wstring& relative);
// Windows path of a file under the build tree.
std::wstring BinaryPath(const std::wstring& relative);

// Creates a fresh empty folder under %TEMP% and returns its path (with a
// trailing backslash); removed with RemoveTree.
std::wstring MakeTempDir(const std::wstring& tag);
void RemoveTree(const std::wstring& path);

// Dispatches this thread's messages until pred() is true or timeoutMs passes.
// Returns pred()'s last answer.
bool PumpUntil(const std::function<bool()>& pred, DWORD timeoutMs);
// Dispatches this thread's messages for the given time.
void PumpFor(DWORD ms);

// Number of handles this process holds. Wine answers GetProcessHandleCount
// with 0, so then every handle value is tried.
DWORD HandleCount();

// Bytes of private memory committed in this process (the private bytes of
// a process viewer), summed over its address space.
size_t CommittedPrivateBytes();

// Closes the handles CreateProcess handed back, but only those that name the
// started process and its thread. For a Linux program Wine fills the record
// with leftovers of its own stack, which may be any handle of ours: closing
// them closed this program's standard output.
void CloseStartedProcessHandles(const PROCESS_INFORMATION& pi);

// The whole file as bytes; empty when it cannot be opened.
std::string ReadFileBytes(const std::wstring& path);

// UTF-8 of a wide text (the test service and the journal speak UTF-8).
std::string Utf8(const std::wstring& text);

}  // namespace vexatest
