#include "common/containers/ThreadSpares.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Counts the objects alive, so that what a thread keeps can be seen freed.
struct TCounted {
    static inline int Alive = 0;
    std::vector<int> Grown;
    TCounted() { ++Alive; }
    ~TCounted() { --Alive; }
};

struct TTagLoans {};
struct TTagBounded {};
struct TTagAll {};
struct TTagThreads {};

TEST(ThreadSpares, ALoanFindsWhatTheLastOneLeftAndANestedLoanGetsItsOwn)
{
    using TSpares = TThreadSpares<TCounted, 1, TTagLoans>;
    TCounted* first = nullptr;
    {
        const TSpares::TLoan loan;
        loan->Grown.reserve(100);
        first = &*loan;
        const TSpares::TLoan nested;
        EXPECT_NE(&*nested, first);
    }
    const TSpares::TLoan again;
    // One of the two is kept; whichever it is, it is found again.
    EXPECT_TRUE(&*again == first || again->Grown.capacity() == 0);
    EXPECT_EQ(TSpares::TakeKept(), nullptr);
}

TEST(ThreadSpares, KeepsNoMoreThanItsBoundAndFreesTheRest)
{
    using TSpares = TThreadSpares<TCounted, 2, TTagBounded>;
    const int before = TCounted::Alive;
    std::vector<TCounted*> taken{TSpares::Take(), TSpares::Take(), TSpares::Take()};
    EXPECT_EQ(TCounted::Alive, before + 3);
    EXPECT_TRUE(TSpares::Keep(taken[0]));
    EXPECT_TRUE(TSpares::Keep(taken[1]));
    EXPECT_FALSE(TSpares::Keep(taken[2]));   // still the caller's
    TSpares::Give(taken[2]);                 // freed
    EXPECT_EQ(TCounted::Alive, before + 2);
    // Last kept, first taken.
    EXPECT_EQ(TSpares::TakeKept(), taken[1]);
    EXPECT_EQ(TSpares::TakeKept(), taken[0]);
    EXPECT_EQ(TSpares::TakeKept(), nullptr);
    TSpares::Give(taken[0]);
    TSpares::Give(taken[1]);
}

TEST(ThreadSpares, UnboundedKeepsEveryObjectGivenBack)
{
    using TSpares = TThreadSpares<TCounted, kKeepAll, TTagAll>;
    std::vector<TCounted*> taken;
    for (int i = 0; i < 100; ++i)
        taken.push_back(TSpares::Take());
    for (TCounted* object : taken)
        EXPECT_TRUE(TSpares::Keep(object));
    for (int i = 0; i < 100; ++i)
        EXPECT_NE(TSpares::TakeKept(), nullptr);
    EXPECT_EQ(TSpares::TakeKept(), nullptr);
    for (TCounted* object : taken)
        TSpares::Give(object);
}

TEST(ThreadSpares, EachThreadKeepsItsOwnAndFreesThemWhenItEnds)
{
    using TSpares = TThreadSpares<TCounted, 4, TTagThreads>;
    const int before = TCounted::Alive;
    TCounted* mine = TSpares::Take();
    TSpares::Give(mine);
    TCounted* other = nullptr;
    std::thread worker([&] {
        // This thread's shelf is empty: it does not see the main thread's object.
        EXPECT_EQ(TSpares::TakeKept(), nullptr);
        other = TSpares::Take();
        TSpares::Give(other);
        EXPECT_EQ(TCounted::Alive, before + 2);
    });
    worker.join();
    EXPECT_NE(other, mine);
    EXPECT_EQ(TCounted::Alive, before + 1);   // the worker's went with it
    EXPECT_EQ(TSpares::TakeKept(), mine);
    delete mine;
}

} // namespace
