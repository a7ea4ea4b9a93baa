#include "platform/os/trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Trace, SinkReceivesComponentLevelAndFormattedText) {
    struct Line {
        platform::TraceLevel level;
        std::string component, text;
    };
    std::vector<Line> lines;
    platform::setTraceSink([&](platform::TraceLevel level, std::string_view c, std::string_view t) {
        lines.push_back({level, std::string(c), std::string(t)});
    });
    platform::trace(platform::TraceLevel::Warning, "Net", "peer %d lost after %s", 3, "timeout");
    platform::setTraceSink({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, platform::TraceLevel::Warning);
    EXPECT_EQ(lines[0].component, "Net");
    EXPECT_EQ(lines[0].text, "peer 3 lost after timeout");
}

} // namespace
