// Fuzzes base64 decoding and payload decryption with arbitrary text, and
// checks that encryption round-trips. The decoder gets a buffer exactly as
// long as the text, as the cipher gives it.
#include "client/services/api/Base64.h"
#include "client/services/api/PayloadCipher.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);

    const size_t len = std::strlen(input.c_str());
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[len]);
    const int n = Base64Decode(input.c_str(), buffer.get());
    if (n < 0 || static_cast<size_t>(n) > len) std::abort();

    AesDecryptBase64(input);

    if (!input.empty() && AesDecryptBase64(AesEncryptBase64(input, ApiAesKey, ApiAesIv)) != input) std::abort();
    return 0;
}
