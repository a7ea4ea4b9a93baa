// The splash pages and attract movies: the wait rules by the game's millisecond clock (a fake
// one here), the next page and the game states they lead to, the safety screen's one material
// request, and what the attract movies do to the music, the boot page and the flow charts.
#include "game/ui/pages/qv_pages_attract.h"

#include "engine/core/data/param_file.h"
#include "engine/core/flow_chart_engine.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_event.h"
#include "game/shell/qv_settings.h"
#include "game/ui/core/qv_ui_manager.h"

#include <gtest/gtest.h>

#include <limits>

#include <string>
#include <vector>

namespace game {
namespace {

class FakeMusic : public QvUIMusic {
public:
    void start() override { playing_ = true; }
    bool playing() const override { return playing_; }
    void fadeTo(float volume, int milliseconds) override { fades.push_back({volume, milliseconds}); }
    std::vector<std::pair<float, int>> fades;
    bool playing_ = true;
};

class FakeBootPage : public QvPage, public QvAttractIdleTimer {
public:
    using QvPage::QvPage;
    void setIdleTimerArmed(bool on) override { armed = on; }
    void setIdleTime(float seconds) override { idle = seconds; }
    bool armed = true;
    float idle = 12.0f;
};

class AttractManager : public QvUIManager {
public:
    engine::UIPage* createPage(std::string_view name, engine::ParamFile& cfg) override {
        if (name == "Boot Check") return new FakeBootPage(*this);
        return QvUIManager::createPage(name, cfg);
    }
};

class Splash : public ::testing::Test {
protected:
    void SetUp() override {
        QvSafetySplashScreen::updateCount() = 0;
        flow = engine::createFlowChartEngine();
        ASSERT_EQ(ui.init(1), 1);
        ui.uiMode = QvUIModeFrontEnd;
        auto owned = std::make_unique<FakeMusic>();
        music = owned.get();
        ui.audio().load(nullptr, std::move(owned), false);
        ui.onGameStateRequest = [this](int state) { states.push_back(state); };
        engine::ParamFile cfg;
        cfg.loadText(R"([Main Menu]
layer = x
[Persistent Jukebox]
layer = x
[Boot Check]
layer = x
[PopupTRC]
layer = x
[Still]
Type = QvSplashScreen
MinWaitTime = 3
MaxWaitTime = 5
NextPage = "Main Menu"
[Deaf]
Type = QvSplashScreen
RespondToInput = 0
MaxWaitTime = 4
NextPage = "Main Menu"
[Starter]
Type = QvSplashScreen
MaxWaitTime = 1
NextPage = "Start Main UI"
[Quitter]
Type = QvSplashScreen
MaxWaitTime = 1
NextPage = "Quit Game"
[Safety Screen]
MaxWaitTime = 1
NextPage = "Main Menu"
[Demo Attract Mode Movie]
layer = x
[Boot Demo Attract Mode Movie]
layer = x
)");
        ASSERT_EQ(ui.loadPages(cfg), 1);
    }
    void TearDown() override { flow->release(); }

    QvSplashScreen* splash(const char* name) {
        auto* page = dynamic_cast<QvSplashScreen*>(ui.findPage(name));
        EXPECT_NE(page, nullptr) << name;
        if (page) page->milliseconds = [this] { return now; };
        return page;
    }
    // The stack changes at the next tick.
    std::string top() {
        ui.tick(0.0f);
        const engine::UIPage* p = ui.getTopPage(0);
        return p ? p->name() : "";
    }
    // Frames of 100 ms of the fake clock, each a tick of the manager.
    void run(float seconds) {
        for (int i = 0; i < int(seconds * 10.0f + 0.5f); ++i) {
            now += 100;
            ui.tick(0.1f);
        }
    }
    void press(QvSplashScreen* page) {
        engine::UIInputEvent e;
        e.addCode(QvCodeAccept, 1);
        page->onInputPressed(&e);
    }
    void show(const char* name) {
        if (auto* page = dynamic_cast<QvSplashScreen*>(ui.findPage(name)))
            page->milliseconds = [this] { return now; };
        ui.pushPage(name, 0);
        ui.tick(0.0f);
        ASSERT_EQ(top(), name);
    }

