// Delegates and handler lists: duplicates, ordering, early stop, ownership
// of the copies, and a handler that adds to the list it is called from.
#include <gtest/gtest.h>

#include <string>

#include "ui/core/Delegate.h"

using namespace VexaUI;

namespace {

// Handlers append a letter to this shared string, so its contents show which of them ran and in
// what order. The string has to be cleared before each invoke whose letters are compared.
// Ownership is checked separately, through a delegate type that counts its living instances in
// g_live. The last test combines both and reaches its list through a global pointer, because a
// free handler has no other way to find it.
std::string g_calls;

bool Yes(void* p)
{
    g_calls += "Y";
    // The parameter may be null, as in the table test; otherwise it must point to an int.
    if (p != nullptr) ++*static_cast<int*>(p);
    return true;
}

bool No(void*)
{
    g_calls += "N";
    return false;
}

bool Other(void*)
{
    g_calls += "O";
    return true;
}

struct Handler {
    char tag;
    bool answer;
    bool OnEvent(void*)
    {
        g_calls += tag;
        return answer;
    }
    bool OnOther(void*)
    {
        // Logs the letter after the tag, so for tag 'a' OnEvent gives "a" and OnOther gives "b".
        g_calls += static_cast<char>(tag + 1);
        return answer;
    }
};

// A delegate that counts its live instances.
int g_live = 0;
class CCountingDelegate : public CDelegateBase {
public:
    // The base gets Yes only as an identity for comparing; Invoke is overridden and never calls
    // it. Two instances therefore differ by their object pointer alone.
    explicit CCountingDelegate(void* object) : CDelegateBase(object, &Yes) { ++g_live; }
    // Copies must count too, or their destructors would push g_live below the real number.
    CCountingDelegate(const CCountingDelegate& rhs) : CDelegateBase(rhs) { ++g_live; }
    ~CCountingDelegate() override { --g_live; }
    // Copying as the derived type keeps the list's own copies in the count.
    CDelegateBase* Copy() const override { return new CCountingDelegate(*this); }
    bool Invoke(void*) override { return true; }
};

}  // namespace

TEST(Delegate, ListsTable)
{
    Handler a{'a', true}, b{'b', true}, stop{'s', false};
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to this plain function pointer; the
        // handlers come in as arguments.
        void (*fill)(CDelegateList&, Handler&, Handler&, Handler&);
        bool expectedResult;
        const char* expectedCalls;
    };
    const Case cases[] = {
        {"empty list answers true", [](CDelegateList&, Handler&, Handler&, Handler&) {}, true, ""},
        {"same free function twice is one entry",
         [](CDelegateList& l, Handler&, Handler&, Handler&) {
             l += MakeStaticDelegate(&Yes);
             l += MakeStaticDelegate(&Yes);
             l += MakeStaticDelegate(&Other);
         },
         true, "YO"},
        {"second answers false: third not called",
         [](CDelegateList& l, Handler&, Handler&, Handler&) {
             l += MakeStaticDelegate(&Yes);
             l += MakeStaticDelegate(&No);
             l += MakeStaticDelegate(&Other);
         },
         false, "YN"},
        {"same member function on two objects: both kept",
         [](CDelegateList& l, Handler& a, Handler& b, Handler&) {
             l += MakeDelegate(&a, &Handler::OnEvent);
             l += MakeDelegate(&b, &Handler::OnEvent);
             // Equal to the first entry, so it is dropped: the calls read "ab", not "aba".
             l += MakeDelegate(&a, &Handler::OnEvent);
         },
         true, "ab"},
        {"two member functions of one object: both kept",
         [](CDelegateList& l, Handler& a, Handler&, Handler&) {
             l += MakeDelegate(&a, &Handler::OnEvent);
             l += MakeDelegate(&a, &Handler::OnOther);
             l += MakeDelegate(&a, &Handler::OnOther);
         },
         true, "ab"},
        {"member delegate answering false stops the walk",
         [](CDelegateList& l, Handler& a, Handler&, Handler& stop) {
             l += MakeDelegate(&a, &Handler::OnEvent);
             l += MakeDelegate(&stop, &Handler::OnEvent);
             l += MakeStaticDelegate(&Yes);
         },
         false, "as"},
    };
    for (const Case& c : cases) {
        CDelegateList list;
        c.fill(list, a, b, stop);
        g_calls.clear();
        EXPECT_EQ(list.Invoke(nullptr), c.expectedResult) << c.what;
        EXPECT_EQ(g_calls, c.expectedCalls) << c.what;
        // Works because every first handler in the table logs a letter, so an empty string means
        // an empty list.
        EXPECT_EQ(list.HasHandlers(), g_calls.size() > 0) << c.what;
    }
}

