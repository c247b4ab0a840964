// The bounded least-recently-used set, walked by a match or found through its keys' hash.
#include "common/BoundedLruCache.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using mervok::tarn::BoundedLruCache;

// Every key in one bucket: the set must still tell keys apart by comparing them.
struct OneBucket {
    std::size_t operator()(const std::string&) const { return 7; }
};

template <typename Hash>
void ChecksKeysDropsAndReplaces()
{
    // Three values, or 30 bytes.
    BoundedLruCache<std::string, int, Hash> set(3, 30);
    const auto keep = [&](const std::string& key, int value, std::size_t bytes) {
        set.Keep(key, std::make_shared<const int>(value), bytes);
    };
    keep("a", 1, 10);
    keep("b", 2, 10);
    keep("c", 3, 10);
    ASSERT_TRUE(set.FindKey("a")); // "a" is now the most recent, "b" the least
    EXPECT_EQ(*set.FindKey("c"), 3);
    EXPECT_FALSE(set.FindKey("ab"));
    keep("d", 4, 10);
    EXPECT_FALSE(set.FindKey("b"));
    EXPECT_EQ(*set.FindKey("a"), 1);
    EXPECT_EQ(set.Count(), 3u);

    // Kept again under the same key: replaced, never held twice; the old value stays with who holds it.
    const std::shared_ptr<const int> old = set.FindKey("d");
    keep("d", 40, 5);
    EXPECT_EQ(*set.FindKey("d"), 40);
    EXPECT_EQ(*old, 4);
    EXPECT_EQ(set.Count(), 3u);
    EXPECT_EQ(set.Bytes(), 25u);

    // A value of 20 bytes needs two of the others to go, the least recent first.
    ASSERT_TRUE(set.FindKey("c"));
    keep("e", 5, 20);
    EXPECT_FALSE(set.FindKey("a"));
    EXPECT_FALSE(set.FindKey("d"));
    EXPECT_TRUE(set.FindKey("c"));
    EXPECT_EQ(set.Bytes(), 30u);

    // Larger than the whole bound: not kept, and nothing dropped for it.
    keep("f", 6, 31);
    EXPECT_FALSE(set.FindKey("f"));
    EXPECT_EQ(set.Count(), 2u);

    set.Clear();
    EXPECT_FALSE(set.FindKey("c"));
    keep("c", 7, 10);
    EXPECT_EQ(*set.FindKey("c"), 7);
}

TEST(BoundedLruCache, FoundThroughTheHashOfItsKeys)
{
    ChecksKeysDropsAndReplaces<std::hash<std::string>>();
}

TEST(BoundedLruCache, KeysWhoseHashesCollideStayApart)
{
    ChecksKeysDropsAndReplaces<OneBucket>();
}

} // namespace
