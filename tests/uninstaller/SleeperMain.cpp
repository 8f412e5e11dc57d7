// Test-only stand-in for a running program: the scenario tests start copies
// of it as "Vexa VPN.exe" and "core.exe" and check which ones the uninstaller
// ends. A GUI program, so Wine gives it no console. It ends by itself after
// two minutes, so that a failed test leaves nothing running for long.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    ::Sleep(120000);
    return 3;
}
