// Results of the workers that fetch or change something of the signed-in
// account (its lines, its devices, its cancellation). Such a worker reads
// SignInGeneration before its request and hands its result to the main
// window through these: the handler runs only while that sign-in lasts. A
// reply that arrives after a sign-out or an account switch is dropped, so the
// next account never sees the previous one's lines or devices, nor is signed
// out by a rejection of the previous one's token.
#pragma once

#include <string>

#include "client/services/system/WindowPorts.h"

// Queues handler(code, message) on the main window for that sign-in. When
// ownsMessage is set the message is a heap text the handler would delete:
// it is freed here when the result is dropped or cannot be queued. Returns
// whether it was queued.
bool PostSignInResult(unsigned signIn, CMainWndPort::UiTaskHandler handler, int code, std::wstring* message,
                      bool ownsMessage);

// The same with a heap copy of text that the handler owns.
void PostSignInText(unsigned signIn, CMainWndPort::UiTaskHandler handler, int code, const std::wstring& text);
