// A check box: an option under another name, answering as "CheckBox".
#pragma once

#include "ui/controls/Option.h"

namespace VexaUI {

class CCheckBoxUI : public COptionUI {
public:
    LPCWSTR GetTypeName() const override;
    // This check box for "CheckBox", else the option's answer.
    void* QueryByName(LPCWSTR pstrName) override;
    // The selected flag.
    bool GetCheck() const { return IsSelected(); }
};

}  // namespace VexaUI
