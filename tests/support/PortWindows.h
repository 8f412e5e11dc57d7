// Message-only test windows for the four window ports (WindowPorts.h). Each
// sets its global instance pointer while it lives, owns a worker manager,
// drains its result queue on UM_RUN_TASKS like the real windows, and records
// every post as (handler name, code, message) for assertions.
//
// Handlers whose message is a heap text copy it into PortPost::text and
// delete it. The others keep only the pointer (StatusInfo, DeviceList, a
// device id carried as a value, a PasswordChange record: a test that gets
// one of those frees it itself).
//
//   vexatest::TestMainWnd wnd;
//   wnd.ThreadManager().StartThread(&StatusWorker, nullptr);
//   ASSERT_TRUE(wnd.WaitForPosts(1, 20000));
//   EXPECT_EQ("OnStatusFailed", wnd.posts[0].handler);
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "client/services/system/WindowPorts.h"

namespace vexatest {

struct PortPost {
    std::string handler;  // e.g. "OnStatusOk"
    int code = 0;
    bool hasText = false;           // the message was a heap text (now freed)
    std::wstring text;              // its content
    const void* pointer = nullptr;  // the message pointer as received
};

// The message-only window and the record shared by the four test windows.
class PortRecorder {
public:
    explicit PortRecorder(std::function<void()> drain);
    virtual ~PortRecorder();
    PortRecorder(const PortRecorder&) = delete;
    PortRecorder& operator=(const PortRecorder&) = delete;

    HWND Window() const { return hwnd_; }
    // Pumps this thread's messages until at least count posts have arrived.
    bool WaitForPosts(size_t count, DWORD timeoutMs);
    // "OnStatusOk(0)" lines of every post, for failure messages.
    std::string Describe() const;

    std::vector<PortPost> posts;
    // Called on the UI thread as each post is recorded, for tests that look at
    // what the worker had done by the time its result arrived.
    std::function<void(const PortPost&)> onPost;

protected:
    void RecordText(const char* handler, int code, std::wstring* message);
    void RecordPointer(const char* handler, int code, std::wstring* message);
    void DestroyWindowNow();

private:
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    std::function<void()> drain_;
    HWND hwnd_ = nullptr;
};

class TestMainWnd : public CMainWndPort, public PortRecorder {
public:
    TestMainWnd();
    ~TestMainWnd() override;
    HWND GetHWND() const override { return Window(); }
    CWindowMultiThreadManager& ThreadManager() override { return workers_; }

    void OnStatusOk(int c, std::wstring* m) override { RecordPointer("OnStatusOk", c, m); }
    void OnStatusFailed(int c, std::wstring* m) override { RecordText("OnStatusFailed", c, m); }
    void OnUpdateCheckOk(int c, std::wstring* m) override { RecordPointer("OnUpdateCheckOk", c, m); }
    void OnUpdateCheckFailed(int c, std::wstring* m) override { RecordText("OnUpdateCheckFailed", c, m); }
    void OnAutoLoginOk(int c, std::wstring* m) override { RecordPointer("OnAutoLoginOk", c, m); }
    void OnAutoLoginFailed(int c, std::wstring* m) override { RecordText("OnAutoLoginFailed", c, m); }
    void OnAccountCancelled(int c, std::wstring* m) override { RecordPointer("OnAccountCancelled", c, m); }
    void OnAccountCancelFailed(int c, std::wstring* m) override { RecordText("OnAccountCancelFailed", c, m); }
    void OnDeviceListOk(int c, std::wstring* m) override { RecordPointer("OnDeviceListOk", c, m); }
    void OnDeviceListFailed(int c, std::wstring* m) override { RecordText("OnDeviceListFailed", c, m); }
    void OnDeviceRemoved(int c, std::wstring* m) override { RecordPointer("OnDeviceRemoved", c, m); }
    void OnDeviceRemoveFailed(int c, std::wstring* m) override { RecordText("OnDeviceRemoveFailed", c, m); }
    void ForceLogout(int c, std::wstring* m) override { RecordText("ForceLogout", c, m); }
    void OnNodeListOk(int c, std::wstring* m) override { RecordPointer("OnNodeListOk", c, m); }
    void OnNodeListFailed(int c, std::wstring* m) override { RecordText("OnNodeListFailed", c, m); }
    void OnConnected(int c, std::wstring* m) override { RecordPointer("OnConnected", c, m); }
    void OnConnectFailed(int c, std::wstring* m) override { RecordText("OnConnectFailed", c, m); }
    void Reconnect(int c, std::wstring* m) override { RecordPointer("Reconnect", c, m); }
    void OnCoreExited(int c, std::wstring* m) override { RecordText("OnCoreExited", c, m); }
    void OnDisconnected(int c, std::wstring* m) override { RecordPointer("OnDisconnected", c, m); }
    void LogoutToLogin(int c, std::wstring* m) override { RecordPointer("LogoutToLogin", c, m); }
    void ShowErrorBox(int c, std::wstring* m) override { RecordText("ShowErrorBox", c, m); }
    void ExitAfterDisconnect(int c, std::wstring* m) override { RecordPointer("ExitAfterDisconnect", c, m); }
    void UpdateAfterDisconnect(int c, std::wstring* m) override { RecordPointer("UpdateAfterDisconnect", c, m); }
    void OnBackgroundDisconnected(int c, std::wstring* m) override { RecordPointer("OnBackgroundDisconnected", c, m); }

private:
    CWindowMultiThreadManager workers_;
};

class TestLoginWnd : public CLoginWndPort, public PortRecorder {
public:
    TestLoginWnd();
    ~TestLoginWnd() override;
    HWND GetHWND() const override { return Window(); }
    CWindowMultiThreadManager& ThreadManager() override { return workers_; }

    void CloseWithOk(int c, std::wstring* m) override { RecordPointer("CloseWithOk", c, m); }
    void OnLoginFailed(int c, std::wstring* m) override { RecordText("OnLoginFailed", c, m); }
    void OnForgotPasswordSent(int c, std::wstring* m) override { RecordText("OnForgotPasswordSent", c, m); }
    void OnForgotPasswordFailed(int c, std::wstring* m) override { RecordText("OnForgotPasswordFailed", c, m); }

private:
    CWindowMultiThreadManager workers_;
};

class TestSetPwdWnd : public CSetPwdWndPort, public PortRecorder {
public:
    TestSetPwdWnd();
    ~TestSetPwdWnd() override;
    HWND GetHWND() const override { return Window(); }
    CWindowMultiThreadManager& ThreadManager() override { return workers_; }

    // The PasswordChange record stays with the test (PortPost::pointer).
    void OnPasswordChanged(int c, std::wstring* m) override { RecordPointer("OnPasswordChanged", c, m); }
    void OnPasswordChangeFailed(int c, std::wstring* m) override { RecordText("OnPasswordChangeFailed", c, m); }

private:
    CWindowMultiThreadManager workers_;
};

class TestSetEmailWnd : public CSetEmailWndPort, public PortRecorder {
public:
    TestSetEmailWnd();
    ~TestSetEmailWnd() override;
    HWND GetHWND() const override { return Window(); }
    CWindowMultiThreadManager& ThreadManager() override { return workers_; }

    void CloseWithOk(int c, std::wstring* m) override { RecordPointer("CloseWithOk", c, m); }
    void OnBindEmailFailed(int c, std::wstring* m) override { RecordText("OnBindEmailFailed", c, m); }

private:
    CWindowMultiThreadManager workers_;
};

}  // namespace vexatest
