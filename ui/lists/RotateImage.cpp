/*
 * Decodes an image from bytes into GDI+ and draws it as the control's background, turned by an
 * angle that a window timer advances. Attributes set the name, period, step and start angle, then
 * OnInit loads the image and may start the timer. Each tick changes only m_nAngle and invalidates,
 * and PaintBkImage reads that angle with the centre that Arrange stored. The image and its stream
 * form a pair: they are loaded together, and the stream has to outlive the image.
 */
#include "ui/lists/RotateImage.h"

#include <cstring>
#include <cwchar>

#include "ui/controls/GdiplusHeaders.h"
#include "ui/core/WindowManager.h"
#include "ui/lists/AnimationBytes.h"
#include "ui/lists/AnimationTimer.h"

namespace VexaUI {

CRotateImageUI::CRotateImageUI()
    : m_nInterval(40),
      m_nStepAngle(1),
      m_bStretch(false),
      m_bAutoStart(true),
      m_nFixedAngle(0),
      m_nAngle(0),
      m_pImage(nullptr),
      m_pStream(nullptr),
      m_bRunning(false),
      m_fCenterX(0),
      m_fCenterY(0)
{
}

CRotateImageUI::~CRotateImageUI()
{
    ReleaseImage();
    // StopRotation would end only the animation timer; this also ends timers started under other
    // ids for this control.
    if (m_pManager) m_pManager->StopAllTimers(this);
}

LPCWSTR CRotateImageUI::GetTypeName() const
{
    return L"RotateImage";
}

void* CRotateImageUI::QueryByName(LPCWSTR pstrName)
{
    if (pstrName && std::wcscmp(pstrName, L"RotateImage") == 0) return this;
    return CControlUI::QueryByName(pstrName);
}

void CRotateImageUI::Arrange(RECT rc, bool bNeedInvalidate)
{
    CControlUI::Arrange(rc, bNeedInvalidate);
    const int width = m_rcItem.right - m_rcItem.left;
    const int height = m_rcItem.bottom - m_rcItem.top;
    if (width > 0 && height > 0) {
        // The halving is done in float, so an odd size keeps its half pixel: left 10 and right 35
        // give 22.5.
        m_fCenterX = float(m_rcItem.left) + float(width) / 2;
        m_fCenterY = float(m_rcItem.top) + float(height) / 2;
    }
}

void CRotateImageUI::SetVisible(bool bVisible)
{
    if (bVisible)
        StartRotation();
    else
        StopRotation();
    CControlUI::SetVisible(bVisible);
}

void CRotateImageUI::OnInit()
{
    LoadImage();
    m_nAngle = m_nFixedAngle;
    if (m_bAutoStart) StartRotation();
}

void CRotateImageUI::HandleEvent(TUIEvent& event)
{
    if (event.Type == UIEVENT_TIMER) {
        if (event.wParam == TIMER_ANIMATION) {
            // The remainder wraps a full turn: 359 with a step of 1 gives 0, and 350 with a step
            // of 20 gives 10.
            m_nAngle = (m_nAngle + m_nStepAngle) % 360;
            Invalidate();
        } else if (m_pManager) {
            m_pManager->RaiseNotification(this, L"timer", event.wParam, event.lParam, false, true);
        }
        return;
    }
    CControlUI::HandleEvent(event);
}

void CRotateImageUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    const CUIString name(pstrName);
    if (name == L"bkimage")
        SetImage(pstrValue);
    else if (name == L"timeinterval")
        SetInterval(int(std::wcstol(pstrValue, nullptr, 10)));
    else if (name == L"eachtimeangle")
        SetStepAngle(int(std::wcstol(pstrValue, nullptr, 10)));
    else if (name == L"stretch")
        m_bStretch = std::wcscmp(pstrValue, L"true") == 0;
    else if (name == L"autostart")
        m_bAutoStart = std::wcscmp(pstrValue, L"true") == 0;
    else if (name == L"fixangle")
        SetFixedAngle(int(std::wcstol(pstrValue, nullptr, 10)));
    else
        CControlUI::SetAttribute(pstrName, pstrValue);
}

void CRotateImageUI::SetImage(LPCWSTR pstrName)
{
    // An unchanged name returns here, even if its last load gave no image; LoadImage itself tries
    // again.
    if (m_sImageName == pstrName) return;
    if (m_pImage) {
        delete m_pImage;
        m_pImage = nullptr;
    }
    m_sImageName = pstrName;
    LoadImage();
    Invalidate();
}

void CRotateImageUI::LoadImage()
{
    if (m_sImageName.IsEmpty()) return;
    // The old pair must go first, since LoadImageStream overwrites m_pStream.
    ReleaseImage();
    m_pImage = LoadImageStream(m_sImageName.GetData());
}

