// The probe of the client's test build: every window manager of the program
// gets a message filter that answers the test driver's queries by control
// name over WM_COPYDATA (tests/support/ProbeProtocol.h), records the popup
// menus its window opens, opens message boxes on request and carries the
// crash dump's trigger. It hooks itself in before WinMain runs, so the
// client's own code knows nothing of it.
#include <windows.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ProbeSeams.h"
#include "client/services/account/AccountWorkers.h"
#include "client/services/account/NodeList.h"
#include "client/services/account/SignInResults.h"
#include "client/services/account/SignInWorkers.h"
#include "client/services/api/StatusWorkers.h"
#include "client/services/common/MsgDispatch.h"
#include "client/services/tunnel/ConnectWorker.h"
#include "client/services/tunnel/TunnelWatch.h"
#include "client/services/system/WindowPorts.h"
#include "client/windows/ConnectClock.h"
#include "client/windows/MsgBoxWnd.h"
#include "tests/support/HandleScan.h"
#include "client/windows/VipMsgBoxWnd.h"
#include "tests/support/ProbeProtocol.h"
#include "ui/controls/Label.h"
#include "ui/controls/Option.h"
#include "ui/controls/TabLayout.h"
#include "ui/core/ContainerInterface.h"
#include "ui/core/Control.h"
#include "ui/core/WindowManager.h"

namespace {

using VexaUI::CControlUI;
using VexaUI::CWindowManagerUI;

// Posted by a probe to its own window to open a requested box outside the
// request that asked for it.
const UINT kRunBoxMessage = WM_APP + 0x3A0;
// Posted likewise to keep the window's thread busy (wParam: milliseconds).
const UINT kStallMessage = WM_APP + 0x3A1;
// Posted by a probe to its window when the window's first WM_PAINT arrives;
// posted messages come before the next paint, so it is handled as soon as
// that first paint has been drawn.
const UINT kFirstPaintDoneMessage = WM_APP + 0x3A2;
// Posted likewise to hold the window's thread until the driver lets it go
// on (stall hold), answering the driver meanwhile.
const UINT kQueueHoldMessage = WM_APP + 0x3A4;
std::atomic<bool> g_queueHoldReached{false};
std::atomic<bool> g_queueHoldReleased{false};
// Posted on request behind what the window has queued; counted when handled.
const UINT kMarkMessage = WM_APP + 0x3A3;
std::atomic<unsigned> g_marksPosted{0};
// Milliseconds the next window to paint for the first time stalls right
// after that paint; 0: none.
std::atomic<unsigned> g_paintStallMs{0};
// Milliseconds the next WM_CLOSE of a window waits before it is handled, as
// on a machine too busy to get to it; 0: none.
std::atomic<unsigned> g_closeStallMs{0};
// The next WM_CLOSE of a window waits until the driver lets it go on
// (closehold), answering the driver meanwhile; reached once one waited.
std::atomic<bool> g_closeHoldArmed{false};
std::atomic<bool> g_closeHoldReached{false};
std::atomic<bool> g_closeHoldReleased{false};
// Armed with "here": only a WM_CLOSE of this window is held.
std::atomic<HWND> g_closeHoldWindow{nullptr};
std::atomic<unsigned> g_marksDone{0};

// The benchmark asks for the first frame's time through the environment;
// other runs keep the window's messages exactly as the program has them.
bool TimesFirstPaint()
{
    static const bool wanted = GetEnvironmentVariableW(probe::kTimeFirstPaintVariable, nullptr, 0) > 0;
    return wanted;
}

// 100-ns units since 1601, as file times count.
unsigned long long FileTimeValue(const FILETIME& time)
{
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The connected clock's time source while fed: frozen at this many
// milliseconds, or following the system while 0.
std::atomic<unsigned long long> g_fedClock{0};

int g_lastBoxResult = -1;

// 100-ns units of the system time, which no seam of the probe moves.
unsigned long long SystemTimeNow()
{
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    return FileTimeValue(now);
}

// Holds the window's thread until released (at most two minutes). Only sent
// messages are handled meanwhile (the driver's requests among them); what
// was posted, the window's results too, stays queued as on a thread that is
// busy.
void HoldThread(std::atomic<bool>& reached, const std::atomic<bool>& released)
{
    reached = true;
    const unsigned long long end = SystemTimeNow() + 120ull * 10000000ull;
    while (!released && SystemTimeNow() < end) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_SENDMESSAGE);
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

// The main window's workers by the names the worker and failthreads
// commands take; null for any other name.
WorkerProc WorkerNamed(const std::wstring& name)
{
    static const struct {
        const wchar_t* name;
        WorkerProc proc;
    } workers[] = {
        {L"nodelist", &NodeListWorker},
        {L"devicelist", &DeviceListWorker},
        {L"status", &StatusWorker},
        {L"checkupdate", &CheckUpdateWorker},
        {L"connect", &ConnectWorker},
        {L"corewatch", &CoreWatchWorker},
        {L"closerequest", &CloseRequestWorker},
        {L"stop", &DisconnectWorkerStop},
        {L"logout", &DisconnectWorkerLogout},
        {L"switchline", &DisconnectWorkerSwitchLine},
        {L"coreexited", &DisconnectWorkerCoreExited},
        {L"exit", &DisconnectWorkerExit},
        {L"update", &DisconnectWorkerUpdate},
        {L"afterfailure", &DisconnectWorkerAfterFailure},
        {L"autologin", &AutoLoginWorker},
        {L"cancelaccount", &CancelAccountWorker},
        {L"deviceoffline", &DeviceOfflineWorker},
        {L"login", &LoginWorker},
        {L"devicelogin", &AutoLoginWorkerForLogin},
        {L"forgotpassword", &ForgotPasswordWorker},
    };
    for (const auto& worker : workers)
        if (name == worker.name) return worker.proc;
    return nullptr;
}

std::vector<std::wstring> SplitLines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find(L'\n', start);
        lines.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return lines;
}

// Arguments and values carry line breaks and backslashes escaped.
std::wstring Unescape(const std::wstring& value)
{
    std::wstring out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == L'\\' && i + 1 < value.size()) {
            const wchar_t next = value[++i];
            out += next == L'n' ? L'\n' : next == L'r' ? L'\r' : next;
        } else {
            out += value[i];
        }
    }
    return out;
}

