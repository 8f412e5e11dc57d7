// Growable array of untyped pointers that it does not own.
#pragma once

namespace VexaUI {

class CUIPtrArray {
public:
    // Allocates (uncleared) storage for initialCapacity slots when above 0.
    explicit CUIPtrArray(int initialCapacity = 0);
    CUIPtrArray(const CUIPtrArray& src);
    CUIPtrArray& operator=(const CUIPtrArray& src);
    ~CUIPtrArray();

    // Frees the storage (not the items).
    void Empty();
    // Empties, then holds n null items.
    void Resize(int n);
    bool IsEmpty() const { return m_nCount == 0; }
    // Grows 0, 11, 22, 44 ... as soon as the count reaches the capacity.
    // False when the storage cannot grow (the array is then unchanged).
    bool Add(void* item);
    // index == count appends; outside 0..count gives false.
    bool InsertAt(int index, void* item);
    // Removes n items from index; false for an invalid run. Never shrinks.
    bool Remove(int index, int n = 1);
    // Index of the first equal pointer, or -1.
    int Find(void* item) const;
    // Null for an index outside 0..count-1.
    void* GetAt(int index) const;
    // No range check.
    void* operator[](int index) const { return m_ppVoid[index]; }
    int GetSize() const { return m_nCount; }
    void** GetData() { return m_ppVoid; }

private:
    void** m_ppVoid;
    int m_nCount;
    int m_nAllocated;

    bool Grow();
};

}  // namespace VexaUI
