// Lenient reading of JSON values, as the client reads the service's replies.
// jsoncpp's own conversions throw on strings, arrays and objects; these give
// the empty value instead, and stay strict where the client relies on an
// exception: an integer outside the 32-bit signed range raises
// Json::LogicError (so does asCString on a non-text, and a member look-up on a
// value that is neither an object nor null, which jsoncpp does itself).
#pragma once

#include <json/json.h>

#include <string>

// Text as is; a number or bool as its text form; null, array, object: "".
std::string JsonToString(const Json::Value& value);

// A number (truncated) or bool (1/0); null, text, array, object: 0.
// Throws Json::LogicError for a number outside the 32-bit signed range.
int JsonToInt(const Json::Value& value);

// A bool, or a number compared with 0; null, text, array, object: false.
bool JsonToBool(const Json::Value& value);
