// Chained hash map from wide-text keys to untyped pointers. The map owns its
// entries and keys, never the values.
#pragma once

#include "ui/core/UIString.h"

namespace VexaUI {

struct TStringMapEntry {
    CUIString Key;
    void* Data;
    TStringMapEntry* pPrev;
    TStringMapEntry* pNext;
};

class CUIStringMap {
public:
    // Fewer than 16 buckets become 16.
    explicit CUIStringMap(int buckets = 83);
    ~CUIStringMap();
    // Entries would be shared by two owners.
    CUIStringMap(const CUIStringMap&) = delete;
    CUIStringMap& operator=(const CUIStringMap&) = delete;

    // Deletes every entry; a negative count becomes 0 (no buckets).
    void Resize(int buckets = 83);
    // Resize with the current bucket count.
    void RemoveAll();
    // The value under key, or null. With moveToFront a found entry becomes
    // the head of its chain.
    void* Find(const wchar_t* key, bool moveToFront = true) const;
    // False when there are no buckets or the key is already present.
    bool Insert(const wchar_t* key, void* value);
    // Replaces and returns the previous value, or inserts and returns null.
    // Without buckets nothing is stored and value itself is returned.
    void* Set(const wchar_t* key, void* value);
    // Unlinks and deletes the entry (not its value); false when absent.
    bool Remove(const wchar_t* key);
    int GetSize() const { return m_nCount; }
    // Key of the entry at that position (buckets from last to first, each
    // chain from its head), or null.
    const wchar_t* GetAt(int index) const;
    int GetBucketCount() const { return m_nBuckets; }

private:
    TStringMapEntry** m_aT;
    int m_nBuckets;
    int m_nCount;

    unsigned Bucket(const wchar_t* key) const;
    TStringMapEntry* FindEntry(const wchar_t* key, bool moveToFront) const;
    void DeleteAll();
};

}  // namespace VexaUI
