// The service status (GET /v1/status) at start-up and on the user's version
// check. Both are WorkerProcs of the main window; their parameter is the
// sign-in they were started for (SignInParam, SignInResults.h): a rejected
// token is forgotten only while it lasts.
#pragma once

#include <string>
#include <vector>

// Finds a working API host: the config.dat hosts in order, the first that
// answers HTTP 200 wins; when none does, the hosts hidden in the host-list
// page. The chosen host serves every later request, the reply's "domains"
// are saved to config.dat and StatusInfo is filled.
// Posts exactly one result through MainWndInstance: CMainWndPort::OnStatusOk
// (0, &StatusInfo) or OnStatusFailed: code 1 when no host answered or the
// data is unreadable, code 0 with the envelope's error text.
void StatusWorker(void* param);

// The status again through the ordinary request road, for the version check
// of the account signed in when the user asked. Sends nothing once that
// sign-in has ended; else posts one result of that sign-in (PostSignInResult):
// CMainWndPort::OnUpdateCheckOk (0, &StatusInfo) or OnUpdateCheckFailed
// (0, heap text), run only while it lasts.
void CheckUpdateWorker(void* param);

// The addresses hidden in a host-list page: the base64 text between
// <p style="display:none;"> and the next </p>, decrypted and split on "|".
// Empty when a marker is missing or the text does not decrypt.
std::vector<std::string> HostsFromHostListPage(const std::string& page);
