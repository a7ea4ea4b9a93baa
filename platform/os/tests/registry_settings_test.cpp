#include "platform/os/registry_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

class Registry : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kestrun_registry_" + std::to_string(getpid()) + "_" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "machine");
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path user() const { return dir_ / "user" / "Zuv" / "Kestrun.reg"; }
    fs::path machine() const { return dir_ / "machine" / "Kestrun.reg"; }
    fs::path dir_;
};

TEST_F(Registry, ValuesSurviveAReopenAndPathsIgnoreCase) {
    {
        auto settings = RegistrySettings::atFiles(user(), machine());
        EXPECT_EQ(settings.readInt("Settings\\Display\\Resolution", 0), 0);
        ASSERT_TRUE(settings.writeInt("Settings\\Display\\Resolution", 2));
        ASSERT_TRUE(settings.writeInt("Settings\\Display\\Negative", -5));
        ASSERT_TRUE(settings.writeString("Settings\\Player\\Name", "Rider \\ one\nline two"));
    }
    auto settings = RegistrySettings::atFiles(user(), machine());
    EXPECT_EQ(settings.readInt("settings\\DISPLAY\\resolution", 0), 2);
    EXPECT_EQ(settings.readInt("Settings\\Display\\Negative", 0), -5);
    EXPECT_EQ(settings.readString("Settings\\Player\\Name", ""), "Rider \\ one\nline two");
    // A value of the other type reads as missing.
    EXPECT_EQ(settings.readInt("Settings\\Player\\Name", 7), 7);
    EXPECT_EQ(settings.readString("Settings\\Display\\Resolution", "none"), "none");
    EXPECT_TRUE(settings.deleteValue("Settings\\Display\\Resolution"));
    EXPECT_EQ(RegistrySettings::atFiles(user(), machine()).readInt("Settings\\Display\\Resolution", 9), 9);
}

TEST_F(Registry, ReadsFallBackToTheMachineFileAndSkipDamagedLines) {
    std::ofstream(machine()) << "Settings\\Display\\Resolution=dword:4\n"
                                "Settings\\Sound\\Volume=dword:12abc\n"
                                "garbage line\n"
                                "=dword:1\n"
                                "Settings\\Sound\\Big=dword:99999999999\n"
                                "Settings\\Sound\\Kind=blob:00\n";
    auto settings = RegistrySettings::atFiles(user(), machine());
    EXPECT_EQ(settings.readInt("Settings\\Display\\Resolution", 0), 4);
    EXPECT_EQ(settings.readInt("Settings\\Sound\\Volume", -1), -1);
    EXPECT_EQ(settings.readInt("Settings\\Sound\\Big", -1), -1);
    EXPECT_EQ(settings.readInt("Settings\\Sound\\Kind", -1), -1);
    // The user's own value wins, and writing never touches the machine file.
    ASSERT_TRUE(settings.writeInt("Settings\\Display\\Resolution", 1));
    EXPECT_EQ(settings.readInt("Settings\\Display\\Resolution", 0), 1);
    EXPECT_EQ(
        RegistrySettings::atFiles(dir_ / "other.reg", machine()).readInt("Settings\\Display\\Resolution", 0),
        4);
}

TEST_F(Registry, WriteReplacesTheFileWholeAndLeavesNoTemporary) {
    auto settings = RegistrySettings::atFiles(user(), machine());
    ASSERT_TRUE(settings.writeInt("A\\B", 1));
    const auto inode = [&] { return fs::status(user()).type() == fs::file_type::regular; };
    ASSERT_TRUE(inode());
    ASSERT_TRUE(settings.writeInt("A\\C", 2));
    // The file and the lock its writers take, and no temporary.
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(user().parent_path()))
        files.insert(entry.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"Kestrun.reg", "Kestrun.reg.lock"}));

    // When the file cannot be replaced the write reports it and the old file stands.
    fs::permissions(user().parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    const bool refused = !settings.writeInt("A\\D", 3);
    fs::permissions(user().parent_path(), fs::perms::owner_all);
    if (getuid() != 0) {
        EXPECT_TRUE(refused);
        auto reread = RegistrySettings::atFiles(user(), machine());
        EXPECT_EQ(reread.readInt("A\\C", 0), 2);
        EXPECT_EQ(reread.readInt("A\\D", 0), 0);
    }
    EXPECT_FALSE(settings.writeInt("bad=path", 1));
}

