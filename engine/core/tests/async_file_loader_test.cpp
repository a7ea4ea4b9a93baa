#include "engine/core/data/async_file_loader.h"

#include "engine/core/data/data_access.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct Delivery {
    int calls = 0;
    void* buffer = nullptr;
    std::uint32_t bytes = 99;
};

void deliver(void* buffer, std::uint32_t bytes, void* user) {
    auto* d = static_cast<Delivery*>(user);
    ++d->calls;
    d->buffer = buffer;
    d->bytes = bytes;
}

TEST(AsyncFileLoader, RequestCompletesOnTheNextTickWithNothingDelivered) {
    DataAccess fs;
    AsyncFileLoader loader;
    EXPECT_EQ(AsyncFileLoader::current(), &loader);
    loader.setBuffer(true, 500000, 0, 1, 2, nullptr);
    ASSERT_NE(loader.buffer(), nullptr);
    EXPECT_EQ(loader.capacity(), 500000u);
    fs.setCompletionHook(&AsyncFileLoader::onReadDone);

    Delivery d;
    EXPECT_EQ(loader.requestLoad("UI\\menu.res", deliver, &d), 1);
    EXPECT_EQ(loader.pendingPath(), "UI\\menu.res");
    loader.tick(1.0f / 30);
    EXPECT_EQ(d.calls, 1);
    EXPECT_EQ(d.bytes, 0u);
    EXPECT_EQ(d.buffer, loader.buffer());
    EXPECT_TRUE(loader.pendingPath().empty());
    EXPECT_EQ(fs.completionHook(), nullptr);
    loader.tick(1.0f / 30);
    EXPECT_EQ(d.calls, 1);

    char external[16];
    loader.setBuffer(false, sizeof external, 0, 0, 0, external);
    EXPECT_EQ(loader.buffer(), external);
    loader.requestLoad(std::string(400, 'p').c_str(), deliver, &d);
    EXPECT_EQ(loader.pendingPath().size(), 259u);
}

} // namespace
} // namespace engine
