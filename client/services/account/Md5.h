// MD5 digest used to turn the device identity text into the device
// identifier, computed by OpenSSL. Free of <windows.h> so it also builds
// natively.
#pragma once

#include <string>

class CMd5A {
public:
    CMd5A() = default;
    virtual ~CMd5A() = default;

    // MD5 of the text's bytes as 32 lower-case hexadecimal characters; empty
    // when the digest cannot be computed.
    std::string HexDigest(const std::string& text);
};
