#include "engine/core/containers/grow_array.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace engine {
namespace {

int items[40];

std::vector<int*> contents(const GrowArray<int*>& a) {
    return std::vector<int*>(a.begin(), a.end());
}

TEST(GrowArray, FreshArrayIsEmptyAndCannotGrow) {
    GrowArray<int*> a;
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(a.capacity(), 0);
    EXPECT_FALSE(a.allocated());
    EXPECT_EQ(a.append(&items[0]), 0); // step 0, maximum 0
    EXPECT_EQ(a.removeAtUnordered(0), 0);
}

TEST(GrowArray, GrowsByItsStepUpToTheMaximum) {
    GrowArray<int*> a;
    ASSERT_EQ(a.init(1, 16, INT_MAX), 1);
    EXPECT_TRUE(a.allocated());
    ASSERT_EQ(a.append(&items[0]), 1);
    EXPECT_EQ(a.capacity(), 1);
    ASSERT_EQ(a.append(&items[1]), 1);
    EXPECT_EQ(a.capacity(), 17);
    for (int i = 2; i < 20; ++i)
        ASSERT_EQ(a.append(&items[i]), 1);
    EXPECT_EQ(a.capacity(), 33);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(a[i], &items[i]);

    GrowArray<int*> bounded;
    ASSERT_EQ(bounded.init(2, 2, 3), 1);
    ASSERT_EQ(bounded.append(&items[0]), 1);
    ASSERT_EQ(bounded.append(&items[1]), 1);
    EXPECT_EQ(bounded.append(&items[2]), 0); // 4 would pass the maximum
    EXPECT_EQ(bounded.count(), 2);
    EXPECT_EQ(bounded.setCapacity(3), 1);
    EXPECT_EQ(bounded.setCapacity(3), 0); // grows only
    EXPECT_EQ(bounded.append(&items[2]), 1);
    EXPECT_EQ(contents(bounded), (std::vector<int*>{&items[0], &items[1], &items[2]}));
}

TEST(GrowArray, RemovalOrders) {
    struct Case {
        const char* name;
        int (*remove)(GrowArray<int*>&);
        std::vector<int*> expected;
    };
    const Case cases[] = {
        {"unordered first",
         [](GrowArray<int*>& a) { return a.removeUnordered(&items[0]); },
         {&items[2], &items[1]}},
        {"ordered first",
         [](GrowArray<int*>& a) { return a.removeOrdered(&items[0]); },
         {&items[1], &items[2]}},
        {"at index 1", [](GrowArray<int*>& a) { return a.removeAtUnordered(1); }, {&items[0], &items[2]}},
        {"ordered last",
         [](GrowArray<int*>& a) { return a.removeOrdered(&items[2]); },
         {&items[0], &items[1]}},
    };
    for (const Case& c : cases) {
        GrowArray<int*> a;
        a.init(8, 8, INT_MAX);
        for (int i = 0; i < 3; ++i)
            a.append(&items[i]);
        EXPECT_EQ(c.remove(a), 1) << c.name;
        EXPECT_EQ(contents(a), c.expected) << c.name;
    }
    GrowArray<int*> a;
    a.init(8, 8, INT_MAX);
    a.append(&items[0]);
    EXPECT_EQ(a.removeUnordered(&items[5]), 0);
    EXPECT_EQ(a.removeOrdered(&items[5]), 0);
    EXPECT_EQ(a.removeAtUnordered(1), 0);
    EXPECT_EQ(a.removeAtUnordered(-1), 0);
    EXPECT_EQ(a.appendUnique(&items[0]), 0);
    EXPECT_EQ(a.appendUnique(&items[1]), 1);
    EXPECT_EQ(a.count(), 2);
}

TEST(GrowArray, FreeBlockLeavesAnEmptyReusableArray) {
    GrowArray<int*> a;
    a.init(4, 4, INT_MAX);
    a.append(&items[0]);
    a.freeBlock();
    EXPECT_FALSE(a.allocated());
    EXPECT_EQ(a.count(), 0);
    ASSERT_EQ(a.append(&items[1]), 1); // grows again from nothing by its step
    EXPECT_EQ(contents(a), (std::vector<int*>{&items[1]}));
}

} // namespace
} // namespace engine
