// A label for running, word-wrapped text that may hold links in tagged
// text: it remembers where the last paint put them, shows the hand cursor
// over them, repaints when the hovered link changes and raises "link" with
// the index of a clicked one.
#pragma once

#include <windows.h>

#include "ui/controls/Label.h"

namespace VexaUI {

class CTextUI : public CLabelUI {
public:
    // Links tracked from one paint.
    enum { MaxLinks = 8 };

    CTextUI();
    ~CTextUI() override;

    LPCWSTR GetTypeName() const override;
    // This control for "Text", else the label's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    // Wants the cursor while enabled and the last paint found a link; never
    // a Tab stop.
    UINT GetInputFlags() override;
    // Cursor, hover and clicks over the links; the rest goes to the label.
    void HandleEvent(TUIEvent& event) override;
    // Plain, or tagged with show-html, recording the links placed (at most
    // 8); never the GDI+ effect.
    void PaintText(HDC hDC) override;

    // The links of the last paint.
    int GetLinkCount() const { return m_nLinks; }
    // The rectangle (window coordinates) and the text of link i, or an empty
    // rectangle and null outside 0 .. count - 1.
    RECT GetLinkRect(int i) const;
    const CUIString* GetLinkContent(int i) const;
    // The link under the pointer, or -1.
    int GetHoverLink() const { return m_nHoverLink; }

private:
    // The lowest-numbered link holding the point, or -1.
    int LinkAt(POINT pt) const;

    int m_nLinks;
    RECT m_rcLinks[MaxLinks];
    CUIString m_sLinks[MaxLinks];
    int m_nHoverLink;
};

}  // namespace VexaUI
