#include "game/ui/flows/qv_ui_front_end_flow_charts.h"

#include "game/shell/tests/save_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace game {
namespace {

namespace fs = std::filesystem;

// The real engine on a scratch save root, its free space as the test sets it.
class SpaceEngine : public XboxTRCEngine {
public:
    std::uint32_t availableKB() override { return freeKB ? *freeKB : XboxTRCEngine::availableKB(); }
    int writeSet(TRCSaveSet& set) override { return refuseWrites ? 0 : XboxTRCEngine::writeSet(set); }
    int deleteSet(TRCSaveSet& set) override { return refuseDeletes ? 0 : XboxTRCEngine::deleteSet(set); }
    std::optional<std::uint32_t> freeKB;
    bool refuseWrites = false;
    bool refuseDeletes = false;
};

class FakePopup : public TRCElementPromptInterface {
public:
    void show(std::int32_t kind, const TRCTextBinding*, const TRCTextBinding* message) override {
        shown.push_back({kind, message ? message->identifier : std::string()});
    }
    struct Shown {
        std::int32_t kind;
        std::string message;
    };
    std::vector<Shown> shown;
};

class FakePages : public QvSavePages {
public:
    void showProfiles(const char*, const QvProfileHeaderList& list, const char* h) override {
        heading = h;
        listed = list.size();
        ++lists;
    }
    void showGhosts(const char*, const QvGhostHeaderList& list, const char* h) override {
        heading = h;
        listed = list.size();
        ++lists;
    }
    void popTopPage() override {}
    std::string heading;
    std::size_t listed = 0;
    int lists = 0;
};

class Listener : public engine::FlowChartDoneListener {
public:
    void onFlowChartDone(engine::FlowChart* chart) override { results.push_back(chart->result); }
    std::vector<std::int32_t> results;
};

class FlowCharts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(setenv("XDG_DATA_HOME", (folder.path() + "/data").c_str(), 1), 0);
        saves.init(0);
        ASSERT_EQ(saves.getDeviceState(), 1);
        flow = engine::createFlowChartEngine();
        services.saves = &saves;
        services.popup = &popup;
        services.pages = &pages;
        services.profile = &profile;
        services.ghost = &ghost;
        services.closePopup = [this] { ++popupsClosed; };
        services.quit = [this] { ++quits; };
    }
    void TearDown() override {
        flow->release();
        unsetenv("XDG_DATA_HOME");
    }
    void frame() {
        flow->tick(1.0f / 60.0f);
        usleep(200);
    }
    // Ticks until the popup shows the message (and waits for an answer) or the chart ends.
    bool waitFor(const std::string& message, std::size_t ends = 1) {
        return waitForAny({message}, ends) == message;
    }
    // The first of the messages shown while waiting for an answer; empty when the chart ended.
    std::string waitForAny(const std::vector<std::string>& wanted, std::size_t ends = 1) {
        for (int i = 0; i < 20000; ++i) {
            auto* prompt = dynamic_cast<TRCElementPrompt*>(flow->current());
            if (!popup.shown.empty() && prompt && prompt->kind != 0)
                for (const std::string& message : wanted)
                    if (popup.shown.back().message == message) return message;
            if (listener.results.size() >= ends) return {};
            frame();
        }
        return {};
    }
    void answer(std::int32_t event) { flow->sendEvent(event); }
    void yes() { answer(TRCElementPrompt::EventFirst); }
    void no() { answer(TRCElementPrompt::EventSecond); }
    std::int32_t end(std::size_t ends = 1) {
        for (int i = 0; i < 20000 && listener.results.size() < ends; ++i)
            frame();
        return listener.results.size() >= ends ? listener.results.back() : -100;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> all;
        for (const auto& shown : popup.shown)
            all.push_back(shown.message);
        return all;
    }
    std::string root() const { return saves.device()->saveRoot(); }
    // The chart's result and the last message shown.
    std::pair<std::int32_t, std::string> trySave(const std::string& name, std::uint32_t generation) {
        profile.name = name;
        profile.generation = generation;
        QvUISaveProfileFlowChart chart(services);
        chart.addDoneListener(&listener);
        const std::size_t before = listener.results.size();
        chart.build();
        if (!waitForAny({"STR_QV_PROFILE_SAVE_OVERWRITE_SURE", "STR_QV_PROFILE_SAVE_QUESTION_SURE"},
                        before + 1)
                 .empty())
            yes();
        const std::string said =
            waitForAny({"STR_QV_PROFILE_SAVE_SUCCESS", "STR_QV_PROFILE_SAVE_FAILED"}, before + 1);
        if (!said.empty()) yes();
        return {end(before + 1), said};
    }
    void saveProfile(const std::string& name, std::uint32_t generation) {
        ASSERT_EQ(trySave(name, generation).first, QvResultDone) << name;
    }
    int folders() const {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(root()))
            if (entry.is_directory() && entry.path().filename().string()[0] != '.') ++count;
        return count;
    }

    engine::test::ScratchFolder folder;
    SpaceEngine saves;
    engine::FlowChartEngine* flow = nullptr;
    FakePopup popup;
    FakePages pages;
    test::FakeProfile profile;
    test::FakeGhost ghost;
    Listener listener;
    QvFlowServices services;
    int popupsClosed = 0;
    int quits = 0;
};

