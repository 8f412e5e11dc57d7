// Account operations started from the client's windows, one API call each:
// set or change the password, bind an e-mail address, cancel the account,
// list the account's devices, sign a device out, ask for a password reset.
#pragma once

#include <json/json.h>

#include <string>

#include "client/services/account/ServiceRecords.h"

// What the password window hands to ChangePasswordWorker (started with its
// unique_ptr, WorkerThreads.h: the worker frees it): the dialog's sign-in
// and the passwords.
struct PasswordChange {
    unsigned signIn;
    std::wstring oldPassword;
    std::wstring newPassword;
};

// What the e-mail window hands to BindEmailWorker (started as above).
struct EmailChange {
    unsigned signIn;
    std::wstring address;
};

// What the device page hands to DeviceOfflineWorker (started as above).
struct DeviceRemoval {
    unsigned signIn;
    int deviceId;
};

// Frees a heap text handed to a worker as its parameter (null is fine).
void DeleteWideString(std::wstring* text);

// The rows of a device list reply's data object, in reply order. False for
// data that is not an object, a "device_list" that is neither absent, null
// nor an array, an element that is not an object, or a number outside 32 bits.
// Never throws.
bool ReadDeviceList(const Json::Value& data, DeviceInfoList& devices);

// WorkerProcs. Failures carry code 400 when the sign-in has expired, else 0,
// and a heap text that the handler deletes. Every worker of the account acts
// for the sign-in it was handed (taken when the user acted, SignInResults.h):
// it sends nothing once that sign-in has ended, its results reach their
// window only while it lasts, and it changes no record of the next one.
// PasswordChange* -> CSetPwdWnd OnPasswordChanged / OnPasswordChangeFailed.
void ChangePasswordWorker(void* param);
// EmailChange* -> CSetEmailWnd CloseWithOk / OnBindEmailFailed.
void BindEmailWorker(void* param);
// SignInParam -> CMainWnd OnAccountCancelled / OnAccountCancelFailed.
void CancelAccountWorker(void* param);
// SignInParam -> CMainWnd OnDeviceListOk (message = GetDeviceListRecord()) /
// OnDeviceListFailed.
void DeviceListWorker(void* param);
// DeviceRemoval* -> CMainWnd OnDeviceRemoved (message = the id as a value) /
// OnDeviceRemoveFailed; an expired sign-in goes to ForceLogout.
void DeviceOfflineWorker(void* param);
// Heap std::wstring account -> CLoginWnd OnForgotPasswordSent (heap text: the
// reply's Message) / OnForgotPasswordFailed.
void ForgotPasswordWorker(void* param);
