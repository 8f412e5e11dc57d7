/*
 * Maps text keys to untyped pointers through an array of doubly linked chains, one per bucket. The
 * key's hash modulo the bucket count selects the chain, where whole key texts are compared. New
 * entries go to the head and a lookup may move its hit there, so recently used keys are found
 * sooner. A map without buckets stores nothing, and the keyed methods test for that before the
 * modulo.
 */
#include "ui/core/UIStringMap.h"

namespace VexaUI {

namespace {

// h = h * 33 + c over the characters from the last to the first.
unsigned HashKey(const wchar_t* key)
{
    // "ab" gives 98 for the b, then 98 * 33 + 97 = 3331, which is bucket 11 of 83. Unsigned
    // arithmetic simply wraps for long keys.
    unsigned h = 0;
    for (const wchar_t* p = key + wcslen(key); p != key;) {
        --p;
        h = h * 33u + static_cast<unsigned>(*p);
    }
    return h;
}

}  // namespace

CUIStringMap::CUIStringMap(int buckets) : m_aT(nullptr), m_nBuckets(0), m_nCount(0)
{
    if (buckets < 16) buckets = 16;
    // The trailing parentheses zero the array, so each chain starts out empty.
    m_aT = new TStringMapEntry*[buckets]();
    m_nBuckets = buckets;
}

CUIStringMap::~CUIStringMap()
{
    DeleteAll();
}

// Frees the bucket array along with the entries, so the map refuses inserts until Resize allocates
// a new one.
void CUIStringMap::DeleteAll()
{
    for (int i = 0; i < m_nBuckets; ++i) {
        TStringMapEntry* entry = m_aT[i];
        while (entry != nullptr) {
            TStringMapEntry* next = entry->pNext;
            delete entry;
            entry = next;
        }
    }
    delete[] m_aT;
    m_aT = nullptr;
    m_nBuckets = 0;
    m_nCount = 0;
}

void CUIStringMap::Resize(int buckets)
{
    DeleteAll();
    if (buckets <= 0) return;
    m_aT = new TStringMapEntry*[buckets]();
    m_nBuckets = buckets;
}

void CUIStringMap::RemoveAll()
{
    // The count is passed by value, so DeleteAll setting m_nBuckets to 0 does not change the new
    // size.
    Resize(m_nBuckets);
}

unsigned CUIStringMap::Bucket(const wchar_t* key) const
{
    return HashKey(key) % static_cast<unsigned>(m_nBuckets);
}

// Although const, it may relink the chain. Positions seen through GetAt can therefore shift after
// a lookup that moves an entry.
TStringMapEntry* CUIStringMap::FindEntry(const wchar_t* key, bool moveToFront) const
{
    if (key == nullptr || m_nBuckets == 0 || m_nCount == 0) return nullptr;
    const unsigned slot = Bucket(key);
    for (TStringMapEntry* entry = m_aT[slot]; entry != nullptr; entry = entry->pNext) {
        if (!(entry->Key == key)) continue;
        // An entry with a predecessor is not the head, so m_aT[slot] below is a different entry
        // and not null.
        if (moveToFront && entry->pPrev != nullptr) {
            entry->pPrev->pNext = entry->pNext;
            if (entry->pNext != nullptr) entry->pNext->pPrev = entry->pPrev;
            entry->pPrev = nullptr;
            entry->pNext = m_aT[slot];
            m_aT[slot]->pPrev = entry;
            m_aT[slot] = entry;
        }
        return entry;
    }
    return nullptr;
}

void* CUIStringMap::Find(const wchar_t* key, bool moveToFront) const
{
    const TStringMapEntry* entry = FindEntry(key, moveToFront);
    return entry != nullptr ? entry->Data : nullptr;
}

bool CUIStringMap::Insert(const wchar_t* key, void* value)
{
    if (key == nullptr || m_nBuckets == 0) return false;
    // Looked up as an entry, so that a key stored with a null value counts too.
    if (FindEntry(key, true) != nullptr) return false;
    const unsigned slot = Bucket(key);
    TStringMapEntry* entry = new TStringMapEntry;
    entry->Key = key;
    entry->Data = value;
    entry->pPrev = nullptr;
    entry->pNext = m_aT[slot];
    if (entry->pNext != nullptr) entry->pNext->pPrev = entry;
    m_aT[slot] = entry;
    ++m_nCount;
    return true;
}

void* CUIStringMap::Set(const wchar_t* key, void* value)
{
    if (key == nullptr || m_nBuckets == 0) return value;
    if (TStringMapEntry* entry = FindEntry(key, true)) {
        void* previous = entry->Data;
        entry->Data = value;
        return previous;
    }
    // The tests above leave Insert no reason to refuse the key.
    Insert(key, value);
    return nullptr;
}

bool CUIStringMap::Remove(const wchar_t* key)
{
    if (key == nullptr || m_nBuckets == 0 || m_nCount == 0) return false;
    const unsigned slot = Bucket(key);
    for (TStringMapEntry* entry = m_aT[slot]; entry != nullptr; entry = entry->pNext) {
        if (!(entry->Key == key)) continue;
        if (entry->pPrev != nullptr)
            entry->pPrev->pNext = entry->pNext;
        else
            m_aT[slot] = entry->pNext;
        if (entry->pNext != nullptr) entry->pNext->pPrev = entry->pPrev;
        delete entry;
        --m_nCount;
        return true;
    }
    return false;
}

// Counts from the first position on each call, so walking the whole map by index takes quadratic
// time. The returned text belongs to the entry and is gone once that is deleted.
const wchar_t* CUIStringMap::GetAt(int index) const
{
    if (m_nBuckets == 0 || m_nCount == 0 || index < 0) return nullptr;
    int position = 0;
    for (int bucket = m_nBuckets - 1; bucket >= 0; --bucket) {
        for (TStringMapEntry* entry = m_aT[bucket]; entry != nullptr; entry = entry->pNext) {
            if (position++ == index) return entry->Key.GetData();
        }
    }
    return nullptr;
}

}  // namespace VexaUI
