/*
 * Turns one command-line argument back into plaintext in two steps: base64 to cipher bytes, then
 * AES-128-CBC through OpenSSL. Each step works on a local buffer and swaps it into the caller's
 * string only at the end, so a failed call leaves the output as it was.
 */
#include "testbed/core/TunnelArgs.h"

#include <openssl/evp.h>

#include <memory>

namespace {

const unsigned char kTunnelKey[16] = {'K', 'P', 'T', 'R', 'W', 'Z', 'M', 'X', 'Q', 'L', 'N', 'V', 'H', 'J', 'S', 'D'};
const unsigned char kTunnelIv[16] = {0x3A, 0x7C, 0x15, 0xE2, 0x48, 0x91, 0x06, 0xBD,
                                     0x5F, 0x23, 0xC8, 0x6E, 0x0A, 0x94, 0x71, 0xD7};

// For 24 characters ending in "==", EVP_DecodeBlock reports 18 bytes; taking off the 2 padding
// bytes leaves 16, one cipher block.
bool DecodeBase64(const std::string& text, std::string& out)
{
    if (text.empty() || text.size() % 4 != 0) return false;
    std::string bytes(text.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&bytes[0]),
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return false;
    // EVP_DecodeBlock counts the bytes that the "=" padding stands for.
    size_t pad = 0;
    if (text[text.size() - 1] == '=') ++pad;
    if (text[text.size() - 2] == '=') ++pad;
    bytes.resize(static_cast<size_t>(n) - pad);
    out.swap(bytes);
    return true;
}

}  // namespace

bool DecryptTunnelArgument(const std::string& base64, std::string& plaintext)
{
    std::string cipher;
    if (!DecodeBase64(base64, cipher) || cipher.empty() || cipher.size() % 16 != 0) return false;
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, kTunnelKey, kTunnelIv) != 1) return false;
    std::string out(cipher.size() + 16, '\0');
    int len = 0, tail = 0;
    // Update holds back the last block until Final has checked its padding. With 32 cipher bytes
    // carrying 20 bytes of text, len is 16 and tail is 4, so out is cut to 20.
    if (EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(&out[0]), &len,
                          reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<int>(cipher.size())) != 1)
        return false;
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(&out[0]) + len, &tail) != 1) return false;
    out.resize(static_cast<size_t>(len + tail));
    plaintext.swap(out);
    return true;
}
