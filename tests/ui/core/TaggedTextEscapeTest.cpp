// The escapes of tagged text, on texts held in allocations of their exact
// size: natively under AddressSanitizer a read past the terminator fails.
#include "ui/core/TaggedTextEscape.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>

using namespace VexaUI;

namespace {

// A copy of text in a heap block that ends at its terminator.
std::unique_ptr<wchar_t[]> Exact(const wchar_t* text)
{
    const size_t n = wcslen(text) + 1;
    std::unique_ptr<wchar_t[]> copy(new wchar_t[n]);
    wmemcpy(copy.get(), text, n);
    return copy;
}

TEST(TaggedTextEscape, EscapesAndTextsEndingInABracket)
{
    struct Row {
        const wchar_t* text;
        wchar_t drawn;
    };
    const Row rows[] = {
        {L"<{>", L'{'},
        {L"<}>", L'}'},
        {L"{<}", L'<'},
        {L"{>}", L'>'},
        {L"<{>tail", L'{'},
        {L"<{}", 0},
        {L"{<>", 0},
        {L"<<>", 0},
        {L"<b>", 0},
        {L"{x}", 0},
        // Ending in an opening bracket, or one character after it.
        {L"<", 0},
        {L"{", 0},
        {L"<{", 0},
        {L"{>", 0},
        {L"<}", 0},
        {L"", 0},
    };
    for (const Row& row : rows) {
        const auto text = Exact(row.text);
        EXPECT_EQ(row.drawn, TaggedTextEscapeAt(text.get())) << static_cast<int>(wcslen(row.text));
    }
}

}  // namespace
