// Conversions between the client's two kinds of text: wide (UTF-16) for the
// UI, paths and the registry; narrow UTF-8 for the network and JSON. Plus
// small text helpers. Stateless, callable on any thread.
#pragma once

#include <string>
#include <vector>

// Each conversion reads its input up to the first zero character and gives
// "" when the platform reports no length. Invalid input is converted as the
// platform does.
std::wstring AnsiToWide(const std::string& text);  // system ANSI code page
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);

// Copy with the letters A to Z lower-cased; every other character kept.
std::wstring ToLowerString(const std::wstring& text);

// Cuts text at each occurrence of delimiter (never empty) into pieces.
// Two delimiters in a row give an empty piece, a leading delimiter an empty
// first piece; a trailing delimiter gives no empty last piece and "" gives
// no pieces.
void SplitString(const std::string& text, std::vector<std::string>& pieces, const std::string& delimiter);

// Seconds since 1970-01-01 UTC as decimal text.
std::string UnixTimeString();
