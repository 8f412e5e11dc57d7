// APNG decoding. stb_image has no hook for extra PNG chunks, so this file
// holds stb's implementation (compiled here and nowhere else) and drives its
// internal PNG routines (zlib, unfiltering, de-interlacing, transparency,
// palette expansion, format conversion) for the default image and for every
// frame, each with its own size.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "ui/core/ApngDecoder.h"

#include <climits>
#include <cstring>

namespace VexaUI {
namespace {

// Each value packs four letters with the first in the top byte, the same form
// stbi__get_chunk_header gives in its type field, so the values serve directly as case labels.
enum : uint32_t {
    kChunkIHDR = STBI__PNG_TYPE('I', 'H', 'D', 'R'),
    kChunkPLTE = STBI__PNG_TYPE('P', 'L', 'T', 'E'),
    kChunkTRNS = STBI__PNG_TYPE('t', 'R', 'N', 'S'),
    kChunkIDAT = STBI__PNG_TYPE('I', 'D', 'A', 'T'),
    kChunkIEND = STBI__PNG_TYPE('I', 'E', 'N', 'D'),
    kChunkCgBI = STBI__PNG_TYPE('C', 'g', 'B', 'I'),
    kChunkACTL = STBI__PNG_TYPE('a', 'c', 'T', 'L'),
    kChunkFCTL = STBI__PNG_TYPE('f', 'c', 'T', 'L'),
    kChunkFDAT = STBI__PNG_TYPE('f', 'd', 'A', 'T'),
};

// The frame table grows with the fcTL chunks actually present rather than
// being sized by acTL's count, which a hostile file sets to 4 billion.
constexpr uint32_t kFrameTableStep = 16;
// Deflate cannot expand data by more than about 1032 times.
constexpr uint64_t kMaxInflateRatio = 1032;

// The decoder state holds its stream as an opaque pointer. LoadPng and DecodeApngBlock set it
// right after zeroing the state, before any parsing, and the state never owns it.
stbi__context* Stream(TApngDecoder* d)
{
    return static_cast<stbi__context*>(d->stream);
}

// Counts only what lies in the context's current buffer. That equals the rest of the file because
// the contexts here are opened with stbi__start_mem; with a callback-fed stream it would be just
// the buffered part.
uint64_t RemainingBytes(const stbi__context* s)
{
    return s->img_buffer_end > s->img_buffer ? uint64_t(s->img_buffer_end - s->img_buffer) : 0;
}

// Appends n bytes of the stream to a growing buffer.
bool AppendChunkData(stbi__context* s, unsigned char** buffer, uint32_t* length, uint32_t* capacity, uint32_t n)
{
    // Added in 64 bits so the sum of the two 32-bit lengths cannot wrap before it is compared with
    // the limits.
    const uint64_t newLength = uint64_t(*length) + n;
    if (newLength > UINT32_MAX) return false;
    // Check the data is there before growing: a hostile length must not
    // turn into a huge allocation.
    if (n > RemainingBytes(s) || newLength > INT_MAX) return stbi__err("outofdata", "Corrupt PNG");
    // Growth is by doubling, so many small chunks do not each cost a copy. A first chunk of 3000
    // bytes gets a buffer of 4096, one of 10000 gets exactly 10000, and 8192 more bytes then raise
    // that to 20000. An empty first chunk allocates nothing and leaves the buffer null, which the
    // parser later reads as "no data".
    if (newLength > *capacity) {
        uint64_t cap = *capacity;
        if (cap == 0) cap = n > 4096 ? n : 4096;
        while (cap < newLength) cap *= 2;
        // Doubling can overshoot the int range even when the data itself fits; the exact length,
        // already checked against INT_MAX, is used then.
        if (cap > INT_MAX) cap = newLength;
        // On failure the old block is still valid and still held by the caller's pointer, so
        // EmptyDecoder frees it. Store the new pointer only after the null test.
        auto* p = static_cast<unsigned char*>(STBI_REALLOC(*buffer, size_t(cap)));
        if (!p) return stbi__err("outofmem", "Out of memory");
        *buffer = p;
        *capacity = uint32_t(cap);
    }
    // Writes behind the bytes already gathered. *length moves only after the read succeeds, so it
    // never counts bytes that were not filled in.
    if (n && !stbi__getn(s, *buffer + *length, int(n))) return stbi__err("outofdata", "Corrupt PNG");
    *length = uint32_t(newLength);
    return true;
}

// Inflates one zlib stream; the expected size only sizes the first buffer.
unsigned char* Inflate(const unsigned char* data, uint32_t length, uint64_t expected, bool zlibHeader,
                       uint32_t* outLength)
{
    // expected is computed from sizes the file states, so it is first limited by what the input
    // could really inflate to: 100 compressed bytes allow at most 100 * 1032 + 1024 = 104224. The
    // second limit keeps the value within int for the call below.
    uint64_t guess = expected;
    const uint64_t bound = uint64_t(length) * kMaxInflateRatio + 1024;
    if (guess > bound) guess = bound;
    if (guess > INT_MAX / 2) guess = INT_MAX / 2;
    int produced = 0;
    // The cast of length holds because AppendChunkData refuses totals above INT_MAX. With
    // zlibHeader false the data is read as bare deflate, which is what files marked by a CgBI
    // chunk carry.
    char* out = stbi_zlib_decode_malloc_guesssize_headerflag(reinterpret_cast<const char*>(data), int(length),
                                                             int(guess), &produced, zlibHeader ? 1 : 0);
    if (!out) return nullptr;
    *outLength = uint32_t(produced);
    return reinterpret_cast<unsigned char*>(out);
}

// Bytes of inflated data a w x h image needs (filter bytes included).
uint64_t RequiredRawBytes(uint64_t w, uint64_t h, uint64_t components, uint64_t depth, bool interlaced)
{
    // One pass takes its rows rounded up to whole bytes, plus one filter byte per row. A 5 x 3 RGB
    // picture at 8 bits needs 15 * 3 + 3 = 48 bytes; a 10 pixel row at 1 bit takes 2 bytes plus
    // its filter byte. An empty pass has no filter bytes either, hence the early 0.
    auto pass = [&](uint64_t pw, uint64_t ph) -> uint64_t {
        if (!pw || !ph) return 0;
        return (((components * pw * depth) + 7) >> 3) * ph + ph;
    };
    if (!interlaced) return pass(w, h);
    // Start offsets and spacings of the seven Adam7 passes. They must agree with the tables in
    // stb's de-interlacer, since the result decides whether that routine gets to run.
    static const int xorig[] = {0, 4, 0, 2, 0, 1, 0};
    static const int yorig[] = {0, 0, 4, 0, 2, 0, 1};
    static const int xspc[] = {8, 8, 4, 4, 2, 2, 1};
    static const int yspc[] = {8, 8, 8, 4, 4, 2, 2};
    uint64_t total = 0;
    for (int p = 0; p < 7; ++p) {
        // Columns and rows that fall into pass p, rounded up. The comparison comes first because
        // the subtraction is unsigned and would wrap for pictures narrower or lower than the
        // pass's start. A 1 x 1 picture has pixels in the first pass only, so at 8-bit grey it
        // needs 2 bytes in total.
        const uint64_t pw = w > uint64_t(xorig[p]) ? (w - xorig[p] + xspc[p] - 1) / xspc[p] : 0;
        const uint64_t ph = h > uint64_t(yorig[p]) ? (h - yorig[p] + yspc[p] - 1) / yspc[p] : 0;
        total += pass(pw, ph);
    }
    return total;
}

// Runs one of stb's whole-image routines on a picture of another size: they
// take the size from the stream.
class CFrameSize {
public:
    // Saves the stream's size and replaces it for the lifetime of the object. Objects may nest as
    // long as they end in reverse order, which scoping gives.
    CFrameSize(stbi__context* s, uint32_t w, uint32_t h) : m_s(s), m_w(s->img_x), m_h(s->img_y)
    {
        s->img_x = w;
        s->img_y = h;
    }
    // Restoring here covers early returns too, so the stream again carries the full image size
    // when the next fcTL bounds, conversion or output size is worked out.
    ~CFrameSize()
    {
        m_s->img_x = m_w;
        m_s->img_y = m_h;
    }
    // A copy would put the saved size back a second time, possibly while another picture's size is
    // in force.
    CFrameSize(const CFrameSize&) = delete;
    CFrameSize& operator=(const CFrameSize&) = delete;

private:
    stbi__context* m_s;
    stbi__uint32 m_w, m_h;
};

// Unfilters and de-interlaces one picture into *pixels.
bool CreatePngImage(stbi__context* s, unsigned char* raw, uint32_t rawLength, uint32_t w, uint32_t h, int outComponents,
                    int depth, int color, int interlace, unsigned char** pixels)
{
    // The reader allocates the output before it checks the data; refuse a
    // short stream first so a tiny file cannot demand a huge buffer.
    if (rawLength < RequiredRawBytes(w, h, uint64_t(s->img_n), uint64_t(depth), interlace != 0))
        return stbi__err("not enough pixels", "Corrupt PNG");
    // Applied to the default image as well, where it sets the size the stream already has. From
    // here on every exit restores the previous size.
    CFrameSize size(s, w, h);
    stbi__png png;
    // png.out has to start as null: if stb fails before allocating, the STBI_FREE below receives
    // that null instead of an indeterminate pointer.
    std::memset(&png, 0, sizeof(png));
    png.s = s;
    png.depth = depth;
    // stb allocates png.out with outComponents per pixel, two bytes each at 16 bits and one
    // otherwise. s->img_n must still be the component count of the stored data here, so all
    // pictures are built before the palette step changes it.
    if (!stbi__create_png_image(&png, raw, rawLength, outComponents, depth, color, interlace)) {
        STBI_FREE(png.out);
        return false;
    }
    *pixels = png.out;
    return true;
}

// stbi__err keeps the pointer and not the text, so the message must outlive the call. It is
// writable because the parser puts the chunk's name over the four X, and per thread so parallel
// decodes do not overwrite each other's name.
thread_local char t_unknownChunk[] = "XXXX PNG chunk not known";

// Returns the record for index, growing the table when needed, or null if memory runs out. Growth
// may move the table, so pointers from earlier calls must be fetched again. The index has to be
// below d->frameCount and may be at most one past the records used so far, because one growth step
// is all that is made.
TApngFrame* FrameRecord(TApngDecoder* d, uint32_t index)
{
    if (index >= d->framesAllocated) {
        // Capacity goes 16, 32, 64 and so on, but never above the announced count: with 20 frames
        // it is 16, then 20.
        uint64_t count = d->framesAllocated ? uint64_t(d->framesAllocated) * 2 : kFrameTableStep;
        if (count > d->frameCount) count = d->frameCount;
        auto* p = static_cast<TApngFrame*>(STBI_REALLOC(d->frames, size_t(count) * sizeof(TApngFrame)));
        if (!p) return nullptr;
        // New records are zeroed so that EmptyDecoder can walk the whole table and free null
        // pointers in records no fcTL has filled.
        std::memset(p + d->framesAllocated, 0, size_t(count - d->framesAllocated) * sizeof(TApngFrame));
        d->frames = p;
        d->framesAllocated = uint32_t(count);
    }
    return &d->frames[index];
}

}  // namespace

// Reads the chunks and, when loading, decodes the default image and every
// frame. scan is STBI__SCAN_load, STBI__SCAN_type or STBI__SCAN_header.
static bool ParsePngChunks(TApngDecoder* d, int scan, int reqComp)
{
    stbi__context* s = Stream(d);
    // 256 entries of four bytes. PLTE writes the colours with alpha 255 and tRNS then lowers the
    // alpha of the leading entries.
    stbi_uc palette[1024];
    stbi_uc palComponents = 0, hasTrans = 0, tc[3] = {0};
    stbi__uint16 tc16[3] = {0};
    uint32_t idataLength = 0, idataCapacity = 0, frameCapacity = 0, palLength = 0;
    bool first = true, isIphone = false, sawActl = false, defaultFrame = false;
    int interlace = 0, color = 0;
    // frameIndex counts the fcTL chunks accepted so far, so the frame that fdAT data belongs to is
    // frameIndex - 1, which current points at. fcTL and fdAT draw their numbers from one shared
    // sequence.
    uint32_t frameIndex = 0, nextSequence = 0, lastSequence = 0;
    TApngFrame* current = nullptr;

    if (!stbi__check_png_header(s)) return false;
    if (scan == STBI__SCAN_type) return true;

    // Each case must consume exactly c.length bytes. A break then leads to the CRC read at the
    // bottom of the loop, which puts the stream on the next chunk header. Failures return at once
    // and leave all buffers in d for the caller to release with EmptyDecoder.
    for (;;) {
        stbi__pngchunk c = stbi__get_chunk_header(s);
        switch (c.type) {
        // This chunk stands before IHDR, so it is the one case without a test of first. It
        // switches Inflate to headerless data and enables the channel fix-up after unfiltering.
        case kChunkCgBI:
            isIphone = true;
            stbi__skip(s, int(c.length));
            break;

        case kChunkIHDR: {
            if (!first) return stbi__err("multiple IHDR", "Corrupt PNG");
            first = false;
            if (c.length != 13) return stbi__err("bad IHDR len", "Corrupt PNG");
            s->img_x = stbi__get32be(s);
            s->img_y = stbi__get32be(s);
            if (s->img_y > STBI_MAX_DIMENSIONS || s->img_x > STBI_MAX_DIMENSIONS)
                return stbi__err("too large", "Very large image (corrupt?)");
            d->bitDepth = stbi__get8(s);
            if (d->bitDepth != 1 && d->bitDepth != 2 && d->bitDepth != 4 && d->bitDepth != 8 && d->bitDepth != 16)
                return stbi__err("1/2/4/8/16-bit only", "PNG not supported: 1/2/4/8/16-bit only");
            color = stbi__get8(s);
            if (color > 6) return stbi__err("bad ctype", "Corrupt PNG");
            if (color == 3 && d->bitDepth == 16) return stbi__err("bad ctype", "Corrupt PNG");
            // Of the values up to 6, only 0, 2, 3, 4 and 6 get past here: 3 selects the palette
            // path, while 1 and 5 are refused by the odd test.
            if (color == 3)
                palComponents = 3;
            else if (color & 1)
                return stbi__err("bad ctype", "Corrupt PNG");
            if (stbi__get8(s)) return stbi__err("bad comp method", "Corrupt PNG");
            if (stbi__get8(s)) return stbi__err("bad filter method", "Corrupt PNG");
            interlace = stbi__get8(s);
            if (interlace > 1) return stbi__err("bad interlace method", "Corrupt PNG");
            if (!s->img_x || !s->img_y) return stbi__err("0-pixel image", "Corrupt PNG");
            if (!palComponents) {
                // Bit 1 means colour and bit 2 means alpha, so type 0 gives 1 component, 2 gives
                // 3, 4 gives 2 and 6 gives 4.
                s->img_n = (color & 2 ? 3 : 1) + (color & 4 ? 1 : 0);
                // Keeps width * height * components within 2^30, using divisions so nothing
                // overflows. At 16384 pixels wide with 4 components, 2^30 / 16384 / 4 allows 16384
                // rows.
                if ((1u << 30) / s->img_x / uint32_t(s->img_n) < s->img_y)
                    return stbi__err("too large", "Image too large to decode");
                // Without a palette the component count is known now. A palette image has to read
                // on, since only a tRNS chunk before the pixel data tells whether it has 3 or 4.
                if (scan == STBI__SCAN_header) return true;
            } else {
                // The stored data is one index per pixel until the palette is expanded. The size
                // limit already counts 4 bytes, the most an expanded pixel takes.
                s->img_n = 1;
                if ((1u << 30) / s->img_x / 4 < s->img_y) return stbi__err("too large", "Corrupt PNG");
            }
            break;
        }

        case kChunkPLTE: {
            if (first) return stbi__err("first not IHDR", "Corrupt PNG");
            if (c.length > 256 * 3) return stbi__err("invalid PLTE", "Corrupt PNG");
            palLength = c.length / 3;
            if (palLength * 3 != c.length) return stbi__err("invalid PLTE", "Corrupt PNG");
            for (uint32_t i = 0; i < palLength; ++i) {
                palette[i * 4 + 0] = stbi__get8(s);
                palette[i * 4 + 1] = stbi__get8(s);
                palette[i * 4 + 2] = stbi__get8(s);
                palette[i * 4 + 3] = 255;
            }
            break;
        }

        case kChunkTRNS: {
            if (first) return stbi__err("first not IHDR", "Corrupt PNG");
            if (d->compressedData) return stbi__err("tRNS after IDAT", "Corrupt PNG");
            if (palComponents) {
                if (scan == STBI__SCAN_header) {
                    s->img_n = 4;
                    return true;
                }
                if (palLength == 0) return stbi__err("tRNS before PLTE", "Corrupt PNG");
                // Fewer alpha values than palette entries is allowed; the remaining entries keep
                // the 255 that PLTE gave them.
                if (c.length > palLength) return stbi__err("bad tRNS len", "Corrupt PNG");
                palComponents = 4;
                for (uint32_t i = 0; i < c.length; ++i) palette[i * 4 + 3] = stbi__get8(s);
            } else {
                // Grey and RGB have an odd component count, the variants with alpha an even one,
                // so this rejects a colour key for pictures that already have alpha.
                if (!(s->img_n & 1)) return stbi__err("tRNS with alpha", "Corrupt PNG");
                if (c.length != uint32_t(s->img_n) * 2) return stbi__err("bad tRNS len", "Corrupt PNG");
                hasTrans = 1;
                if (d->bitDepth == 16) {
                    for (int k = 0; k < s->img_n; ++k) tc16[k] = stbi__uint16(stbi__get16be(s));
                } else {
                    // The key is scaled to 8 bits the way the unfiltered samples are, otherwise it
                    // would match none of them below 8 bits. At 4 bits a key of 5 becomes 5 * 17 =
                    // 85.
                    for (int k = 0; k < s->img_n; ++k)
                        tc[k] = stbi_uc(stbi_uc(stbi__get16be(s) & 255) * stbi__depth_scale_table[d->bitDepth]);
                }
            }
            break;
        }

        case kChunkACTL: {
            if (first) return stbi__err("first not IHDR", "Corrupt PNG");
            if (c.length != 8) return stbi__err("bad acTL len", "Corrupt PNG");
            // One acTL per file: a second one would reset the table under
            // frame records already filled.
            if (sawActl) return stbi__err("multiple acTL", "Corrupt PNG");
            if (d->compressedData) return stbi__err("acTL after IDAT", "Corrupt PNG");
            sawActl = true;
            d->frameCount = stbi__get32be(s);
            if (d->frameCount == 0) return stbi__err("acTL with 0 frames", "Corrupt PNG");
            d->playCount = stbi__get32be(s);
            // Creating the first record right away makes d->frames non-null, which the fcTL case
            // uses as the sign that acTL has been read.
            if (!FrameRecord(d, 0)) return stbi__err("outofmem", "Out of memory");
            break;
        }

        case kChunkFCTL: {
            if (first) return stbi__err("first not IHDR", "Corrupt PNG");
            if (c.length != 26) return stbi__err("bad fcTL len", "Corrupt PNG");
            if (!d->frames) return stbi__err("fcTL before acTL", "Corrupt PNG");
            if (frameIndex >= d->frameCount) return stbi__err("too many frames", "Corrupt PNG");
            // The only growth after acTL happens here, and current is set again below, so it does
            // not keep pointing into a table that has moved.
            TApngFrame* f = FrameRecord(d, frameIndex);
            if (!f) return stbi__err("outofmem", "Out of memory");
            std::memset(f, 0, sizeof(*f));
            const uint32_t sequence = stbi__get32be(s);
            // Numbers must run without gaps over fcTL and fdAT together, for example fcTL 0, IDAT,
            // fcTL 1, fdAT 2, fcTL 3, fdAT 4.
            if (sequence != nextSequence) return stbi__err("invalid sequence number", "Corrupt PNG");
            nextSequence = sequence + 1;
            lastSequence = sequence;
            f->width = stbi__get32be(s);
            f->height = stbi__get32be(s);
            f->xOffset = stbi__get32be(s);
            f->yOffset = stbi__get32be(s);
            f->delayNum = stbi__uint16(stbi__get16be(s));
            f->delayDen = stbi__uint16(stbi__get16be(s));
            f->disposeOp = stbi__get8(s);
            f->blendOp = stbi__get8(s);
            current = f;
            if (frameIndex == 0 && sequence != 0)
                return stbi__err("invalid sequence number in first fcTL", "Corrupt PNG");
            if (f->width == 0) return stbi__err("zero width in fcTL", "Corrupt PNG");
            if (f->height == 0) return stbi__err("zero height in fcTL", "Corrupt PNG");
            // Summed in 64 bits: in 32 bits an offset of 0xFFFFFFFF plus a width of 2 would wrap
            // to 1 and pass.
            if (uint64_t(f->xOffset) + f->width > s->img_x || uint64_t(f->yOffset) + f->height > s->img_y)
                return stbi__err("fcTL out of image bounds", "Corrupt PNG");
            // A control chunk ahead of the pixel data describes the default image, so it has to
            // cover the whole picture. Such a first frame may then do without fdAT data.
            if (!d->compressedData) {
                if (f->xOffset != 0) return stbi__err("invalid x_offset in fcTL for default image", "Corrupt PNG");
                if (f->yOffset != 0) return stbi__err("invalid y_offset in fcTL for default image", "Corrupt PNG");
                if (f->width != s->img_x) return stbi__err("invalid width in fcTL for default image", "Corrupt PNG");
                if (f->height != s->img_y) return stbi__err("invalid height in fcTL for default image", "Corrupt PNG");
                if (frameIndex == 0) defaultFrame = true;
            }
            // Dispose operation 2 restores the previous content, and before the first frame there
            // is none. APNG has it treated as 1, clearing to the background.
            if (frameIndex == 0 && f->disposeOp == 2) f->disposeOp = 1;
            ++frameIndex;
            // The new record starts with a null buffer and length 0, so the capacity kept for the
            // previous frame must not carry over; AppendChunkData would otherwise write without
            // allocating.
            frameCapacity = 0;
            break;
        }

        case kChunkFDAT: {
            if (first) return stbi__err("first not IHDR", "Corrupt PNG");
            if (c.length < 4) return stbi__err("bad fdAT len", "Corrupt PNG");
            if (frameIndex == 0 || !current) return stbi__err("missing fcTL", "Corrupt PNG");
            const uint32_t sequence = stbi__get32be(s);
            if (sequence != nextSequence) return stbi__err("invalid sequence number", "Corrupt PNG");
            nextSequence = sequence + 1;
            lastSequence = sequence;
            // The first four bytes were the sequence number, already consumed. A frame may spread
            // its data over several fdAT chunks, which are joined into one zlib stream.
            if (!AppendChunkData(s, &current->compressedData, &current->compressedLength, &frameCapacity, c.length - 4))
                return false;
            break;
        }

        case kChunkIDAT: {
            if (first) return stbi__err("first not IHDR", "Corrupt PNG");
            if (palComponents && !palLength) return stbi__err("no PLTE", "Corrupt PNG");
            // Only palette images get this far in a header scan. No tRNS came before the data, so
            // palComponents is still 3.
            if (scan == STBI__SCAN_header) {
                s->img_n = palComponents;
                return true;
            }
            // lastSequence is 0 both when no sequence number has been read and after a single fcTL
            // numbered 0, the two states in which default image data may follow.
            if (lastSequence != 0) return stbi__err("invalid sequence number for IDAT", "Corrupt PNG");
            if (frameIndex > 1) return stbi__err("IDAT after more than one fcTL", "Corrupt PNG");
            if (!AppendChunkData(s, &d->compressedData, &idataLength, &idataCapacity, c.length)) return false;
            break;
        }

        case kChunkIEND: {
            if (first) return stbi__err("first not IHDR", "Corrupt PNG");
            // All decoding waits for this chunk, because only now are the data buffers and the
            // frame list complete.
            if (scan != STBI__SCAN_load) return true;
            if (!d->compressedData) return stbi__err("no IDAT", "Corrupt PNG");
            // Once this holds, records 0 to frameCount - 1 all exist, which BuildApngDirectory
            // relies on when it loops over frameCount. For a PNG without acTL both sides are 0.
            if (frameIndex != d->frameCount) return stbi__err("missing fcTL chunks", "Corrupt PNG");
            // Every frame needs pixel data of its own, except a first frame
            // that stands for the default image.
            for (uint32_t i = 0; i < frameIndex; ++i) {
                if (!d->frames[i].compressedData && !(i == 0 && defaultFrame))
                    return stbi__err("missing fdAT", "Corrupt PNG");
            }

            const uint64_t depth = uint64_t(d->bitDepth);
            // Only a first guess for Inflate: it ignores the extra rows of interlaced data.
            // CreatePngImage makes the exact check with RequiredRawBytes.
            auto expected = [&](uint64_t w, uint64_t h) {
                return h * ((((w * depth + 7) >> 3) * uint64_t(s->img_n)) + 1);
            };
            uint32_t rawLength = 0;
            d->inflatedData =
                Inflate(d->compressedData, idataLength, expected(s->img_x, s->img_y), !isIphone, &rawLength);
            if (!d->inflatedData) return false;
            // Each compressed buffer goes as soon as its data is inflated, to lower peak memory.
            // The pointer is cleared with it so that EmptyDecoder does not free it again after a
            // later failure.
            STBI_FREE(d->compressedData);
            d->compressedData = nullptr;
            for (uint32_t i = 0; i < frameIndex; ++i) {
                TApngFrame& f = d->frames[i];
                if (!f.compressedData) continue;
                f.inflatedData = Inflate(f.compressedData, f.compressedLength, expected(f.width, f.height), !isIphone,
                                         &f.inflatedLength);
                if (!f.inflatedData) return false;
                STBI_FREE(f.compressedData);
                f.compressedData = nullptr;
            }

            // Lets the unfilter step add an alpha channel directly when grey is wanted as grey
            // with alpha or RGB as RGBA, which saves a conversion. Grey with alpha asked for as 3
            // components is excluded, as its third channel would not be alpha. A colour key needs
            // the extra channel in any case.
            if ((reqComp == s->img_n + 1 && reqComp != 3 && !palComponents) || hasTrans)
                s->img_out_n = s->img_n + 1;
            else
                s->img_out_n = s->img_n;

            if (!CreatePngImage(s, d->inflatedData, rawLength, s->img_x, s->img_y, s->img_out_n, d->bitDepth, color,
                                interlace, &d->defaultImage))
                return false;
            for (uint32_t i = 0; i < frameIndex; ++i) {
                TApngFrame& f = d->frames[i];
                // A first frame that stands for the default image has no data of its own and keeps
                // a null pixels pointer. Later loops skip it by that null.
                if (!f.inflatedData) continue;
                if (!CreatePngImage(s, f.inflatedData, f.inflatedLength, f.width, f.height, s->img_out_n, d->bitDepth,
                                    color, interlace, &f.pixels))
                    return false;
            }

            // The whole-image routines below work on the stream's size and
            // the decoder's out buffer: point both at each picture in turn.
            stbi__png png;
            std::memset(&png, 0, sizeof(png));
            png.s = s;
            png.depth = d->bitDepth;
            // Runs one step on the default image and then on each frame with pixels. A step may
            // replace png.out with a new buffer, as palette expansion does, so the pointer is
            // stored back before the result is tested; otherwise d would hold a freed block.
            auto eachPicture = [&](auto&& step) -> bool {
                png.out = d->defaultImage;
                const bool ok = step();
                d->defaultImage = png.out;
                if (!ok) return false;
                for (uint32_t i = 0; i < frameIndex; ++i) {
                    TApngFrame& f = d->frames[i];
                    if (!f.pixels) continue;
                    CFrameSize size(s, f.width, f.height);
                    png.out = f.pixels;
                    const bool frameOk = step();
                    f.pixels = png.out;
                    if (!frameOk) return false;
                }
                return true;
            };
            // Pixels equal to the key get alpha 0, the others full alpha. This relies on the
            // additional channel chosen through img_out_n above.
            if (hasTrans) {
                const bool ok = eachPicture([&] {
                    return d->bitDepth == 16 ? stbi__compute_transparency16(&png, tc16, s->img_out_n) != 0
                                             : stbi__compute_transparency(&png, tc, s->img_out_n) != 0;
                });
                if (!ok) return false;
            }
            if (isIphone && stbi__de_iphone_flag && s->img_out_n > 2) {
                eachPicture([&] {
                    stbi__de_iphone(&png);
                    return true;
                });
            }
            if (palComponents) {
                // From here img_n means expanded colours, not indices. A request for 3 or 4
                // components is met by the expansion itself; 1 or 2 is left to ConvertComponents
                // in the callers.
                s->img_n = palComponents;
                s->img_out_n = palComponents;
                if (reqComp >= 3) s->img_out_n = reqComp;
                if (!eachPicture(
                        [&] { return stbi__expand_png_palette(&png, palette, int(palLength), s->img_out_n) != 0; }))
                    return false;
            } else if (hasTrans) {
                // Counts the alpha made from the colour key, so the component count reported to
                // the caller includes it.
                ++s->img_n;
            }
            STBI_FREE(d->inflatedData);
            d->inflatedData = nullptr;
            for (uint32_t i = 0; i < frameIndex; ++i) {
                STBI_FREE(d->frames[i].inflatedData);
                d->frames[i].inflatedData = nullptr;
            }
            // This case returns instead of breaking, so it reads the CRC of IEND itself and leaves
            // the stream just past the PNG.
            stbi__get32be(s);
            return true;
        }

        default:
            if (first) return stbi__err("first not IHDR", "Corrupt PNG");
            // Bit 29 is the lower-case bit of the first letter, which marks a chunk as optional.
            // Unknown optional chunks such as tEXt are skipped; an unknown required one ends the
            // decode with its name in the message.
            if ((c.type & (1u << 29)) == 0) {
                t_unknownChunk[0] = char(c.type >> 24);
                t_unknownChunk[1] = char(c.type >> 16);
                t_unknownChunk[2] = char(c.type >> 8);
                t_unknownChunk[3] = char(c.type);
                return stbi__err(t_unknownChunk, "PNG not supported: unknown PNG chunk type");
            }
            stbi__skip(s, int(c.length));
            break;
        }
        // CRC, not checked.
        stbi__get32be(s);
    }
}

// Frees every buffer the decoder state holds.
static void EmptyDecoder(TApngDecoder* d)
{
    STBI_FREE(d->defaultImage);
    STBI_FREE(d->inflatedData);
    STBI_FREE(d->compressedData);
    // Walks framesAllocated and not frameCount, because acTL may announce more records than were
    // ever allocated.
    for (uint32_t i = 0; i < d->framesAllocated; ++i) {
        STBI_FREE(d->frames[i].pixels);
        STBI_FREE(d->frames[i].inflatedData);
        STBI_FREE(d->frames[i].compressedData);
    }
    STBI_FREE(d->frames);
    void* stream = d->stream;
    // Clearing everything makes a second call harmless. The stream pointer is kept, since the
    // stream belongs to the caller.
    std::memset(d, 0, sizeof(*d));
    d->stream = stream;
}

// Converts a picture to another component count; frees it on failure.
static unsigned char* ConvertComponents(unsigned char* pixels, int bits, int from, int to, uint32_t w, uint32_t h)
{
    // Both stb routines consume their input: it is freed once converted, so callers must overwrite
    // their pointer with the result, null included. If from equals to, the same buffer comes back.
    if (bits == 8) return stbi__convert_format(pixels, from, to, w, h);
    return reinterpret_cast<unsigned char*>(
        stbi__convert_format16(reinterpret_cast<stbi__uint16*>(pixels), from, to, w, h));
}

// Parses the file and brings all pictures to reqComp components; 0 keeps what the parser produced.
// Samples are 16 bits wide when *bits is 16, else 8. *comp reports the file's own component count,
// not the requested one. On failure the caller still has to run EmptyDecoder.
static bool DecodeApng(TApngDecoder* d, int* x, int* y, int* comp, int reqComp, int* bits)
{
    stbi__context* s = Stream(d);
    if (reqComp < 0 || reqComp > 4) return stbi__err("bad req_comp", "Internal error");
    if (!ParsePngChunks(d, STBI__SCAN_load, reqComp)) return false;
    *bits = d->bitDepth < 8 ? 8 : d->bitDepth;
    if (reqComp && reqComp != s->img_out_n) {
        d->defaultImage = ConvertComponents(d->defaultImage, *bits, s->img_out_n, reqComp, s->img_x, s->img_y);
        if (!d->defaultImage) return false;
        for (uint32_t i = 0; i < d->framesAllocated; ++i) {
            TApngFrame& f = d->frames[i];
            if (!f.pixels) continue;
            f.pixels = ConvertComponents(f.pixels, *bits, s->img_out_n, reqComp, f.width, f.height);
            // A frame lost here would shift every later frame in the block.
            if (!f.pixels) return false;
        }
        s->img_out_n = reqComp;
    }
    *x = int(s->img_x);
    *y = int(s->img_y);
    if (comp) *comp = s->img_n;
    return true;
}

// Writes byte by byte, lowest first, so the layout depends neither on the machine's byte order nor
// on the alignment of p: 0x01020304 is stored as 04 03 02 01.
static void PutLe32(unsigned char* p, uint32_t v)
{
    p[0] = stbi_uc(v);
    p[1] = stbi_uc(v >> 8);
    p[2] = stbi_uc(v >> 16);
    p[3] = stbi_uc(v >> 24);
}

// Copies the pictures into one new block: the default image, then each frame's own pixels in
// order, then, for an animation, padding, a header and one record per frame. Samples must already
// be 8 bits wide, since sizes are counted as one byte per component. The decoder keeps its own
// buffers. Null is returned if the block is too large or cannot be allocated.
static unsigned char* BuildApngDirectory(TApngDecoder* d, uint32_t* directoryOffset)
{
    stbi__context* s = Stream(d);
    const uint64_t components = uint64_t(s->img_out_n);
    const uint32_t frames = d->frames ? d->frameCount : 0;
    uint64_t pixelCount = uint64_t(s->img_x) * s->img_y;
    for (uint32_t i = 0; i < frames; ++i)
        if (d->frames[i].pixels) pixelCount += uint64_t(d->frames[i].width) * d->frames[i].height;
    uint64_t size = pixelCount * components;
    uint64_t offset = 0;
    // The directory starts at a multiple of 4, so 10 bytes of pixels would put it at 12. A plain
    // PNG gets no directory and an offset of 0.
    if (frames) {
        size = (size + 3) & ~uint64_t(3);
        offset = size;
        size += kApngDirectoryHeaderSize + uint64_t(kApngFrameRecordSize) * frames;
    }
    // The limit also guarantees that the directory offset fits in 32 bits.
    if (size > INT_MAX) return stbi__errpuc("too large", "Image too large to decode");
    auto* block = static_cast<unsigned char*>(stbi__malloc(size_t(size)));
    if (!block) return stbi__errpuc("outofmem", "Out of memory");

    unsigned char* p = block;
    const size_t defaultBytes = size_t(uint64_t(s->img_x) * s->img_y * components);
    std::memcpy(p, d->defaultImage, defaultBytes);
    p += defaultBytes;
    for (uint32_t i = 0; i < frames; ++i) {
        const TApngFrame& f = d->frames[i];
        // Nothing is stored for a frame without pixels, so a reader finds the frames by adding up
        // the sizes of the preceding ones.
        if (!f.pixels) continue;
        const size_t bytes = size_t(uint64_t(f.width) * f.height * components);
        std::memcpy(p, f.pixels, bytes);
        p += bytes;
    }
    *directoryOffset = uint32_t(offset);
    if (!frames) return block;
    std::memset(p, 0, size_t(block + offset - p));
    p = block + offset;
    PutLe32(p, kApngMarker);
    PutLe32(p + 4, frames);
    // 0 if the first frame has stored pixels of its own, 1 if the default image serves as the
    // first frame. With 1, record 0 has no pixel data after the default image.
    PutLe32(p + 8, d->frames[0].pixels ? 0 : 1);
    PutLe32(p + 12, d->playCount);
    p += kApngDirectoryHeaderSize;
    // A record is four 32-bit fields, two 16-bit fields low byte first, the two operation bytes
    // and two zero bytes, 24 bytes written in all.
    for (uint32_t i = 0; i < frames; ++i, p += kApngFrameRecordSize) {
        const TApngFrame& f = d->frames[i];
        PutLe32(p, f.width);
        PutLe32(p + 4, f.height);
        PutLe32(p + 8, f.xOffset);
        PutLe32(p + 12, f.yOffset);
        p[16] = stbi_uc(f.delayNum);
        p[17] = stbi_uc(f.delayNum >> 8);
        p[18] = stbi_uc(f.delayDen);
        p[19] = stbi_uc(f.delayDen >> 8);
        p[20] = f.disposeOp;
        p[21] = f.blendOp;
        p[22] = 0;
        p[23] = 0;
    }
    return block;
}

// The reader's ordinary PNG load through this decoder: the default image only.
static void* LoadPng(stbi__context* s, int* x, int* y, int* comp, int reqComp, stbi__result_info* ri)
{
    TApngDecoder d;
    std::memset(&d, 0, sizeof(d));
    d.stream = s;
    void* result = nullptr;
    if (reqComp < 0 || reqComp > 4) return stbi__errpuc("bad req_comp", "Internal error");
    if (ParsePngChunks(&d, STBI__SCAN_load, reqComp)) {
        if (d.bitDepth <= 8)
            ri->bits_per_channel = 8;
        else if (d.bitDepth == 16)
            ri->bits_per_channel = 16;
        else {
            EmptyDecoder(&d);
            return stbi__errpuc("bad bits_per_channel", "PNG not supported: unsupported color depth");
        }
        result = d.defaultImage;
        // Ownership passes to result; without this EmptyDecoder would free the picture being
        // returned.
        d.defaultImage = nullptr;
        if (reqComp && reqComp != s->img_out_n) {
            // Frees the old pixels even if it fails. result is then null, and the size outputs
            // stay untouched.
            result = ConvertComponents(static_cast<unsigned char*>(result), ri->bits_per_channel, s->img_out_n, reqComp,
                                       s->img_x, s->img_y);
            s->img_out_n = reqComp;
        }
        if (result) {
            *x = int(s->img_x);
            *y = int(s->img_y);
            if (comp) *comp = s->img_n;
        }
    }
    EmptyDecoder(&d);
    return result;
}

unsigned char* DecodePngDefaultImage(const unsigned char* data, size_t size, int* width, int* height)
{
    // stbi__start_mem takes the length as an int, so larger inputs are refused before the cast.
    if (!data || size > size_t(INT_MAX)) return stbi__errpuc("too large", "Image too large to decode");
    stbi__context s;
    std::memset(&s, 0, sizeof(s));
    stbi__start_mem(&s, data, int(size));
    stbi__result_info ri;
    std::memset(&ri, 0, sizeof(ri));
    int x = 0, y = 0, comp = 0;
    // Four components are always requested, so the steps below can work with 4 per pixel whatever
    // the file stores.
    void* result = LoadPng(&s, &x, &y, &comp, 4, &ri);
    if (!result) return nullptr;
    if (ri.bits_per_channel != 8) {
        result = stbi__convert_16_to_8(static_cast<stbi__uint16*>(result), x, y, 4);
        if (!result) return nullptr;
    }
    // stb's public load functions apply this setting after decoding; calling the PNG reader
    // directly bypasses them, so it is applied here. It counts 4 bytes per pixel and must come
    // after the reduction to 8 bits.
    if (stbi__vertically_flip_on_load) stbi__vertical_flip(result, x, y, 4);
    *width = x;
    *height = y;
    return static_cast<unsigned char*>(result);
}

unsigned char* DecodeApngBlock(const unsigned char* data, size_t size, int* width, int* height,
                               uint32_t* directoryOffset)
{
    *directoryOffset = 0;
    if (!data || size > size_t(INT_MAX)) return stbi__errpuc("too large", "Image too large to decode");
    stbi__context s;
    std::memset(&s, 0, sizeof(s));
    stbi__start_mem(&s, data, int(size));
    TApngDecoder d;
    std::memset(&d, 0, sizeof(d));
    d.stream = &s;

    unsigned char* block = nullptr;
    int x = 0, y = 0, bits = 8;
    // The request for 4 components makes every picture RGBA, which fixes the 4 used in the
    // reduction and flip below and the component count of the block.
    if (DecodeApng(&d, &x, &y, nullptr, 4, &bits)) {
        bool ok = true;
        if (bits != 8) {
            d.defaultImage = stbi__convert_16_to_8(reinterpret_cast<stbi__uint16*>(d.defaultImage), x, y, 4);
            ok = d.defaultImage != nullptr;
            // Each picture is reduced with its own size. The loop stops at the first failure, and
            // ok then keeps the flip and the packing from touching a null picture.
            for (uint32_t i = 0; ok && i < d.framesAllocated; ++i) {
                TApngFrame& f = d.frames[i];
                if (!f.pixels) continue;
                f.pixels =
                    stbi__convert_16_to_8(reinterpret_cast<stbi__uint16*>(f.pixels), int(f.width), int(f.height), 4);
                ok = f.pixels != nullptr;
            }
        }
        if (ok && stbi__vertically_flip_on_load) {
            stbi__vertical_flip(d.defaultImage, x, y, 4);
            for (uint32_t i = 0; i < d.framesAllocated; ++i)
                if (d.frames[i].pixels)
                    stbi__vertical_flip(d.frames[i].pixels, int(d.frames[i].width), int(d.frames[i].height), 4);
        }
        // Packing comes last because it copies the pixels as they are. If it fails, block stays
        // null and the width and height are not written.
        if (ok) block = BuildApngDirectory(&d, directoryOffset);
        if (block) {
            *width = x;
            *height = y;
        }
    }
    // Runs on success and failure alike. The returned block is a separate allocation, so releasing
    // the decoder's pictures does not affect it.
    EmptyDecoder(&d);
    return block;
}

}  // namespace VexaUI
