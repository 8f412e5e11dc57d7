// The pixel size of an image file, read through GDI+.
#pragma once

#include <windows.h>

#include <string>

// Width and height of the picture in the file (the first frame's canvas for
// animations); 0 × 0 when the file cannot be read as an image.
SIZE ReadImageFileSize(const std::wstring& path);
