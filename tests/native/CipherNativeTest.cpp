// Base64 and the cipher under AddressSanitizer: texts and buffers are heap
// blocks of exactly the sizes the callers use, so a read past the text's end
// or a write past a text-sized buffer is caught.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "client/services/api/Base64.h"
#include "client/services/api/PayloadCipher.h"

namespace {

TEST(NativeBase64, EveryLengthStaysInBounds)
{
    const std::string source = "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo=@#\r\n=Zg==Zm8=";
    for (size_t len = 0; len <= source.size(); ++len) {
        SCOPED_TRACE(len);
        std::unique_ptr<char[]> text(new char[len + 1]);
        std::memcpy(text.get(), source.data(), len);
        text[len] = '\0';
        std::unique_ptr<unsigned char[]> buffer(new unsigned char[len]);
        const int n = Base64Decode(text.get(), buffer.get());
        EXPECT_GE(n, 0);
        EXPECT_LE(static_cast<size_t>(n), len);
    }
}

TEST(NativeCipher, RoundTripsEveryLengthAndKnownAnswer)
{
    // openssl enc -aes-128-cbc -K 487333704c3965576330546275593778
    //   -iv 713772646e3432766b387a74306d7761 -base64 -A  of "abcdefghijklmnopq"
    EXPECT_EQ("w5cq52bpXwBGcbc3B6w78tWQT1nfk6Uj22x6UShQRI4=",
              AesEncryptBase64("abcdefghijklmnopq", ApiAesKey, ApiAesIv));
    std::string plain;
    for (int len = 1; len <= 70; ++len) {
        plain.push_back(static_cast<char>(len * 37));
        const std::string cipher = AesEncryptBase64(plain, ApiAesKey, ApiAesIv);
        const int padded = (len / 16 + 1) * 16;
        EXPECT_EQ((padded + 2) / 3 * 4, static_cast<int>(cipher.size()));
        EXPECT_EQ(plain, AesDecryptBase64(cipher));
    }
}

TEST(NativeCipher, DamagedInputNeverComesBack)
{
    for (const char* input :
         {"@", "AAAA", "not base64 at all, is it?", "=====", "Zg==\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n"}) {
        SCOPED_TRACE(input);
        EXPECT_NE(input, AesDecryptBase64(input));
    }
}

}  // namespace
