#include "platform/net/udp_socket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using platform::SocketAddress;
using platform::UdpSocket;

TEST(UdpSocket, TwoSocketsOnLoopbackExchangeADatagram) {
    UdpSocket a, b;
    ASSERT_TRUE(a.open(0, platform::LoopbackIPv4));
    ASSERT_TRUE(b.open(0, platform::LoopbackIPv4));
    ASSERT_NE(a.localPort(), 0);
    const char text[] = "hello";
    EXPECT_EQ(a.sendTo({platform::LoopbackIPv4, b.localPort()}, text, sizeof text), long(sizeof text));
    ASSERT_TRUE(b.waitReadable(1000));
    char got[16] = {};
    SocketAddress from;
    EXPECT_EQ(b.receiveFrom(got, sizeof got, from), long(sizeof text));
    EXPECT_STREQ(got, "hello");
    EXPECT_EQ(from, (SocketAddress{platform::LoopbackIPv4, a.localPort()}));
    EXPECT_EQ(b.receiveFrom(got, sizeof got, from), 0); // nothing more waits
}

TEST(UdpSocket, AnOversizedDatagramReportsItsWholeLength) {
    UdpSocket a, b;
    ASSERT_TRUE(a.open(0, platform::LoopbackIPv4));
    ASSERT_TRUE(b.open(0, platform::LoopbackIPv4));
    std::vector<char> big(1400, 'x');
    ASSERT_EQ(a.sendTo({platform::LoopbackIPv4, b.localPort()}, big.data(), big.size()), 1400);
    ASSERT_TRUE(b.waitReadable(1000));
    char got[100];
    SocketAddress from;
    EXPECT_EQ(b.receiveFrom(got, sizeof got, from), 1400);
}

TEST(UdpSocket, APortInUseCannotBeBoundTwice) {
    UdpSocket a, b;
    ASSERT_TRUE(a.open(0, platform::LoopbackIPv4));
    EXPECT_FALSE(b.open(a.localPort(), platform::LoopbackIPv4));
    EXPECT_FALSE(b.isOpen());
    EXPECT_EQ(b.sendTo({platform::LoopbackIPv4, a.localPort()}, "x", 1), -1);
}

TEST(UdpSocket, AddressesParseAndFormat) {
    EXPECT_EQ(platform::parseIPv4("127.0.0.1"), platform::LoopbackIPv4);
    EXPECT_EQ(platform::parseIPv4("10.1.2.3"), 0x0A010203u);
    EXPECT_EQ(platform::parseIPv4("not an address"), 0u);
    EXPECT_EQ(platform::parseIPv4(nullptr), 0u);
    EXPECT_EQ(platform::formatIPv4(0xC0A80001u), "192.168.0.1");
    EXPECT_NE(platform::localIPv4(), 0u);
}

} // namespace
