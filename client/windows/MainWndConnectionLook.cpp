// The look of the connection on the home page: the start button's four
// looks with its labels, the ring drawn over it while a connection is made
// or taken down, the connected clock, and the button's answer to the mouse.
// Which look shows is the connection state's choice (ConnectionState.h);
// whether the client is connected is IsConnected(), never the look.
#include <cwchar>

#include "client/services/account/ServiceRecords.h"
#include "client/windows/ConnectClock.h"
#include "client/windows/ControlLookup.h"
#include "client/windows/MainWnd.h"
#include "client/windows/StartRing.h"
#include "ui/controls/Button.h"
#include "ui/core/Control.h"
#include "ui/core/Delegate.h"

using namespace VexaUI;

namespace {

const UINT TIMER_CONNECT_CLOCK = 4099;
const UINT TIMER_START_ANIMATION = 4100;
// A little under a second: a tick that comes slightly late still lands in the next second, so the
// clock seldom skips one. The time shown is computed from the start tick, not by counting these
// periods.
const UINT kClockPeriodMs = 993;
// One degree per tick: from tag 1 it takes 359 ticks, about 14.4 seconds, until the ring reports a
// full turn.
const UINT kRingWaitingMs = 40;
const UINT kRingFinishingMs = 1;
const int kFullRing = 360;

const DWORD kGrey = 0xFFACACAC;
const DWORD kStatusGrey = 0xFF646464;
const DWORD kAccent = 0xFF005FB8;
const DWORD kStartingBlue = 0xFF7EB9EF;

// Kept as the button's user data while its ring shows. Empty user data means no ring, and both the
// hover labels and the enableStart effect depend on that.
const wchar_t kStarting[] = L"starting";
const wchar_t kStopping[] = L"stopping";

// Text and colours of the button; the disabled colour follows, so a
// disabled look shows the colour it names.
void SetButtonText(CButtonUI* button, const wchar_t* text, DWORD colour, DWORD hotColour)
{
    button->SetText(text);
    button->SetTextColor(colour);
    button->SetDisabledTextColor(colour);
    button->SetHotTextColor(hotColour);
}

bool UserDataIs(const CControlUI* control, const wchar_t* value)
{
    return control && control->GetUserData() == value;
}

}  // namespace

void CMainWnd::HookStartButton()
{
    CControlUI* button = Find(L"start_btn");
    if (!button) return;
    button->PostPaintHandlers += CDelegateStatic(&CMainWnd::PaintStartArc);
    manager_.AddAfterPaint(button);
    if (CControlUI* root = manager_.GetRoot()) root->Invalidate();
}

// Static, so it knows only the button it is handed: the tag is the ring's angle, with 0 for no
// ring, and the user data picks the colour.
bool CMainWnd::PaintStartArc(void* param)
{
    auto* button = static_cast<CControlUI*>(param);
    if (!button || button->GetTag() == 0 || !button->IsVisible()) return true;
    CWindowManagerUI* manager = button->GetManager();
    if (!manager) return true;
    DWORD colour;
    if (UserDataIs(button, kStarting))
        colour = kAccent;
    else if (UserDataIs(button, kStopping))
        colour = kGrey;
    else
        return true;
    DrawStartRing(manager->GetOffscreenDC(), button->GetPos(), colour, static_cast<int>(button->GetTag()));
    return true;
}

