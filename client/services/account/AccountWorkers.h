// Account operations started from the client's windows, one API call each:
// set or change the password, bind an e-mail address, cancel the account,
// list the account's devices, sign a device out, ask for a password reset.
#pragma once

#include <json/json.h>

#include <string>

#include "client/services/account/ServiceRecords.h"

// What the password window hands to ChangePasswordWorker (new'd; deleted by
// the success handler, or by the worker after a failure).
struct PasswordChange {
    std::wstring oldPassword;
    std::wstring newPassword;
};

// Frees a heap text handed to a worker as its parameter (null is fine).
void DeleteWideString(std::wstring* text);

// The rows of a device list reply's data object, in reply order. False for
// data that is not an object, a "device_list" that is neither absent, null
// nor an array, an element that is not an object, or a number outside 32 bits.
// Never throws.
bool ReadDeviceList(const Json::Value& data, DeviceInfoList& devices);

// WorkerProcs. Failures carry code 400 when the sign-in has expired, else 0,
// and a heap text that the handler deletes. The main window's workers report
// for the sign-in they started under (SignInResults.h): after a sign-out
// their results are dropped and they change no record.
// PasswordChange* -> CSetPwdWnd OnPasswordChanged (message = the record) /
// OnPasswordChangeFailed.
void ChangePasswordWorker(void* param);
// Heap std::wstring address -> CSetEmailWnd CloseWithOk / OnBindEmailFailed.
void BindEmailWorker(void* param);
// Null -> CMainWnd OnAccountCancelled / OnAccountCancelFailed.
void CancelAccountWorker(void* param);
// Null -> CMainWnd OnDeviceListOk (message = &DeviceList) / OnDeviceListFailed.
void DeviceListWorker(void* param);
// The device id itself in the pointer -> CMainWnd OnDeviceRemoved (message =
// the id) / OnDeviceRemoveFailed; an expired sign-in goes to ForceLogout
// with code 0.
void DeviceOfflineWorker(void* param);
// Heap std::wstring account -> CLoginWnd OnForgotPasswordSent (heap text: the
// reply's Message) / OnForgotPasswordFailed.
void ForgotPasswordWorker(void* param);
