#include "ui/core/Delegate.h"

namespace VexaUI {

CDelegateList::~CDelegateList()
{
    if (m_pWalkDeleted) *m_pWalkDeleted = true;
    for (int i = 0; i < m_aDelegates.GetSize(); ++i) delete static_cast<CDelegateBase*>(m_aDelegates[i]);
}

void CDelegateList::Add(const CDelegateBase& d)
{
    for (int i = 0; i < m_aDelegates.GetSize(); ++i) {
        const CDelegateBase* entry = static_cast<const CDelegateBase*>(m_aDelegates[i]);
        if (entry != nullptr && *entry == d) return;
    }
    CDelegateBase* copy = d.Copy();
    if (!m_aDelegates.Add(copy)) delete copy;
}

bool CDelegateList::Invoke(void* param)
{
    // A handler may add to this list, which can move the storage: read the
    // entry afresh at every step and stop at the count seen on entry.
    // A handler may also destroy the control that owns the list: the walk
    // keeps a flag of its own that the destructor sets, and walks nest.
    bool deleted = false;
    bool* outer = m_pWalkDeleted;
    m_pWalkDeleted = &deleted;
    bool answer = true;
    const int count = m_aDelegates.GetSize();
    for (int i = 0; i < count && answer; ++i) {
        CDelegateBase* entry = static_cast<CDelegateBase*>(m_aDelegates.GetAt(i));
        if (entry == nullptr) continue;
        answer = (*entry)(param);
        if (deleted) {
            if (outer) *outer = true;
            return false;
        }
    }
    m_pWalkDeleted = outer;
    return answer;
}

}  // namespace VexaUI