TEST(Delegate, EqualityParameterAndCopies)
{
    Handler h{'h', true};
    const CDelegate<Handler> m1(&h, &Handler::OnEvent);
    const CDelegate<Handler> m2(&h, &Handler::OnEvent);
    const CDelegate<Handler> m3(&h, &Handler::OnOther);
    EXPECT_TRUE(m1 == m2);
    EXPECT_FALSE(m1 == m3);
    EXPECT_EQ(m1.GetObject(), &h);
    EXPECT_TRUE(MakeStaticDelegate(&Yes) == MakeStaticDelegate(&Yes));
    EXPECT_FALSE(MakeStaticDelegate(&Yes) == MakeStaticDelegate(&No));
    EXPECT_EQ(MakeStaticDelegate(&Yes).GetObject(), nullptr);

    // The parameter reaches every handler.
    int hits = 0;
    {
        CDelegateList list;
        list += MakeStaticDelegate(&Yes);
        EXPECT_TRUE(list(&hits));
        // Each call raises hits by one through the pointer, giving 2.
        EXPECT_TRUE(list(&hits));
    }
    EXPECT_EQ(hits, 2);

    // The list owns copies: the caller's delegate outlives it, the copies die with it.
    g_live = 0;
    {
        CCountingDelegate mine(&h);
        {
            CDelegateList list;
            list += mine;
            list += mine;  // equal: not copied again
            // The temporary dies at the end of this statement, leaving only the list's copy of it.
            list += CCountingDelegate(&hits);
            // Three are alive: mine, the list's copy of it, and the copy of the temporary.
            EXPECT_EQ(g_live, 3);
        }
        EXPECT_EQ(g_live, 1);
    }
    EXPECT_EQ(g_live, 0);
}

namespace {

CDelegateList* g_growing = nullptr;
// Turned into a fake object pointer that is never dereferenced. Each value is new, so no added
// delegate equals an earlier one and gets dropped.
int g_added = 0;

bool AddsMore(void*)
{
    // Enough new handlers to move the list's storage several times.
    for (int i = 0; i < 100; ++i)
        g_growing->Add(CCountingDelegate(reinterpret_cast<void*>(static_cast<intptr_t>(++g_added))));
    g_calls += "A";
    return true;
}

}  // namespace

TEST(Delegate, HandlerAddingToItsOwnList)
{
    g_live = 0;
    {
        CDelegateList list;
        g_growing = &list;
        list += MakeStaticDelegate(&AddsMore);
        list += MakeStaticDelegate(&Other);
        g_calls.clear();
        EXPECT_TRUE(list.Invoke(nullptr));
        // The walk covered the handlers present when it started.
        EXPECT_EQ(g_calls, "AO");
        // AddsMore ran once and its temporaries are gone, so just the 100 copies in the list
        // remain.
        EXPECT_EQ(g_live, 100);
        g_calls.clear();
        EXPECT_TRUE(list.Invoke(nullptr));
        // The 100 delegates added earlier are now part of the walk, but their Invoke logs nothing,
        // so the letters stay the same.
        EXPECT_EQ(g_calls, "AO");
        EXPECT_EQ(g_live, 200);
    }
    // The list went out of scope above, so the pointer must not keep its address.
    g_growing = nullptr;
    EXPECT_EQ(g_live, 0);
}
