// Waiting for a program just started to take its port on 127.0.0.1. A
// tunnel program can need seconds for that: a cold start, a virus scan of
// the newly started program, the routing data it loads, a busy PC.
#pragma once

#include <windows.h>

enum class PortWait {
    Accepting,     // a connection to the port was accepted
    ProgramEnded,  // the program ended (or cannot be watched) first
    Stopped,       // stop was signalled first
    TimedOut,      // boundMs passed with the port still closed
};

// Tries a connection to 127.0.0.1:port about every 100 ms until one is
// accepted, the program ends, stop (may be null) is signalled or boundMs has
// passed. A stop or the program's end is seen within about 100 ms; a stop
// signalled together with the end counts as the stop.
PortWait WaitForLoopbackPort(unsigned short port, HANDLE program, HANDLE stop, DWORD boundMs);