TEST_F(FlowCharts, ProfileSavedInOneRunLoadsInTheNext) {
    saveProfile("abc", 7);
    EXPECT_TRUE(fs::exists(root()));
    EXPECT_EQ(popupsClosed, 1);
    // A new chart and a new profile object: what a later run does.
    test::FakeProfile later;
    later.name = "other";
    services.profile = &later;
    QvUILoadProfileChart load(services);
    load.addDoneListener(&listener);
    load.build();
    for (int i = 0; i < 20000 && pages.lists == 0; ++i)
        frame();
    ASSERT_EQ(pages.listed, 1u);
    EXPECT_EQ(pages.heading, "LOAD PROFILE");
    answer(0);
    ASSERT_TRUE(waitFor("STR_QV_PROFILE_LOAD_QUESTION_SURE", 2));
    // The question preselects no: the default answer declines.
    EXPECT_EQ(popup.shown.back().kind, 6);
    yes();
    ASSERT_TRUE(waitFor("STR_QV_PROFILE_LOAD_SUCCESS", 2));
    yes();
    EXPECT_EQ(end(2), QvResultDone);
    EXPECT_EQ(later.loaded, 7u);
}

TEST_F(FlowCharts, OverwriteAsksOnceAndReplacesTheSave) {
    saveProfile("abc", 1);
    profile.generation = 2;
    QvUISaveProfileFlowChart chart(services);
    chart.addDoneListener(&listener);
    chart.build();
    ASSERT_TRUE(waitFor("STR_QV_PROFILE_SAVE_OVERWRITE_SURE", 2));
    yes();
    ASSERT_TRUE(waitFor("STR_QV_PROFILE_SAVE_SUCCESS", 2));
    yes();
    EXPECT_EQ(end(2), QvResultDone);
    EXPECT_EQ(folders(), 1);
    // Only the overwrite question, never the confirmation of a new save.
    int confirmations = 0;
    for (const std::string& m : messages())
        confirmations += m == "STR_QV_PROFILE_SAVE_QUESTION_SURE";
    EXPECT_EQ(confirmations, 1);
}

