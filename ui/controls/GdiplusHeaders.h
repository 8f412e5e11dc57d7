// The platform's GDI+ headers with what they expect in scope: the build sets
// NOMINMAX, and GDI+'s classes use min and max from their own namespace.
#pragma once

#include <windows.h>

#include <algorithm>

namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus

#include <objidl.h>
#include <gdiplus.h>
