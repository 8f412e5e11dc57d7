// The removal, run once on the uninstall window's worker thread.
#pragma once

// Stops the client and the tunnel program, deletes the listed entries, the
// installer's shortcut, the registry keys and the Start-menu shortcuts,
// reporting each slow step to the window's progress. Stops between two
// deletions when the window asks. The parameter is the window's handle,
// taken on the UI thread when the worker was started.
void UninstallWorker(void* param);

// Ends every running "Vexa VPN.exe" (letters compared without regard to
// case), then resets a system proxy that still points at the client's local
// entry, which the ended client can no longer do itself.
void StopClient();
