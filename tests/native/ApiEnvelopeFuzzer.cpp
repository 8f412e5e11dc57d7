// Fuzzes the reading of a service reply. The first byte picks how the rest
// is used: as the whole reply, or as the plaintext of "Data" in an envelope
// with "Ret" 200 (so the decrypted text reaches the data parser). Whatever
// comes in, nothing throws, and what is read is UTF-8 a user can be shown.
#include "client/services/api/ApiEnvelope.h"
#include "client/services/api/PayloadCipher.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

size_t CodePoints(const std::string& utf8)
{
    size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string reply = rest;
    if (data[0] & 1) {
        reply = "{\"Ret\":200,\"Message\":\"\",\"Data\":\"" + AesEncryptBase64(rest, std::string(ApiAesKey), ApiAesIv) +
                "\"}";
    }

    Envelope envelope;
    const EnvelopeRead read = ReadEnvelope(reply, envelope);
    if (read != EnvelopeRead::kBroken) {
        if (!IsValidUtf8(envelope.message)) std::abort();
        if (CodePoints(envelope.message) > kMaxServiceMessageChars + 1) std::abort();
        for (unsigned char c : envelope.message)
            if ((c < 0x20 && c != '\n') || c == 0x7F) std::abort();
    }
    if (read == EnvelopeRead::kOk) {
        Json::Value value;
        if (ParseJsonText(envelope.data, value) && !IsValidUtf8(envelope.data)) std::abort();
    }

    Json::Value value;
    if (ParseJsonText(rest, value) && (!IsValidUtf8(rest) || rest.find('\0') != std::string::npos)) std::abort();
    const std::string shortened = ShortenUtf8(rest, 8);
    if (IsValidUtf8(rest) && (!IsValidUtf8(shortened) || CodePoints(shortened) > 9)) std::abort();
    return 0;
}
