// The v2ray mode of the stand-in: a real v2ray (a Linux program) runs the
// decrypted document. Wine gives a Windows program no handle on a Linux
// process and passes it no pipe, so v2ray is started through
// v2ray_lifeline.py, which connects back to core.exe over loopback: when
// core.exe ends, even by TerminateProcess, that connection closes and the
// helper stops v2ray.
#pragma once

#include <string>

// Starts the helper with the document at configPath and v2ray's output
// going to logPath, and waits (up to 10 s) for it to connect back. The
// connection stays open until the process ends. v2ray's proxy listens on
// proxyPort (a free port chosen here) instead of the document's 10709, which
// the stand-in holds from its start. False when the helper does not start
// or does not connect.
bool StartV2rayWithLifeline(const std::wstring& configPath, const std::wstring& logPath, int& proxyPort);
