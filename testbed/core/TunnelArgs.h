// The two arguments of core.exe, decrypted with the tunnel key and IV that
// the client and the tunnel program agree on. Written on OpenSSL's EVP
// interface with strict padding checks, apart from the client's cipher, so a
// test sees what a real tunnel program would read.
#pragma once

#include <string>

// Base64 text (as on the command line) to plaintext; false when the text is
// not base64, is not a whole number of blocks or the padding is wrong.
bool DecryptTunnelArgument(const std::string& base64, std::string& plaintext);
