/*
 * Turns a decoded APNG block into finished canvases, one per call, after checking the directory
 * against the pixel area. Begin runs first and walks the frame rectangles and sizes; NextFrame
 * then follows the same running offset without checking again. A frame's disposal waits until the
 * next call, because the caller may still be reading the canvas until then. Only the pointers of
 * the block are kept, so its memory must outlive the composer's use of it.
 */
#include "ui/lists/ApngComposer.h"

#include "ui/lists/AnimationLimits.h"

#include <cstring>
#include <new>

namespace VexaUI {
namespace {

constexpr size_t kRecordSize = 24;

// Put together byte by byte, so neither the host's byte order nor the alignment of p matters: the
// hex bytes 10 01 00 00 give 272.
uint32_t ReadLe32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t ReadLe16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

bool IsWholeCanvas(const TApngFrameControl& f, const TApngBlockView& view)
{
    return f.xOffset == 0 && f.yOffset == 0 && f.width == view.canvasWidth && f.height == view.canvasHeight;
}

}  // namespace

TApngFrameControl ReadApngFrameControl(const unsigned char* record)
{
    TApngFrameControl f;
    f.width = ReadLe32(record);
    f.height = ReadLe32(record + 4);
    f.xOffset = ReadLe32(record + 8);
    f.yOffset = ReadLe32(record + 12);
    f.delayNum = ReadLe16(record + 16);
    f.delayDen = ReadLe16(record + 18);
    f.disposeOp = record[20];
    f.blendOp = record[21];
    return f;
}

int ApngDelayMilliseconds(uint16_t num, uint16_t den)
{
    // 1 / 3 gives 333 ms; 5 / 0 counts as 5 / 100 and gives 50 ms.
    const double seconds = den != 0 ? double(num) / double(den) : double(num) / 100.0;
    return static_cast<int>(seconds * 1000.0);
}

void ApngBlendOver(unsigned char* d, const unsigned char* s)
{
    const uint32_t sa = s[3];
    if (sa == 0) return;
    if (sa == 255 || d[3] == 0) {
        std::memcpy(d, s, 4);
        return;
    }
    // Both weights are scaled by 255 to stay in whole numbers. Source 200 at alpha 128 over an
    // opaque 100 gives u 32640, v 32385 and t 65025, so the colour is 150 and the alpha 255.
    const uint32_t u = sa * 255;
    const uint32_t v = (255 - sa) * d[3];
    const uint32_t t = u + v;
    for (int c = 0; c < 3; ++c) d[c] = static_cast<unsigned char>((s[c] * u + d[c] * v) / t);
    d[3] = static_cast<unsigned char>(t / 255);
}

bool CApngComposer::Begin(const TApngBlockView& view)
{
    m_view = view;
    m_next = 0;
    m_pending = false;
    m_canvas.reset();
    m_saved.reset();
    // The old canvas is gone by now, so a refusal from here on leaves NextFrame returning null.
    if (!view.pixels || !view.records || view.frameCount == 0) return false;
    if (!AnimationFitsLimits(view.canvasWidth, view.canvasHeight, view.frameCount)) return false;
    const uint64_t canvasBytes = AnimationCanvasBytes(view.canvasWidth, view.canvasHeight);
    // The default image always leads the block.
    if (canvasBytes > view.pixelBytes) return false;

    // The first frame's pixels are the default image when the directory says
    // so; otherwise the default image is skipped, never taken as a frame.
    uint64_t offset = view.firstFrameIsDefault ? 0 : canvasBytes;
    for (uint32_t i = 0; i < view.frameCount; ++i) {
        const TApngFrameControl f = ReadApngFrameControl(view.records + size_t(i) * kRecordSize);
        // Added in 64 bits: an offset of 4294967295 and a width of 2 would wrap to 1 in 32 bits
        // and pass.
        if (uint64_t(f.xOffset) + f.width > view.canvasWidth || uint64_t(f.yOffset) + f.height > view.canvasHeight)
            return false;
        const uint64_t bytes = uint64_t(f.width) * f.height * 4;
        if (i == 0 && view.firstFrameIsDefault && !IsWholeCanvas(f, view)) return false;
        if (offset + bytes > view.pixelBytes) return false;
        offset += bytes;
    }

    m_canvasBytes = size_t(canvasBytes);
    m_canvas.reset(new (std::nothrow) unsigned char[m_canvasBytes]);
    m_saved.reset(new (std::nothrow) unsigned char[m_canvasBytes]);
    if (!m_canvas || !m_saved) {
        m_canvas.reset();
        m_saved.reset();
        return false;
    }
    std::memset(m_canvas.get(), 0, m_canvasBytes);
    std::memset(m_saved.get(), 0, m_canvasBytes);
    m_offset = view.firstFrameIsDefault ? 0 : m_canvasBytes;
    return true;
}

size_t CApngComposer::CanvasIndex(uint32_t x, uint32_t y) const
{
    return (size_t(y) * m_view.canvasWidth + x) * 4;
}

void CApngComposer::Dispose()
{
    const TApngFrameControl& f = m_last;
    if (f.disposeOp == kApngDisposePrevious) {
        std::memcpy(m_canvas.get(), m_saved.get(), m_canvasBytes);
    } else if (f.disposeOp == kApngDisposeBackground) {
        for (uint32_t y = 0; y < f.height; ++y)
            std::memset(m_canvas.get() + CanvasIndex(f.xOffset, f.yOffset + y), 0, size_t(f.width) * 4);
    }
}

const unsigned char* CApngComposer::NextFrame(TApngFrameControl* control)
{
    if (!m_canvas) return nullptr;
    if (m_pending) {
        Dispose();
        m_pending = false;
    }
    if (m_next >= m_view.frameCount) return nullptr;

    TApngFrameControl f = ReadApngFrameControl(m_view.records + size_t(m_next) * kRecordSize);
    if (m_next == 0) {
        f.blendOp = kApngBlendSource;
        // Nothing was composed before this frame, so going back means clearing its rectangle.
        if (f.disposeOp == kApngDisposePrevious) f.disposeOp = kApngDisposeBackground;
    }
    const unsigned char* src = m_view.pixels + m_offset;
    m_offset += size_t(f.width) * f.height * 4;
    // Saved after the previous frame's disposal and before this one is drawn, which is the state
    // Dispose has to bring back.
    if (f.disposeOp == kApngDisposePrevious) std::memcpy(m_saved.get(), m_canvas.get(), m_canvasBytes);

    const size_t rowBytes = size_t(f.width) * 4;
    for (uint32_t y = 0; y < f.height; ++y, src += rowBytes) {
        unsigned char* dst = m_canvas.get() + CanvasIndex(f.xOffset, f.yOffset + y);
        if (f.blendOp == kApngBlendOver) {
            for (uint32_t x = 0; x < f.width; ++x) ApngBlendOver(dst + size_t(x) * 4, src + size_t(x) * 4);
        } else {
            std::memcpy(dst, src, rowBytes);
        }
    }

    // Keeps the adjusted entry, so Dispose follows the first-frame rules rather than the raw
    // record.
    m_last = f;
    m_pending = true;
    ++m_next;
    if (control) *control = f;
    return m_canvas.get();
}

}  // namespace VexaUI
