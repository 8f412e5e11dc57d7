#include "client/services/api/PayloadCipher.h"

// The low-level AES calls are what the service's cipher is defined by; they
// are marked deprecated in OpenSSL 3.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/aes.h>

#include <cstring>
#include <new>
#include <vector>

#include "client/services/api/Base64.h"

const char ApiAesKey[17] = "Hs3pL9eWc0TbuY7x";
const unsigned char ApiAesIv[16] = {'q', '7', 'r', 'd', 'n', '4', '2', 'v', 'k', '8', 'z', 't', '0', 'm', 'w', 'a'};
const char TunnelAesKey[17] = "KPTRWZMXQLNVHJSD";

namespace {

const size_t kBlock = AES_BLOCK_SIZE;

}  // namespace

std::string AesEncryptBase64(const std::string& plaintext, const std::string& key, const unsigned char* iv)
{
    if (plaintext.empty() || key.size() < 16 || iv == nullptr) return std::string();
    try {
        unsigned char workIv[kBlock];
        std::memcpy(workIv, iv, kBlock);

        AES_KEY schedule;
        if (AES_set_encrypt_key(reinterpret_cast<const unsigned char*>(key.data()), 128, &schedule) < 0)
            return std::string();

        // PKCS#7: 1..16 bytes of value n; a whole block when already aligned.
        const size_t pad = kBlock - plaintext.size() % kBlock;
        std::vector<unsigned char> text(plaintext.begin(), plaintext.end());
        text.insert(text.end(), pad, static_cast<unsigned char>(pad));

        std::vector<unsigned char> cipher(text.size());
        // One call per block; the IV buffer carries the chain between calls.
        for (size_t off = 0; off < text.size(); off += kBlock)
            AES_cbc_encrypt(text.data() + off, cipher.data() + off, kBlock, &schedule, workIv, AES_ENCRYPT);

        return Base64Encode(cipher.data(), cipher.size());
    } catch (...) {
        return std::string();
    }
}

std::string AesDecryptBase64(const std::string& base64)
{
    if (base64.empty()) return std::string();
    try {
        const char* text = base64.c_str();
        // The decoder writes at most one byte per character.
        std::vector<unsigned char> decoded(std::strlen(text) + 1, 0);
        const int m = Base64Decode(text, decoded.data());
        const size_t blocks = static_cast<size_t>(m) / kBlock;  // a trailing part is ignored
        if (blocks == 0) return std::string();

        AES_KEY schedule;
        if (AES_set_decrypt_key(reinterpret_cast<const unsigned char*>(ApiAesKey), 128, &schedule) < 0)
            return std::string();
        unsigned char workIv[kBlock];
        std::memcpy(workIv, ApiAesIv, kBlock);

        std::string plain(blocks * kBlock, '\0');
        unsigned char* out = reinterpret_cast<unsigned char*>(&plain[0]);
        for (size_t off = 0; off < plain.size(); off += kBlock)
            AES_cbc_encrypt(decoded.data() + off, out + off, kBlock, &schedule, workIv, AES_DECRYPT);

        // The last byte read as a signed 8-bit count; out of 1..length keeps
        // the whole text.
        const int p = static_cast<signed char>(plain.back());
        if (p >= 1 && static_cast<size_t>(p) <= plain.size()) plain.resize(plain.size() - static_cast<size_t>(p));
        return plain;
    } catch (...) {
        return std::string();
    }
}