// Each control is looked up anew and checked on its own, so a page without one of them still
// updates the others. Dispatch stores the new state before this runs, so connection_ already
// describes the state being shown.
void CMainWnd::ShowLook(StartLook look)
{
    CButtonUI* button = AsButton(Find(L"start_btn"));
    CControlUI* status = Find(L"connect_status_lab");
    CControlUI* privacy = Find(L"connect_private_tip_lab");
    CControlUI* clock = Find(L"connect_time");
    switch (look) {
    case StartLook::Unchanged:
        break;
    case StartLook::Disconnected:
    case StartLook::Restarting:
        if (button) {
            manager_.StopAllTimers(button);
            button->SetTag(0);
            button->SetUserData(L"");
            button->SetBkImage(L"img/turn.png");
            // A failed connect's disconnection still running keeps it disabled.
            button->SetEnabled(!connection_.background);
            SetButtonText(button, L"点击连接", kGrey, kGrey);
        }
        SetLabelText(status, L"已断开", kStatusGrey);
        if (privacy) privacy->SetText(L"您的网络连接不是私密的");
        if (clock) {
            // A clock timer left running would overwrite the zero text at its next tick.
            manager_.StopAllTimers(clock);
            clock->SetText(L"00:00:00");
            clock->SetTag(0);
        }
        // Restarting is the full reset above followed by the Starting look, so nothing of the old
        // connection's picture, clock or angle remains.
        if (look == StartLook::Restarting) ShowLook(StartLook::Starting);
        break;
    case StartLook::Starting:
        SetLabelText(status, L"正在检查连接", kStatusGrey);
        if (privacy) privacy->SetText(L"正在保护您的连接");
        if (button) {
            button->SetEnabled(false);
            SetButtonText(button, L"正在启动", kStartingBlue, kStartingBlue);
            // Starts at 1 because the painter takes 0 as no ring.
            button->SetTag(1);
            button->SetUserData(kStarting);
            manager_.StartTimer(button, TIMER_START_ANIMATION, kRingWaitingMs);
        }
        break;
    case StartLook::Connected:
        if (button) {
            manager_.StopAllTimers(button);
            button->SetTag(0);
            button->SetBkImage(L"img/turn_on.png");
            button->SetEnabled(true);
            button->SetUserData(L"");
            SetButtonText(button, L"连接成功", kAccent, kGrey);
        }
        SetLabelText(status, L"已连接", kAccent);
        if (privacy) privacy->SetText(L"您的网络连接是私密的");
        if (clock) {
            // Showing this look again restarts the clock from zero.
            clockStart_ = ConnectClockTicks();
            manager_.StartTimer(clock, TIMER_CONNECT_CLOCK, kClockPeriodMs);
            clock->SetText(L"00:00:00");
            clock->SetTag(0);
        }
        break;
    // The clock is left alone here: it runs on until the Disconnected look stops it.
    case StartLook::Stopping:
        SetLabelText(status, L"正在断开连接", kStatusGrey);
        if (privacy) privacy->SetText(L"正在断开私密连接");
        if (button) {
            button->SetEnabled(false);
            SetButtonText(button, L"正在停止", kGrey, kGrey);
            button->SetTag(1);
            button->SetUserData(kStopping);
            manager_.StartTimer(button, TIMER_START_ANIMATION, kRingWaitingMs);
        }
        break;
    // The tag is kept, so the ring goes on from its present angle and only the pace changes.
    case StartLook::RingFinishing:
        if (button) {
            manager_.StopAllTimers(button);
            manager_.StartTimer(button, TIMER_START_ANIMATION, kRingFinishingMs);
        }
        break;
    case StartLook::RingHeld:
        // At 359 the next tick reaches 360, which reports RingTurned without moving the ring; this
        // repeats on each tick while the state still shows a ring.
        if (button) button->SetTag(kFullRing - 1);
        break;
    }
}

void CMainWnd::OnStartButtonTimer(WPARAM timerId)
{
    if (timerId != TIMER_START_ANIMATION) return;
    CControlUI* button = Find(L"start_btn");
    if (!button || !IsRingShown(connection_)) return;
    const UINT_PTR angle = button->GetTag() + 1;
    if (angle < static_cast<UINT_PTR>(kFullRing)) {
        button->SetTag(angle);
        button->RequestLayout();
        return;
    }
    // Nothing touches the button after this: the event may change the look or open a modal box.
    Dispatch(ConnectionEvent(ConnectionEventKind::RingTurned));
}

void CMainWnd::OnConnectClockTimer(WPARAM timerId)
{
    if (timerId != TIMER_CONNECT_CLOCK) return;
    CControlUI* clock = Find(L"connect_time");
    if (!clock) return;
    // From the start tick, so late or merged timer ticks never make it drift.
    const ULONGLONG now = ConnectClockTicks();
    // The ticks are unsigned, so a start later than now would wrap to a huge value; it counts as 0
    // instead. 3725 ms gives 3 seconds.
    const long long seconds = now > clockStart_ ? static_cast<long long>((now - clockStart_) / 1000) : 0;
    clock->SetTag(static_cast<UINT_PTR>(seconds));
    wchar_t text[32] = {};
    // Hours are neither padded nor wrapped at a day: 3725 seconds give 1:02:05 and 90000 give
    // 25:00:00.
    std::swprintf(text, 32, L"%lld:%02d:%02d", seconds / 3600, static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60));
    clock->SetText(text);
}

void CMainWnd::OnStartButtonHover(bool entered)
{
    CButtonUI* button = AsButton(Find(L"start_btn"));
    // Only the connected look answers the mouse.
    if (!button || !IsConnected() || !button->GetUserData().IsEmpty() || !button->IsEnabled()) return;
    // Leaving must put back the same label and colours that the Connected look sets in ShowLook.
    if (entered)
        SetButtonText(button, L"点击断开", kGrey, kGrey);
    else
        SetButtonText(button, L"连接成功", kAccent, kGrey);
}
