#include "client/services/account/SignInResults.h"

CSetPwdWndPort::~CSetPwdWndPort()
{
    DropQueuedSignInResults(*this);
}

CSetEmailWndPort::~CSetEmailWndPort()
{
    DropQueuedSignInResults(*this);
}

void CMainWndPort::RunSignInResult(int /*code*/, std::wstring* message)
{
    RunSignInResultOn(*this, message);
}

void CSetPwdWndPort::RunSignInResult(int /*code*/, std::wstring* message)
{
    RunSignInResultOn(*this, message);
}

void CSetEmailWndPort::RunSignInResult(int /*code*/, std::wstring* message)
{
    RunSignInResultOn(*this, message);
}
