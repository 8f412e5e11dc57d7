// The watch over a control's destruction; the control's destructor sets the
// innermost watch's flag (CControlUI::~CControlUI).
#include "ui/core/DestroyWatch.h"

#include "ui/core/Control.h"

namespace VexaUI {

CDestroyWatch::CDestroyWatch(CControlUI* pControl) : m_pControl(pControl), m_pOuter(nullptr), m_bDestroyed(false)
{
    if (!m_pControl) return;
    m_pOuter = m_pControl->m_pDestroyedFlag;
    m_pControl->m_pDestroyedFlag = &m_bDestroyed;
}

CDestroyWatch::~CDestroyWatch()
{
    if (!m_pControl) return;
    if (m_bDestroyed) {
        // The control is gone: only the outer watches hear of it.
        if (m_pOuter) *m_pOuter = true;
        return;
    }
    m_pControl->m_pDestroyedFlag = m_pOuter;
}

}  // namespace VexaUI
