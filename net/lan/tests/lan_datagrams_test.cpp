#include "net/lan/lan_datagrams.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace net;

GameDescription sample() {
    GameDescription d;
    d.identity = {1, 2, 3, 4, 5, 6, 7, 8};
    d.challenge = 0x1122334455667788ull;
    d.sessionPort = 11000;
    d.hostIp = 0x0A000001;
    d.gameName = "qvfa05pc";
    d.hostName = "Host";
    d.customTrackName = "Dunes";
    d.numPlayers = 2;
    d.maxPlayers = 6;
    d.numLaps = 3;
    d.duration = 180;
    d.difficulty = 80;
    d.customTrackCrc = -559038737;
    d.trackId = 4;
    d.activityId = 2;
    d.sessionId = 12345;
    d.hasPassword = 1;
    d.vehicleMask = -13;
    for (std::size_t i = 0; i < d.stuntKeys.size(); ++i)
        d.stuntKeys[i] = std::uint8_t(i * 37);
    d.stuntKeys[5] = 0; // a key of 0 travels as it is: hex has no terminator to collide with
    return d;
}

TEST(LanDatagrams, ADescriptionRoundTripsAtItsFixedOffsets) {
    const GameDescription d = sample();
    std::uint8_t bytes[DescriptionSize];
    writeGameDescription(bytes, d);
    EXPECT_EQ(bytes[0], DescriptionKind);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(bytes[33], 0x01); // the host address, little-endian
    EXPECT_EQ(bytes[37], 'q');  // the game name, UTF-16
    EXPECT_EQ(bytes[38], 0);
    EXPECT_EQ(bytes[61], 'H');
    EXPECT_EQ(bytes[101], 3); // laps
    EXPECT_EQ(bytes[169], 1); // only the flag of a password
    GameDescription back;
    ASSERT_TRUE(readGameDescription(bytes, sizeof bytes, back));
    EXPECT_EQ(back.identity, d.identity);
    EXPECT_EQ(back.challenge, d.challenge);
    EXPECT_EQ(back.sessionPort, 11000);
    EXPECT_EQ(back.hostName, "Host");
    EXPECT_EQ(back.customTrackName, "Dunes");
    EXPECT_EQ(back.customTrackCrc, d.customTrackCrc);
    EXPECT_EQ(back.vehicleMask, -13);
    EXPECT_EQ(back.stuntKeys, d.stuntKeys);
}

TEST(LanDatagrams, DamagedDatagramsAreRefused) {
    std::uint8_t good[DescriptionSize];
    writeGameDescription(good, sample());
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
    };
    const Case cases[] = {
        {"another kind", 0, 2},
        {"more players than the game holds", 93, 7},
        {"a max of players over six", 97, 9},
        {"a password flag that is no flag", 169, 2},
        {"a stunt digit that is no hex", 185, '#'},
        {"bytes behind the stunt keys", 464, 1},
    };
    for (const Case& c : cases) {
        std::uint8_t bad[DescriptionSize];
        std::memcpy(bad, good, sizeof bad);
        bad[c.offset] = c.value;
        GameDescription d;
        EXPECT_FALSE(readGameDescription(bad, sizeof bad, d)) << c.what;
    }
    std::uint8_t bad[DescriptionSize];
    std::memcpy(bad, good, sizeof bad);
    for (int i = 0; i < 16; ++i) // a host name without its terminator
        bad[61 + 2 * i] = 'x', bad[62 + 2 * i] = 0;
    GameDescription d;
    EXPECT_FALSE(readGameDescription(bad, sizeof bad, d));
    EXPECT_FALSE(readGameDescription(good, sizeof good - 1, d));
    EXPECT_FALSE(readGameDescription(nullptr, 0, d));
    SearchRequest r;
    std::uint8_t search[SearchSize + 1] = {};
    EXPECT_TRUE(readSearchRequest(search, SearchSize, r));
    EXPECT_FALSE(readSearchRequest(search, SearchSize + 1, r));
    search[0] = 3; // reserved kinds are not searches
    EXPECT_FALSE(readSearchRequest(search, SearchSize, r));
}

TEST(LanDatagrams, APeersTextsArriveAsPrintableTextCutToTheirField) {
    GameDescription d = sample();
    d.hostName = "../../etc/passwd\x01\xff-and-more";
    d.gameName = "a\nb";
    std::uint8_t bytes[DescriptionSize];
    writeGameDescription(bytes, d);
    bytes[37] = 0xE9; // a wide character beyond ASCII
    bytes[38] = 0x00;
    GameDescription back;
    ASSERT_TRUE(readGameDescription(bytes, sizeof bytes, back));
    EXPECT_EQ(back.hostName, "../../etc/passw");
    EXPECT_EQ(back.gameName, "??b");
    EXPECT_EQ(printableText("x\x7fy", 10), "x?y");
}

TEST(LanDatagrams, StuntKeysTravelAsExactlyTheirHex) {
    std::array<std::uint8_t, StuntKeyBytes> keys{};
    keys[0] = 0x00, keys[1] = 0xFF, keys[122] = 0x0A;
    const std::string hex = stuntKeysToHex(keys);
    EXPECT_EQ(hex.size(), 246u);
    EXPECT_EQ(hex.substr(0, 4), "00ff");
    std::array<std::uint8_t, StuntKeyBytes> back{};
    ASSERT_TRUE(stuntKeysFromHex(hex, back));
    EXPECT_EQ(back, keys);
    back[3] = 9;
    EXPECT_FALSE(stuntKeysFromHex(hex.substr(1), back));
    EXPECT_FALSE(stuntKeysFromHex(hex + "0", back));
    EXPECT_EQ(back[3], 9); // a refused text changes nothing
    EXPECT_EQ(StuntAttributePieces * StuntPieceChars, hex.size() + 1);
}

TEST(LanDatagrams, AnAnswerHoldsOnlyForItsChallengeAndPassword) {
    const std::uint64_t c1 = joinChallenge(42, 0x0A000002), c2 = joinChallenge(42, 0x0A000003);
    EXPECT_NE(c1, c2);
    EXPECT_NE(joinChallenge(43, 0x0A000002), c1);
    EXPECT_EQ(passwordAnswer(c1, "secret"), passwordAnswer(c1, "secret"));
    EXPECT_NE(passwordAnswer(c1, "secret"), passwordAnswer(c2, "secret"));
    EXPECT_NE(passwordAnswer(c1, "secret"), passwordAnswer(c1, "Secret"));
    EXPECT_NE(passwordAnswer(c1, ""), passwordAnswer(c1, "x"));
}

} // namespace
