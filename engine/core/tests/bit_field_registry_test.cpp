#include "engine/core/bit_field_registry.h"

#include "platform/os/trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::BitFieldRegistry;

// Collects warnings for the duration of a test.
class TraceCapture {
public:
    TraceCapture() {
        previous_ = platform::setTraceSink(
            [this](platform::TraceLevel level, std::string_view, std::string_view text) {
                if (level >= platform::TraceLevel::Warning) lines.emplace_back(text);
            });
    }
    ~TraceCapture() { platform::setTraceSink(previous_); }
    std::vector<std::string> lines;

private:
    platform::TraceSink previous_;
};

TEST(BitFieldRegistry, BitsFollowTheOrderOfFirstSight) {
    BitFieldRegistry registry;
    const struct {
        const char* name;
        std::uint32_t bit;
    } cases[] = {{"Camera", 1}, {"Rider", 2},  {"Vehicle", 4}, {"Rider", 2},
                 {"AI", 8},     {"Ghost", 16}, {"Camera", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(registry.getBit(c.name, true), c.bit) << c.name;
    EXPECT_EQ(registry.size(), 5u);
}

TEST(BitFieldRegistry, LookupWithoutCreateNeverAdds) {
    BitFieldRegistry registry;
    EXPECT_EQ(registry.getBit("Camera", false), BitFieldRegistry::NotFound);
    EXPECT_EQ(registry.getBit("Camera", true), 1u);
    EXPECT_EQ(registry.getBit("camera", false), BitFieldRegistry::NotFound) << "comparison is case-sensitive";
    EXPECT_EQ(registry.getBit("Camera", false), 1u);
    EXPECT_EQ(registry.size(), 1u);
}

TEST(BitFieldRegistry, RefusesTheThirtyThirdNameInsteadOfReusingABit) {
    TraceCapture trace;
    BitFieldRegistry registry;
    for (int i = 0; i < 32; ++i) {
        ASSERT_EQ(registry.getBit("Name" + std::to_string(i), true), std::uint32_t{1} << i);
    }
    EXPECT_TRUE(trace.lines.empty());
    EXPECT_EQ(registry.getBit("OneTooMany", true), BitFieldRegistry::Refused);
    EXPECT_EQ(trace.lines.size(), 1u);
    EXPECT_EQ(registry.getBit("OneTooMany", false), BitFieldRegistry::NotFound);
    EXPECT_EQ(registry.size(), 32u);
    // Known names still answer with their own bits.
    EXPECT_EQ(registry.getBit("Name0", true), 1u);
    EXPECT_EQ(registry.getBit("Name31", true), 0x80000000u);
}

TEST(BitFieldRegistry, RefusesNamesLongerThanTheField) {
    TraceCapture trace;
    BitFieldRegistry registry;
    const std::string longest(BitFieldRegistry::MaxNameLength, 'a');
    const std::string tooLong = longest + "b";
    EXPECT_EQ(registry.getBit(longest, true), 1u);
    EXPECT_EQ(registry.getBit(tooLong, true), BitFieldRegistry::Refused)
        << "must not alias the 128-character name";
    EXPECT_EQ(trace.lines.size(), 1u);
    EXPECT_EQ(registry.getBit(tooLong, false), BitFieldRegistry::NotFound);
    EXPECT_EQ(registry.size(), 1u);
}

TEST(BitFieldRegistry, ClearStartsTheBitsAgain) {
    BitFieldRegistry registry;
    registry.getBit("A", true);
    registry.getBit("B", true);
    registry.clear();
    EXPECT_EQ(registry.getBit("B", false), BitFieldRegistry::NotFound);
    EXPECT_EQ(registry.getBit("B", true), 1u);
}

TEST(BitFieldRegistry, ProcessWideRegistriesAreDistinct) {
    EXPECT_NE(&engine::activityRegistry(), &engine::actorRegistry());
    EXPECT_NE(&engine::actorRegistry(), &engine::interfaceRegistry());
    EXPECT_EQ(&engine::actorRegistry(), &engine::actorRegistry());
}

} // namespace
