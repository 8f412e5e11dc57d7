#include "client/services/account/SignInResults.h"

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
