// Small helpers shared by the test programs: where the trees are as seen
// from Wine, and pumping a thread's message queue while waiting for what
// must happen (as long as the test's time allows) or checking that
// something does not (a short, fixed time).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "TestDeadline.h"

namespace vexatest {

// Windows path of a file under the source tree, e.g. SourcePath(L"tests/data/x.png").
std::wstring SourcePath(const std::wstring& relative);
// Windows path of a file under the build tree.
std::wstring BinaryPath(const std::wstring& relative);

// Creates a fresh empty folder under %TEMP% and returns its path (with a
// trailing backslash); removed with RemoveTree.
std::wstring MakeTempDir(const std::wstring& tag);
void RemoveTree(const std::wstring& path);

// Dispatches this thread's messages until pred() holds: a wait for
// something that must happen, at least atLeastMs long and then as long as
// the test's time allows (TestDeadline.h). Returns pred()'s last answer.
bool PumpUntil(const std::function<bool()>& pred, DWORD atLeastMs = kMustHappenMs);
// The same, but it gives up at once when impossible() says pred() can no
// longer come to hold (the process it waits on has ended, say).
bool PumpUntilOr(const std::function<bool()>& pred, const std::function<bool()>& impossible,
                 DWORD atLeastMs = kMustHappenMs);
// A check that something must NOT happen: dispatches this thread's messages
// for ms (short and fixed) and says whether pred() never held meanwhile; it
// ends as soon as pred() holds.
bool StaysFalse(const std::function<bool()>& pred, DWORD ms);
// Dispatches this thread's messages for the given time.
void PumpFor(DWORD ms);
// Waits until the object (a process, a thread, an event) is signalled, as
// a wait for something that must happen; whether it was.
bool WaitForObject(HANDLE object, DWORD atLeastMs = kMustHappenMs);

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

// Names of the entries of a folder (with or without its trailing
// backslash) that match pattern, "." and ".." left out, sorted; empty when
// it cannot be read.
std::vector<std::wstring> FolderNames(const std::wstring& folder, const wchar_t* pattern = L"*");

// UTF-8 of a wide text (the test service and the journal speak UTF-8).
std::string Utf8(const std::wstring& text);

}  // namespace vexatest
