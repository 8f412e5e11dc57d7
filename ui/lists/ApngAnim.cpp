#include "ui/lists/ApngAnim.h"

#include <cwchar>

#include "ui/core/ApngDecoder.h"
#include "ui/core/Renderer.h"
#include "ui/lists/AnimationLimits.h"

namespace VexaUI {

CApngAnimUI::~CApngAnimUI() = default;

LPCWSTR CApngAnimUI::GetTypeName() const
{
    return L"ApngAnim";
}

void* CApngAnimUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"ApngAnim") == 0) return this;
    return CGifAnimUI::QueryByName(pstrName);
}

void CApngAnimUI::PaintBkImage(HDC hDC)
{
    CGifAnimUI::PaintBkImage(hDC);
}

void CApngAnimUI::SetAnimationImage(LPCWSTR pstrDescription)
{
    CGifAnimUI::SetAnimationImage(pstrDescription);
}

bool CApngAnimUI::BuildFrames(LPBYTE pData, DWORD dwSize, DWORD dwMask)
{
    // Checked before decoding, so a tiny file cannot announce a huge canvas.
    if (!PngWithinLimits(pData, dwSize)) return false;
    LPBYTE records = nullptr;
    int width = 0, height = 0, count = 0, plays = 0;
    bool hideDefault = false;
    LPBYTE block =
        CRenderer::LoadApngFromMemory(pData, dwSize, &records, &width, &height, &count, &plays, &hideDefault);
    if (!block) return false;
    if (width <= 0 || height <= 0 || AnimationCanvasBytes(uint64_t(width), uint64_t(height)) == 0) {
        CRenderer::FreeDecodedImage(block);
        return false;
    }
    m_nFrameWidth = UINT(width);
    m_nFrameHeight = UINT(height);
    if (count <= 0) {
        // A plain PNG: no frames; its picture is painted as the still image.
        CRenderer::FreeDecodedImage(block);
        return true;
    }
    m_nLoopCount = plays;

    // The directory header sits just before the records; the pixel area ends
    // where the header starts.
    TApngBlockView view;
    view.pixels = block;
    view.pixelBytes = size_t(records - block) - kApngDirectoryHeaderSize;
    view.records = records;
    view.frameCount = UINT(count);
    view.canvasWidth = m_nFrameWidth;
    view.canvasHeight = m_nFrameHeight;
    view.firstFrameIsDefault = !hideDefault;
    CApngComposer composer;
    bool ok = composer.Begin(view);
    TApngFrameControl control;
    for (int i = 0; ok; ++i) {
        const BYTE* canvas = composer.NextFrame(&control);
        if (!canvas) break;
        HBITMAP hBitmap = CreateFrameBitmap(canvas, dwMask);
        auto* frame = hBitmap ? new TApngFrameRecord(i, hBitmap,
                                                     ApngDelayMilliseconds(control.delayNum, control.delayDen), control)
                              : nullptr;
        if (!frame || !m_aFrames.Add(frame)) {
            delete frame;
            ok = false;
        }
    }
    CRenderer::FreeDecodedImage(block);
    if (!ok) {
        // Half an animation is worse than the still fallback.
        DeleteFrames();
        m_nFramePosition = 0;
    }
    return ok;
}

}  // namespace VexaUI
