/*
 * Plays an animation as a chain of single timer steps. A description is parsed into the background
 * record, the bytes are decoded at once into one bitmap per frame, and each tick stops the timer,
 * advances the frame position and starts the timer again with the new frame's delay. Painting only
 * reads the frame position, and without frames it falls back to the base's still image. The
 * playing flag decides whether Play, Pause and Stop do anything, and Play needs frames loaded
 * first.
 */
#include "ui/lists/GifAnim.h"

#include <cstring>
#include <cwchar>

#include "ui/core/Renderer.h"
#include "ui/core/WindowManager.h"
#include "ui/lists/AnimationBytes.h"
#include "ui/lists/AnimationDescription.h"
#include "ui/lists/AnimationLimits.h"
#include "ui/lists/AnimationTimer.h"
#include "ui/lists/FramePixels.h"

namespace VexaUI {
namespace {

// A frame without a delay of its own is shown for 100 ms.
const UINT kDefaultFrameDelay = 100;

// An all-zero rectangle means that the description gave none, for both the source and the
// destination part.
bool IsZero(const RECT& rc)
{
    return rc.left == 0 && rc.top == 0 && rc.right == 0 && rc.bottom == 0;
}

}  // namespace

TGifFrame::~TGifFrame()
{
    if (hBitmap) ::DeleteObject(hBitmap);
}

CGifAnimUI::CGifAnimUI()
    : m_nFramePosition(0),
      m_nFrameWidth(0),
      m_nFrameHeight(0),
      m_nLoopCount(0),
      m_nPlayCount(0),
      m_bAutoPlay(true),
      m_bAutoSize(false),
      m_bPlaying(false)
{
}

CGifAnimUI::~CGifAnimUI()
{
    DeleteFrames();
    if (m_pManager) m_pManager->StopTimer(this, TIMER_ANIMATION);
}

LPCWSTR CGifAnimUI::GetTypeName() const
{
    return L"GifAnim";
}

void* CGifAnimUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"GifAnim") == 0) return this;
    return CLabelUI::QueryByName(pstrName);
}

void CGifAnimUI::SetVisible(bool bVisible)
{
    CControlUI::SetVisible(bVisible);
    // Stop rewinds to frame 0, so an animation that was playing when hidden starts from the
    // beginning when shown again.
    if (bVisible && m_bAutoPlay)
        Play();
    else
        Stop();
}

void CGifAnimUI::HandleEvent(TUIEvent& event)
{
    if (event.Type == UIEVENT_TIMER) {
        OnTimer(event.wParam);
        return;
    }
    CLabelUI::HandleEvent(event);
}

void CGifAnimUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName) return;
    // A null value then reads as "not true" and turns the flags off. The comparison is exact, so
    // "TRUE" or "1" turns them off as well.
    if (!pstrValue) pstrValue = L"";
    const CUIString name(pstrName);
    if (name.CompareNoCase(L"bkimage") == 0)
        SetAnimationImage(pstrValue);
    else if (name.CompareNoCase(L"autoplay") == 0)
        SetAutoPlay(std::wcscmp(pstrValue, L"true") == 0);
    else if (name == L"autosize")
        SetAutoSize(std::wcscmp(pstrValue, L"true") == 0);
    else
        CLabelUI::SetAttribute(pstrName, pstrValue);
}

void CGifAnimUI::SetAnimationImage(LPCWSTR pstrDescription)
{
    if (m_sAnimationImage == pstrDescription) return;
    // Stored before loading, so a description that failed is not tried again when it is set a
    // second time.
    m_sAnimationImage = pstrDescription;
    Stop();
    if (m_aFrames.IsEmpty()) {
        if (m_diBk.pImageInfo) m_diBk.Clear();
    } else {
        DeleteFrames();
        // Stop has rewound a playing animation only. A paused one keeps its position, which could
        // lie past the end of a shorter new list.
        m_nFramePosition = 0;
    }
    // Also false when only some frames could be built. Those stay in the list, but the sizing and
    // auto play below are skipped.
    if (!LoadAnimation(pstrDescription)) {
        CControlUI::SetBkImage(pstrDescription);
        return;
    }
    if (m_bAutoSize) {
        SetFixedWidth(int(m_nFrameWidth));
        SetFixedHeight(int(m_nFrameHeight));
    }
    if (m_bAutoPlay && !m_aFrames.IsEmpty()) Play();
}

void CGifAnimUI::SetAutoPlay(bool bAutoPlay)
{
    if (m_bAutoPlay == bAutoPlay) return;
    m_bAutoPlay = bAutoPlay;
    if (bAutoPlay)
        Play();
    else
        Stop();
}

