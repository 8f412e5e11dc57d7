/*
 * Converts bytes to base64 text and back with shifts alone, keeping no state between calls. In
 * each direction a pointer version does the work and a string overload wraps it. Decoding has no
 * error result: it returns what it wrote before the text or its data ended.
 */
#include "client/services/api/Base64.h"

#include <cstring>
#include <vector>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Index in the alphabet; anything else counts as 63.
unsigned DecodeChar(char c)
{
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a' + 26);
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0' + 52);
    if (c == '+') return 62;
    // '/' has no test of its own and lands here with its true index. The result always fits six
    // bits, so the decoder's shifts need no range check.
    return 63;
}

}  // namespace

std::string Base64Encode(const unsigned char* data, size_t count)
{
    std::string out;
    if (data == nullptr || count == 0) return out;
    // Exact length, padding included: 4 bytes give 6 / 3 * 4 = 8 characters.
    out.reserve((count + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        // "Man" is 0x4D616E, which splits into 19, 22, 5, 46 and gives "TWFu".
        const unsigned v = (unsigned(data[i]) << 16) | (unsigned(data[i + 1]) << 8) | data[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const size_t rest = count - i;
    if (rest == 1) {
        // The missing bytes count as zero bits: 0x4D alone gives 19 and 16, so "TQ==".
        const unsigned v = unsigned(data[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const unsigned v = (unsigned(data[i]) << 16) | (unsigned(data[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string Base64Encode(const std::string& bytes)
{
    return Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

int Base64Decode(const char* text, unsigned char* buffer)
{
    if (text == nullptr || buffer == nullptr) return 0;
    int count = 0;
    const char* p = text;
    while (*p != '\0') {
        // Look at most four characters ahead, never past the terminator.
        int n = 1;
        while (n < 4 && p[n] != '\0') ++n;
        if (n == 1) break;  // six bits make no byte

        const unsigned v0 = DecodeChar(p[0]);
        const unsigned v1 = DecodeChar(p[1]);
        buffer[count++] = static_cast<unsigned char>((v0 << 2) | (v1 >> 4));
        // Tested after the first byte is stored, so "TQ==" still yields 0x4D.
        if (n == 2 || p[2] == '=') break;

        const unsigned v2 = DecodeChar(p[2]);
        buffer[count++] = static_cast<unsigned char>(((v1 & 0x0F) << 4) | (v2 >> 2));
        if (n == 3 || p[3] == '=') break;

        const unsigned v3 = DecodeChar(p[3]);
        buffer[count++] = static_cast<unsigned char>(((v2 & 0x03) << 6) | v3);
        // Reached only with four characters present, so the step cannot jump over the terminator.
        p += 4;
    }
    return count;
}

std::string Base64Decode(const std::string& text)
{
    const char* s = text.c_str();
    // Sized by strlen because decoding stops at the first zero byte; the extra element keeps
    // data() non-null for an empty text.
    std::vector<unsigned char> buffer(std::strlen(s) + 1);
    const int n = Base64Decode(s, buffer.data());
    return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(n));
}
