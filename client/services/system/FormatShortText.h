// Bounded formatting into a 64-byte buffer, for short identifier texts.
#pragma once

#include <cstddef>

constexpr size_t kShortTextSize = 64;

// Formats into buffer (kShortTextSize bytes) keeping at most count characters
// and always a terminator. Returns the characters written, or -1 when the
// text was cut (buffer then holds the cut text).
int FormatShortText(char* buffer, size_t count, const char* format, ...) __attribute__((format(gnu_printf, 3, 4)));