TEST_F(FlowCharts, AFailedOverwriteKeepsTheOldSaveAndSaysSo) {
    saveProfile("abc", 1);
    saves.refuseWrites = true; // a full disk: the write beside the old save fails
    profile.generation = 2;
    QvUISaveProfileFlowChart chart(services);
    chart.addDoneListener(&listener);
    chart.build();
    ASSERT_TRUE(waitFor("STR_QV_PROFILE_SAVE_OVERWRITE_SURE", 2));
    yes();
    ASSERT_TRUE(waitFor("STR_QV_PROFILE_SAVE_FAILED", 2));
    yes();
    EXPECT_EQ(end(2), QvResultFailed);
    saves.refuseWrites = false;
    test::FakeProfile later;
    services.profile = &later;
    QvUILoadProfileChart load(services);
    load.addDoneListener(&listener);
    load.build();
    for (int i = 0; i < 20000 && pages.lists == 0; ++i)
        frame();
    answer(0);
    ASSERT_TRUE(waitFor("STR_QV_PROFILE_LOAD_QUESTION_SURE", 3));
    yes();
    ASSERT_TRUE(waitFor("STR_QV_PROFILE_LOAD_SUCCESS", 3));
    EXPECT_EQ(later.loaded, 1u);
}

TEST_F(FlowCharts, ThirtyProfilesRefuseANewSaveButNotAnOverwrite) {
    for (int i = 0; i < QvUISaveProfileFlowChart::MostSaves; ++i)
        saveProfile("p" + std::to_string(i), 1);
    profile.name = "newcomer";
    QvUISaveProfileFlowChart chart(services);
    chart.addDoneListener(&listener);
    chart.build();
    ASSERT_TRUE(waitFor("STR_TOO_MANY_PROFILES", 31));
    yes();
    EXPECT_EQ(end(31), QvResultDeclined);
    profile.name = "p3";
    chart.build();
    EXPECT_TRUE(waitFor("STR_QV_PROFILE_SAVE_OVERWRITE_SURE", 32));
    no();
    EXPECT_EQ(end(32), QvResultDeclined);
}

TEST_F(FlowCharts, SpaceForAProfileIs117KB) {
    for (const auto& [freeKB, fits] :
         std::vector<std::pair<std::uint32_t, bool>>{{117, true}, {116, false}}) {
        saves.freeKB = freeKB;
        profile.name = "k" + std::to_string(freeKB);
        QvUISaveProfileFlowChart chart(services);
        chart.addDoneListener(&listener);
        const std::size_t before = listener.results.size();
        chart.build();
        ASSERT_TRUE(waitFor(fits ? "STR_QV_PROFILE_SAVE_QUESTION_SURE" : "STR_QV_NO_SPACE", before + 1))
            << freeKB;
        // "STR_QV_NO_SPACE" has one button; the confirmation is declined.
        answer(fits ? TRCElementPrompt::EventSecond : TRCElementPrompt::EventFirst);
        EXPECT_EQ(end(before + 1), QvResultDeclined);
    }
    EXPECT_EQ(folders(), 0);
}

TEST_F(FlowCharts, StartupChecksFor417KB) {
    saveProfile("abc", 1);
    for (const auto& [freeKB, fits] :
         std::vector<std::pair<std::uint32_t, bool>>{{417, true}, {416, false}}) {
        saves.freeKB = freeKB;
        QvInitialStartupFlowChart chart(services);
        std::string moreSpace;
        chart.writeMoreSpace = [&](const std::string& text) { moreSpace = text; };
        chart.addDoneListener(&listener);
        const std::size_t before = listener.results.size();
        chart.build();
        if (fits) {
            ASSERT_TRUE(waitFor("STR_LOAD_PROFILE_QUESTION", before + 1));
            no();
            EXPECT_EQ(end(before + 1), QvResultDeclined);
        } else {
            ASSERT_TRUE(waitFor("STR_QV_INITIAL_CHECK_NO_SPACE", before + 1));
            EXPECT_EQ(popup.shown.back().kind, 7);
            EXPECT_EQ(moreSpace, std::to_string((120426 + 306418 - 416 * 1024) / 16384 + 1));
            yes();
            EXPECT_EQ(end(before + 1), QvResultContinueWithoutSave);
        }
    }
}