std::wstring Escape(const std::wstring& value)
{
    std::wstring out;
    for (wchar_t c : value) {
        if (c == L'\\')
            out += L"\\\\";
        else if (c == L'\n')
            out += L"\\n";
        else if (c == L'\r')
            out += L"\\r";
        else
            out += c;
    }
    return out;
}

std::wstring RectText(const RECT& rc)
{
    return std::to_wstring(rc.left) + L"," + std::to_wstring(rc.top) + L"," + std::to_wstring(rc.right) + L"," +
           std::to_wstring(rc.bottom);
}

// RRGGBB, or "none" for a pixel that cannot be read.
std::wstring ColourText(COLORREF colour)
{
    if (colour == CLR_INVALID) return L"none";
    wchar_t text[8] = {};
    swprintf(text, 8, L"%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

// A held worker's state as answer lines: "<key>=" whether it waits, then
// whether it was asked to stop and its thread.
std::wstring DescribeHeld(const wchar_t* key, const probeseams::HeldWorker& held)
{
    return std::wstring(key) + L"=" + (held.held ? L"1" : L"0") + L"\nstopped=" + (held.stopped ? L"1" : L"0") +
           L"\nthread=" + std::to_wstring(held.thread);
}

// The crash dump's trigger: an access violation on a thread of its own.
DWORD WINAPI FaultingThread(void*)
{
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 0;
}

struct PendingBox {
    bool vip = false;
    int type = 0;
    std::wstring caption, text, first, second;
};

class Probe : public VexaUI::IMessageFilterUI {
public:
    Probe(CWindowManagerUI* manager, HWND window) : manager_(manager), window_(window) {}
    HWND Window() const { return window_; }

    LRESULT FilterMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override
    {
        if (uMsg == WM_COPYDATA) {
            auto* data = reinterpret_cast<COPYDATASTRUCT*>(lParam);
            if (!data || data->dwData != probe::kProbeRequest) return 0;
            const std::wstring request(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
            std::vector<std::wstring> args = SplitLines(request);
            for (std::wstring& arg : args) arg = Unescape(arg);
            const std::wstring reply = Answer(args);
            COPYDATASTRUCT out = {};
            out.dwData = probe::kProbeReply;
            out.cbData = static_cast<DWORD>(reply.size() * sizeof(wchar_t));
            out.lpData = const_cast<wchar_t*>(reply.c_str());
            SendMessageW(reinterpret_cast<HWND>(wParam), WM_COPYDATA, reinterpret_cast<WPARAM>(window_),
                         reinterpret_cast<LPARAM>(&out));
            bHandled = true;
            return 1;
        }
        if (uMsg == WM_INITMENUPOPUP) RecordMenu(reinterpret_cast<HMENU>(wParam));
        // Left to the window afterwards.
        if (uMsg == WM_CLOSE) {
            if (const unsigned stall = g_closeStallMs.exchange(0)) Sleep(stall);
            const HWND only = g_closeHoldWindow.load();
            if ((!only || only == window_) && g_closeHoldArmed.exchange(false))
                HoldThread(g_closeHoldReached, g_closeHoldReleased);
        }
        if (uMsg == WM_PAINT && !painted_) {
            painted_ = true;
            // Posted during the paint, so handled after it and before the next.
            if (const unsigned stall = g_paintStallMs.exchange(0)) PostMessageW(window_, kStallMessage, stall, 0);
        }
        if (uMsg == WM_PAINT && !paintSeen_ && TimesFirstPaint()) {
            paintSeen_ = true;
            PostMessageW(window_, kFirstPaintDoneMessage, 0, 0);
        }
        if (uMsg == kFirstPaintDoneMessage) {
            FILETIME now = {};
            GetSystemTimePreciseAsFileTime(&now);
            firstPaintDone_ = FileTimeValue(now);
            bHandled = true;
            return 0;
        }
        if (uMsg == kMarkMessage) {
            ++g_marksDone;
            bHandled = true;
            return 0;
        }
        if (uMsg == kStallMessage) {
            Sleep(static_cast<DWORD>(wParam));
            bHandled = true;
            return 0;
        }
        if (uMsg == kQueueHoldMessage) {
            HoldThread(g_queueHoldReached, g_queueHoldReleased);
            bHandled = true;
            return 0;
        }
        if (uMsg == kRunBoxMessage && pending_) {
            std::unique_ptr<PendingBox> box = std::move(pending_);
            g_lastBoxResult = -1;
            g_lastBoxResult = box->vip ? ShowVipMsgBox(window_, box->text.c_str())
                                       : ShowMessageBox(window_, box->caption.c_str(), box->text.c_str(), box->type,
                                                        box->first.c_str(), box->second.c_str());
            bHandled = true;
        }
        return 0;
    }

private:
    std::wstring Answer(const std::vector<std::wstring>& args)
    {
        const std::wstring& command = args[0];
        auto arg = [&](size_t i) { return i < args.size() ? args[i] : std::wstring(); };
        if (command == probe::kCmdControl) return Describe(manager_->FindControlByName(arg(1).c_str()));
        if (command == probe::kCmdChild)
            return Describe(Descendant(manager_->FindControlByName(arg(1).c_str()), arg(2)));
        if (command == probe::kCmdGroup) {
            const VexaUI::CUIPtrArray* group = manager_->GetOptionGroup(arg(1).c_str());
            int selected = 0;
            const int count = group ? group->GetSize() : 0;
            for (int i = 0; i < count; ++i) {
                auto* option =
                    static_cast<VexaUI::COptionUI*>(static_cast<CControlUI*>(group->GetAt(i))->QueryByName(L"Option"));
                if (option && option->IsSelected()) ++selected;
            }
            return L"count=" + std::to_wstring(count) + L"\nselected=" + std::to_wstring(selected);
        }
        if (command == probe::kCmdTab) {
            CControlUI* control = manager_->FindControlByName(arg(1).c_str());
            auto* tab = control ? static_cast<VexaUI::CTabLayoutUI*>(control->QueryByName(L"TabLayout")) : nullptr;
            return L"ok=" + std::to_wstring(tab && tab->SelectItem(_wtoi(arg(2).c_str()), true) ? 1 : 0);
        }
        if (command == probe::kCmdStall) {
            if (arg(1) == L"hold") {
                g_queueHoldReleased = false;
                g_queueHoldReached = false;
                PostMessageW(window_, kQueueHoldMessage, 0, 0);
                return L"ok=1";
            }
            if (arg(1) == L"release") {
                g_queueHoldReleased = true;
                return L"ok=1";
            }
            if (arg(1).empty()) return L"reached=" + std::wstring(g_queueHoldReached ? L"1" : L"0");
            PostMessageW(window_, kStallMessage, static_cast<WPARAM>(_wtoi(arg(1).c_str())), 0);
            return L"ok=1";
        }
        if (command == probe::kCmdResults) {
            // Looked at, not taken: the messages stay where they are.
            MSG queued;
            const bool waits =
                PeekMessageW(&queued, window_, UM_RUN_TASKS, UM_RUN_TASKS_4, PM_NOREMOVE | PM_NOYIELD) != FALSE;
            return L"queued=" + std::wstring(waits ? L"1" : L"0");
        }
        if (command == probe::kCmdPaintStall) {
            g_paintStallMs = static_cast<unsigned>(_wtoi(arg(1).c_str()));
            return L"ok=1";
        }
        if (command == probe::kCmdProxyHold) {
            if (arg(1) == L"arm") {
                probeseams::HoldNextProxyWrite();
                return L"ok=1";
            }
            if (arg(1) == L"keep") {
                probeseams::KeepNextProxyWrite();
                return L"ok=1";
            }
            if (arg(1) == L"release") {
                probeseams::ReleaseKeptProxyWrite();
                return L"ok=1";
            }
            return L"held=" + std::wstring(probeseams::ProxyWriteHeld() ? L"1" : L"0") + L"\n" +
                   DescribeHeld(L"kept", probeseams::KeptProxyWriteState());
        }
        if (command == probe::kCmdResetHold) {
            if (arg(1) == L"arm") {
                // An optional bound: a slow disconnection that ends by itself.
                const DWORD ms = arg(2).empty() ? 120000 : static_cast<DWORD>(_wtoi(arg(2).c_str()));
                probeseams::HoldNextProxyReset(ms < 120000 ? ms : 120000);
                return L"ok=1";
            }
            return L"reached=" + std::wstring(probeseams::ProxyResetHoldReached() ? L"1" : L"0");
        }
        if (command == probe::kCmdEndHold) return L"ok=" + std::wstring(probeseams::HoldTheEnd() ? L"1" : L"0");
        if (command == probe::kCmdRoutingHold) {
            if (arg(1) == L"arm") {
                probeseams::HoldNextRoutingRead();
                return L"ok=1";
            }
            if (arg(1) == L"release") {
                probeseams::ReleaseRoutingRead();
                return L"ok=1";
            }
            return DescribeHeld(L"held", probeseams::HeldRoutingReadState());
        }
        if (command == probe::kCmdStaleHandles) return L"stale=" + std::to_wstring(probeseams::StaleHandleUses());
        if (command == probe::kCmdCloseStall) {
            g_closeStallMs = static_cast<unsigned>(_wtoi(arg(1).c_str()));
            return L"ok=1";
        }
        if (command == probe::kCmdWorker) {
            // For the sign-in now, or the signed-out state now, as the windows
            // start them.
            void* signIn = SignInParam(SignInGeneration());
            if (arg(1) == L"login" || arg(1) == L"devicelogin") {
                // A second sign-in beside the login window's own, as Enter
                // once started one: the login window refuses it now.
                if (!LoginWndInstance) return L"ok=0";
                return L"ok=" +
                       std::to_wstring(
                           LoginWndInstance->ThreadManager().StartThread(WorkerNamed(arg(1)), signIn) != 0 ? 1 : 0);
            }
            const WorkerProc proc = arg(1) == L"nodelist" || arg(1) == L"devicelist" ? WorkerNamed(arg(1)) : nullptr;
            if (!proc || !MainWndInstance) return L"ok=0";
            return L"ok=" + std::to_wstring(MainWndInstance->ThreadManager().StartThread(proc, signIn) != 0 ? 1 : 0);
        }
        if (command == probe::kCmdWorkers) {
            if (arg(1) == L"login")
                return L"count=" +
                       std::to_wstring(LoginWndInstance ? LoginWndInstance->ThreadManager().HandleCountForTest() : 0);
            if (!MainWndInstance) return L"count=0";
            return L"count=" + std::to_wstring(MainWndInstance->ThreadManager().HandleCountForTest());
        }
        if (command == probe::kCmdStarts) {
            const WorkerProc worker = WorkerNamed(arg(1));
            if (!worker) return L"count=-1";
            return L"count=" + std::to_wstring(probeseams::ThreadStartsOf(worker));
        }
        if (command == probe::kCmdCloseHold) {
            if (arg(1) == L"arm") {
                g_closeHoldReleased = false;
                g_closeHoldReached = false;
                g_closeHoldWindow = arg(2) == L"here" ? window_ : nullptr;
                g_closeHoldArmed = true;
                return L"ok=1";
            }
            if (arg(1) == L"release") {
                g_closeHoldReleased = true;
                return L"ok=1";
            }
            return L"reached=" + std::wstring(g_closeHoldReached ? L"1" : L"0");
        }
        if (command == probe::kCmdMark) {
            const unsigned posted = ++g_marksPosted;
            PostMessageW(window_, kMarkMessage, 0, 0);
            return L"posted=" + std::to_wstring(posted);
        }
        if (command == probe::kCmdMarks) return L"done=" + std::to_wstring(g_marksDone.load());
        if (command == probe::kCmdConnectClock) {
            if (arg(1) == L"freeze") {
                g_fedClock = GetTickCount64();
            } else if (arg(1) == L"advance" && g_fedClock != 0) {
                g_fedClock += _wtoi64(arg(2).c_str());
            } else if (arg(1) == L"real") {
                g_fedClock = 0;
            } else {
                return L"ok=0";
            }
            return L"ok=1";
        }
        if (command == probe::kCmdWindow) {
            const RECT caption = manager_->GetCaptionRect();
            const SIZE corner = manager_->GetRoundCorner();
            CControlUI* focus = manager_->GetFocus();
            return L"caption=" + RectText(caption) + L"\nroundcorner=" + std::to_wstring(corner.cx) + L"," +
                   std::to_wstring(corner.cy) + L"\nfocus=" + Escape(focus ? focus->GetName().GetData() : L"");
        }
        if (command == probe::kCmdMenu) return menu_;
        if (command == probe::kCmdCounters) return Counters();
        if (command == probe::kCmdFirstPaint) {
            FILETIME created = {}, exited = {}, kernel = {}, user = {};
            GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
            return L"created=" + std::to_wstring(FileTimeValue(created)) + L"\npainted=" +
                   std::to_wstring(firstPaintDone_);
        }
        if (command == probe::kCmdMsgBox || command == probe::kCmdVipBox) {
            pending_.reset(new PendingBox);
            pending_->vip = command == probe::kCmdVipBox;
            if (pending_->vip) {
                pending_->text = arg(1);
            } else {
                pending_->type = _wtoi(arg(1).c_str());
                pending_->caption = arg(2);
                pending_->text = arg(3);
                pending_->first = arg(4);
                pending_->second = arg(5);
            }
            g_lastBoxResult = -1;
            PostMessageW(window_, kRunBoxMessage, 0, 0);
            return L"ok=1";
        }
        if (command == probe::kCmdPixel) {
            const int x = _wtoi(arg(1).c_str());
            const int y = _wtoi(arg(2).c_str());
            COLORREF painted = CLR_INVALID;
            if (HBITMAP picture = manager_->GetOffscreenBitmap()) {
                HDC dc = CreateCompatibleDC(nullptr);
                HGDIOBJ old = SelectObject(dc, picture);
                painted = GetPixel(dc, x, y);
                SelectObject(dc, old);
                DeleteDC(dc);
            }
            HDC screen = GetDC(window_);
            const COLORREF shown = GetPixel(screen, x, y);
            ReleaseDC(window_, screen);
            return L"painted=" + ColourText(painted) + L"\nshown=" + ColourText(shown);
        }
        if (command == probe::kCmdBoxResult) return L"result=" + std::to_wstring(g_lastBoxResult);
        if (command == probe::kCmdClock) {
            const DWORD ms = static_cast<DWORD>(_wtoi64(arg(2).c_str()));
            const DWORD tick = arg(1) == L"add" ? probeseams::AdvanceTickCount(ms) : probeseams::SetTickCount(ms);
            return L"tick=" + std::to_wstring(tick);
        }
        if (command == probe::kCmdTimers) return probeseams::DescribeTimers();
        if (command == probe::kCmdFailThreads) {
            const int count = _wtoi(arg(1).c_str());
            const WorkerProc worker = WorkerNamed(arg(2));
            if (count > 0 && !worker) return L"ok=0";
            probeseams::RefuseThreadStarts(count, worker);
            return L"ok=1";
        }
        if (command == probe::kCmdFireTimer) {
            const int times = args.size() > 2 ? _wtoi(arg(2).c_str()) : 1;
            int fired = 0;
            for (int i = 0; i < times; ++i) fired += probeseams::FireTimers(static_cast<UINT>(_wtoi(arg(1).c_str())));
            return L"fired=" + std::to_wstring(fired);
        }
        if (command == probe::kCmdHoldTimers) {
            probeseams::HoldTimers(static_cast<UINT>(_wtoi(arg(1).c_str())));
            return L"ok=1";
        }
        if (command == probe::kCmdUserData) {
            CControlUI* control = manager_->FindControlByName(arg(1).c_str());
            if (!control) return L"found=0";
            control->SetUserData(arg(2).c_str());
            return L"found=1";
        }
        if (command == probe::kCmdCrash) {
            if (arg(1) == L"held" && !probeseams::HoldCrashDumps()) return L"ok=0";
            if (arg(1) == L"hold") {
                const bool held = arg(2) == L"dump"     ? probeseams::HoldCrashDumps()
                                  : arg(2) == L"mark"   ? probeseams::HoldCrashMarks()
                                  : arg(2) == L"rename" ? probeseams::HoldCrashRenames()
                                                        : false;
                if (!held || !probeseams::FreezeTickCount64()) return L"ok=0";
            }
            // The faulting thread's id, which the dump's exception stream names.
            DWORD id = 0;
            HANDLE thread = CreateThread(nullptr, 0, &FaultingThread, nullptr, 0, &id);
            if (!thread) return L"ok=0";
            CloseHandle(thread);
            return L"ok=1\nthread=" + std::to_wstring(id);
        }
        if (command == probe::kCmdHoldLocks) return L"ok=" + std::wstring(probeseams::HoldProcessLocks() ? L"1" : L"0");
        if (command == probe::kCmdTick64) {
            if (arg(1) != L"freeze") return L"ok=0";
            return L"ok=" + std::wstring(probeseams::FreezeTickCount64() ? L"1" : L"0");
        }
        if (command == probe::kCmdCrashHold) {
            if (arg(1) == L"release") {
                probeseams::ReleaseCrashHolds();
                return L"ok=1";
            }
            if (arg(1) == L"advance") {
                const ULONGLONG tick = probeseams::AdvanceTickCount64(static_cast<DWORD>(_wtoi64(arg(2).c_str())));
                return L"tick64=" + std::to_wstring(tick);
            }
            return L"reached=" + std::wstring(probeseams::CrashHoldReached() ? L"1" : L"0");
        }
        return L"error=unknown command";
    }

    static unsigned CountHandles() { return ScanProcessHandles(); }

    static BOOL CALLBACK CountWindow(HWND, LPARAM counter)
    {
        ++*reinterpret_cast<unsigned*>(counter);
        return TRUE;
    }
    static BOOL CALLBACK CountOwnWindows(HWND window, LPARAM counter)
    {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        if (pid != GetCurrentProcessId()) return TRUE;
        ++*reinterpret_cast<unsigned*>(counter);
        EnumChildWindows(window, &CountWindow, counter);
        return TRUE;
    }

    // The process's own counters, read from inside: Wine answers another
    // process's handle count and private bytes with 0.
    static std::wstring Counters()
    {
        unsigned long long committed = 0;
        MEMORY_BASIC_INFORMATION region = {};
        for (const char* at = nullptr; VirtualQuery(at, &region, sizeof(region)) == sizeof(region);) {
            if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) committed += region.RegionSize;
            const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
            if (next <= at) break;
            at = next;
        }
        const unsigned handles = CountHandles();
        // Wine answers GetGuiResources with 0: the windows, the USER objects
        // that can be counted, are counted instead.
        unsigned windows = 0;
        EnumWindows(&CountOwnWindows, reinterpret_cast<LPARAM>(&windows));
        return L"private=" + std::to_wstring(committed) + L"\nhandles=" + std::to_wstring(handles) + L"\nwindows=" +
               std::to_wstring(windows) + L"\ngdi=" +
               std::to_wstring(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) + L"\nuser=" +
               std::to_wstring(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
    }

    // The control reached from control by the child indices of path ("2/0").
    static CControlUI* Descendant(CControlUI* control, const std::wstring& path)
    {
        size_t start = 0;
        while (control && start < path.size()) {
            size_t end = path.find(L'/', start);
            if (end == std::wstring::npos) end = path.size();
            auto* container = static_cast<VexaUI::IContainerUI*>(control->QueryByName(L"IContainer"));
            control = container ? container->GetItemAt(_wtoi(path.substr(start, end - start).c_str())) : nullptr;
            start = end + 1;
        }
        return control;
    }

    std::wstring Describe(CControlUI* control)
    {
        if (!control) return L"found=0";
        auto* option = static_cast<VexaUI::COptionUI*>(control->QueryByName(L"Option"));
        auto* container = static_cast<VexaUI::IContainerUI*>(control->QueryByName(L"IContainer"));
        std::wstring out = L"found=1";
        out += L"\nclass=" + Escape(control->GetTypeName());
        out += L"\ntext=" + Escape(control->GetText().GetData());
        out += L"\nvisible=" + std::to_wstring(control->IsVisible() ? 1 : 0);
        out += L"\nenabled=" + std::to_wstring(control->IsEnabled() ? 1 : 0);
        out += L"\nselected=" + std::to_wstring(option && option->IsSelected() ? 1 : 0);
        out += L"\nfocused=" + std::to_wstring(control->IsFocused() ? 1 : 0);
        out += L"\ntag=" + std::to_wstring(static_cast<unsigned long long>(control->GetTag()));
        out += L"\nuserdata=" + Escape(control->GetUserData().GetData());
        out += L"\npos=" + RectText(control->GetPos());
        out += L"\nlaidout=" + std::to_wstring(manager_->IsUpdateNeeded() ? 0 : 1);
        if (auto* label = static_cast<VexaUI::CLabelUI*>(control->QueryByName(L"Label"))) {
            wchar_t colour[16] = {};
            swprintf(colour, 16, L"%08X", static_cast<unsigned>(label->GetTextColor()));
            out += L"\ntextcolor=" + std::wstring(colour);
        }
        if (container) out += L"\ncount=" + std::to_wstring(container->GetCount());
        out += L"\nbkimage=" + Escape(control->GetBkImage());
        return out;
    }

    void RecordMenu(HMENU menu)
    {
        const int count = GetMenuItemCount(menu);
        menu_ = L"count=" + std::to_wstring(count < 0 ? 0 : count);
        for (int i = 0; i < count; ++i) {
            wchar_t text[128] = {};
            MENUITEMINFOW info = {};
            info.cbSize = sizeof(info);
            info.fMask = MIIM_ID | MIIM_STATE | MIIM_STRING;
            info.dwTypeData = text;
            info.cch = 127;
            GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
            menu_ += L"\nitem" + std::to_wstring(i) + L"=" + std::to_wstring(info.wID) + L"," +
                     std::to_wstring((info.fState & MFS_CHECKED) ? 1 : 0) + L"," + Escape(text);
        }
    }

    CWindowManagerUI* manager_;
    HWND window_;
    std::wstring menu_ = L"count=0";
    std::unique_ptr<PendingBox> pending_;
    bool paintSeen_ = false;
    bool painted_ = false;
    unsigned long long firstPaintDone_ = 0;
};

// Probes by manager; a manager whose window changed gets a new one. Probes
// of managers that are gone are simply kept: the test build may leak them.
std::map<CWindowManagerUI*, std::unique_ptr<Probe>>& Probes()
{
    static std::map<CWindowManagerUI*, std::unique_ptr<Probe>> probes;
    return probes;
}

void AttachProbes()
{
    const VexaUI::CUIPtrArray& managers = CWindowManagerUI::GetManagers();
    for (int i = 0; i < managers.GetSize(); ++i) {
        auto* manager = static_cast<CWindowManagerUI*>(managers[i]);
        std::unique_ptr<Probe>& slot = Probes()[manager];
        if (slot && slot->Window() == manager->GetWindowHandle()) continue;
        if (slot) manager->RemoveMessageFilter(slot.get());
        slot.reset(new Probe(manager, manager->GetWindowHandle()));
        manager->AddMessageFilter(slot.get());
    }
}

// Every window attaches its manager while it handles WM_CREATE.
LRESULT CALLBACK AfterWindowProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION) {
        const auto* info = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (info->message == WM_CREATE) AttachProbes();
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

wchar_t g_refusedClass[64] = {};

LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        wchar_t name[64] = {};
        GetClassNameW(reinterpret_cast<HWND>(wParam), name, 64);
        if (lstrcmpW(name, g_refusedClass) == 0) return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Runs before WinMain, on the thread that will run the client's windows.
const bool kInstalled = [] {
    probeseams::Install();
    SetWindowsHookExW(WH_CALLWNDPROCRET, &AfterWindowProc, nullptr, GetCurrentThreadId());
    if (GetEnvironmentVariableW(probe::kFailCreateVariable, g_refusedClass, 64) > 0)
        SetWindowsHookExW(WH_CBT, &CreationHook, nullptr, GetCurrentThreadId());
    wchar_t refused[64] = {};
    if (GetEnvironmentVariableW(probe::kRefuseThreadVariable, refused, 64) > 0)
        probeseams::RefuseThreadStarts(1, WorkerNamed(refused));
    return true;
}();

}  // namespace

// The test build's time source of the connected clock, linked in place of
// the program's own: the system's, unless a test has fed it.
ULONGLONG ConnectClockTicks()
{
    const unsigned long long fed = g_fedClock;
    return fed != 0 ? fed : GetTickCount64();
}
