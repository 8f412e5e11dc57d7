#include "client/services/system/FormatShortText.h"

#include <cstdarg>
#include <cstdio>

int FormatShortText(char* buffer, size_t count, const char* format, ...)
{
    if (!buffer || !format) return -1;
    // Never more than the buffer holds, whatever count the caller gives.
    const size_t limit = (count < kShortTextSize - 1 ? count : kShortTextSize - 1) + 1;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, limit, format, args);
    va_end(args);
    if (n < 0) {
        buffer[0] = '\0';
        return -1;
    }
    return static_cast<size_t>(n) < limit ? n : -1;
}
