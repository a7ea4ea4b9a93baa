// The training movie page: the line of the menu it was entered from chooses all the movies in
// turn (the first line) or one; accept plays the next; it goes back once when done.
#include "game/ui/pages/qv_pages_media.h"

#include "engine/core/data/param_file.h"
#include "engine/ui/ui_list_container.h"
#include "game/ui/core/qv_ui_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

class TrainingMenu : public QvBasicMenuPage {
public:
    using QvBasicMenuPage::QvBasicMenuPage;
    void useList(engine::UIListContainer* list) { given_ = menuList_ = list; }
    void onActivated() override {
        QvBasicMenuPage::onActivated();
        menuList_ = given_;
    }
    engine::UIListContainer* given_ = nullptr;
};

class FakeTrainingMovie : public QvTrainingMovie {
public:
    explicit FakeTrainingMovie(QvUIManager& manager) : QvTrainingMovie(manager) {
        videoPlaying = [this] { return playing; };
    }
    int movieCount() const override { return 3; }
    void playMovie(int index) override {
        played.push_back(index);
        playing = true;
    }
    std::vector<int> played;
    bool playing = false;
};

class TrainingManager : public QvUIManager {
public:
    engine::UIPage* createPage(std::string_view name, engine::ParamFile& cfg) override {
        if (name == "Training") return new TrainingMenu(*this);
        if (name == "Training Movie") return new FakeTrainingMovie(*this);
        return QvUIManager::createPage(name, cfg);
    }
};

class TrainingMovie : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ui.init(1), 1);
        ui.uiMode = QvUIModeFrontEnd;
        engine::ParamFile cfg;
        cfg.loadText("[Training]\nlayer = x\n[Training Movie]\nlayer = x\n");
        ASSERT_EQ(ui.loadPages(cfg), 1);
        menu = dynamic_cast<TrainingMenu*>(ui.findPage("Training"));
        movie = dynamic_cast<FakeTrainingMovie*>(ui.findPage(QvTrainingMovie::PageName));
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(movie, nullptr);
        for (auto& line : lines)
            list.addChild(&line);
        menu->useList(&list);
        ui.pushPage("Training", 0);
        ui.tick(0.0f);
    }
    void TearDown() override {
        menu->useList(nullptr);
        for (auto& line : lines)
            list.removeChild(&line);
    }
    void enter(int line) {
        list.setSelectedIndex(line);
        movie->previousPage = "Training";
        movie->played.clear();
        ui.pushPage(QvTrainingMovie::PageName, 0);
        ui.tick(0.0f);
    }
    std::string top() {
        ui.tick(0.0f);
        const engine::UIPage* p = ui.getTopPage(0);
        return p ? p->name() : "";
    }
    // The current video ends, and a frame runs.
    void finishVideo() {
        movie->playing = false;
        ui.tick(0.1f);
    }

    TrainingManager ui;
    TrainingMenu* menu = nullptr;
    FakeTrainingMovie* movie = nullptr;
    engine::UIListContainer list;
    engine::UIComponent lines[4];
};

TEST_F(TrainingMovie, TheFirstLinePlaysEveryMovieInTurnThenGoesBackOnce) {
    enter(0);
    EXPECT_TRUE(movie->playAll());
    EXPECT_EQ(movie->played, std::vector<int>{0});
    finishVideo();
    finishVideo();
    EXPECT_EQ(movie->played, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(top(), QvTrainingMovie::PageName);
    finishVideo();
    finishVideo();
    EXPECT_EQ(top(), "Training");
    EXPECT_TRUE(ui.isPageOnStack("Training", 0)) << "one back, not two";
    EXPECT_EQ(movie->played, (std::vector<int>{0, 1, 2}));
}

TEST_F(TrainingMovie, AnyOtherLinePlaysItsOneMovie) {
    for (int line : {1, 2, 3}) {
        enter(line);
        EXPECT_FALSE(movie->playAll());
        EXPECT_EQ(movie->played, std::vector<int>{line - 1});
        finishVideo();
        EXPECT_EQ(top(), "Training") << line;
    }
}

TEST_F(TrainingMovie, AcceptPlaysTheNextMovieAroundTheList) {
    enter(3);
    movie->onAccept(nullptr);
    movie->onAccept(nullptr);
    EXPECT_EQ(movie->played, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(top(), QvTrainingMovie::PageName) << "still playing";
}

} // namespace
} // namespace game
