// The participant records peers exchange: the full and the short record byte for byte, the
// customisation rebuilt from a received record, and the refusal of indices this catalogue or
// the participant table does not hold.
#include "game/shell/network/qv_network_record.h"
#include "game/shell/tests/small_catalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace game {
namespace {

std::int32_t at32(const std::uint8_t* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void set32(std::uint8_t* p, std::int32_t v) {
    std::memcpy(p, &v, 4);
}

QvRiderCustomization customRider(QvAssetLibrary& lib) {
    QvRiderCustomization c;
    copyField(c.look.gearSetName, "ZUV2");
    c.look.setGearItem(0, lib.getList(0)->getName(0));
    c.look.setGearItem(1, "lynx_jersey_08");
    c.look.setGearItem(2, lib.getList(2)->getName(0));
    c.look.setGearItem(3, lib.getList(3)->getName(0));
    c.look.jerseyStyle = 3;
    copyField(c.look.riderName, "ROSA");
    copyField(c.look.riderNumber, "777");
    c.values = {5, -6, 7};
    c.vehicle.vehicleType = 0;
    c.vehicle.bikeClass = 2;
    c.vehicle.variant = 4;
    c.vehicle.physicsMode = 1;
    c.vehicle.vehicleOptionA = 0;
    c.vehicle.vehicleOptionB = 1;
    c.vehicle.active = 1;
    copyField(c.vehicle.vehicleName, lib.getVehicleList(0, 2)->getName(1));
    return c;
}

TEST(NetworkRecord, TheFullRecordByteForByteAndBack) {
    test::SmallLibrary lib;
    const QvRiderCustomization c = customRider(lib.library);
    std::uint8_t r[NetworkRecordSize];
    std::memset(r, 0xEE, sizeof r);
    writeRecordHead(r, sizeof r, "Rosa on the LAN", 3, 9);
    c.toNetworkRecord(r, lib.library);
    EXPECT_STREQ(reinterpret_cast<const char*>(r), "Rosa on the LAN");
    EXPECT_EQ(at32(r + 24), 3);
    EXPECT_EQ(at32(r + 28), 9);
    EXPECT_EQ(at32(r + 32), 1) << "ZUV2 is the second gear set";
    EXPECT_EQ(at32(r + 36), 0);
    EXPECT_EQ(at32(r + 40), -2) << "the special jersey, by name without regard to case";
    EXPECT_EQ(at32(r + 44), 0);
    EXPECT_EQ(at32(r + 48), 0);
    EXPECT_EQ(at32(r + 52), 1);
    EXPECT_EQ(at32(r + 56), 1);
    EXPECT_EQ(at32(r + 60), 0);
    EXPECT_EQ(at32(r + 64), 1);
    EXPECT_EQ(r[68], 3);
    EXPECT_EQ(r[69] | r[70] | r[71], 0);
    EXPECT_EQ(at32(r + 72), 5);
    EXPECT_EQ(at32(r + 76), -6);
    EXPECT_EQ(at32(r + 80), 7);
    EXPECT_STREQ(reinterpret_cast<const char*>(r + 84), "777");
    EXPECT_STREQ(reinterpret_cast<const char*>(r + 88), "ROSA");
    EXPECT_EQ(at32(r + 120), 0);
    EXPECT_EQ(at32(r + 124), 2);
    EXPECT_EQ(at32(r + 128), 4);
    EXPECT_EQ(at32(r + 132), 1);
    EXPECT_EQ(r[136], 1);

    QvRiderCustomization back;
    ASSERT_TRUE(back.fromNetworkRecord(r, sizeof r, lib.library));
    EXPECT_STREQ(back.look.gearSetName, "ZUV2");
    EXPECT_STREQ(back.look.gear[1], SpecialJersey);
    EXPECT_STREQ(back.look.gear[0], c.look.gear[0]);
    EXPECT_STREQ(back.vehicle.vehicleName, c.vehicle.vehicleName);
    EXPECT_STREQ(back.look.riderName, "ROSA");
    EXPECT_STREQ(back.look.riderNumber, "777");
    EXPECT_EQ(back.values, c.values);
    EXPECT_EQ(back.vehicle.physicsMode, 1);
    EXPECT_EQ(back.vehicle.variant, 4);
    EXPECT_EQ(back.look.jerseyStyle, 3);
}

TEST(NetworkRecord, WornGearSetsMachinesAndUnsharedNames) {
    test::SmallLibrary lib;
    QvRiderCustomization c = customRider(lib.library);
    c.look.customGear = 0;
    c.vehicle.vehicleType = 5;
    c.vehicle.variant = 2;
    copyField(c.look.riderName, "Bo");
    std::uint8_t r[NetworkRecordSize] = {};
    c.toNetworkRecord(r, lib.library, false);
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(at32(r + 36 + 4 * s), -1) << s;
    EXPECT_EQ(at32(r + 56), -1) << "a machine sends no vehicle index";
    EXPECT_STREQ(reinterpret_cast<const char*>(r + 88), "AA");
    QvRiderCustomization back = customRider(lib.library);
    ASSERT_TRUE(back.fromNetworkRecord(r, sizeof r, lib.library));
    for (int s = 0; s < 4; ++s)
        EXPECT_STREQ(back.look.gear[s], "") << s;
    EXPECT_STREQ(back.vehicle.vehicleName, "");
    EXPECT_EQ(back.vehicle.vehicleType, 5);

    std::uint8_t shortRecord[ShortRecordSize];
    std::memset(shortRecord, 0xEE, sizeof shortRecord);
    writeRecordHead(shortRecord, sizeof shortRecord, "Bo", 1, 0);
    c.toShortRecord(shortRecord);
    EXPECT_STREQ(reinterpret_cast<const char*>(shortRecord + 32), "777");
    EXPECT_STREQ(reinterpret_cast<const char*>(shortRecord + 36), "Bo");
    EXPECT_EQ(at32(shortRecord + 68), 5);
    EXPECT_EQ(at32(shortRecord + 72), 2);
    EXPECT_EQ(at32(shortRecord + 76), 2);
}

TEST(NetworkRecord, APeersRecordWithIndicesWeDoNotHoldIsRefusedUnchanged) {
    test::SmallLibrary lib;
    std::uint8_t good[NetworkRecordSize] = {};
    customRider(lib.library).toNetworkRecord(good, lib.library);
    struct Case {
        const char* what;
        std::function<void(std::uint8_t*)> damage;
    };
    const Case cases[] = {
        {"a gear set past the list", [](std::uint8_t* r) { set32(r + 32, 99); }},
        {"a negative gear set", [](std::uint8_t* r) { set32(r + 32, -7); }},
        {"a helmet past the list", [](std::uint8_t* r) { set32(r + 36, 1000000); }},
        {"the special value on the boots", [](std::uint8_t* r) { set32(r + 44, -2); }},
        {"gear items while the set is worn", [](std::uint8_t* r) { set32(r + 52, 0); }},
        {"a vehicle past its list", [](std::uint8_t* r) { set32(r + 56, 40); }},
        {"a vehicle type of none of ours", [](std::uint8_t* r) { set32(r + 120, 10); }},
        {"a class of none of ours", [](std::uint8_t* r) { set32(r + 124, -1); }},
        {"a physics mode of none of ours", [](std::uint8_t* r) { set32(r + 132, 2); }},
        {"a vehicle index sent for a machine", [](std::uint8_t* r) { set32(r + 120, 4); }},
    };
    for (const Case& c : cases) {
        std::uint8_t r[NetworkRecordSize];
        std::memcpy(r, good, sizeof r);
        c.damage(r);
        QvRiderCustomization keep;
        copyField(keep.look.riderName, "KEPT");
        EXPECT_FALSE(keep.fromNetworkRecord(r, sizeof r, lib.library)) << c.what;
        EXPECT_STREQ(keep.look.riderName, "KEPT") << c.what;
    }
    QvRiderCustomization keep;
    EXPECT_FALSE(keep.fromNetworkRecord(good, ShortRecordSize, lib.library)) << "a short record";
    // Names without terminators are cut to their fields.
    std::uint8_t r[NetworkRecordSize];
    std::memcpy(r, good, sizeof r);
    std::memset(r + 84, '9', 36);
    ASSERT_TRUE(keep.fromNetworkRecord(r, sizeof r, lib.library));
    EXPECT_STREQ(keep.look.riderNumber, "999");
    EXPECT_EQ(std::string(keep.look.riderName), std::string(31, '9'));
}

TEST(NetworkRecord, TheSendersSlotIsCheckedAgainstTheParticipantTable) {
    QvParticipantTable table;
    table.add(QvPlayerInfo::Network, 0);
    table.add(QvPlayerInfo::Network, 1);
    std::uint8_t r[NetworkRecordSize] = {};
    for (const auto& [slot, expected] :
         {std::pair{0, 0}, {1, 1}, {2, -1}, {5, -1}, {6, -1}, {-1, -1}, {1 << 30, -1}}) {
        set32(r + 24, slot);
        EXPECT_EQ(senderSlot(r, sizeof r, table), expected) << slot;
    }
    EXPECT_EQ(senderSlot(r, ShortRecordSize, table), -1);
}

TEST(NetworkRecord, ThePlayerInfoBaseKeepsItsFieldsAndFlags) {
    NetworkPlayerInfo a;
    EXPECT_FALSE(a.hasAddress());
    NetworkAddress addr;
    addr.flags = 0;
    addr.host = 0x7F000001u;
    a.init(addr, "a name longer than twenty-one characters", 7, 11, 2, 4, 13);
    EXPECT_TRUE(a.hasAddress());
    EXPECT_EQ(std::string(a.name), "a name longer than t") << "twenty characters and the terminator";
    EXPECT_EQ(a.byte2, 255);
    EXPECT_TRUE(a.flag2());
    EXPECT_FALSE(a.flag4());
    a.setFlag4(true);
    a.setFlag2(false);
    NetworkPlayerInfo b;
    b.copyFrom(a);
    EXPECT_TRUE(b.flag4());
    EXPECT_FALSE(b.flag2());
    EXPECT_EQ(b.slotNumber, 4);
    EXPECT_EQ(b.value1, 11);
    EXPECT_EQ(b.value2, 13);
    EXPECT_EQ(b.address.host, 0x7F000001u);
}

} // namespace
} // namespace game
