// Lets code that calls listeners learn whether one of them destroyed the
// control it runs for: a control settles its state before it notifies, and
// after a notification it touches nothing of itself unless it is still there.
#pragma once

namespace VexaUI {

class CControlUI;

// Watches one control (or none, for null) from construction to destruction.
// Watches of one control nest; they live on the stack and end in reverse
// order of their start.
class CDestroyWatch {
public:
    explicit CDestroyWatch(CControlUI* pControl);
    ~CDestroyWatch();
    CDestroyWatch(const CDestroyWatch&) = delete;
    CDestroyWatch& operator=(const CDestroyWatch&) = delete;

    // True once the control has been deleted: nothing of it may be used.
    bool Destroyed() const { return m_bDestroyed; }

private:
    CControlUI* m_pControl;
    // The flag of the watch that was innermost before this one.
    bool* m_pOuter;
    bool m_bDestroyed;
};

}  // namespace VexaUI
