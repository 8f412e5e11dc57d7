// CUIPtrArray and CUIStringMap, plus the geometry helpers.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "ui/core/UIGeometry.h"
#include "ui/core/UIPtrArray.h"
#include "ui/core/UIStringMap.h"

using namespace VexaUI;

namespace {

int g_items[64];

void* Item(int i)
{
    return &g_items[i];
}

// The array's items as indexes into g_items (-1 for null).
std::vector<int> Items(const CUIPtrArray& a)
{
    std::vector<int> out;
    for (int i = 0; i < a.GetSize(); ++i)
        out.push_back(a.GetAt(i) == nullptr ? -1 : static_cast<int>(static_cast<int*>(a.GetAt(i)) - g_items));
    return out;
}

// The map's keys in enumeration order.
std::vector<std::wstring> Keys(const CUIStringMap& m)
{
    std::vector<std::wstring> out;
    for (int i = 0; m.GetAt(i) != nullptr; ++i) out.push_back(m.GetAt(i));
    return out;
}

}  // namespace

TEST(UIPtrArray, EditsTable)
{
    struct Case {
        const char* what;
        std::vector<int> start;
        bool (*edit)(CUIPtrArray&);
        bool result;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"InsertAt count appends", {0, 1}, [](CUIPtrArray& a) { return a.InsertAt(2, Item(9)); }, true, {0, 1, 9}},
        {"InsertAt count+1 fails", {0, 1}, [](CUIPtrArray& a) { return a.InsertAt(3, Item(9)); }, false, {0, 1}},
        {"InsertAt -1 fails", {0, 1}, [](CUIPtrArray& a) { return a.InsertAt(-1, Item(9)); }, false, {0, 1}},
        {"InsertAt 0 shifts up", {0, 1}, [](CUIPtrArray& a) { return a.InsertAt(0, Item(9)); }, true, {9, 0, 1}},
        {"InsertAt into a full run of 11",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         [](CUIPtrArray& a) { return a.InsertAt(5, Item(20)); },
         true,
         {0, 1, 2, 3, 4, 20, 5, 6, 7, 8, 9}},
        {"Remove a middle run", {0, 1, 2, 3, 4}, [](CUIPtrArray& a) { return a.Remove(1, 2); }, true, {0, 3, 4}},
        {"Remove everything", {0, 1, 2}, [](CUIPtrArray& a) { return a.Remove(0, 3); }, true, {}},
        {"Remove past the end fails", {0, 1, 2}, [](CUIPtrArray& a) { return a.Remove(2, 2); }, false, {0, 1, 2}},
        {"Remove 0 items fails", {0, 1, 2}, [](CUIPtrArray& a) { return a.Remove(1, 0); }, false, {0, 1, 2}},
        {"Remove at -1 fails", {0, 1, 2}, [](CUIPtrArray& a) { return a.Remove(-1, 1); }, false, {0, 1, 2}},
        {"Resize gives nulls",
         {0, 1},
         [](CUIPtrArray& a) {
             a.Resize(3);
             return true;
         },
         true,
         {-1, -1, -1}},
        {"Empty",
         {0, 1},
         [](CUIPtrArray& a) {
             a.Empty();
             return a.IsEmpty();
         },
         true,
         {}},
    };
    for (const Case& c : cases) {
        CUIPtrArray a;
        for (int i : c.start) ASSERT_TRUE(a.Add(Item(i)));
        EXPECT_EQ(c.edit(a), c.result) << c.what;
        EXPECT_EQ(Items(a), c.expected) << c.what;
    }
}

