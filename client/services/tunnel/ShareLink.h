// Taking apart the share links that the service hands out for a line:
// trojan links carry their fields in the link itself, vmess links carry a
// base64-encoded JSON object. Nothing is percent-decoded. No <windows.h>:
// this file also builds natively for the sanitizer and fuzzer builds.
#pragma once

#include <json/json.h>

#include <string>

// Reads a decimal number the way atoi does: optional white space, an
// optional sign, then digits; 0 when no digit comes first. Numbers beyond
// the 32-bit range are clamped to it instead of being undefined.
int LeadingInt(const std::string& text);

// scheme://password@host:port?security=..&type=..[&headerType=..]&(host=|sni=)..#remark
// Returns true when the password, host, security and type are non-empty,
// the port's leading number is non-zero and headerType / host / sni are
// non-empty when present. A link missing "://", "@", the port's ":", "?",
// "security=" or "type=" is refused. Outputs are written step by step;
// absent optional parameters leave their outputs as passed.
bool ParseTrojanLink(std::string link, std::string& scheme, std::string& password, std::string& host, int& port,
                     std::string& security, std::string& type, std::string& headerType, std::string& serverName);

// scheme://base64(JSON). Returns true when the decoded bytes parse as JSON
// (any value, comments allowed, trailing text ignored); the value is then
// in object. Never throws.
bool ParseVmessLink(std::string link, std::string& scheme, Json::Value& object);