    engine::FlowChartEngine* flow = nullptr;
    AttractManager ui;
    FakeMusic* music = nullptr;
    std::vector<int> states;
    std::uint32_t now = 1000;
};

TEST_F(Splash, TheFactoryBuildsEveryKindFromItsNameOrType) {
    EXPECT_NE(dynamic_cast<QvSplashScreen*>(ui.findPage("Still")), nullptr);
    EXPECT_NE(dynamic_cast<QvSafetySplashScreen*>(ui.findPage("Safety Screen")), nullptr);
    EXPECT_NE(dynamic_cast<QvAttractMovie*>(ui.findPage("Demo Attract Mode Movie")), nullptr);
    EXPECT_NE(dynamic_cast<QvBootAttractMovie*>(ui.findPage("Boot Demo Attract Mode Movie")), nullptr);
    QvSplashScreen* still = splash("Still");
    EXPECT_EQ(still->minimumWait, 3.0f);
    EXPECT_EQ(still->maximumWait, 5.0f);
    EXPECT_EQ(splash("Deaf")->minimumWait, -1.0f) << "RespondToInput 0";
    EXPECT_EQ(splash("Safety Screen")->minimumWait, QvSplashScreen::DefaultMinWait);
}

TEST_F(Splash, AStillSplashWithInputAtOneSecondLeavesAtThree) {
    QvSplashScreen* still = splash("Still");
    show("Still");
    run(1.0f);
    press(still);
    run(1.9f);
    EXPECT_EQ(top(), "Still") << "the minimum wait holds";
    run(0.2f);
    EXPECT_EQ(top(), "Main Menu");
    EXPECT_NEAR(still->elapsed(), 3.0f, 0.15f);
}

TEST_F(Splash, WithoutInputAStillSplashLeavesAtItsMaximumWait) {
    show("Still");
    run(4.9f);
    EXPECT_EQ(top(), "Still");
    run(0.2f);
    EXPECT_EQ(top(), "Main Menu");
}

TEST_F(Splash, ASplashThatIgnoresInputLeavesAtItsMaximumWaitWhateverIsPressed) {
    QvSplashScreen* deaf = splash("Deaf");
    show("Deaf");
    for (int i = 0; i < 35; ++i) {
        press(deaf);
        run(0.1f);
    }
    EXPECT_EQ(top(), "Deaf");
    EXPECT_TRUE(deaf->inputReceived());
    run(0.6f);
    EXPECT_EQ(top(), "Main Menu");
}

TEST_F(Splash, TimeAfterTheFirstFrameIsTheClocksNotTheFrameTimes) {
    QvSplashScreen* still = splash("Still");
    show("Still");
    // The first frame (the show's, of frame time 0) counts its frame time, the rest the
    // clock: frames of 0.1 s of frame time, but 300 ms of clock each.
    for (int i = 0; i < 10; ++i) {
        now += 300;
        ui.tick(0.1f);
    }
    EXPECT_NEAR(still->elapsed(), 10 * 0.3f, 1e-3f);
    // A first frame time that is no number adds nothing.
    QvSplashScreen* deaf = splash("Deaf");
    deaf->beginShow();
    deaf->update(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(deaf->elapsed(), 0.0f);
    now += 250;
    deaf->update(0.1f);
    EXPECT_NEAR(deaf->elapsed(), 0.25f, 1e-4f);
}

// A movie page's rules, the video given.
class MovieSplash : public QvSplashScreen {
public:
    using QvSplashScreen::QvSplashScreen;
    void giveVideo(engine::UIComponent* video) { video_ = video; }
    void goToNextPage() override { ++leaves; }
    int leaves = 0;
};

TEST_F(Splash, AMoviePageLeavesAtTheFirstInputOrWhenItsVideoEnds) {
    engine::UIComponent video;
    MovieSplash movie(ui);
    movie.giveVideo(&video);
    movie.milliseconds = [this] { return now; };
    bool playing = true;
    movie.videoPlaying = [&] { return playing; };
    movie.minimumWait = 30.0f;
    movie.maximumWait = 1.0f;
    movie.beginShow();
    for (int i = 0; i < 50; ++i) {
        now += 100;
        movie.update(0.1f);
    }
    EXPECT_EQ(movie.leaves, 0) << "the maximum wait does not time a movie";
    press(&movie);
    movie.update(0.1f);
    EXPECT_EQ(movie.leaves, 1) << "the first input, whatever the waits";
    movie.update(0.1f);
    EXPECT_EQ(movie.leaves, 1) << "once per show";
    movie.beginShow();
    EXPECT_FALSE(movie.inputReceived());
    movie.update(0.1f);
    EXPECT_EQ(movie.leaves, 0 + 1);
    playing = false;
    movie.update(0.1f);
    EXPECT_EQ(movie.leaves, 2) << "the video ended";
}

TEST_F(Splash, StartMainUiAndQuitGameAreGameStates) {
    show("Starter");
    run(1.1f);
    EXPECT_EQ(states, std::vector<int>{4});
    EXPECT_TRUE(splash("Starter")->nextPage.empty());
    states.clear();
    show("Quitter");
    run(1.1f);
    EXPECT_EQ(states, std::vector<int>{6});
}

TEST_F(Splash, TheSafetyScreenAsksForTheMaterialsOnceAndKeepsTheJukeboxBelowTheNextPage) {
    int loads = 0;
    ui.onFrontEndMaterials = [&] { ++loads; };
    show(QvSafetySplashScreen::PageName);
    run(1.1f);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(top(), "Main Menu");
    EXPECT_TRUE(ui.isPageOnStack("Persistent Jukebox", 0));
    EXPECT_FALSE(ui.isPageOnStack(QvSafetySplashScreen::PageName, 0));
    // Shown again in the same run: no second request, and the jukebox once.
    show(QvSafetySplashScreen::PageName);
    run(1.1f);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(top(), "Main Menu");
}

TEST_F(Splash, TheBootAttractMovieHoldsTheBootPageTheTrcPopupAndTheFlowsUntilItEnds) {
    auto* boot = dynamic_cast<FakeBootPage*>(ui.findPage("Boot Check"));
    engine::UIPage* trc = ui.findPage("PopupTRC");
    ASSERT_NE(boot, nullptr);
    ASSERT_NE(trc, nullptr);
    show("Boot Check");
    trc->enableEvents();
    auto* movie = splash(QvBootAttractMovie::PageName);
    show(QvBootAttractMovie::PageName);
    EXPECT_FALSE(boot->armed);
    EXPECT_EQ(trc->eventsOn, 0);
    EXPECT_EQ(flow->held(), 1);
    ASSERT_FALSE(music->fades.empty());
    EXPECT_EQ(music->fades.back(), (std::pair<float, int>{0.0f, QvUIAudio::FadeMilliseconds}));
    // No movie component: the page leaves at its maximum wait, back to the boot page.
    (void)movie;
    run(5.1f);
    EXPECT_EQ(top(), "Boot Check");
    EXPECT_TRUE(boot->armed);
    EXPECT_EQ(boot->idle, 0.0f);
    EXPECT_EQ(trc->eventsOn, 1);
    EXPECT_EQ(flow->held(), 0);
    EXPECT_EQ(music->fades.back(), (std::pair<float, int>{1.0f, QvUIAudio::FadeMilliseconds}));
}

TEST_F(Splash, TheAttractMovieGoesToTheMainMenuAndLeavesKeptMusicAlone) {
    QvSettings settings;
    ASSERT_EQ(QvSettings::current(), &settings);
    settings.keepMusic = 1;
    show(QvAttractMovie::PageName);
    run(5.1f);
    EXPECT_EQ(top(), "Main Menu");
    EXPECT_TRUE(music->fades.empty());
    settings.keepMusic = 0;
    show(QvAttractMovie::PageName);
    ASSERT_EQ(music->fades.size(), 1u);
    EXPECT_EQ(music->fades[0].first, 0.0f);
    run(5.1f);
    EXPECT_EQ(top(), "Main Menu");
    EXPECT_TRUE(splash(QvAttractMovie::PageName)->finished());
    ASSERT_EQ(music->fades.size(), 2u);
    EXPECT_EQ(music->fades[1].first, 1.0f);
}

} // namespace
} // namespace game
