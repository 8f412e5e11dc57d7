#include "ui/core/Delegate.h"

namespace VexaUI {

CDelegateList::~CDelegateList()
{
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
    const int count = m_aDelegates.GetSize();
    for (int i = 0; i < count; ++i) {
        CDelegateBase* entry = static_cast<CDelegateBase*>(m_aDelegates.GetAt(i));
        if (entry != nullptr && !(*entry)(param)) return false;
    }
    return true;
}

}  // namespace VexaUI
