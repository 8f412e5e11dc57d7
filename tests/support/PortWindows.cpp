/*
 * Turns results that workers post to a window into a list a test can check. The window procedure
 * finds its recorder through GWLP_USERDATA and calls the drain function, and the port handlers
 * then append to posts. All of this runs only while the test's thread pumps messages, as
 * WaitForPosts does.
 */
#include "PortWindows.h"

#include <sstream>

#include "test_support.h"

namespace vexatest {
namespace {

const wchar_t kPortWindowClass[] = L"VexaTestPortWnd";

void RegisterPortWindowClass(WNDPROC proc)
{
    // A static local registers the class once per process; proc is used on the first call only.
    static const ATOM atom = [proc] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kPortWindowClass;
        return RegisterClassW(&wc);
    }();
    (void)atom;
}

}  // namespace

PortRecorder::PortRecorder(std::function<void()> drain) : drain_(std::move(drain))
{
    RegisterPortWindowClass(&PortRecorder::WndProc);
    hwnd_ = CreateWindowExW(0, kPortWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                            this);
}

PortRecorder::~PortRecorder()
{
    DestroyWindowNow();
}

void PortRecorder::DestroyWindowNow()
{
    if (hwnd_) {
        // With the pointer cleared, messages sent during destruction go to DefWindowProcW and no
        // longer drain. Nulling hwnd_ afterwards lets a derived destructor and then the base one
        // both call this.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
        hwnd_ = nullptr;
    }
}

LRESULT CALLBACK PortRecorder::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // Messages that arrive before this one find a null pointer and take the default path.
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<PortRecorder*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && IsRunTasksMessage(msg)) {
        self->drain_();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

bool PortRecorder::WaitForPosts(size_t count, DWORD timeoutMs)
{
    // Counts the whole record, not just new posts: with two already there, a count of 3 waits for
    // one more.
    return PumpUntil([&] { return posts.size() >= count; }, timeoutMs);
}

std::string PortRecorder::Describe() const
{
    std::ostringstream out;
    for (const PortPost& post : posts) out << post.handler << "(" << post.code << ") ";
    return out.str();
}

void PortRecorder::RecordText(const char* handler, int code, std::wstring* message)
{
    PortPost post;
    post.handler = handler;
    post.code = code;
    // For a text this address is only good for comparing, since the string is deleted below. A
    // null message leaves hasText false, which tells it from an empty text.
    post.pointer = message;
    if (message) {
        post.hasText = true;
        post.text = *message;
        delete message;
    }
    posts.push_back(post);
    // Runs after the push, so the callback finds this post in posts too; it gets the local copy,
    // which stays valid even if the callback changes the vector.
    if (onPost) onPost(post);
}

void PortRecorder::RecordPointer(const char* handler, int code, std::wstring* message)
{
    PortPost post;
    post.handler = handler;
    post.code = code;
    post.pointer = message;
    posts.push_back(post);
    if (onPost) onPost(post);
}

// Each window: the client's destruction order (workers stopped, instance
// pointer cleared, then the window goes).
TestMainWnd::TestMainWnd() : PortRecorder([this] { DrainTasks(); })
{
    MainWndInstance = this;
}
TestMainWnd::~TestMainWnd()
{
    workers_.TerminateAll();
    ClearInstancePointer(MainWndInstance);
    // Not left to the base destructor, which runs when workers_ is already gone while drain_ would
    // still call DrainTasks on this object.
    DestroyWindowNow();
}

TestLoginWnd::TestLoginWnd() : PortRecorder([this] { DrainTasks(); })
{
    LoginWndInstance = this;
}
TestLoginWnd::~TestLoginWnd()
{
    workers_.TerminateAll();
    ClearInstancePointer(LoginWndInstance);
    DestroyWindowNow();
}

TestSetPwdWnd::TestSetPwdWnd() : PortRecorder([this] { DrainTasks(); })
{
    SetPwdWndInstance = this;
}
TestSetPwdWnd::~TestSetPwdWnd()
{
    workers_.TerminateAll();
    ClearInstancePointer(SetPwdWndInstance);
    DestroyWindowNow();
}

TestSetEmailWnd::TestSetEmailWnd() : PortRecorder([this] { DrainTasks(); })
{
    SetEmailWndInstance = this;
}
TestSetEmailWnd::~TestSetEmailWnd()
{
    workers_.TerminateAll();
    ClearInstancePointer(SetEmailWndInstance);
    DestroyWindowNow();
}

}  // namespace vexatest
