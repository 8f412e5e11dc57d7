// The poisoning itself: what a scope frees, through operator delete or the
// framework's containers, can no longer be read, so a test that survives a
// receiver proves that nothing read freed memory; what the containers keep
// survives their storage moving.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "FreedMemoryPoison.h"
#include "ui/core/Control.h"
#include "ui/core/UIPtrArray.h"
#include "ui/core/UIString.h"

using namespace VexaUI;

namespace {

// Text longer than a string keeps inline.
std::wstring LongText(wchar_t fill, size_t length)
{
    return std::wstring(length, fill);
}

}  // namespace

TEST(FreedMemoryPoison, WhatAScopeFreesCannotBeRead)
{
    struct TCase {
        const char* what;
        // Makes the block outside the scope, frees it inside, and answers
        // an address that lay in it.
        std::function<const void*(std::function<void()>&)> setUp;
    };
    const TCase cases[] = {
        {"a control deleted: its fields, a count among them",
         [](std::function<void()>& free) -> const void* {
             auto* control = new CControlUI;
             control->SetName(L"gone");
             free = [control] { control->Destroy(); };
             return control;
         }},
        {"a pointer array emptied",
         [](std::function<void()>& free) -> const void* {
             auto* array = new CUIPtrArray;
             array->Add(array);
             free = [array] { array->Empty(); };
             return array->GetData();
         }},
        {"a pointer array's slots moved by its growth",
         [](std::function<void()>& free) -> const void* {
             auto* array = new CUIPtrArray;
             for (int i = 0; i < 5; ++i) array->Add(array);
             free = [array] {
                 for (int i = 0; i < 20; ++i) array->Add(array);
             };
             return array->GetData();
         }},
        {"a pointer array destroyed",
         [](std::function<void()>& free) -> const void* {
             auto* array = new CUIPtrArray;
             array->Add(array);
             free = [array] { delete array; };
             return array->GetData();
         }},
        {"a long string emptied",
         [](std::function<void()>& free) -> const void* {
             auto* text = new CUIString(LongText(L'a', 200).c_str());
             free = [text] { text->Empty(); };
             return text->GetData();
         }},
        {"a long string made short",
         [](std::function<void()>& free) -> const void* {
             auto* text = new CUIString(LongText(L'a', 200).c_str());
             free = [text] { *text = L"short"; };
             return text->GetData();
         }},
        {"a long string's text moved by an append",
         [](std::function<void()>& free) -> const void* {
             auto* text = new CUIString(LongText(L'a', 200).c_str());
             free = [text] { *text += LongText(L'b', 5000).c_str(); };
             return text->GetData();
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::function<void()> free;
        const void* address = c.setUp(free);
        ASSERT_TRUE(poisontest::TFreedMemoryPoison::Readable(address));
        poisontest::TFreedMemoryPoison poison;
        free();
        EXPECT_FALSE(poisontest::TFreedMemoryPoison::Readable(address));
        EXPECT_LT(0, poisontest::TFreedMemoryPoison::Poisoned());
    }
}

// The containers keep their items and text across every move of their
// storage while freed blocks are poisoned, and outside the scope.
TEST(FreedMemoryPoison, ContainersKeepTheirContentsAsTheirStorageMoves)
{
    for (const bool poisoned : {false, true}) {
        SCOPED_TRACE(poisoned ? "poisoned" : "plain");
        poisontest::TFreedMemoryPoison* poison = poisoned ? new poisontest::TFreedMemoryPoison : nullptr;
        CUIPtrArray array;
        for (int i = 0; i < 100; ++i) ASSERT_TRUE(array.Add(reinterpret_cast<void*>(intptr_t(i + 1))));
        ASSERT_TRUE(array.InsertAt(0, nullptr));
        ASSERT_EQ(101, array.GetSize());
        for (int i = 0; i < 100; ++i) EXPECT_EQ(reinterpret_cast<void*>(intptr_t(i + 1)), array[i + 1]);
        array.Resize(3);
        EXPECT_EQ(3, array.GetSize());
        EXPECT_EQ(nullptr, array[2]);

        CUIString text(L"short");
        std::wstring expected = L"short";
        for (int i = 0; i < 6; ++i) {
            const std::wstring more = LongText(wchar_t(L'a' + i), size_t(30) << i);
            text += more.c_str();
            expected += more;
        }
        EXPECT_EQ(expected, text.GetData());
        text = LongText(L'z', 70).c_str();
        EXPECT_EQ(LongText(L'z', 70), text.GetData());
        text = LongText(L'y', 3000).c_str();
        EXPECT_EQ(LongText(L'y', 3000), text.GetData());
        delete poison;
    }
}
