// Receivers that destroy what they were called for, by real messages in a
// real window: a notification's sender removed by one of its receivers, a
// control removed by one of its own event handlers, and mouse-leave
// listeners that remove other listeners or the control left. Freed memory
// is poisoned and unreadable, so a receiver handed a freed control, or a
// walk that reads a freed handler list, takes the test program down.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "tests/ui/controls/FreedMemoryPoison.h"
#include "ui/controls/Button.h"
#include "ui/core/Delegate.h"

using namespace VexaUI;
using namespace windowtest;

namespace {

typedef std::vector<std::wstring> Lines;

Lines Take()
{
    Lines out = Log();
    Log().clear();
    return out;
}

// A window whose root holds the controls that build() makes, each placed by
// its "pos" attribute.
class CListenersWindow {
public:
    explicit CListenersWindow(std::function<void(CContainerUI&)> fill)
    {
        CWindowManagerUI::SetInstance(::GetModuleHandleW(nullptr));
        window.build = [this, fill](CWindowManagerUI&) {
            root = new CContainerUI;
            root->SetName(L"root");
            fill(*root);
            return root;
        };
        const int left = LeftClearOfThePointer(50, 50, 300, 200);
        created = window.CreateAt(nullptr, L"listeners", WS_POPUP | WS_VISIBLE, 0, left, 50, 300, 200) != nullptr;
        if (!created) return;
        ::UpdateWindow(window.GetHWND());
        Pump();
        Log().clear();
    }

    void Send(UINT msg, WPARAM wParam, int x, int y)
    {
        ::SendMessageW(window.GetHWND(), msg, wParam, MAKELPARAM(x, y));
    }
    // A left click by messages at the middle of the control.
    void Click(CControlUI* control)
    {
        const RECT rc = control->GetPos();
        const int x = (rc.left + rc.right) / 2;
        const int y = (rc.top + rc.bottom) / 2;
        Send(WM_MOUSEMOVE, 0, x, y);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
        Send(WM_LBUTTONUP, 0, x, y);
    }
    CControlUI* Find(const wchar_t* name) { return window.manager.FindControlByName(name); }
    CWindowManagerUI& Manager() { return window.manager; }

    CTestWindow window;
    CContainerUI* root = nullptr;
    bool created = false;
};

template <class T>
T* Place(CContainerUI& root, T* control, const wchar_t* name, const wchar_t* pos)
{
    control->SetName(name);
    control->SetAttribute(L"float", L"true");
    control->SetAttribute(L"pos", pos);
    root.Add(control);
    return control;
}

// One receiver of notifications: a listener of the window or a handler in
// the sender's own list. It records "name:type<-sender", reading the
// sender's name as receivers do, and may then act once.
class CReceiver : public INotifyUI {
public:
    explicit CReceiver(const std::wstring& receiverName) : name(receiverName) {}
    void OnNotify(TNotifyMsg& msg) override { Record(msg); }
    bool OnHandler(void* param)
    {
        Record(*static_cast<TNotifyMsg*>(param));
        return true;
    }

    std::wstring name;
    std::function<void(TNotifyMsg&)> act;

private:
    void Record(TNotifyMsg& msg)
    {
        // The button's hover and focus notifications are not the subject.
        if (msg.sType != L"click" && msg.sType != L"later") return;
        Log().push_back(name + L":" + msg.sType.GetData() + L"<-" +
                        (msg.pSender ? msg.pSender->GetName().GetData() : L""));
        if (!act) return;
        std::function<void(TNotifyMsg&)> run;
        run.swap(act);
        run(msg);
    }
};

// A probe that may act once on an event of one type, after recording it.
class CActingProbeUI : public CProbeUI {
public:
    void HandleEvent(TUIEvent& event) override
    {
        CProbeUI::HandleEvent(event);
        if (event.Type != actOn || !act) return;
        std::function<void()> run;
        run.swap(act);
        run();  // may destroy this control: nothing of it is used after
    }
    int actOn = 0;
    std::function<void()> act;
};

// A handler in a control's event list that records the presses it sees
// and may act once.
struct TEventHandler {
    std::wstring name;
    std::function<void()> act;
    bool OnEvent(void* param)
    {
        if (static_cast<TUIEvent*>(param)->Type != UIEVENT_BUTTONDOWN) return true;
        Log().push_back(name + L":down");
        if (act) {
            std::function<void()> run;
            run.swap(act);
            run();
        }
        return true;
    }
};

}  // namespace

