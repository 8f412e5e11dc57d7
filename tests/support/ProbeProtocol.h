// The protocol between the probe built into the client's test build
// (tests/client/windows/probe) and the driver the tests use (ClientDriver).
//
// A request is a WM_COPYDATA sent to any window of the client whose manager
// carries a probe: dwData kProbeRequest, the data a UTF-16 text of lines
// (the command, then its arguments), wParam the driver's reply window. The
// probe answers with a WM_COPYDATA of dwData kProbeReply to that window
// before the request returns, and the request's result is 1. Replies are
// "key=value" lines. In arguments and values a backslash and a line break
// are written "\\" and "\n" (ClientDriver::Arg).
#pragma once

#include <windows.h>

namespace probe {

const ULONG_PTR kProbeRequest = 0x56585051;  // 'VXPQ'
const ULONG_PTR kProbeReply = 0x56585052;    // 'VXPR'

// Commands (first line of a request):
//   control <name>    found, class, text, visible, enabled, selected, focused,
//                     tag, userdata, pos (l,t,r,b in client coordinates),
//                     laidout (0 while a layout pass of the window is due:
//                     pos is then the last layout's, which the next paint
//                     may change),
//                     for a label (and what derives from it) textcolor
//                     (AARRGGBB), for a container count (its children)
//                     and bkimage (the background image description)
//   child <name> <path>  the same for a descendant of the named control:
//                     path is child indices joined by "/" ("2/0": child 0 of
//                     child 2)
//   group <group>     the options of an option group: count, selected (how
//                     many are selected)
//   tab <name> <index>  selects a page of the named tab layout (with its
//                     notification)
//   stall <ms>        the window's thread sleeps that long, later (the request
//                     returns first), so messages queue up behind it
//   stall hold | stall release | stall   the window's thread, later (the
//                     request returns first), handles only sent messages
//                     (these requests among them) until stall release (at
//                     most 120 s): what is posted to it meanwhile (a click,
//                     a worker's result) queues up in the order it came.
//                     Without argument: reached (1 once the hold began)
//   results           queued: 1 while a worker's result waits in the
//                     window's queue (its message posted, not yet handled)
//   paintstall <ms>   the next window to paint for the first time (a box
//                     opened next) stalls that long right after that paint,
//                     so a request made meanwhile is answered before its
//                     next paint
//   closestall <ms>   the next WM_CLOSE of a window of the client waits that
//                     long before the window handles it (a machine too busy
//                     to get to it)
//   proxyhold arm | proxyhold   the next write that sets the system proxy
//                     waits until another thread has reset the proxy, is
//                     made then, and returns only after the next reset by
//                     another thread (each wait at most 10 s); without
//                     argument: held (1 while a write is held)
//   proxyhold keep | proxyhold release   the next write that sets the system
//                     proxy is made and announced at once; its thread then
//                     waits until proxyhold release (at most 120 s), whether
//                     or not it is asked to stop meanwhile: a connect whose
//                     probe is under way, and whose end after a stop comes
//                     late. Without argument also: kept (1 while it waits),
//                     stopped (1 once its worker was asked to stop while it
//                     waited) and thread (its id, 0 before a write was kept).
//                     The release can also be given without a window: the
//                     event kKeptWriteReleaseEvent + the client's process id
//   resethold arm [ms] | resethold   the next reset of the system proxy
//                     waits, before it is made, until its release (at most
//                     ms, 120 s without it):
//                     a disconnection that is slow here, whatever the
//                     service does. Without argument: reached (1 once a
//                     reset waits). Released by the event kResetHoldRelease
//                     + the client's process id (the window may be gone).
//   endhold arm       once the main window's loop has ended, the program's
//                     shut-down waits (at most 120 s), before anything else
//                     of it, until the event kEndHoldRelease + its process
//                     id is set; it sets kEndHoldReached + its process id as
//                     it begins to wait: a client whose end is slow after
//                     its window has gone
//   closehold arm [here] | closehold release | closehold   the next WM_CLOSE
//                     of a window of the client (with here: of the window
//                     asked) waits, before the window handles it, until
//                     closehold release (at most 120 s); meanwhile the
//                     thread handles only sent messages (these requests
//                     among them), so what was posted to it stays queued.
//                     Without argument: reached (1 once a close waited)
//   routinghold arm | routinghold release | routinghold   the next read of
//                     the routing mode off the window's thread (a connect's,
//                     after the service's reply and before its tunnel
//                     program starts) waits until routinghold release (at
//                     most 120 s), whether or not its worker is asked to stop
//                     meanwhile: ok. Without argument: held (1 while it
//                     waits), stopped (1 once its worker was asked to stop
//                     while it waited) and thread (its id, 0 before a read
//                     was held)
//   stalehandles      stale: the program's TerminateProcess calls on a value
//                     that names no process and its CloseHandle calls on a
//                     value that names nothing open (a handle used after it
//                     was closed), since the start
//   worker <which>    starts a worker of the main window as its own code
//                     does: nodelist (NodeListWorker) or devicelist
//                     (DeviceListWorker); or a sign-in of the login window
//                     beside any it runs, for the records' state now, as
//                     Enter once started a second one: login (LoginWorker,
//                     with the account and password the registry holds) or
//                     devicelogin (AutoLoginWorkerForLogin)
//   workers [login]   count: the main window's (the login window's) workers
//                     still running
//   starts <which>    count: the thread starts of that worker (a name that
//                     failthreads takes) asked for so far, refused ones too;
//                     -1 for an unknown name
//   mark              posts a marker to the window behind the messages
//                     queued so far: posted (markers posted until now)
//   marks             done: markers the window has handled; once it reaches
//                     a mark's number, everything queued before it has run
//   connectclock <what> [ms]  the connected clock's own time source (it
//                     reads no tick count the clock command moves): freeze
//                     (stands still from now), advance <ms>, real (follows
//                     the system again)
//   window            caption (l,t,r,b), roundcorner (cx,cy), focus (name)
//   menu              the last popup menu the window opened: count, then
//                     item<i>=<id>,<checked 0|1>,<text>
//   msgbox <type> <caption> <text> <first> <second>   opens ShowMessageBox
//                     owned by the window, later (the request returns first)
//   vipbox <text>     opens the membership prompt the same way
//   pixel <x> <y>     painted (the manager's last picture) and shown (the
//                     window's DC) colour at a client point, RRGGBB or none
//   boxresult         the last result of a box opened so: result (-1: none yet)
//   crash [held | hold dump|mark|rename]  faults on a new thread (the
//                     crash dump's trigger); held: the dump's writing first
//                     waits for a lock a thread of the probe holds for good,
//                     so it never ends; hold: the clock of the dump's bounds
//                     (GetTickCount64) stands still from now on, and the
//                     dump's writing, the clearing of its partial file's
//                     delete mark or its rename waits until crashhold
//                     release: ok (0 when the dump could not be held or no
//                     thread started), thread (the faulting thread's id)
//   crashhold [release | advance <ms>]  reached (1 once the held dump,
//                     clearing or rename waits); release: it goes on: ok;
//                     advance: the standing clock moves forward by ms: tick64
//   tick64 freeze     the steady clock the program reads (GetTickCount64:
//                     the downloads' common end, the wait for core's port)
//                     stands still from now on, as under crash hold, so a
//                     download under way never reaches its end by itself:
//                     ok (0 when the clock could not be held)
//   holdlocks         a thread of the probe takes the loader lock and the
//                     environment's (PEB) lock and keeps them until the
//                     process ends: ok
//   clock set <ms> | clock add <ms>   moves the tick count the client reads
//                     (GetTickCount) to ms, or forward by ms: tick
//   timers            the window timers set and not killed: count, then
//                     timer<i>=<window>,<id>,<period ms>
//   firetimer <ms> [times]  posts WM_TIMER for every live timer of that
//                     period as if it had expired, times times (default once):
//                     fired (messages posted)
//   holdtimers <ms>   window timers of that period set from now on are
//                     recorded but never expire by themselves: only
//                     firetimer moves them ("holdtimers 0" ends it): ok
//   counters          the process's own counters: private (committed private
//                     bytes, summed over its address space), handles (every
//                     handle value tried), windows (its top-level windows and
//                     their children), gdi and user (GetGuiResources)
//   firstpaint        created (the process's creation time) and painted (when
//                     the window's first WM_PAINT had been drawn, 0 before or
//                     without kTimeFirstPaintVariable in the environment),
//                     both in 100-ns file-time units
//   userdata <name> <text>   sets the control's user data (a state the
//                     window keeps in its controls)
//   failthreads <n> <worker>  the next n thread starts of that worker of the
//                     client fail as _beginthreadex fails when the system has
//                     no resources left; every other thread starts as ever.
//                     worker: nodelist, devicelist, status, checkupdate,
//                     connect, corewatch, closerequest, or the disconnection
//                     before stop, logout, switchline, coreexited, exit,
//                     update, afterfailure; autologin, cancelaccount,
//                     deviceoffline, and the login window's login,
//                     devicelogin and forgotpassword. "failthreads 0" ends
//                     the refusal: ok (0 for an unknown worker)
const wchar_t kCmdControl[] = L"control";
const wchar_t kCmdWindow[] = L"window";
const wchar_t kCmdMenu[] = L"menu";
const wchar_t kCmdMsgBox[] = L"msgbox";
const wchar_t kCmdVipBox[] = L"vipbox";
const wchar_t kCmdBoxResult[] = L"boxresult";
const wchar_t kCmdPixel[] = L"pixel";
const wchar_t kCmdCrash[] = L"crash";
const wchar_t kCmdCrashHold[] = L"crashhold";
const wchar_t kCmdTick64[] = L"tick64";
const wchar_t kCmdHoldLocks[] = L"holdlocks";
const wchar_t kCmdClock[] = L"clock";
const wchar_t kCmdTimers[] = L"timers";
const wchar_t kCmdFireTimer[] = L"firetimer";
const wchar_t kCmdHoldTimers[] = L"holdtimers";
const wchar_t kCmdUserData[] = L"userdata";
const wchar_t kCmdChild[] = L"child";
const wchar_t kCmdGroup[] = L"group";
const wchar_t kCmdTab[] = L"tab";
const wchar_t kCmdStall[] = L"stall";
const wchar_t kCmdResults[] = L"results";
const wchar_t kCmdPaintStall[] = L"paintstall";
const wchar_t kCmdCloseStall[] = L"closestall";
const wchar_t kCmdCloseHold[] = L"closehold";
const wchar_t kCmdProxyHold[] = L"proxyhold";
const wchar_t kCmdResetHold[] = L"resethold";
const wchar_t kCmdEndHold[] = L"endhold";
const wchar_t kCmdRoutingHold[] = L"routinghold";
const wchar_t kCmdStaleHandles[] = L"stalehandles";
const wchar_t kCmdWorker[] = L"worker";
const wchar_t kCmdWorkers[] = L"workers";
const wchar_t kCmdStarts[] = L"starts";
const wchar_t kCmdMark[] = L"mark";
const wchar_t kCmdMarks[] = L"marks";
const wchar_t kCmdConnectClock[] = L"connectclock";
const wchar_t kCmdFirstPaint[] = L"firstpaint";
const wchar_t kCmdCounters[] = L"counters";
const wchar_t kCmdFailThreads[] = L"failthreads";

// The manual-reset event that lets a kept proxy write go on (proxyhold
// keep), named with the client's process id in decimal appended: set it
// once the client's windows are gone.
const wchar_t kKeptWriteReleaseEvent[] = L"VexaProbeKeptWriteRelease-";
// Manual-reset events of resethold and endhold, named the same way.
const wchar_t kResetHoldRelease[] = L"VexaProbeResetHoldRelease-";
const wchar_t kEndHoldRelease[] = L"VexaProbeEndHoldRelease-";
const wchar_t kEndHoldReached[] = L"VexaProbeEndHoldReached-";

// Set in the client's environment, every ShellExecuteW call of the client is
// appended to that file (UTF-8), one line each: verb, file, parameters,
// directory and show command, separated by tabs, with backslashes, tabs and
// line breaks written "\\", "\t", "\n" and "\r". Only existing .exe files
// are really started; web addresses are never opened.
const wchar_t kShellLogVariable[] = L"VEXA_PROBE_SHELL_LOG";
// Beside that file, under its name with this added, the file of every
// program a ShellExecuteExW call starts (the tunnel program), one line
// each, escaped the same way; those programs are started as ever.
const wchar_t kProgramLogSuffix[] = L".programs";

// Set in the client's environment, the window of that class is refused at
// creation (a forced failure to create the main window).
const wchar_t kFailCreateVariable[] = L"VEXA_PROBE_FAIL_CREATE";

// Set in the client's environment to a worker's name as failthreads takes
// it, the first thread start of that worker fails (a worker the client
// starts before a test can ask for it).
const wchar_t kRefuseThreadVariable[] = L"VEXA_PROBE_REFUSE_THREAD";

// Set in the client's environment, the probe times the first frame of each
// window (the firstpaint command); otherwise it leaves paints alone.
const wchar_t kTimeFirstPaintVariable[] = L"VEXA_PROBE_TIME_FIRST_PAINT";

}  // namespace probe
