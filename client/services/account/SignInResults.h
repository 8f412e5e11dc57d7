// Results of whatever acts for the signed-in account: the main window's
// workers that fetch or change something of it (its lines, its devices, its
// cancellation), the password and e-mail dialogs' requests, and the forced
// sign-out a rejected token leads to. The sign-in an action belongs to is
// taken on the window's thread when the user acts (SignInGeneration), handed
// to its worker, and carried by every result: the channel runs the handler
// only while that sign-in lasts. A reply that arrives after a sign-out or an
// account switch is dropped, so the next account never sees the previous
// one's lines, devices or dialogs' answers, nor is signed out by a
// rejection of the previous one's token.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "client/services/account/ServiceRecords.h"
#include "client/services/system/WindowPorts.h"

// The sign-in a worker acts for, in its parameter (no allocation to lose).
inline void* SignInParam(unsigned signIn)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(signIn));
}

inline unsigned SignInOfParam(void* param)
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(param));
}

// What travels in the message slot of a port's RunSignInResult.
template <class T>
struct SignInResult {
    unsigned signIn;
    typename CMsgDispatch<T>::UiTaskHandler handler;
    int code;
    std::wstring* message;
    bool ownsMessage;

    ~SignInResult()
    {
        if (ownsMessage) delete message;
    }
};

// Queues handler(code, message) on the window for that sign-in. When
// ownsMessage is set the message is a heap text the handler would delete:
// it is freed here when the result is dropped or cannot be queued. Returns
// whether it was queued.
template <class T>
bool PostSignInResultTo(T* const& instance, unsigned signIn, typename CMsgDispatch<T>::UiTaskHandler handler, int code,
                        std::wstring* message, bool ownsMessage)
{
    std::unique_ptr<SignInResult<T>> result(new SignInResult<T>{signIn, handler, code, message, ownsMessage});
    if (!PostToInstance(instance, &T::RunSignInResult, 0, reinterpret_cast<std::wstring*>(result.get())))
        return false;  // the record and its text are freed here
    result.release();
    return true;
}

// The same with a heap copy of text that the handler owns.
template <class T>
void PostSignInTextTo(T* const& instance, unsigned signIn, typename CMsgDispatch<T>::UiTaskHandler handler, int code,
                      const std::wstring& text)
{
    PostSignInResultTo(instance, signIn, handler, code, new std::wstring(text), true);
}

// A port's RunSignInResult: runs the record's handler while its sign-in
// lasts, else drops it. Checked when the result runs, not when it was
// queued: a sign-out in between drops it.
template <class T>
void RunSignInResultOn(T& window, std::wstring* message)
{
    std::unique_ptr<SignInResult<T>> result(reinterpret_cast<SignInResult<T>*>(message));
    if (!result || !result->handler || result->signIn != SignInGeneration()) return;
    // The handler owns what it is given from here on.
    std::wstring* handed = result->message;
    result->ownsMessage = false;
    (window.*result->handler)(result->code, handed);
}

// Frees a queued task's record when it is a sign-in result (none of it
// runs); false for any other task.
template <class T>
bool DropSignInResult(T& /*window*/, const typename T::UiTask& task)
{
    if (task.handler != static_cast<typename T::UiTaskHandler>(&T::RunSignInResult)) return false;
    delete reinterpret_cast<SignInResult<T>*>(task.message);
    return true;
}

// For a port's destructor, once nothing can queue any more (the window's
// workers stopped, its instance pointer cleared): every sign-in result still
// queued is freed with the text it owns, and none runs. Other tasks are
// dropped as the queue drops them (it owns no message).
template <class T>
void DropQueuedSignInResults(T& window)
{
    typename T::UiTask task;
    while (window.PopTask(task)) DropSignInResult(window, task);
}

// The main window's shortcuts.
inline bool PostSignInResult(unsigned signIn, CMainWndPort::UiTaskHandler handler, int code, std::wstring* message,
                             bool ownsMessage)
{
    return PostSignInResultTo(MainWndInstance, signIn, handler, code, message, ownsMessage);
}

inline void PostSignInText(unsigned signIn, CMainWndPort::UiTaskHandler handler, int code, const std::wstring& text)
{
    PostSignInTextTo(MainWndInstance, signIn, handler, code, text);
}

// The sign-in was rejected by the service: the main window signs that
// sign-in out and shows text (a heap text it takes). A sign-in that has
// ended by the time it runs is left alone, and so is the next one.
inline void PostForcedLogout(unsigned signIn, std::wstring* text)
{
    PostSignInResult(signIn, &CMainWndPort::ForceLogout, 0, text, true);
}
