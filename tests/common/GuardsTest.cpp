/*
 * Checks that scope guards release what their variable holds when the scope ends, and that the
 * mutex can be nested on one thread while it keeps others out. The number of living Counted
 * objects shows what was deleted; it is shared by the tests, so each has to bring it back to zero.
 */
#include "common/BrannelMutex.h"
#include "common/ScopeGuards.h"

#include "support/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace {

struct Counted {
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() { --alive; }
};

} // namespace

TEST(ScopeGuards, DeleteWhateverTheVariableHoldsAtExit)
{
    Counted* first = new Counted;
    Counted* second = new Counted;
    {
        Counted* variable = first;
        TScopeDelete<Counted> guard(variable);
        variable = second; // the guard acts on the variable, so this one is released
    }
    // Only the second object was deleted; the first is still the test's to free.
    EXPECT_EQ(Counted::alive, 1);
    delete first;
    EXPECT_EQ(Counted::alive, 0);
}

TEST(ScopeGuards, NullVariableAndReleasedGuardLeaveTheObjectAlone)
{
    Counted* kept = new Counted;
    {
        Counted* variable = kept;
        TScopeDelete<Counted> guard(variable);
        variable = nullptr;
    }
    {
        Counted* variable = kept;
        TScopeDelete<Counted> guard(variable);
        // The variable still points to the object here, so only the release keeps the guard from
        // deleting it.
        guard.Release();
    }
    EXPECT_EQ(Counted::alive, 1);
    delete kept;
}

TEST(ScopeGuards, ArrayFreeAndCloseVariants)
{
    Counted* array = new Counted[3];
    {
        TScopeDeleteA<Counted> guard(array);
    }
    // The guard also sets the variable to null, so no dangling pointer stays behind.
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(Counted::alive, 0);

    char* buffer = static_cast<char*>(std::malloc(16));
    {
        TScopeFree<char> guard(buffer);
    }
    EXPECT_EQ(buffer, nullptr);

    TempDir dir;
    FILE* file = std::fopen((dir.Path() / "f").c_str(), "w");
    ASSERT_NE(file, nullptr);
    {
        TScopeClose guard(file);
    }
    EXPECT_EQ(file, nullptr);
}

TEST(BrannelMutex, RecursiveOnOneThreadExclusiveAcrossThreads)
{
    CBrannelMutex mutex;
    int counter = 0;
    auto work = [&] {
        for (int i = 0; i < 10000; ++i) {
            CBrannelScopeLock outer(&mutex);
            // A mutex that is not recursive would block here on its own thread.
            CBrannelScopeLock inner(&mutex);
            // A plain int: without exclusion, updates could be lost and the total fall short of
            // 20000.
            ++counter;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 20000);
    CBrannelScopeLock nothing(nullptr); // a null mutex neither blocks nor fails
}
