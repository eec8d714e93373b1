#include "common/system/OnDemandLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <zlib.h>

namespace {

// zlib is linked by this test anyway: a library known to be there.
const char* const kZlib = "libz.so.1";

std::atomic<int> gResolved{0};
std::atomic<int> gSetUps{0};
decltype(&::zlibVersion) gZlibVersion = nullptr;

const char* ResolveZlib(void* handle)
{
    ++gResolved;
    return ResolveOnDemandEntry(handle, "zlibVersion", gZlibVersion);
}

const char* ResolveMissingEntry(void* handle)
{
    ++gResolved;
    void* entry = nullptr;
    if (const char* missing = ResolveOnDemandEntry(handle, "zlibVersion", entry))
        return missing;
    return ResolveOnDemandEntry(handle, "hx_no_such_function", entry);
}

const char* CountSetUp(void* /*handle*/)
{
    ++gSetUps;
    return nullptr;
}

// A set-up that resolves one more entry point and finds it missing.
const char* SetUpMissingEntry(void* handle)
{
    void* entry = nullptr;
    return ResolveOnDemandEntry(handle, "hx_no_such_variable", entry);
}

class OnDemandLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        gResolved = 0;
        gSetUps = 0;
        gZlibVersion = nullptr;
    }
};

TEST_F(OnDemandLibrary, LoadsOnceAtTheFirstCallFromAnyThreadAndRunsItsSetUpOnce)
{
    TOnDemandLibrary library(kZlib, ResolveZlib, CountSetUp);
    EXPECT_EQ(gResolved, 0); // nothing happens before the first call
    std::vector<std::thread> threads;
    std::atomic<int> loaded{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] { loaded += library.Load() ? 1 : 0; });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(loaded, 8);
    EXPECT_EQ(gResolved, 1);
    EXPECT_EQ(gSetUps, 1);
    EXPECT_NO_THROW(library.Require());
    EXPECT_TRUE(library.ErrorText().isEmpty());
    ASSERT_NE(gZlibVersion, nullptr);
    EXPECT_STREQ(gZlibVersion(), zlibVersion());
}

// A library that cannot be used is reported by every call, naming the library
// and what is wrong, and is tried only once.
TEST_F(OnDemandLibrary, MissingLibraryOrEntryPointRaisesAClearErrorAtEachUse)
{
    struct TCase {
        const char* FileName;
        TOnDemandLibrary::TResolver Resolver;
        TOnDemandLibrary::TSetUp SetUp;
        int Resolutions;
        const char* Reason;
    };
    const TCase cases[] = {
        {"libhx-no-such-library.so.7", ResolveZlib, CountSetUp, 0, "could not be loaded: "},
        {kZlib, ResolveMissingEntry, CountSetUp, 1, "has no entry point hx_no_such_function"},
        {kZlib, ResolveZlib, SetUpMissingEntry, 1, "has no entry point hx_no_such_variable"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Reason);
        SetUp();
        TOnDemandLibrary library(c.FileName, c.Resolver, c.SetUp);
        for (int use = 0; use < 2; ++use) {
            EXPECT_FALSE(library.Load());
            try {
                library.Require();
                ADD_FAILURE() << "no error";
            } catch (const EOnDemandLibrary& e) {
                EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The library %1 ").arg(c.FileName))) << e.what();
                EXPECT_TRUE(e.Message().contains(QLatin1String(c.Reason))) << e.what();
                EXPECT_EQ(e.Message(), library.ErrorText());
            }
        }
        EXPECT_EQ(gResolved, c.Resolutions);
        EXPECT_EQ(gSetUps, 0); // the set-up of a library whose entry points are missing never runs
    }
}

} // namespace
