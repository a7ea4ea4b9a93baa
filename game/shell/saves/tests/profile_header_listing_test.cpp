// The profile and the save flows in one place: the header a profile writes is the one the
// list reads back.
#include "game/shell/profile/qv_profile.h"
#include "game/shell/saves/qv_save_flows.h"

#include "game/shell/tests/save_fixture.h"

#include <cstring>

namespace game::test {
namespace {

// A profile whose "Header.dat" is its header record's file.
class RecordProfile : public FakeProfile {
public:
    void headerBytes(std::span<std::uint8_t, ProfileHeaderSize> out) override {
        std::uint8_t file[QvProfileHeader::FileSize];
        header.writeFile(file);
        std::memcpy(out.data(), file, sizeof file);
    }
    std::string headerName(std::span<const std::uint8_t, ProfileHeaderSize> bytes) const override {
        QvProfileHeader read;
        return read.readFile(bytes.data(), bytes.size()) ? read.name : "";
    }
    QvProfileHeader header;
};

class ProfileHeaderListing : public SaveTest {};

TEST_F(ProfileHeaderListing, TheListedHeaderIsTheProfilesRecord) {
    RecordProfile profile;
    profile.name = "Rosa";
    std::memcpy(profile.header.name, "Rosa", 5);
    profile.header.overall = 42.5f;
    profile.header.lastVehicleType = 3;
    Stop ok, failed;
    {
        QvSaveProfileElement write(&saves, &profile);
        write.setSuccess(&ok);
        write.setFailure(&failed);
        ASSERT_EQ(runToEnd(&write, &ok, &failed), &ok);
    }
    QvProfileHeaderList list;
    TRCReadProfileHeadersElement read(&saves, &list, &profile);
    read.found = &ok;
    read.none = &failed;
    ASSERT_EQ(runToEnd(&read, &ok, &failed), &ok);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->damaged, 0);
    EXPECT_EQ(list[0]->name, "Rosa");
    EXPECT_EQ(list[0]->folderName, "PROFILE ROSA");
    QvProfileHeader back;
    ASSERT_TRUE(back.readFile(list[0]->bytes.data(), list[0]->bytes.size()));
    EXPECT_STREQ(back.name, "Rosa");
    EXPECT_EQ(back.overall, 42.5f);
    EXPECT_EQ(back.lastVehicleType, 3);
}

} // namespace
} // namespace game::test
