// The animated PNG button ("ApngButton").
#pragma once

#include "ui/lists/AnimatedButton.h"

namespace VexaUI {

class CApngButtonUI : public CAnimatedButtonUI<CApngAnimUI> {
public:
    LPCWSTR GetTypeName() const override;
    // This button for "ApngButton", else the APNG player's answer (so
    // "ApngAnim", "GifAnim" and "Label" answer, "GifButton" does not).
    void* QueryByName(LPCWSTR pstrName) override;
};

}  // namespace VexaUI
