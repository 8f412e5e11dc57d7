// Signing in: one POST to /v1/user, by this device alone (type 1) or with the
// account and password stored in the registry (type 2). Success fetches the
// advertisement image anew and then fills UserInfo and the advertisement of
// StatusInfo, in one step with the check that the signed-out state the
// sign-in started from still lasts (SignInFor).
#pragma once

#include <json/json.h>

#include <string>

#include "client/services/account/ServiceRecords.h"

// Request types of /v1/user.
constexpr int kSignInByDevice = 1;
constexpr int kSignInByAccount = 2;

// "<major>.<minor>" of the running Windows, e.g. "10.0".
std::string GetOsVersionText();

// The compact JSON text of a sign-in request (the account and password are
// read from the registry for kSignInByAccount).
std::string BuildSignInRequest(int type);

// The leading decimal number of text (white space and a sign first allowed),
// 0 when there are no digits; clamped to the int range.
int LeadingInteger(const std::string& text);

// What a sign-in reply's data gives: the twelve UserInfo fields and, when
// hasAdvertisement, the advertisement image URL and link.
struct SignInData {
    UserInfo user;
    bool hasAdvertisement = false;
    std::string adImg;
    std::wstring adimgUrl;
};

// False for data that is not an object, an "expire" that is not a text, or a
// number outside 32 bits. Never throws.
bool ReadSignInData(const Json::Value& data, SignInData& out);

// WorkerProcs; the parameter is the sign-in the worker makes: SignInParam
// (SignInResults.h) of SignInGeneration when it was started, the signed-out
// state its success ends. A success stores and reports only while that
// lasts: once another sign-in or a sign-out has come first, its answer
// writes nothing and nothing is posted (the window has a newer sign-in, or
// none). A rejection forgets the stored token only while it lasts, never a
// sign-in made meanwhile. AutoLoginWorker reports to the main window
// (OnAutoLoginOk / OnAutoLoginFailed), the other two to the login window
// (CloseWithOk / OnLoginFailed); every failure has code 0.
void AutoLoginWorker(void* param);
void AutoLoginWorkerForLogin(void* param);
void LoginWorker(void* param);
