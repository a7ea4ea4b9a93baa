#include "engine/pc/xbox_streaming_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace pc {
namespace {

std::uint32_t waitFor(const engine::StreamingRequestRecord& record) {
    for (int i = 0; i < 2000 && record.completion.load(std::memory_order_acquire) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return record.completion.load(std::memory_order_acquire);
}

struct Reader : ::testing::Test {
    void SetUp() override {
        path = std::filesystem::temp_directory_path() /
               ("kestrun_stream_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bin");
        std::ofstream(path, std::ios::binary) << "headerAAAABBBBBBtail";
        ASSERT_NE(manager.initialize(), nullptr);
    }
    void TearDown() override {
        manager.destroyAll();
        std::filesystem::remove(path);
    }
    engine::StreamingReadRequest request(engine::StreamingRequestRecord& record, char* a, char* b) const {
        engine::StreamingReadRequest r;
        r.record = &record;
        r.bufferA = a;
        r.bufferB = b;
        r.offset = 6;
        r.sizeA = 4;
        r.sizeB = 6;
        std::snprintf(r.fileName, sizeof r.fileName, "%s", path.string().c_str());
        return r;
    }
    std::filesystem::path path;
    XboxStreamingManager manager;
};

TEST_F(Reader, ReadsBothBlocksAndReportsTheLastCount) {
    engine::StreamingRequestRecord record;
    char a[5] = {}, b[7] = {};
    engine::StreamingReadRequest r = request(record, a, b);
    ASSERT_EQ(manager.submitRequest(engine::StreamingReadRequest::Kind, &r, sizeof r), 1);
    // The request was copied: the caller's may change at once.
    std::memset(r.fileName, 0, sizeof r.fileName);
    EXPECT_EQ(waitFor(record), 6u);
    EXPECT_STREQ(a, "AAAA");
    EXPECT_STREQ(b, "BBBBBB");

    engine::StreamingRequestRecord single;
    char only[5] = {};
    engine::StreamingReadRequest one = request(single, only, nullptr);
    one.sizeB = 0;
    manager.setReadDelay(1);
    ASSERT_EQ(manager.submitRequest(engine::StreamingReadRequest::Kind, &one, sizeof one), 1);
    EXPECT_EQ(waitFor(single), 4u);
    EXPECT_STREQ(only, "AAAA");
}

// A request that cannot be read still completes, with a value its caller can tell apart.
TEST_F(Reader, UnreadableRequestsCompleteAsFailed) {
    const std::uint32_t failed = engine::StreamingRequestRecord::Failed;
    char a[5] = {}, b[7] = {};
    engine::StreamingRequestRecord missing, pastTheEnd;
    engine::StreamingReadRequest r = request(missing, a, b);
    std::snprintf(r.fileName, sizeof r.fileName, "%s", (path.string() + ".gone").c_str());
    ASSERT_EQ(manager.submitRequest(engine::StreamingReadRequest::Kind, &r, sizeof r), 1);
    EXPECT_EQ(waitFor(missing), failed);
    r = request(pastTheEnd, a, b);
    r.offset = 1000;
    ASSERT_EQ(manager.submitRequest(engine::StreamingReadRequest::Kind, &r, sizeof r), 1);
    EXPECT_EQ(waitFor(pastTheEnd), failed);
    // Requests still queued when the reader stops.
    engine::StreamingRequestRecord queued[4];
    manager.setReadDelay(50);
    for (engine::StreamingRequestRecord& record : queued) {
        engine::StreamingReadRequest q = request(record, a, b);
        manager.submitRequest(engine::StreamingReadRequest::Kind, &q, sizeof q);
    }
    manager.destroyAll();
    for (const engine::StreamingRequestRecord& record : queued)
        EXPECT_NE(record.completion.load(), 0u);
    EXPECT_EQ(queued[3].completion.load(), failed);
}

TEST_F(Reader, OtherKindsAndShortRequestsAreRefused) {
    engine::StreamingRequestRecord record;
    char a[5] = {}, b[7] = {};
    engine::StreamingReadRequest r = request(record, a, b);
    EXPECT_EQ(manager.submitRequest(2, &r, sizeof r), 0);
    EXPECT_EQ(manager.submitRequest(engine::StreamingReadRequest::Kind, &r, 16), 0);
    EXPECT_EQ(manager.submitRequest(engine::StreamingReadRequest::Kind, nullptr, sizeof r), 0);
}

TEST_F(Reader, StoppingWithRequestsPendingEndsCleanly) {
    engine::StreamingRequestRecord records[8];
    char a[8][5] = {}, b[8][7] = {};
    manager.setReadDelay(5);
    for (int i = 0; i < 8; ++i) {
        engine::StreamingReadRequest r = request(records[i], a[i], b[i]);
        manager.submitRequest(engine::StreamingReadRequest::Kind, &r, sizeof r);
    }
    EXPECT_EQ(manager.destroyAll(), 0);
    EXPECT_EQ(manager.componentCount(), 0);
}

} // namespace
} // namespace pc