void CRotateImageUI::ReleaseImage()
{
    // Each pointer is cleared as it is let go, so a later load, a failed
    // decode and the destructor each release an object once.
    if (m_pImage) {
        delete m_pImage;
        m_pImage = nullptr;
    }
    if (m_pStream) {
        m_pStream->Release();
        m_pStream = nullptr;
    }
}

Gdiplus::Image* CRotateImageUI::LoadImageStream(LPCWSTR pstrName)
{
    CAnimationBytes bytes;
    if (!bytes.Read(pstrName)) return nullptr;
    // CreateStreamOnHGlobal needs a movable block, hence the lock around the copy.
    HGLOBAL hGlobal = ::GlobalAlloc(GMEM_MOVEABLE, bytes.Size());
    if (!hGlobal) return nullptr;
    void* p = ::GlobalLock(hGlobal);
    if (!p) {
        ::GlobalFree(hGlobal);
        return nullptr;
    }
    std::memcpy(p, bytes.Data(), bytes.Size());
    ::GlobalUnlock(hGlobal);
    bytes.Reset();
    // The stream frees the block when it is released.
    if (FAILED(::CreateStreamOnHGlobal(hGlobal, TRUE, &m_pStream)) || !m_pStream) {
        m_pStream = nullptr;
        ::GlobalFree(hGlobal);
        return nullptr;
    }
    // GDI+ may read from the stream as long as the image lives, so m_pStream keeps it instead of
    // releasing it here.
    auto* image = new Gdiplus::Image(m_pStream, FALSE);
    // A failed decode still yields an object; only its status tells.
    if (image && image->GetLastStatus() == Gdiplus::Ok) return image;
    delete image;
    m_pStream->Release();
    m_pStream = nullptr;
    return nullptr;
}

void CRotateImageUI::SetInterval(int ms)
{
    if (ms <= 0 || ms == m_nInterval) return;
    m_nInterval = ms;
    // A running timer keeps its old period, so it is stopped and started again; otherwise the next
    // StartRotation uses the new value.
    if (m_bRunning && m_pManager) {
        m_pManager->StopTimer(this, TIMER_ANIMATION);
        m_pManager->StartTimer(this, TIMER_ANIMATION, UINT(m_nInterval));
    }
}

void CRotateImageUI::SetStepAngle(int degrees)
{
    if (degrees <= 0) return;
    m_nStepAngle = degrees;
}

void CRotateImageUI::SetFixedAngle(int degrees)
{
    if (degrees < 0 || degrees == m_nFixedAngle) return;
    m_nFixedAngle = degrees;
    // While running, the value is only stored, and the turning goes on from the current angle.
    if (!m_bRunning) {
        m_nAngle = degrees;
        Invalidate();
    }
}

void CRotateImageUI::StartRotation()
{
    if (m_nInterval <= 0 || m_nStepAngle <= 0 || m_bRunning || !m_pManager) return;
    m_pManager->StartTimer(this, TIMER_ANIMATION, UINT(m_nInterval));
    m_bRunning = true;
}

void CRotateImageUI::StopRotation()
{
    // m_nAngle is left alone, so a later start resumes where the image stopped.
    if (!m_bRunning || !m_pManager) return;
    m_pManager->StopTimer(this, TIMER_ANIMATION);
    m_bRunning = false;
}

void CRotateImageUI::PaintBkImage(HDC hDC)
{
    if (!m_pImage) return;
    Gdiplus::Graphics graphics(hDC);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHighQuality);
    // Each step is prepended: the image turns about the control's centre.
    graphics.TranslateTransform(m_fCenterX, m_fCenterY);
    graphics.RotateTransform(Gdiplus::REAL(m_nAngle));
    graphics.TranslateTransform(-m_fCenterX, -m_fCenterY);
    if (m_bStretch) {
        graphics.DrawImage(m_pImage, INT(m_rcItem.left), INT(m_rcItem.top), INT(m_rcItem.right - m_rcItem.left),
                           INT(m_rcItem.bottom - m_rcItem.top));
    } else {
        const Gdiplus::REAL w = Gdiplus::REAL(m_pImage->GetWidth());
        const Gdiplus::REAL h = Gdiplus::REAL(m_pImage->GetHeight());
        // The explicit size draws one image pixel per unit, whatever resolution the file states.
        // With the centre at (60, 50), a 32 by 32 image starts at (44, 34).
        graphics.DrawImage(m_pImage, Gdiplus::RectF(m_fCenterX - w / 2, m_fCenterY - h / 2, w, h));
    }
}

}  // namespace VexaUI