// A button's "click" (a real press) or two queued notifications of it reach
// handlers in the button's list first, then the window's listeners. One of
// them removes the button: the user's later receivers are not handed the
// removed button, and the window goes on (another button's click reaches
// every listener).
TEST(WindowListeners, ASenderRemovedByOneReceiverIsNotHandedToTheNext)
{
    enum TKind { Handler, Listener };
    // What the receiver does the first time it is called: nothing, remove
    // the button, or raise another notification of the button at once.
    enum TAct { Hears, Removes, RaisesAnother };
    struct TRole {
        TKind kind;
        const wchar_t* name;
        TAct act;
    };
    enum TRaise { ByClick, TwoQueued };
    struct TCase {
        const char* what;
        TRaise raise;
        std::vector<TRole> roles;
        Lines heard;
    };
    const TCase cases[] = {
        {"the first listener removes the button: the second is not called",
         ByClick,
         {{Listener, L"l1", Removes}, {Listener, L"l2", Hears}},
         {L"l1:click<-btn"}},
        {"the last listener removes the button",
         ByClick,
         {{Listener, L"l1", Hears}, {Listener, L"l2", Removes}},
         {L"l1:click<-btn", L"l2:click<-btn"}},
        {"the button's first handler removes it: its second and the listeners are not called",
         ByClick,
         {{Handler, L"h1", Removes}, {Handler, L"h2", Hears}, {Listener, L"l1", Hears}},
         {L"h1:click<-btn"}},
        {"the button's last handler removes it: the listeners are not called",
         ByClick,
         {{Handler, L"h1", Hears}, {Handler, L"h2", Removes}, {Listener, L"l1", Hears}},
         {L"h1:click<-btn", L"h2:click<-btn"}},
        // The handler list's walks nest; the inner one's end ends both.
        {"a handler raises another notification of the button, whose next handler removes it",
         ByClick,
         {{Handler, L"h1", RaisesAnother}, {Handler, L"h2", Removes}, {Listener, L"l1", Hears}},
         {L"h1:click<-btn", L"h1:later<-btn", L"h2:later<-btn"}},
        // The second waits in the queue while the first is delivered; it
        // comes without a sender, to every listener.
        {"the first of two queued notifications removes the button",
         TwoQueued,
         {{Handler, L"h1", Hears}, {Listener, L"l1", Removes}, {Listener, L"l2", Hears}},
         {L"h1:later<-btn", L"l1:later<-btn", L"l1:later<-", L"l2:later<-"}},
        {"a handler removes the button on the first of two queued notifications",
         TwoQueued,
         {{Handler, L"h1", Removes}, {Listener, L"l1", Hears}},
         {L"h1:later<-btn", L"l1:later<-"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Receivers outlive the window, which may notify while it goes.
        std::vector<std::unique_ptr<CReceiver>> receivers;
        CButtonUI* btn = nullptr;
        CButtonUI* other = nullptr;
        CListenersWindow w([&](CContainerUI& root) {
            btn = Place(root, new CButtonUI, L"btn", L"10,10,60,40");
            other = Place(root, new CButtonUI, L"other", L"100,10,150,40");
        });
        ASSERT_TRUE(w.created);
        Lines later;  // what the other button's click is heard as
        for (const TRole& role : c.roles) {
            receivers.emplace_back(new CReceiver(role.name));
            CReceiver* r = receivers.back().get();
            if (role.act == Removes) r->act = [&w](TNotifyMsg& msg) { w.root->Remove(msg.pSender); };
            if (role.act == RaisesAnother)
                r->act = [&w](TNotifyMsg& msg) { w.Manager().RaiseNotification(msg.pSender, L"later"); };
            if (role.kind == Handler) {
                btn->NotifyHandlers += MakeDelegate(r, &CReceiver::OnHandler);
            } else {
                w.Manager().AddListener(r);
                later.push_back(std::wstring(role.name) + L":click<-other");
            }
        }
        {
            poisontest::TFreedMemoryPoison poison;
            if (c.raise == ByClick) {
                w.Click(btn);
            } else {
                w.Manager().RaiseNotification(btn, L"later", 0, 0, true, true);
                w.Manager().RaiseNotification(btn, L"later", 0, 0, true, true);
                Pump();
            }
            EXPECT_EQ(c.heard, Take());
            EXPECT_EQ(nullptr, w.Find(L"btn")) << "the button was removed";
            EXPECT_LT(0, poisontest::TFreedMemoryPoison::Poisoned());
            w.Click(other);
            EXPECT_EQ(later, Take());
        }
    }
}

// A control's event handlers run before the control handles the event
// itself; one that removes the control ends the walk: neither the handlers
// after it nor the control hear the press, and the window goes on.
TEST(WindowListeners, AControlRemovedByItsOwnEventHandlerHearsNothingMore)
{
    struct TCase {
        const char* what;
        int remover;  // index of the handler that removes the control
        Lines heard;
    };
    const TCase cases[] = {
        {"the first handler removes it", 0, {L"e1:down"}},
        {"the second handler removes it", 1, {L"e1:down", L"e2:down"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TEventHandler handlers[2] = {{L"e1", nullptr}, {L"e2", nullptr}};
        CProbeUI* p = nullptr;
        CProbeUI* q = nullptr;
        CListenersWindow w([&](CContainerUI& root) {
            p = Place(root, new CProbeUI, L"p", L"10,10,60,40");
            q = Place(root, new CProbeUI, L"q", L"100,10,150,40");
        });
        ASSERT_TRUE(w.created);
        for (TEventHandler& h : handlers) p->EventHandlers += MakeDelegate(&h, &TEventHandler::OnEvent);
        handlers[c.remover].act = [&w, p] { w.root->Remove(p); };
        w.Send(WM_MOUSEMOVE, 0, 30, 25);
        EXPECT_EQ((Lines{L"p:enter", L"p:move"}), Take());
        {
            poisontest::TFreedMemoryPoison poison;
            w.Send(WM_LBUTTONDOWN, MK_LBUTTON, 30, 25);
            Lines expected = {L"p:setfocus"};
            expected.insert(expected.end(), c.heard.begin(), c.heard.end());
            EXPECT_EQ(expected, Take()) << "p does not hear its own press";
            EXPECT_EQ(nullptr, w.Find(L"p"));
            EXPECT_LT(0, poisontest::TFreedMemoryPoison::Poisoned());
            w.Send(WM_LBUTTONUP, 0, 30, 25);
            w.Send(WM_MOUSEMOVE, 0, 120, 25);
            Take();
            w.Send(WM_LBUTTONDOWN, MK_LBUTTON, 120, 25);
            w.Send(WM_LBUTTONUP, 0, 120, 25);
            EXPECT_EQ((Lines{L"q:setfocus", L"q:down", L"q:up"}), Take());
        }
    }
}

// Two controls outside the pointer's way listen to every mouse leave: a
// card and its hover button. The pointer goes from a to b; a listener's
// leave removes the other listener, itself or a. A listener removed
// meanwhile gets nothing, and once a is gone the listeners after it still
// hear the leave, without a sender.
TEST(WindowListeners, MouseLeaveListenersRemovedByAnotherListener)
{
    enum TVictim { TheHoverButton, TheCard, TheControlLeft };
    struct TCase {
        const char* what;
        bool cardFirst;  // the card listens before its hover button
        TVictim victim;  // removed by the card's leave
        Lines heard;
        Lines thenOff;  // the pointer leaving b for no control
    };
    const TCase cases[] = {
        {"the card removes its hover button, a later listener",
         true,
         TheHoverButton,
         {L"card:leave<-a", L"a:leave", L"b:enter", L"b:move"},
         {L"card:leave<-b", L"b:leave"}},
        {"the card removes its hover button, an earlier listener",
         false,
         TheHoverButton,
         {L"hot:leave<-a", L"card:leave<-a", L"a:leave", L"b:enter", L"b:move"},
         {L"card:leave<-b", L"b:leave"}},
        {"the card removes itself",
         true,
         TheCard,
         {L"card:leave<-a", L"hot:leave<-a", L"a:leave", L"b:enter", L"b:move"},
         {L"hot:leave<-b", L"b:leave"}},
        {"the card removes the control left",
         true,
         TheControlLeft,
         {L"card:leave<-a", L"hot:leave", L"b:enter", L"b:move"},
         {L"card:leave<-b", L"hot:leave<-b", L"b:leave"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        CProbeUI* a = nullptr;
        CActingProbeUI* card = nullptr;
        CProbeUI* hot = nullptr;
        CListenersWindow w([&](CContainerUI& root) {
            a = Place(root, new CProbeUI, L"a", L"10,10,60,40");
            Place(root, new CProbeUI, L"b", L"100,10,150,40");
            card = Place(root, new CActingProbeUI, L"card", L"10,100,150,180");
            hot = Place(root, new CProbeUI, L"hot", L"20,110,40,130");
        });
        ASSERT_TRUE(w.created);
        if (c.cardFirst) w.Manager().AddMouseLeaveListener(card);
        w.Manager().AddMouseLeaveListener(hot);
        if (!c.cardFirst) w.Manager().AddMouseLeaveListener(card);
        CControlUI* victim = c.victim == TheHoverButton ? static_cast<CControlUI*>(hot)
                             : c.victim == TheCard      ? static_cast<CControlUI*>(card)
                                                        : static_cast<CControlUI*>(a);
        card->actOn = UIEVENT_MOUSELEAVE;
        card->act = [&w, victim] { w.root->Remove(victim); };
        w.Send(WM_MOUSEMOVE, 0, 30, 25);
        EXPECT_EQ((Lines{L"a:enter", L"a:move"}), Take());
        {
            poisontest::TFreedMemoryPoison poison;
            w.Send(WM_MOUSEMOVE, 0, 120, 25);
            EXPECT_EQ(c.heard, Take());
            EXPECT_LT(0, poisontest::TFreedMemoryPoison::Poisoned());
            w.Send(WM_MOUSEMOVE, 0, -1, -1);
            EXPECT_EQ(c.thenOff, Take());
        }
    }
}
