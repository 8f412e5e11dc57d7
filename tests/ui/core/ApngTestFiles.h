// Writes small PNG and APNG files for tests, independently of the decoder:
// stored (uncompressed) zlib blocks, filter type 0, optional Adam7 order.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace apngtest {

using Bytes = std::vector<uint8_t>;

// Appends the most significant byte first, the order PNG uses for chunk lengths, checksums and
// header fields: 0x01020304 goes in as 01 02 03 04.
inline void Put32(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v >> 24));
    b.push_back(uint8_t(v >> 16));
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
inline void Put16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
// Reads the least significant byte first, the reverse of Put32, so it does not fit PNG chunk
// fields. The bytes 01 02 00 00 give 513. The caller must make sure that four bytes can be read.
inline uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Works bit by bit from the low end. 0u - (c & 1) is all ones when the low bit is set and zero
// otherwise, so the polynomial is mixed in without a branch. Empty input gives 0.
inline uint32_t Crc32(const uint8_t* p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return c ^ 0xFFFFFFFFu;
}

// zlib stream of stored blocks.
inline Bytes Zlib(const Bytes& raw)
{
    Bytes z = {0x78, 0x01};
    size_t pos = 0;
    // The body runs once even for empty input, because the stream needs a final block; that block
    // then has length 0.
    do {
        // A stored block has a 16-bit length, so 70000 bytes become blocks of 65535 and 4465.
        const size_t n = raw.size() - pos > 65535 ? 65535 : raw.size() - pos;
        const bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        // The length and its complement go low byte first, unlike the big-endian checksum at the
        // end of the stream.
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + long(pos), raw.begin() + long(pos + n));
        pos += n;
    } while (pos < raw.size());
    // Adler-32 runs over the raw bytes, not over the block headers. Since a starts at 1, empty
    // input gives the checksum 1.
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, b << 16 | a);
    return z;
}

// The length field counts the data alone, while the checksum covers type and data; the + 4 and - 4
// below leave the length out. The type must point to at least four characters.
inline Bytes Chunk(const char* type, const Bytes& data)
{
    Bytes c;
    Put32(c, uint32_t(data.size()));
    c.insert(c.end(), type, type + 4);
    c.insert(c.end(), data.begin(), data.end());
    Put32(c, Crc32(c.data() + 4, c.size() - 4));
    return c;
}

inline Bytes Signature()
{
    return {137, 80, 78, 71, 13, 10, 26, 10};
}

inline Bytes Ihdr(uint32_t w, uint32_t h, uint8_t depth = 8, uint8_t colorType = 6, uint8_t interlace = 0)
{
    Bytes d;
    Put32(d, w);
    Put32(d, h);
    d.insert(d.end(), {depth, colorType, 0, 0, interlace});
    return Chunk("IHDR", d);
}

inline Bytes Actl(uint32_t frames, uint32_t plays)
{
    Bytes d;
    Put32(d, frames);
    Put32(d, plays);
    return Chunk("acTL", d);
}

// The fcTL and fdAT chunks of a file share one run of sequence numbers, which the caller must
// count. The default delay is 1/10 of a second.
inline Bytes Fctl(uint32_t seq, uint32_t w, uint32_t h, uint32_t x, uint32_t y, uint16_t delayNum = 1,
                  uint16_t delayDen = 10, uint8_t dispose = 0, uint8_t blend = 0)
{
    Bytes d;
    Put32(d, seq);
    Put32(d, w);
    Put32(d, h);
    Put32(d, x);
    Put32(d, y);
    Put16(d, delayNum);
    Put16(d, delayDen);
    d.push_back(dispose);
    d.push_back(blend);
    return Chunk("fcTL", d);
}

// Scanlines (filter 0) of a picture given as rows of bytesPerPixel-byte
// pixels; with interlace, in Adam7 pass order.
inline Bytes Scanlines(const Bytes& pixels, uint32_t w, uint32_t h, uint32_t bytesPerPixel, bool interlace)
{
    Bytes raw;
    if (!interlace) {
        for (uint32_t y = 0; y < h; ++y) {
            raw.push_back(0);
            raw.insert(raw.end(), pixels.begin() + long(y * w * bytesPerPixel),
                       pixels.begin() + long((y + 1) * w * bytesPerPixel));
        }
        return raw;
    }
    const uint32_t xo[] = {0, 4, 0, 2, 0, 1, 0}, yo[] = {0, 0, 4, 0, 2, 0, 1};
    const uint32_t xs[] = {8, 8, 4, 4, 2, 2, 1}, ys[] = {8, 8, 8, 4, 4, 2, 2};
    for (int p = 0; p < 7; ++p) {
        // A pass without pixels must add nothing, not even filter bytes. A 1 x 1 picture keeps
        // just the first pass, since each later one starts at column or row 1 or beyond.
        if (xo[p] >= w || yo[p] >= h) continue;
        for (uint32_t y = yo[p]; y < h; y += ys[p]) {
            raw.push_back(0);
            for (uint32_t x = xo[p]; x < w; x += xs[p])
                raw.insert(raw.end(), pixels.begin() + long((y * w + x) * bytesPerPixel),
                           pixels.begin() + long((y * w + x + 1) * bytesPerPixel));
        }
    }
    return raw;
}

inline Bytes Idat(const Bytes& zlib)
{
    return Chunk("IDAT", zlib);
}

// The sequence number is part of the chunk's data, so both the length and the checksum include it.
inline Bytes Fdat(uint32_t seq, const Bytes& zlib)
{
    Bytes d;
    Put32(d, seq);
    d.insert(d.end(), zlib.begin(), zlib.end());
    return Chunk("fdAT", d);
}

inline Bytes Iend()
{
    return Chunk("IEND", {});
}

inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// An RGBA picture whose every pixel differs: R = x, G = y, B = tag, A = 255.
inline Bytes Pattern(uint32_t w, uint32_t h, uint8_t tag)
{
    Bytes px;
    // Coordinates are cut to a byte, so pixels stay distinct up to 256 x 256.
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) px.insert(px.end(), {uint8_t(x), uint8_t(y), tag, 255});
    return px;
}

// Four bytes per pixel match Ihdr's default depth and colour type. The interlace flag must agree
// with the one given to Ihdr, which is not set from here.
inline Bytes Pixels8(uint32_t w, uint32_t h, uint8_t tag, bool interlace = false)
{
    return Zlib(Scanlines(Pattern(w, h, tag), w, h, 4, interlace));
}

}  // namespace apngtest