TEST(UIPtrArray, GrowthLookupAndCopies)
{
    // Growth past several reallocations, from empty and from a preset capacity.
    for (int initial : {0, 5}) {
        CUIPtrArray a(initial);
        for (int i = 0; i < 50; ++i) ASSERT_TRUE(a.Add(Item(i)));
        ASSERT_EQ(a.GetSize(), 50);
        for (int i = 0; i < 50; ++i) EXPECT_EQ(a[i], Item(i));
        EXPECT_EQ(a.Find(Item(49)), 49);
        EXPECT_EQ(a.GetAt(50), nullptr);
        EXPECT_EQ(a.GetAt(-1), nullptr);
    }

    // The capacity grows to twice its size (11 from none) as soon as the
    // count reaches it; removing never gives storage back. Read through the
    // fixed field order: data, count, capacity.
    struct Fields {
        void** data;
        int count;
        int capacity;
    };
    static_assert(sizeof(Fields) == sizeof(CUIPtrArray), "data, count, capacity");
    auto capacity = [](const CUIPtrArray& a) {
        Fields f;
        memcpy(&f, &a, sizeof(f));
        return f.capacity;
    };
    struct GrowthCase {
        int initial;
        int adds;
        int capacity;
    };
    const GrowthCase growth[] = {
        {0, 0, 0},   {0, 1, 11}, {0, 10, 11}, {0, 11, 22}, {0, 12, 22}, {0, 22, 44},
        {0, 44, 88}, {5, 0, 5},  {5, 4, 5},   {5, 5, 10},  {5, 10, 20},
    };
    for (const GrowthCase& g : growth) {
        CUIPtrArray a(g.initial);
        for (int i = 0; i < g.adds; ++i) a.Add(Item(i % 64));
        EXPECT_EQ(capacity(a), g.capacity) << g.initial << " + " << g.adds;
        if (g.adds > 0) {
            a.Remove(0, a.GetSize());
            EXPECT_EQ(capacity(a), g.capacity) << "after removing all";
        }
    }
    CUIPtrArray inserted;
    for (int i = 0; i < 10; ++i) inserted.Add(Item(i));
    inserted.InsertAt(0, Item(10));  // the eleventh item grows it like Add
    EXPECT_EQ(capacity(inserted), 22);

    CUIPtrArray nulls;
    nulls.Resize(3);
    EXPECT_EQ(capacity(nulls), 3);
    EXPECT_EQ(nulls.GetAt(3), nullptr);
    EXPECT_EQ(nulls.Find(nullptr), 0);
    EXPECT_EQ(nulls.Find(Item(0)), -1);

    // Copies own their storage: changing one leaves the other alone.
    CUIPtrArray source;
    source.Add(Item(1));
    source.Add(Item(2));
    CUIPtrArray copied(source);
    CUIPtrArray assigned;
    assigned.Add(Item(7));
    assigned = source;
    source.Remove(0);
    source.Add(Item(3));
    copied.Add(Item(4));
    assigned = assigned;
    EXPECT_EQ(Items(source), (std::vector<int>{2, 3}));
    EXPECT_EQ(Items(copied), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(Items(assigned), (std::vector<int>{1, 2}));
}

TEST(UIStringMap, LookupsAndChains)
{
    int a = 1, b = 2, c = 3;
    CUIStringMap m(0);  // becomes 16 buckets
    EXPECT_EQ(m.GetBucketCount(), 16);
    // With 16 buckets the one-letter keys "a" (97) and "q" (113) share
    // bucket 1, "b" (98) has bucket 2; enumeration runs from the last bucket.
    EXPECT_TRUE(m.Insert(L"a", &a));
    EXPECT_TRUE(m.Insert(L"q", &b));
    EXPECT_TRUE(m.Insert(L"b", &c));
    EXPECT_EQ(Keys(m), (std::vector<std::wstring>{L"b", L"q", L"a"}));
    EXPECT_EQ(m.Find(L"a", false), &a);  // no reordering
    EXPECT_EQ(Keys(m), (std::vector<std::wstring>{L"b", L"q", L"a"}));
    EXPECT_EQ(m.Find(L"a"), &a);  // moved to the head of its chain
    EXPECT_EQ(Keys(m), (std::vector<std::wstring>{L"b", L"a", L"q"}));
    EXPECT_EQ(m.GetAt(3), nullptr);

    EXPECT_FALSE(m.Insert(L"q", &c));  // present: kept, and moved to the front
    EXPECT_EQ(m.Find(L"q", false), &b);
    EXPECT_EQ(Keys(m), (std::vector<std::wstring>{L"b", L"q", L"a"}));
    EXPECT_EQ(m.Set(L"q", &c), &b);
    EXPECT_EQ(m.Set(L"new", &a), nullptr);
    EXPECT_EQ(m.Find(L"new"), &a);
    EXPECT_EQ(m.Find(L"Q"), nullptr);  // case matters
    EXPECT_TRUE(m.Insert(L"Q", &a));
    EXPECT_EQ(m.GetSize(), 5);

    EXPECT_TRUE(m.Remove(L"q"));
    EXPECT_FALSE(m.Remove(L"q"));
    EXPECT_EQ(m.Find(L"a"), &a);
    EXPECT_EQ(m.GetSize(), 4);

    // A key stored with a null value is still present.
    EXPECT_TRUE(m.Insert(L"nothing", nullptr));
    EXPECT_FALSE(m.Insert(L"nothing", &a));
    EXPECT_EQ(m.Find(L"nothing"), nullptr);

    m.RemoveAll();
    EXPECT_EQ(m.GetSize(), 0);
    EXPECT_EQ(m.GetBucketCount(), 16);
    EXPECT_EQ(m.GetAt(0), nullptr);

    // Hash from the last character to the first, h = h * 33 + c, wrapping
    // at 32 bits; enumeration runs from the last bucket. With 17 buckets:
    // "ab" 16, "control_name_long" 14 (8 without wrapping), "button_close_x"
    // 4 (15 without wrapping), "ba" 1; hashing from the first character
    // instead would swap "ab" and "ba".
    CUIStringMap hashed(17);
    for (const wchar_t* key : {L"ba", L"button_close_x", L"ab", L"control_name_long"})
        ASSERT_TRUE(hashed.Insert(key, &a));
    EXPECT_EQ(Keys(hashed), (std::vector<std::wstring>{L"ab", L"control_name_long", L"button_close_x", L"ba"}));

    m.Resize(0);
    EXPECT_EQ(m.Set(L"k", &a), &a);
    EXPECT_FALSE(m.Insert(L"k", &a));
    EXPECT_EQ(m.Find(L"k"), nullptr);
    EXPECT_FALSE(m.Remove(L"k"));
    EXPECT_EQ(m.GetSize(), 0);
}

TEST(UIStringMap, ManyKeys)
{
    CUIStringMap m(83);
    std::vector<std::wstring> keys;
    for (int i = 0; i < 2000; ++i) keys.push_back(L"control_" + std::to_wstring(i) + (i % 2 ? L"_Odd" : L""));
    for (size_t i = 0; i < keys.size(); ++i) ASSERT_TRUE(m.Insert(keys[i].c_str(), &g_items[i % 64]));
    for (size_t i = 0; i < keys.size(); i += 2) ASSERT_TRUE(m.Remove(keys[i].c_str()));
    EXPECT_EQ(m.GetSize(), 1000);
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(m.Find(keys[i].c_str()), i % 2 ? &g_items[i % 64] : nullptr) << keys[i];
    EXPECT_EQ(Keys(m).size(), 1000u);
}

TEST(UIGeometry, RectSizeAndResourceName)
{
    CUIRect r(10, 20, 30, 60);
    r.Join(CUIRect(5, 25, 20, 80));
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 80);
    r.ResetOffset();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 25);
    EXPECT_EQ(r.bottom, 60);
    r.Offset(-5, 7);
    EXPECT_EQ(r.left, -5);
    EXPECT_EQ(r.bottom, 67);
    const CUIRect zero;
    EXPECT_EQ(zero.right, 0);

    const CUISize size(3, -4);
    EXPECT_EQ(size.cx, 3);
    EXPECT_EQ(size.cy, -4);

    const CUIResourceName id(static_cast<WORD>(101));
    EXPECT_TRUE(id.IsId());
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(static_cast<const wchar_t*>(id)), 101u);
    const wchar_t* text = L"main.xml";
    const CUIResourceName name(text);
    EXPECT_FALSE(name.IsId());
    EXPECT_EQ(static_cast<const wchar_t*>(name), text);
}
