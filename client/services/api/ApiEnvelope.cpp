#include "client/services/api/ApiEnvelope.h"

#include <exception>
#include <memory>

#include "client/services/api/JsonConvert.h"
#include "client/services/api/PayloadCipher.h"

bool IsValidUtf8(const std::string& text)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra = 0;
        unsigned long cp = 0;
        unsigned long min = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            return false;  // a stray continuation byte, C0/C1 or F5..FF
        }
        if (n - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

namespace {

bool CleanText(const std::string& text)
{
    return IsValidUtf8(text) && text.find('\0') == std::string::npos;
}

// Escapes ("\udc00", "\u0000") decode to bytes the raw text never held:
// every text and member name of the value must be clean UTF-8 too. The
// reader's own nesting limit bounds the recursion.
bool CleanTexts(const Json::Value& value)
{
    if (value.isString()) {
        const char* begin = nullptr;
        const char* end = nullptr;
        return !value.getString(&begin, &end) || CleanText(std::string(begin, end));
    }
    if (value.isArray()) {
        for (const Json::Value& element : value)
            if (!CleanTexts(element)) return false;
        return true;
    }
    if (value.isObject()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!CleanText(it.name()) || !CleanTexts(*it)) return false;
        }
    }
    return true;
}

// A message box shows control characters as boxes; line feeds stay.
std::string WithoutControls(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\n') || u == 0x7F) continue;
        out.push_back(c);
    }
    return out;
}

}  // namespace

bool ParseJsonText(const std::string& text, Json::Value& value)
{
    value = Json::Value();
    // A raw NUL is never part of JSON text, and the reader would take it for
    // the end of the text (zero padding left by a wrong decryption).
    if (!IsValidUtf8(text) || text.find('\0') != std::string::npos) return false;
    try {
        Json::CharReaderBuilder builder;
        builder["allowComments"] = true;
        // Bytes after the value mean the text was cut or padded wrongly; the
        // value read before them cannot be trusted either.
        builder["failIfExtra"] = true;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        const char* begin = text.data();
        if (!reader->parse(begin, begin + text.size(), &value, nullptr) || !CleanTexts(value)) {
            value = Json::Value();
            return false;
        }
        return true;
    } catch (const std::exception&) {
        // Nesting beyond the reader's stack limit.
        value = Json::Value();
        return false;
    }
}

std::string ShortenUtf8(const std::string& utf8, size_t maxChars)
{
    size_t chars = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;  // inside a code point
        if (chars == maxChars) return utf8.substr(0, i) + "\xE2\x80\xA6";
        ++chars;
    }
    return utf8;
}

EnvelopeRead ReadEnvelope(const std::string& reply, Envelope& out)
{
    try {
        Json::Value root;
        if (!ParseJsonText(reply, root)) return EnvelopeRead::kBroken;
        if (!root.isObject() && !root.isNull()) return EnvelopeRead::kBroken;
        const Json::Value& ret = root["Ret"];
        // A "Ret" sent as text (for example "200") is a broken envelope, not a
        // refusal with status 0; an array or object still reads as 0.
        if (ret.isString()) return EnvelopeRead::kBroken;
        const int code = JsonToInt(ret);  // throws when out of the 32-bit range
        out.code = code;
        out.message = ShortenUtf8(WithoutControls(JsonToString(root["Message"])), kMaxServiceMessageChars);
        if (code != 200) return EnvelopeRead::kRefused;
        const Json::Value& payload = root["Data"];
        out.data = AesDecryptBase64(JsonToString(payload));
        if (out.data.empty()) out.data = Json::StyledWriter().write(payload);
        return EnvelopeRead::kOk;
    } catch (...) {
        return EnvelopeRead::kBroken;
    }
}
