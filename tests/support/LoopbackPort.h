// Whether something listens on a port of 127.0.0.1: the tunnel's proxy port
// while a tunnel program runs, and no longer once it has ended.
#pragma once

namespace vexatest {

bool LoopbackPortOpen(unsigned short port);

}  // namespace vexatest
