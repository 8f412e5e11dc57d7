/*
 * Keeps untyped pointers in one block that grows by reallocation. Add and InsertAt call Grow
 * before they write, so they either have a slot or return false with the contents unchanged.
 * Copies get a block of their own but share the items, and freeing the block leaves the items
 * alone.
 */
#include "ui/core/UIPtrArray.h"

#include <stdint.h>
#include <string.h>

#include "ui/core/UIStorage.h"

namespace VexaUI {

CUIPtrArray::CUIPtrArray(int initialCapacity)
    : m_ppVoid(nullptr), m_nCount(0), m_nAllocated(initialCapacity > 0 ? initialCapacity : 0)
{
    if (m_nAllocated > 0) {
        m_ppVoid = static_cast<void**>(AllocStorage(m_nAllocated * sizeof(void*)));
        if (m_ppVoid == nullptr) m_nAllocated = 0;
    }
}

CUIPtrArray::CUIPtrArray(const CUIPtrArray& src) : m_ppVoid(nullptr), m_nCount(0), m_nAllocated(0)
{
    for (int i = 0; i < src.GetSize(); ++i) Add(src.GetAt(i));
}

CUIPtrArray& CUIPtrArray::operator=(const CUIPtrArray& src)
{
    // Without this test, assigning an array to itself would empty it before the copy.
    if (this != &src) {
        Empty();
        for (int i = 0; i < src.GetSize(); ++i) Add(src.GetAt(i));
    }
    return *this;
}

CUIPtrArray::~CUIPtrArray()
{
    FreeStorage(m_ppVoid);
}

void CUIPtrArray::Empty()
{
    FreeStorage(m_ppVoid);
    m_ppVoid = nullptr;
    m_nCount = 0;
    m_nAllocated = 0;
}

void CUIPtrArray::Resize(int n)
{
    Empty();
    if (n <= 0) return;
    // calloc's refusal of a size that overflows.
    if (size_t(n) > SIZE_MAX / sizeof(void*)) return;
    m_ppVoid = static_cast<void**>(AllocStorage(size_t(n) * sizeof(void*)));
    if (m_ppVoid == nullptr) return;
    // The storage comes uncleared, and callers may read these slots at once.
    memset(m_ppVoid, 0, size_t(n) * sizeof(void*));
    m_nCount = n;
    m_nAllocated = n;
}

bool CUIPtrArray::Grow()
{
    // Grow as soon as the count reaches the capacity: 0, 11, 22, 44 ...
    if (m_nCount + 1 < m_nAllocated) return true;
    // The test above keeps one slot spare: with 11 slots, adding the eleventh item already doubles
    // them to 22.
    const int capacity = m_nAllocated > 0 ? m_nAllocated * 2 : 11;
    // Held apart from m_ppVoid so that the old block is not lost on failure.
    void** block = static_cast<void**>(ReallocStorage(m_ppVoid, capacity * sizeof(void*)));
    if (block == nullptr) return false;
    m_ppVoid = block;
    m_nAllocated = capacity;
    return true;
}

bool CUIPtrArray::Add(void* item)
{
    if (!Grow()) return false;
    m_ppVoid[m_nCount++] = item;
    return true;
}

bool CUIPtrArray::InsertAt(int index, void* item)
{
    if (index == m_nCount) return Add(item);
    if (index < 0 || index > m_nCount) return false;
    if (!Grow()) return false;
    memmove(&m_ppVoid[index + 1], &m_ppVoid[index], (m_nCount - index) * sizeof(void*));
    m_ppVoid[index] = item;
    ++m_nCount;
    return true;
}

bool CUIPtrArray::Remove(int index, int n)
{
    // Comparing n with the items left avoids index + n, which could overflow.
    if (index < 0 || n <= 0 || n > m_nCount - index) return false;
    memmove(&m_ppVoid[index], &m_ppVoid[index + n], (m_nCount - index - n) * sizeof(void*));
    m_nCount -= n;
    return true;
}

int CUIPtrArray::Find(void* item) const
{
    for (int i = 0; i < m_nCount; ++i) {
        if (m_ppVoid[i] == item) return i;
    }
    return -1;
}

void* CUIPtrArray::GetAt(int index) const
{
    if (index < 0 || index >= m_nCount) return nullptr;
    return m_ppVoid[index];
}

}  // namespace VexaUI
