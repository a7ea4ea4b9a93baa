#include "engine/core/containers/ptr_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

int items[8];

std::vector<void*> contents(const PtrList& list) {
    std::vector<void*> out;
    for (const PtrList::Node* n = list.head(); n; n = n->next)
        out.push_back(n->item);
    // The back links must agree with the forward ones.
    std::vector<void*> back;
    for (const PtrList::Node* n = list.tail(); n; n = n->prev)
        back.insert(back.begin(), n->item);
    EXPECT_EQ(out, back);
    EXPECT_EQ(static_cast<int>(out.size()), list.count());
    return out;
}

TEST(PtrList, InsertionsKeepTheirOrder) {
    PtrList list;
    ASSERT_EQ(list.append(&items[1]), 1);
    ASSERT_EQ(list.add(&items[2]), 1);
    ASSERT_EQ(list.prepend(&items[0]), 1);
    EXPECT_EQ(list.appendUnique(&items[2]), 0);
    ASSERT_EQ(list.appendUnique(&items[3]), 1);
    ASSERT_EQ(list.insertBefore(list.head(), &items[4]), 1); // becomes the head
    ASSERT_EQ(list.insertBefore(list.tail(), &items[5]), 1); // in front of the tail
    EXPECT_EQ(contents(list),
              (std::vector<void*>{&items[4], &items[0], &items[1], &items[2], &items[5], &items[3]}));
    EXPECT_EQ(list.itemAt(0), &items[4]);
    EXPECT_EQ(list.itemAt(5), &items[3]);
    EXPECT_EQ(list.itemAt(6), nullptr);
    EXPECT_EQ(list.itemAt(-1), nullptr);
}

TEST(PtrList, RemovalsByItemIndexAndNode) {
    PtrList list;
    EXPECT_EQ(list.removeAt(0), nullptr); // empty
    for (int i = 0; i < 5; ++i)
        list.append(&items[i]);
    EXPECT_EQ(list.remove(&items[2]), &items[2]);
    EXPECT_EQ(list.remove(&items[7]), nullptr);
    EXPECT_EQ(list.removeAt(9), nullptr);
    EXPECT_EQ(list.removeAt(0), &items[0]); // head
    list.removeNode(list.tail());
    EXPECT_EQ(contents(list), (std::vector<void*>{&items[1], &items[3]}));
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.head(), nullptr);
    EXPECT_EQ(list.tail(), nullptr);
    ASSERT_EQ(list.append(&items[6]), 1); // usable after clear
    EXPECT_EQ(contents(list), (std::vector<void*>{&items[6]}));
}

} // namespace
} // namespace engine
