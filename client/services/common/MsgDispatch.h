// The result hand-back queue of a window. Workers never touch controls: they
// queue a UiTask (a member function of the window, a code and a message) and
// wake the window with the four UM_RUN_TASKS messages; whichever arrives first
// drains the whole queue on the window's UI thread.
//
// The message pointer is never owned by the queue: a failure text is a heap
// std::wstring that the handler deletes; a success post passes null or a
// global record that nobody frees.
#pragma once

#include <windows.h>

#include <deque>
#include <string>

#include "client/services/common/Locks.h"
#include "client/services/common/WorkerThreads.h"

// Any one of these tells a window to run its queued tasks (wParam 0, lParam 0).
enum : UINT {
    UM_RUN_TASKS = 2024,
    UM_RUN_TASKS_2 = 2025,
    UM_RUN_TASKS_3 = 2026,
    UM_RUN_TASKS_4 = 2027,
};

inline bool IsRunTasksMessage(UINT msg)
{
    return msg >= UM_RUN_TASKS && msg <= UM_RUN_TASKS_4;
}

template <class T>
class CMsgDispatch {
public:
    typedef void (T::*UiTaskHandler)(int code, std::wstring* message);

    struct UiTask {
        UiTaskHandler handler = nullptr;
        int code = 0;
        std::wstring* message = nullptr;
    };

    CMsgDispatch() { InitLock(&lock_); }

    // Tasks still queued are dropped: no handler runs, no message is freed.
    virtual ~CMsgDispatch()
    {
        {
            ScopedLock guard(&lock_);
            tasks_.clear();
        }
        DeleteLock(&lock_);
    }

    CMsgDispatch(const CMsgDispatch&) = delete;
    CMsgDispatch& operator=(const CMsgDispatch&) = delete;

    // Queues the task and posts all four UM_RUN_TASKS messages to wnd. Callable
    // from any thread. A worker that has been stopped posts nothing (see
    // WorkerThreads.h); a failed PostMessageW leaves the task queued.
    void PostTask(HWND wnd, UiTaskHandler handler, int code, std::wstring* message)
    {
        WorkerPostGate gate;
        if (!gate.MayPost()) return;
        PushTask(handler, code, message);
        PostMessageW(wnd, UM_RUN_TASKS, 0, 0);
        PostMessageW(wnd, UM_RUN_TASKS_2, 0, 0);
        PostMessageW(wnd, UM_RUN_TASKS_3, 0, 0);
        PostMessageW(wnd, UM_RUN_TASKS_4, 0, 0);
    }

    void PushTask(UiTaskHandler handler, int code, std::wstring* message)
    {
        ScopedLock guard(&lock_);
        tasks_.push_back(UiTask{handler, code, message});
    }

    // Moves the oldest task into out; false (out untouched) when the queue is empty.
    bool PopTask(UiTask& out)
    {
        ScopedLock guard(&lock_);
        if (tasks_.empty()) return false;
        out = tasks_.front();
        tasks_.pop_front();
        return true;
    }

    // UI thread only. Runs every queued task in order, including tasks that the
    // handlers queue meanwhile; the lock is never held while a handler runs.
    void DrainTasks()
    {
        UiTask task;
        T* self = static_cast<T*>(this);
        while (PopTask(task)) {
            if (task.handler) (self->*task.handler)(task.code, task.message);
        }
    }

private:
    CRITICAL_SECTION lock_;
    std::deque<UiTask> tasks_;
};

// How a worker hands a result to the window named by a global instance pointer
// (MainWndInstance, LoginWndInstance, ...): the pointer is read under the post
// gate, so a window that is being destroyed, or is gone, receives nothing.
// T provides GetHWND(). Returns whether the task was queued.
template <class T>
bool PostToInstance(T* const& instance, typename CMsgDispatch<T>::UiTaskHandler handler, int code,
                    std::wstring* message)
{
    WorkerPostGate gate;
    if (!gate.MayPost() || !instance) return false;
    instance->PostTask(instance->GetHWND(), handler, code, message);
    return true;
}

// A window's destructor clears its global instance pointer through this, after
// its workers were stopped, so no worker of any window can reach it any more.
template <class T>
void ClearInstancePointer(T*& instance)
{
    WorkerPostGate gate;
    instance = nullptr;
}