TEST_F(FlowCharts, StartupExitLeavesAndEndsTheChart) {
    saves.freeKB = 10;
    QvInitialStartupFlowChart chart(services);
    chart.addDoneListener(&listener);
    chart.build();
    ASSERT_TRUE(waitFor("STR_QV_INITIAL_CHECK_NO_SPACE"));
    no();
    EXPECT_EQ(end(), QvResultFailed);
    EXPECT_EQ(quits, 1);
}

TEST_F(FlowCharts, MissingBlocksDoNotWrapOnLargeDrives) {
    EXPECT_EQ(QvInitialStartupFlowChart::missingBlocks(0), (120426 + 306418) / 16384 + 1);
    EXPECT_EQ(QvInitialStartupFlowChart::missingBlocks(4194304), 1);
    EXPECT_EQ(QvInitialStartupFlowChart::missingBlocks(~0ull), 1);
}

TEST_F(FlowCharts, OfferedLoadAsksWithoutWarning) {
    saveProfile("abc", 3);
    saves.freeKB = 1000;
    QvInitialStartupFlowChart chart(services);
    chart.addDoneListener(&listener);
    chart.build();
    ASSERT_TRUE(waitFor("STR_LOAD_PROFILE_QUESTION", 2));
    yes();
    for (int i = 0; i < 20000 && pages.lists == 0; ++i)
        frame();
    answer(0);
    ASSERT_TRUE(waitFor("STR_QV_PROFILE_LOAD_QUESTION_SURE_NO_WARN", 2));
    no();
    EXPECT_EQ(end(2), QvResultDone);
}

TEST_F(FlowCharts, DeleteFailureEndsTheChartOnEitherAnswer) {
    for (std::int32_t event : {TRCElementPrompt::EventFirst, TRCElementPrompt::EventSecond}) {
        saveProfile("abc", 1);
        QvUIDeleteProfileFlowChart chart(services);
        chart.addDoneListener(&listener);
        const std::size_t before = listener.results.size();
        chart.build();
        for (int i = 0; i < 20000 && pages.lists == 0; ++i)
            frame();
        pages.lists = 0;
        saves.refuseDeletes = true;
        answer(0);
        ASSERT_TRUE(waitFor("STR_QV_PROFILE_DELETE_QUESTION", before + 1));
        yes();
        ASSERT_TRUE(waitFor("STR_DELETE_FAILURE", before + 1));
        EXPECT_EQ(popup.shown.back().kind, 5);
        answer(event);
        EXPECT_EQ(end(before + 1), QvResultFailed);
        saves.refuseDeletes = false;
        EXPECT_EQ(folders(), 1);
    }
}

