// Reading the bytes of an animation or image file for the controls that
// decode it themselves: the skin archive or the resource folder, then the
// name as a file path.
#pragma once

#include <windows.h>

namespace VexaUI {

// A heap buffer of bytes; empty when no source gave any.
class CAnimationBytes {
public:
    CAnimationBytes() = default;
    ~CAnimationBytes();
    CAnimationBytes(const CAnimationBytes&) = delete;
    CAnimationBytes& operator=(const CAnimationBytes&) = delete;

    LPBYTE Data() const { return m_data; }
    DWORD Size() const { return m_size; }
    bool IsEmpty() const { return m_data == nullptr; }
    // Frees the bytes.
    void Reset();

    // Reads name: from the resource folder when no skin archive is
    // configured, else from the archive (entry names compared without
    // regard to case); when that gave nothing, name as a path of its own.
    // Files of size 0, short reads, missing or empty entries and archive
    // errors give nothing. False when no bytes were read.
    bool Read(LPCWSTR name);

private:
    bool ReadFile(LPCWSTR path);
    bool ReadArchiveEntry(LPCWSTR name);

    LPBYTE m_data = nullptr;
    DWORD m_size = 0;
};

}  // namespace VexaUI
