// An image turned about the centre of the control, a fixed number of degrees
// further at each timer tick, or shown at a fixed angle. Any format GDI+
// reads can be used.
#pragma once

#include <windows.h>

#include "ui/core/Control.h"

struct IStream;

namespace Gdiplus {
class Image;
}

namespace VexaUI {

class CRotateImageUI : public CControlUI {
public:
    CRotateImageUI();
    // Deletes the image, releases its stream and stops every timer.
    ~CRotateImageUI() override;

    LPCWSTR GetTypeName() const override;
    // This control for "RotateImage", else the base's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    // The base's arrangement; a rectangle with width and height above 0
    // moves the centre of rotation, another keeps the old centre.
    void Arrange(RECT rc, bool bNeedInvalidate = true) override;
    // Showing starts the rotation (auto start or not), hiding stops it.
    void SetVisible(bool bVisible = true) override;
    // Loads the image, shows the fixed angle and starts turning when auto
    // start is on.
    void OnInit() override;
    // Timer 100 turns the image one step; other timers raise "timer".
    void HandleEvent(TUIEvent& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    // The image turned about the centre, stretched over the control or at its
    // own size; nothing without an image.
    void PaintBkImage(HDC hDC) override;

    // A new file or archive entry name: the image is loaded again at once.
    void SetImage(LPCWSTR pstrName);
    // Loads the image of the stored name; a name that gives no readable
    // image leaves none.
    void LoadImage();
    // Values of 0 or less are ignored; a running rotation takes the new period.
    void SetInterval(int ms);
    // Values of 0 or less are ignored.
    void SetStepAngle(int degrees);
    // Negative values are ignored; while stopped the image turns to it.
    void SetFixedAngle(int degrees);
    // Nothing without a window, while running, or with an interval or step of 0.
    void StartRotation();
    void StopRotation();
    bool IsRunning() const { return m_bRunning; }

protected:
    // The bytes of name as a GDI+ image over a stream the control keeps in
    // m_pStream; null when there are no bytes or GDI+ cannot read them.
    Gdiplus::Image* LoadImageStream(LPCWSTR pstrName);
    void ReleaseImage();

    int m_nInterval;
    int m_nStepAngle;
    bool m_bStretch;
    bool m_bAutoStart;
    int m_nFixedAngle;
    int m_nAngle;
    Gdiplus::Image* m_pImage;
    IStream* m_pStream;
    CUIString m_sImageName;
    bool m_bRunning;
    float m_fCenterX;
    float m_fCenterY;
};

}  // namespace VexaUI
