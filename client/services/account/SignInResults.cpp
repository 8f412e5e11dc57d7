#include "client/services/account/SignInResults.h"

#include <memory>

#include "client/services/account/ServiceRecords.h"

namespace {

// What travels in the message slot of CMainWndPort::RunSignInResult.
struct SignInResult {
    unsigned signIn;
    CMainWndPort::UiTaskHandler handler;
    int code;
    std::wstring* message;
    bool ownsMessage;

    ~SignInResult()
    {
        if (ownsMessage) delete message;
    }
};

}  // namespace

bool PostSignInResult(unsigned signIn, CMainWndPort::UiTaskHandler handler, int code, std::wstring* message,
                      bool ownsMessage)
{
    std::unique_ptr<SignInResult> result(new SignInResult{signIn, handler, code, message, ownsMessage});
    if (!PostToInstance(MainWndInstance, &CMainWndPort::RunSignInResult, 0,
                        reinterpret_cast<std::wstring*>(result.get())))
        return false;  // the record and its text are freed here
    result.release();
    return true;
}

void PostSignInText(unsigned signIn, CMainWndPort::UiTaskHandler handler, int code, const std::wstring& text)
{
    PostSignInResult(signIn, handler, code, new std::wstring(text), true);
}

void CMainWndPort::RunSignInResult(int /*code*/, std::wstring* message)
{
    std::unique_ptr<SignInResult> result(reinterpret_cast<SignInResult*>(message));
    // Checked when the result runs, not when it was queued: a sign-out in
    // between drops it.
    if (!result || !result->handler || result->signIn != SignInGeneration()) return;
    // The handler owns what it is given from here on.
    std::wstring* handed = result->message;
    result->ownsMessage = false;
    (this->*result->handler)(result->code, handed);
}