// A save killed at any moment leaves the old save or the new one, whole, and one set.
TEST_F(FlowCharts, AKillDuringASaveLeavesTheOldOrTheNewSaveWhole) {
    saveProfile("abc", 1);
    std::mt19937 random(70);
    std::uint32_t newest = 1;
    int replaced = 0;
    for (int round = 0; round < 40; ++round) {
        const std::uint32_t first = newest + 1;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (std::uint32_t generation = first;; ++generation)
                trySave("abc", generation);
        }
        // Where the kill lands varies; what is checked does not depend on it.
        usleep(static_cast<useconds_t>(random() % 30000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        newest = first + 2000;
        XboxTRCEngine fresh;
        fresh.init(0);
        ASSERT_EQ(fresh.getDeviceState(), 1);
        int sets = 0;
        std::optional<std::uint32_t> generation;
        fresh.forEachSet([&](TRCSaveSet& set) {
            ++sets;
            std::array<std::uint8_t, ProfileSaveSize> save{};
            TRCSaveSet read;
            read.setName(set.name);
            TRCSaveFile* file = read.addFile(0);
            file->setName(SaveFileName);
            file->data = save.data();
            file->dataSize = ProfileSaveSize;
            if (fresh.readSet(read) == 1) generation = test::FakeProfile::generationOf(save);
            if (auto entry = readProfileHeaderOf(fresh, set, &profile)) {
                EXPECT_FALSE(entry->damaged) << round;
            }
            return 0;
        });
        std::string seen;
        for (const auto& entry : fs::recursive_directory_iterator(folder.path()))
            seen += entry.path().string().substr(folder.path().size()) + " ";
        EXPECT_EQ(sets, 1) << round << " " << seen;
        ASSERT_TRUE(generation) << "round " << round << ": the save is not whole";
        EXPECT_GE(*generation, 1u);
        if (*generation > 1) ++replaced;
    }
    // Some kills came after a save had been switched in.
    EXPECT_GT(replaced, 0);
}

TEST_F(FlowCharts, HostileNamesStayInTheSaveFolder) {
    const std::vector<std::string> names = {"/",       "..",    ".",       "../..", "a/b",
                                            "..\\x",   ":",     "c:\\",    "%2F",   "\x01\x1f",
                                            "*?<>|\"", " lead", ".hidden", "~",     "$HOME"};
    int i = 0;
    for (const std::string& name : names) {
        // Saved, or refused and said so (a name whose set another profile holds).
        const auto [result, said] = trySave(name, static_cast<std::uint32_t>(++i));
        EXPECT_TRUE((result == QvResultDone && said == "STR_QV_PROFILE_SAVE_SUCCESS") ||
                    (result == QvResultFailed && said == "STR_QV_PROFILE_SAVE_FAILED"))
            << name << " " << result << " " << said;
        // Everything the save made is inside the save root.
        for (const auto& entry : fs::directory_iterator(folder.path()))
            EXPECT_TRUE(entry.path().filename() == "data") << name << ": " << entry.path();
    }
    std::size_t inRoot = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root()))
        if (entry.is_regular_file()) {
            EXPECT_EQ(
                fs::weakly_canonical(entry.path()).string().rfind(fs::weakly_canonical(root()).string(), 0),
                0u);
            ++inRoot;
        }
    EXPECT_GE(inRoot, 2u);
    // Each reads back as saved.
    QvProfileHeaderList listed;
    saves.forEachSet([&](TRCSaveSet& set) {
        if (auto entry = readProfileHeaderOf(saves, set, &profile)) listed.push_back(std::move(entry));
        return 0;
    });
    for (const auto& entry : listed)
        EXPECT_FALSE(entry->damaged) << entry->folderName;
}

TEST(SaveNames, EveryHostileCharacterIsLeftOut) {
    const std::vector<std::pair<std::string, std::string>> cases = {{"Ghost 1", "Ghost 1"},
                                                                    {"/", ""},
                                                                    {"..", ""},
                                                                    {"../..", ""},
                                                                    {"a/b", "ab"},
                                                                    {"..\\x", "x"},
                                                                    {":", ""},
                                                                    {"c:\\", "c"},
                                                                    {"%2F", "2F"},
                                                                    {"\x01\x1f\x7f", ""},
                                                                    {"*?<>|\"", ""},
                                                                    {".hidden", "hidden"},
                                                                    {"~$", ""},
                                                                    {"a\nb", "ab"},
                                                                    {std::string("a\0b", 3), "ab"},
                                                                    {"\xc3\xa9t\xc3\xa9", "t"},
                                                                    {"Go-Go_1!", "Go-Go_1!"}};
    for (const auto& [typed, kept] : cases)
        EXPECT_EQ(qvFilteredSaveName(typed), kept) << typed;
    for (int c = -1; c < 256; ++c)
        if (qvSaveNameCharacter(c)) {
            EXPECT_TRUE(std::isalnum(c) || c == ' ' || c == '-' || c == '_' || c == '!') << c;
        }
}

TEST_F(FlowCharts, AGhostNamedOnlyByHostileCharactersIsNotSaved) {
    saves.freeKB = 1000;
    QvUISaveGhostFlowChart chart(services);
    chart.addDoneListener(&listener);
    chart.startSave("../..");
    EXPECT_EQ(chart.ghostName(), "");
    if (waitFor("STR_QV_GHOST_SAVE_QUESTION")) yes();
    ASSERT_TRUE(waitFor("STR_QV_GHOST_SAVE_FAILED"));
    yes();
    EXPECT_EQ(end(), QvResultFailed);
    EXPECT_EQ(folders(), 0);
}

