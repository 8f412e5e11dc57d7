// The animated GIF button ("GifButton").
#pragma once

#include "ui/lists/AnimatedButton.h"

namespace VexaUI {

class CGifButtonUI : public CAnimatedButtonUI<CGifAnimUI> {
public:
    LPCWSTR GetTypeName() const override;
    // This button for "GifButton", else the GIF player's answer.
    void* QueryByName(LPCWSTR pstrName) override;
};

}  // namespace VexaUI
