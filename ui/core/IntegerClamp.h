// Bringing 64-bit results back into 32 bits: positions, ranges and sizes
// are 32-bit, while the sums and products that make them may leave that
// range and are computed in 64 bits.
#pragma once

namespace VexaUI {

// The nearest 32-bit value: INT_MAX above it, INT_MIN below it.
int ClampToInt(long long value);

}  // namespace VexaUI
