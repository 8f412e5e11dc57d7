// Replaces one imported function in this program's own import table for the
// life of the object: a seam for the tests around platform calls that cannot
// be observed or made to fail here (the input method, a missing library).
#pragma once

#include <windows.h>

#include "tests/support/ImportPatch.h"

namespace controlstest {

class CImportPatch {
public:
    CImportPatch(const char* dll, const char* function, void* replacement)
    {
        vexatest::ForEachImportSlot(dll, function, [&](void** slot) {
            if (m_slot) return;
            m_slot = slot;
            m_original = *slot;
            vexatest::WriteImportSlot(slot, replacement);
        });
    }
    ~CImportPatch()
    {
        if (m_slot) vexatest::WriteImportSlot(m_slot, m_original);
    }
    CImportPatch(const CImportPatch&) = delete;
    CImportPatch& operator=(const CImportPatch&) = delete;

    // False when the program does not import the function.
    bool IsActive() const { return m_slot != nullptr; }
    // The platform's function, for a replacement that passes calls on.
    template <class F>
    F Original() const
    {
        return reinterpret_cast<F>(m_original);
    }

private:
    void** m_slot = nullptr;
    void* m_original = nullptr;
};

}  // namespace controlstest