bool CGifAnimUI::IsAutoPlay() const
{
    return m_bAutoPlay;
}

void CGifAnimUI::SetAutoSize(bool bAutoSize)
{
    // There is no test for an unchanged value: setting true again puts the frame size back after
    // another size was set.
    m_bAutoSize = bAutoSize;
    if (bAutoSize && !m_aFrames.IsEmpty()) {
        SetFixedWidth(int(m_nFrameWidth));
        SetFixedHeight(int(m_nFrameHeight));
    }
}

bool CGifAnimUI::IsAutoSize() const
{
    return m_bAutoSize;
}

void CGifAnimUI::StartFrameTimer()
{
    if (!m_pManager) return;
    const auto* frame = static_cast<const TGifFrame*>(m_aFrames.GetAt(int(m_nFramePosition)));
    const UINT delay = frame && frame->nDelay > 0 ? UINT(frame->nDelay) : kDefaultFrameDelay;
    m_pManager->StartTimer(this, TIMER_ANIMATION, delay);
}

void CGifAnimUI::Play()
{
    if (m_bPlaying || m_aFrames.IsEmpty()) return;
    // The position is left alone, so Play after Pause goes on from the kept frame, with a fresh
    // count of cycles.
    m_nPlayCount = 0;
    StartFrameTimer();
    m_bPlaying = true;
    Invalidate();
}

void CGifAnimUI::Pause()
{
    if (!m_bPlaying || m_aFrames.IsEmpty()) return;
    if (m_pManager) m_pManager->StopTimer(this, TIMER_ANIMATION);
    Invalidate();
    m_bPlaying = false;
}

void CGifAnimUI::Stop()
{
    // The flag is still set once the loops are used up, so Stop works then too, and Play does
    // nothing until Stop or Pause has cleared it.
    if (!m_bPlaying) return;
    if (m_pManager) m_pManager->StopTimer(this, TIMER_ANIMATION);
    m_nFramePosition = 0;
    Invalidate();
    m_bPlaying = false;
    m_nPlayCount = 0;
}

void CGifAnimUI::OnTimer(UINT_PTR idEvent)
{
    if (idEvent != TIMER_ANIMATION) return;
    // A tick that outlived its frames (a new load emptied the list) has
    // nothing to show and no delay to start again with.
    if (m_aFrames.IsEmpty()) return;
    // Stopped on each tick because the next frame can have a different delay.
    if (m_pManager) m_pManager->StopTimer(this, TIMER_ANIMATION);
    Invalidate();
    // A cycle is counted when frame 0 is left. With 3 frames and a loop count of 2 the frames
    // shown are 0 1 2 0 1 2 0; the next tick raises the count to 3 and returns without a new
    // timer.
    if (m_nLoopCount > 0) {
        if (m_nFramePosition == 0) ++m_nPlayCount;
        // Used up: rest on frame 0, the playing flag still set.
        if (m_nPlayCount > m_nLoopCount) return;
    }
    // Wraps after the last frame: of 3 frames, (2 + 1) % 3 is 0.
    m_nFramePosition = (m_nFramePosition + 1) % UINT(m_aFrames.GetSize());
    StartFrameTimer();
}

bool CGifAnimUI::LoadAnimation(LPCWSTR pstrDescription)
{
    DWORD mask = 0;
    ParseAnimationDescription(pstrDescription, m_diBk, &mask);
    // The record now stands for this description: whatever was loaded or
    // found missing for the last one no longer holds.
    m_diBk.pImageInfo = nullptr;
    m_diBk.bLoaded = false;

    CAnimationBytes bytes;
    if (!bytes.Read(m_diBk.sImageName.GetData())) return false;
    const bool built = BuildFrames(bytes.Data(), bytes.Size(), mask);
    bytes.Reset();
    // Without a source part the whole canvas is shown: 64 by 48 pixels give {0, 0, 64, 48}. This
    // has to follow BuildFrames, which sets the sizes.
    if (IsZero(m_diBk.rcBmpPart)) m_diBk.rcBmpPart = RECT{0, 0, LONG(m_nFrameWidth), LONG(m_nFrameHeight)};
    return built;
}