TEST_F(FlowCharts, GhostSaveUsesTheGhostsOwnSize) {
    const std::uint64_t needKB = (QvUISaveGhostFlowChart::GhostBytes + 1023) / 1024;
    for (const auto& [freeKB, fits] : std::vector<std::pair<std::uint32_t, bool>>{
             {117, false}, {std::uint32_t(needKB - 1), false}, {std::uint32_t(needKB), true}}) {
        saves.freeKB = freeKB;
        QvUISaveGhostFlowChart chart(services);
        chart.addDoneListener(&listener);
        const std::size_t before = listener.results.size();
        chart.startSave("Ghost 1");
        ASSERT_TRUE(waitFor("STR_QV_GHOST_SAVE_QUESTION", before + 1));
        yes();
        if (fits) {
            ASSERT_TRUE(waitFor("STR_QV_GHOST_SAVE_SUCCESS", before + 1));
        } else {
            ASSERT_TRUE(waitFor("STR_INITIAL_CHECK_NO_SPACE_GHOST", before + 1)) << freeKB;
        }
        yes();
        EXPECT_EQ(end(before + 1), fits ? QvResultDone : QvResultDeclined);
    }
    EXPECT_TRUE(fs::exists(root() + "GHOST GHOST 1"));
    // The header's unwritten bytes are zero, the name ends within its field.
    std::ifstream header(root() + "GHOST GHOST 1/Header.dat", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(header)), {});
    ASSERT_EQ(bytes.size(), GhostHeaderSize);
    const std::optional<QvGhostHeader> read =
        readGhostHeader(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "Ghost 1");
    // Written again from what it holds, the header is the same bytes: nothing unwritten.
    const std::array<std::uint8_t, GhostHeaderSize> again = writeGhostHeader(*read);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), reinterpret_cast<const std::uint8_t*>(bytes.data())));
}

TEST_F(FlowCharts, GhostOverwriteAsksOnlyTheOverwriteAndLoadAsksTwice) {
    saves.freeKB = 1000;
    for (int run = 0; run < 2; ++run) {
        QvUISaveGhostFlowChart chart(services);
        chart.addDoneListener(&listener);
        chart.startSave("Ghost 1");
        ASSERT_TRUE(waitFor(run ? "STR_QV_GHOST_SAVE_OVERWRITE" : "STR_QV_GHOST_SAVE_QUESTION",
                            static_cast<std::size_t>(run + 1)));
        yes();
        ASSERT_TRUE(waitFor("STR_QV_GHOST_SAVE_SUCCESS", static_cast<std::size_t>(run + 1)));
        yes();
        EXPECT_EQ(end(static_cast<std::size_t>(run + 1)), QvResultDone);
    }
    EXPECT_EQ(folders(), 1);
    QvUILoadGhostFlowChart load(services);
    load.addDoneListener(&listener);
    load.build();
    for (int i = 0; i < 20000 && pages.lists == 0; ++i)
        frame();
    EXPECT_EQ(pages.heading, "LOAD GHOST");
    answer(0);
    ASSERT_TRUE(waitFor("STR_QV_LOAD_GHOST", 3));
    yes();
    ASSERT_TRUE(waitFor("STR_QV_LOAD_GHOST_SURE", 3));
    yes();
    ASSERT_TRUE(waitFor("STR_QV_LOAD_GHOST_SUCCESS", 3));
    yes();
    EXPECT_EQ(end(3), QvResultDone);
    EXPECT_EQ(ghost.importedValue, ghost.recordingValue);
    // Another track: nothing to load.
    ghost.track = "Elsewhere";
    load.build();
    ASSERT_TRUE(waitFor("STR_QV_GHOST_NOT_INSTALLED", 4));
    yes();
    EXPECT_EQ(end(4), QvResultDeclined);
}

} // namespace
} // namespace game
