// Known answers for the payload cipher. Every expected ciphertext was made by
// OpenSSL's command line, e.g. for the API key and IV:
//   printf '%s' "$PLAIN" | openssl enc -aes-128-cbc
//     -K 487333704c3965576330546275593778 -iv 713772646e3432766b387a74306d7761 -base64 -A
//   (one command line)
// and for the tunnel key with the IV 00 01 .. 0f:
//   ... -K 4b505452575a4d58514c4e56484a5344 -iv 000102030405060708090a0b0c0d0e0f ...
// The "wrong last block" inputs were made with -nopad from the plaintexts shown.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client/services/api/PayloadCipher.h"

namespace {

const unsigned char kTunnelIv[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

const std::string kLong =
    "{\"Ret\":200,\"Message\":\"成功\",\"Data\":{\"name\":\"智能连接\",\"nodes\":[\"日本\",\"香港\","
    "\"新加坡\",\"美国\"],\"token\":\"eyJhbGciOiJIUzI1NiJ9.abcdefghijklmnopqrstuvwxyz0123456789\"}}";

struct EncryptCase {
    bool tunnel;  // tunnel key and IV 00..0f, else the API key and IV
    std::string plain;
    std::string cipher;
};

TEST(PayloadCipher, EncryptsKnownAnswers)
{
    const EncryptCase cases[] = {
        {false, "", ""},  // an empty plaintext is not padded into a block
        {false, "a", "Lg5ZRMiEQVeR58PEqjW54A=="},
        {false, std::string("a\0b", 3), "C3YJ2Td5YWl0SV+yNVJuFQ=="},
        {false, "abcdefghijklmno", "XHhw7GUjjHg44MNfPPU97Q=="},
        {false, "abcdefghijklmnop", "w5cq52bpXwBGcbc3B6w78rudzdw6UF1g3eL2JBHeUIQ="},
        {false, "abcdefghijklmnopq", "w5cq52bpXwBGcbc3B6w78tWQT1nfk6Uj22x6UShQRI4="},
        {false, kLong,
         "6jzNYBRGq5AsIq1xFqz3UpKA4ATZpyYF5ePFiu1Gd4HTne+0H4oxVwj6+qGYvpFNboE3a5UoCt1m9481CfH84HKdlKVfA3obxBoI"
         "XtpDO2UeuEL4WDIHwNixVXakjf4nAcL+IdMYxwy2JoMKGCqe2MXVXJ2L+qkZSJdnwXz05PZIjM4paKC4sqwES+pYoLw/GjIBJ2AD"
         "Ay8lCjnrV1TdmQGNglMASxIP8wGU34su5iOnzY+TPDTaAJJjWtgAqk4S"},
        {true, "", ""},
        {true, "a", "8HUgvcOxzmxfw5G51btLGw=="},
        {true, "abcdefghijklmno", "rJ9zjR6jy+zYKi+hh6LZqA=="},
        {true, "abcdefghijklmnop", "x1ExpKSs+QrAPdw8EFlAy7xjjZqGfKBQQqePwez9WMo="},
        {true, "abcdefghijklmnopq", "x1ExpKSs+QrAPdw8EFlAy5FeP62DEosuXhFMUIDHSBs="},
        {true, kLong,
         "HXB+jkubyPeWIZTOKLYncYIaTh6/RAzqFRtoJs9jBSw4E9vGYNHpc8pWE7BZLCIitW6vU5WJQMp9yFF0kpHorAv1u9rURiblQVox"
         "4K6MlPG0DlK4cYClbOf03+dYpIqpcsArgIBJuiPce7GPYhqnHWVzEYmiXZlPA7QzL+vieG4BOJpcexPlWQnSvVEeCd9sJUtJoOxd"
         "dD2k8/APlSizfeJj5mmjFvqneqx6cMumfKf7miMxp6Dwd/NPY0Zz8hMM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cipher);
        const std::string key = c.tunnel ? TunnelAesKey : ApiAesKey;
        unsigned char iv[16];
        std::memcpy(iv, c.tunnel ? kTunnelIv : ApiAesIv, 16);
        EXPECT_EQ(c.cipher, AesEncryptBase64(c.plain, key, iv));
        // Each call starts from the caller's IV, which stays untouched.
        EXPECT_EQ(c.cipher, AesEncryptBase64(c.plain, key, iv));
        EXPECT_EQ(0, std::memcmp(iv, c.tunnel ? kTunnelIv : ApiAesIv, 16));
        if (!c.tunnel) {
            EXPECT_EQ(c.plain, AesDecryptBase64(c.cipher));
        }
    }
}

TEST(PayloadCipher, RefusesWhatItCannotEncrypt)
{
    EXPECT_EQ("", AesEncryptBase64("secret", "short key", ApiAesIv));
    EXPECT_EQ("", AesEncryptBase64("secret", ApiAesKey, nullptr));
}

struct DecryptCase {
    const char* what;
    std::string input;
    std::string plain;
};

TEST(PayloadCipher, DecryptsDamagedInputAsTheServiceExpects)
{
    const DecryptCase cases[] = {
        {"empty", "", ""},
        // Shorter than a block: nothing to decrypt, never the input back.
        {"8 bytes", "AQIDBAUGBwg=", ""},
        {"15 bytes", "YWJjZGVmZ2hpamtsbW5v", ""},
        {"stray characters only", "@@@@", ""},
        // Characters outside the alphabet count as "/": "!" and a line break
        // in place of the "/" of "/gvO..." (b) and "2ZP3/bR..." (world).
        {"stray ! for /", "!gvO2lwAHnQSc+6qIHWm7w==", "b"},
        {"line break for /", "2ZP3\nbRly53TeobbHMWRsg==", "world"},
        // 24 stray characters decode to 18 bytes 0xff: one block, whose
        // decryption (openssl enc -d -nopad) ends in 0x41, more than a block.
        {"stray block", std::string(24, '@'), "\x72\xe2\x2e\x51\xc4\xfa\x8d\xaf\xb9\x7a\x6e\xb4\xbd\xd0\x31\x41"},
        // 32 bytes of ciphertext of "abcdefghijklmnopq" and 8 stray bytes.
        {"trailing part ignored", "w5cq52bpXwBGcbc3B6w78tWQT1nfk6Uj22x6UShQRI4BAgMEBQYHCA==", "abcdefghijklmnopq"},
        // Wrong last blocks: the last byte says how much to cut, unchecked.
        {"last byte 0", "V5G2NlMOiuTdEqyv5CRmwg==", std::string("abcdefghijklmno\0", 16)},
        {"last byte 0x80", "2ZyWoG/Sf7X2aoMZxiCMDQ==", "abcdefghijklmno\x80"},
        {"last byte 17 of 16", "05HWKuj1QWu+M7Tp1WdLUg==", "abcdefghijklmno\x11"},
        {"last byte 5, others not 5", "Ymmex/30Vviu49gxirj3YQ==", "abcdefghijk"},
        {"last byte 16 of 16", "+Q94mfz/aKcl3UH0iad+eg==", ""},
        {"last byte 32 of 32", "w5cq52bpXwBGcbc3B6w78sTcubak4xj4BRgsUtD4KEY=", ""},
        {"last byte 33 of 32", "w5cq52bpXwBGcbc3B6w78kLwnttEwoN3BE0rjUnYLkk=", "abcdefghijklmnopqrstuvwxyz01234\x21"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.plain, AesDecryptBase64(c.input));
    }
}

}  // namespace
