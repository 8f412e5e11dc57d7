// Standard base64 (alphabet A-Z a-z 0-9 + /, "=" padding, no line breaks).
// Byte-level only: no Windows headers, so it also builds natively for the
// sanitizer and fuzzer runs.
#pragma once

#include <cstddef>
#include <string>

// Encodes count bytes (taken as unsigned). A last group of one byte ends in
// "==", of two bytes in "=".
std::string Base64Encode(const unsigned char* data, size_t count);
std::string Base64Encode(const std::string& bytes);

// Decodes the zero-terminated text into buffer and returns the number of
// bytes written; the buffer is not zero-terminated. The buffer must hold at
// least strlen(text) bytes, which is enough for any input: the decoder never
// writes more bytes than the text has characters and never reads past its
// terminator.
//
// Lenient, as the service's texts need: a character outside the alphabet
// (line breaks and "=" in the first two places included) counts as the
// value 63; "=" in the third or fourth place of a group ends the data. A last
// group of two or three characters gives one or two bytes, of one character
// none.
int Base64Decode(const char* text, unsigned char* buffer);

// Same rules, for callers that hold the text in a string; decoding stops at
// the first zero byte. Returns the decoded bytes.
std::string Base64Decode(const std::string& text);
