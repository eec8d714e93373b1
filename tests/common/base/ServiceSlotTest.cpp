/*
 * Pins the slots that hold a replaceable service or hook: what Get returns before, during and
 * after a replacement, and who keeps the old object alive. TGreeter tells instances apart by its
 * id, and TPeeker calls back into the slot while it is being destroyed. The last service test runs
 * readers against writers.
 */
#include "common/base/ServiceSlot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

struct IGreeter {
    virtual ~IGreeter() = default;
    virtual int Id() const = 0;
};

struct TGreeter : IGreeter {
    explicit TGreeter(int id) : m_id(id) {}
    int Id() const override { return m_id; }
    int m_id;
};

TEST(ServiceSlot, InstalledServiceWinsOverFallbackUntilNullIsSet)
{
    TServiceSlot<IGreeter> bare;
    EXPECT_EQ(bare.Get(), nullptr);

    TServiceSlot<IGreeter> slot(std::make_shared<TGreeter>(0));
    EXPECT_EQ(slot.Get()->Id(), 0);
    slot.Set(std::make_shared<TGreeter>(1));
    EXPECT_EQ(slot.Get()->Id(), 1);
    // Null does not empty a slot made with a fallback; it brings the fallback back.
    slot.Set(nullptr);
    EXPECT_EQ(slot.Get()->Id(), 0);
}

TEST(ServiceSlot, ReplacedServiceLivesWhileACallerHoldsIt)
{
    TServiceSlot<IGreeter> slot;
    slot.Set(std::make_shared<TGreeter>(1));
    std::shared_ptr<IGreeter> held = slot.Get();
    std::weak_ptr<IGreeter> watch = held;

    slot.Set(std::make_shared<TGreeter>(2));
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(held->Id(), 1);
    EXPECT_EQ(slot.Get()->Id(), 2);

    // The slot dropped its share at the second Set, so this was the last owner.
    held.reset();
    EXPECT_TRUE(watch.expired());
}

// The last owner of a replaced service may look at the slot from its
// destructor; releasing it under the slot's lock would deadlock there.
struct TPeeker : IGreeter {
    TPeeker(TServiceSlot<IGreeter>& slot, std::shared_ptr<IGreeter>& seen) : m_slot(slot), m_seen(seen) {}
    // Runs inside the Set that replaces this object, so the slot must still exist and already hold
    // the successor.
    ~TPeeker() override { m_seen = m_slot.Get(); }
    int Id() const override { return -1; }
    TServiceSlot<IGreeter>& m_slot;
    std::shared_ptr<IGreeter>& m_seen;
};

TEST(ServiceSlot, ReplacedServiceIsReleasedOutsideTheLock)
{
    std::shared_ptr<IGreeter> seen;
    TServiceSlot<IGreeter> slot;
    slot.Set(std::make_shared<TPeeker>(slot, seen));
    // The slot held the only reference to the peeker, so this call destroys it. Seeing 7 proves
    // that the new service was in place before the old one was released.
    slot.Set(std::make_shared<TGreeter>(7));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->Id(), 7);
}

TEST(ServiceSlot, ConcurrentSetAndGetSeeWholeServices)
{
    TServiceSlot<IGreeter> slot(std::make_shared<TGreeter>(0));
    std::atomic<bool> bad{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&slot, &bad, t] {
            for (int i = 0; i < 2000; ++i) {
                if (t % 2 == 0) {
                    // Threads 0 and 2 write, 1 and 3 read. Every third write sets null, which
                    // uncovers the fallback, so a reader must never get null; no id written here
                    // is negative.
                    slot.Set(i % 3 == 0 ? nullptr : std::make_shared<TGreeter>(t * 10000 + i));
                } else {
                    const std::shared_ptr<IGreeter> service = slot.Get();
                    if (!service || service->Id() < 0)
                        bad = true;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(bad);
}

TEST(FunctionSlot, EmptyFunctionUninstallsTheHook)
{
    TFunctionSlot<std::function<int(int)>> slot;
    EXPECT_FALSE(slot.Get());
    slot.Set([](int x) { return x + 1; });
    ASSERT_TRUE(slot.Get());
    EXPECT_EQ(slot.Get()(1), 2);
    slot.Set({});
    EXPECT_FALSE(slot.Get());
}

} // namespace
