// Helper program for the system utility tests, started as a separate process:
//   probe <name>   creates the single-instance guard; exit code 1 when the
//                  semaphore already existed, else 0
//   sleep          waits (60 s at most) until it is killed
//   deviceid       prints the device identifier
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "client/services/account/DeviceIdentity.h"
#include "client/services/common/SingleInstanceGuard.h"

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "probe") == 0) {
        SingleInstanceGuard guard;
        guard.Create(argv[2]);
        const int exists = guard.AlreadyExists() ? 1 : 0;
        guard.Close();
        return exists;
    }
    if (argc >= 2 && std::strcmp(argv[1], "sleep") == 0) {
        Sleep(60000);  // never outlive a failed test by long
        return 7;
    }
    if (argc >= 2 && std::strcmp(argv[1], "deviceid") == 0) {
        std::printf("%s\n", GetDeviceId().c_str());
        return 0;
    }
    return 2;
}
