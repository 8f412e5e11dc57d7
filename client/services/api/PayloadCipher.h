// The client's one cipher: AES-128-CBC with PKCS#7 padding, carried as
// base64 text. API payloads, config.dat, the host-list page and the tunnel
// command line use it. No Windows headers: it also builds natively for the
// sanitizer and fuzzer runs.
#pragma once

#include <string>

// Key and IV of the API payloads, config.dat and the log (16 ASCII bytes each).
extern const char ApiAesKey[17];
extern const unsigned char ApiAesIv[16];
// Key of the tunnel command line; its IV is built at run time.
extern const char TunnelAesKey[17];

// Encrypts plaintext (any bytes) with the first 16 bytes of key and a copy of
// the 16-byte iv, and returns the base64 ciphertext. Returns "" for an empty
// plaintext and on any failure (key shorter than 16 bytes, refused key,
// memory exhaustion): the plaintext is never handed back.
std::string AesEncryptBase64(const std::string& plaintext, const std::string& key, const unsigned char* iv);

// Decodes base64 text and decrypts it with the API key and IV. The padding
// is stripped as the last byte says (1..length) without checking the other
// padding bytes, so a wrong key gives meaningless bytes rather than an
// error. Returns "" for an empty input, for one that decodes to less than a
// block and on any failure: the input is never handed back.
std::string AesDecryptBase64(const std::string& base64);