TEST_F(Registry, ManyValuesAreWrittenTogetherOrNotAtAll) {
    auto settings = RegistrySettings::atFiles(user(), machine());
    ASSERT_TRUE(settings.writeString("Keep\\Text", "old"));
    ASSERT_TRUE(settings.writeValues(
        {{"Keep\\Text", false, 5, "ignored"}, {"Pad\\One", true, 9, "a\nb"}, {"Pad\\Two", false, -1, {}}}));
    auto reread = RegistrySettings::atFiles(user(), machine());
    EXPECT_EQ(reread.readInt("keep\\text", 0), 5);
    EXPECT_EQ(reread.readString("Keep\\Text", "none"), "none");
    EXPECT_EQ(reread.readString("Pad\\One", ""), "a\nb");
    EXPECT_EQ(reread.readInt("Pad\\One", 7), 7);
    EXPECT_EQ(reread.readInt("Pad\\Two", 0), -1);

    EXPECT_FALSE(settings.writeValues({{"Pad\\Two", false, 3, {}}, {"bad=path", false, 1, {}}}));
    EXPECT_EQ(RegistrySettings::atFiles(user(), machine()).readInt("Pad\\Two", 0), -1);
    EXPECT_EQ(settings.readInt("Pad\\Two", 0), -1);
}

// Two programs on one file, each with the copy it read at its start: neither loses the
// other's values, and each reads the file as it was last written.
TEST_F(Registry, ProgramsSharingTheFileKeepEachOthersValues) {
    auto first = RegistrySettings::atFiles(user(), machine());
    auto second = RegistrySettings::atFiles(user(), machine());
    ASSERT_TRUE(first.writeInt("Settings\\Display\\Resolution", 3));
    ASSERT_TRUE(second.writeString("Settings\\Controls\\Gamepads\\PadID1", "pad"));
    ASSERT_TRUE(first.writeValues({{"Settings\\AutoConfigInput", false, 0, {}}}));
    EXPECT_EQ(first.readString("Settings\\Controls\\Gamepads\\PadID1", ""), "pad");
    ASSERT_TRUE(second.deleteValue("Settings\\AutoConfigInput"));
    EXPECT_FALSE(second.deleteValue("Settings\\AutoConfigInput"));
    const auto reread = RegistrySettings::atFiles(user(), machine());
    EXPECT_EQ(reread.readInt("Settings\\Display\\Resolution", 0), 3);
    EXPECT_EQ(reread.readString("Settings\\Controls\\Gamepads\\PadID1", ""), "pad");
    EXPECT_EQ(reread.readInt("Settings\\AutoConfigInput", 7), 7);
}

// Programs writing at once, each its own values: every value of both is in the file.
TEST_F(Registry, ProgramsWritingAtOnceLoseNothing) {
    constexpr int Values = 20;
    pid_t children[2] = {};
    for (int program = 0; program < 2; ++program) {
        children[program] = fork();
        ASSERT_GE(children[program], 0);
        if (children[program] == 0) {
            auto settings = RegistrySettings::atFiles(user(), machine());
            bool ok = true;
            for (int i = 0; i < Values; ++i)
                ok = settings.writeInt("Program" + std::to_string(program) + "\\Value" + std::to_string(i),
                                       i) &&
                     ok;
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto reread = RegistrySettings::atFiles(user(), machine());
    for (int program = 0; program < 2; ++program)
        for (int i = 0; i < Values; ++i)
            EXPECT_EQ(reread.readInt("Program" + std::to_string(program) + "\\Value" + std::to_string(i), -1),
                      i)
                << program << " " << i;
}

} // namespace
} // namespace platform