HBITMAP CGifAnimUI::CreateFrameBitmap(const BYTE* pRgba, DWORD dwMask) const
{
    // The limits were checked by the caller, so both sizes fit a LONG and
    // the pixel count a size_t.
    BITMAPINFO bmi;
    std::memset(&bmi, 0, sizeof(bmi));
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = LONG(m_nFrameWidth);
    // A negative height makes the rows run from the top down, the order in which the pixels are
    // written.
    bmi.bmiHeader.biHeight = -LONG(m_nFrameHeight);
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    // Rows are rounded up to 4 bytes, which 32-bit pixels always fill exactly: width 10 gives 351
    // / 32 * 4 = 40. With no padding, the conversion can treat the canvas as one run.
    const uint64_t stride = (uint64_t(m_nFrameWidth) * 32 + 31) / 32 * 4;
    bmi.bmiHeader.biSizeImage = DWORD(stride * m_nFrameHeight);
    void* bits = nullptr;
    HBITMAP hBitmap = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!hBitmap || !bits) {
        if (hBitmap) ::DeleteObject(hBitmap);
        return nullptr;
    }
    ConvertToPremultipliedBgra(pRgba, static_cast<BYTE*>(bits), size_t(m_nFrameWidth) * m_nFrameHeight, dwMask);
    return hBitmap;
}

bool CGifAnimUI::BuildFrames(LPBYTE pData, DWORD dwSize, DWORD dwMask)
{
    // Checked before decoding: the reader would compose every frame first.
    if (!GifWithinLimits(pData, dwSize)) return false;
    int* delays = nullptr;
    int width = 0, height = 0, count = 0, loops = 0;
    LPBYTE pixels = CRenderer::LoadGifFramesFromMemory(pData, dwSize, &delays, &width, &height, &count, &loops);
    if (!pixels) {
        CRenderer::FreeDecodedImage(delays);
        return false;
    }
    // The signs are tested first, as a negative size would become a huge number in the unsigned
    // casts.
    if (width <= 0 || height <= 0 || count <= 0 ||
        !AnimationFitsLimits(uint64_t(width), uint64_t(height), uint64_t(count))) {
        CRenderer::FreeDecodedImage(pixels);
        CRenderer::FreeDecodedImage(delays);
        return false;
    }
    // CreateFrameBitmap reads these members, so they are set before the loop.
    m_nFrameWidth = UINT(width);
    m_nFrameHeight = UINT(height);
    m_nLoopCount = loops;
    // The decoded frames lie back to back, so frame i starts i canvas sizes into the buffer.
    const size_t frameBytes = size_t(AnimationCanvasBytes(m_nFrameWidth, m_nFrameHeight));
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        HBITMAP hBitmap = CreateFrameBitmap(pixels + frameBytes * size_t(i), dwMask);
        if (!hBitmap) {
            ok = false;  // the frames made so far stay and are shown
            break;
        }
        // The frame owns the bitmap from here on, so deleting it after a failed Add frees the
        // bitmap too. A missing delay table gives 0, which StartFrameTimer turns into the default.
        auto* frame = new TGifFrame(i, hBitmap, delays ? delays[i] : 0);
        if (!m_aFrames.Add(frame)) {
            delete frame;
            ok = false;
            break;
        }
    }
    CRenderer::FreeDecodedImage(pixels);
    CRenderer::FreeDecodedImage(delays);
    return ok;
}

void CGifAnimUI::DeleteFrames()
{
    // The cast gives delete the real type, so the destructor runs and frees the bitmap.
    for (int i = 0; i < m_aFrames.GetSize(); ++i) delete static_cast<TGifFrame*>(m_aFrames.GetAt(i));
    m_aFrames.Empty();
}

void CGifAnimUI::PaintBkImage(HDC hDC)
{
    const auto* frame = static_cast<const TGifFrame*>(m_aFrames.GetAt(int(m_nFramePosition)));
    if (!frame) {
        CControlUI::PaintBkImage(hDC);
        return;
    }
    RECT rc = m_rcItem;
    const RECT& dest = m_diBk.rcDestOffset;
    // The offsets count from the item's top left corner, and right and bottom are cut at the
    // item's edge. For an item from x 100 to 200, offsets 10 and 150 give 110 and 200.
    if (!IsZero(dest)) {
        rc.left = m_rcItem.left + dest.left;
        rc.top = m_rcItem.top + dest.top;
        rc.right = m_rcItem.left + dest.right < m_rcItem.right ? m_rcItem.left + dest.right : m_rcItem.right;
        rc.bottom = m_rcItem.top + dest.bottom < m_rcItem.bottom ? m_rcItem.top + dest.bottom : m_rcItem.bottom;
    }
    CRenderer::BlitImage(hDC, frame->hBitmap, rc, m_rcPaint, m_diBk.rcBmpPart, m_diBk.rcCorner, true, m_diBk.uFade,
                         m_diBk.bHole, m_diBk.bTiledX, m_diBk.bTiledY);
}

}  // namespace VexaUI
