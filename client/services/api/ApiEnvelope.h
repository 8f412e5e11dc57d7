// Reading the service's reply envelope {"Ret", "Message", "Data"} and the
// JSON texts inside it, free of the platform so that it also builds natively
// for the sanitizer and fuzz runs. A reply comes from the network: nothing
// in it is trusted to be UTF-8, one JSON value, of sane depth or size.
#pragma once

#include <json/json.h>

#include <cstddef>
#include <string>

// Longest "Message" a user is shown, in code points: with the longest
// prefix it still fits the client's message box. A longer one is cut and
// ends in "…".
constexpr size_t kMaxServiceMessageChars = 60;

enum class EnvelopeRead {
    kOk,       // "Ret" 200: data holds the payload
    kRefused,  // any other "Ret": message says why
    kBroken,   // not an envelope: nothing was read
};

struct Envelope {
    int code = 0;
    std::string message;  // "Message" as text (UTF-8), control characters but
                          // line feeds dropped, shortened
    std::string data;     // on kOk: "Data" decrypted, else its JSON text
};

// True when text is well-formed UTF-8 (no over-long forms, surrogates or
// code points above U+10FFFF).
bool IsValidUtf8(const std::string& text);

// Parses text (comments allowed) as exactly one JSON value with nothing but
// white space after it; false for anything else, including text that is not
// UTF-8, holds a NUL byte, nests deeper than the reader's limit, or whose
// escapes decode to a NUL or to what UTF-8 cannot hold (a lone surrogate).
// Never throws.
bool ParseJsonText(const std::string& text, Json::Value& value);

// utf8 cut after maxChars code points, "…" appended when it was cut. The
// text must be valid UTF-8.
std::string ShortenUtf8(const std::string& utf8, size_t maxChars);

// Reads a non-empty reply. kBroken for a reply that is not one JSON value,
// whose root is neither an object nor null, or whose "Ret" is a text or a
// number outside 32 bits; otherwise code and message are set (a "Ret" that
// is missing, an array or an object reads as 0), and on kOk data holds the
// decrypted "Data", or its styled JSON text when it does not decrypt.
// Never throws.
EnvelopeRead ReadEnvelope(const std::string& reply, Envelope& out);
