/*
 * Compares in 64 bits before narrowing, so the cast loses no bits.
 */
#include "ui/core/IntegerClamp.h"

#include <climits>

namespace VexaUI {

int ClampToInt(long long value)
{
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

}  // namespace VexaUI
