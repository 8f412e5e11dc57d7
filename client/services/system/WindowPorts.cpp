/*
 * Defines the window pointers that services post through; each starts null.
 */
#include "client/services/system/WindowPorts.h"

CMainWndPort* MainWndInstance = nullptr;
CLoginWndPort* LoginWndInstance = nullptr;
CSetPwdWndPort* SetPwdWndInstance = nullptr;
CSetEmailWndPort* SetEmailWndInstance = nullptr;
