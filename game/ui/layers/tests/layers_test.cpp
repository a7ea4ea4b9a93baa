#include "game/ui/layers/qv_ui_layers.h"

#include "engine/core/data/async_file_loader.h"
#include "engine/core/data/pak_writer.h"
#include "engine/core/data/param_file.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/pc/xbox_camera.h"
#include "engine/ui/cel_file.h"
#include "engine/ui/screen_text_font.h"
#include "engine/ui/ui_3d_component.h"
#include "engine/ui/ui_3d_scene.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_file_writer.h"
#include "engine/ui/ui_page.h"
#include "engine/ui/ui_text_component.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/qv_settings.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace game {
namespace {

// The sections of a layer file written plainly ("[Name]" and "key = value" lines), given
// again through the UI file writer, which quotes what needs quoting.
std::string quoted(const std::string& plain) {
    std::vector<engine::UIFileSection> sections;
    std::size_t at = 0;
    while (at < plain.size()) {
        std::size_t end = plain.find('\n', at);
        if (end == std::string::npos) end = plain.size();
        const std::string line = plain.substr(at, end - at);
        at = end + 1;
        if (line.empty()) continue;
        if (line.front() == '[') {
            sections.push_back({line.substr(1, line.size() - 2), {}});
        } else if (const std::size_t eq = line.find(" = "); eq != std::string::npos && !sections.empty()) {
            sections.back().keys.push_back({line.substr(0, eq), line.substr(eq + 3)});
        }
    }
    std::string text;
    EXPECT_TRUE(engine::writeUIFile(sections, text));
    return text;
}

// A manager for the components' factory and a layer loaded from its file's text.
class Layers : public ::testing::Test {
protected:
    void SetUp() override { ui.init(1); }
    template <class L> std::unique_ptr<L> load(const char* name, const std::string& text) {
        auto layer = std::make_unique<L>();
        engine::ParamFile cfg;
        cfg.loadText(quoted(text));
        layer->load(name, cfg);
        return layer;
    }
    QvUIManager ui;
};

std::string navigationFile(int buttons) {
    std::string root = "[General]\nNumButtons = " + std::to_string(buttons) +
                       "\nRightMargin = 600\n"
                       "ButtonSpacing = -10\n[Root]\nType = UIContainer\n";
    std::string parts;
    for (int i = 1; i <= buttons; ++i) {
        const std::string n = std::to_string(i);
        root += "component = Button " + n + "\n";
        parts += "[Button " + n + "]\nType = UIContainer\ncomponent = Button Key Text " + n +
                 "\ncomponent = Button Text " + n + "\n[Button Key Text " + n +
                 "]\nType = UITextComponent\n" + "[Button Text " + n + "]\nType = UITextComponent\n";
    }
    return root + parts;
}

TEST_F(Layers, TheNavigationBarShowsItsButtonsByCount) {
    auto bar = load<QvBaseNavigationLayer>("QvFrontEndNavigation", navigationFile(4));
    EXPECT_EQ(qvUIGlobals().navigationBar, bar.get());
    ASSERT_EQ(bar->buttonCount(), 4);
    bar->setButtonCount(2);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    bar->setButton(1, 0, "STR_SELECT", QvCodeAccept);
    bar->setButtonCount(0);
    EXPECT_EQ(bar->findComponent("Button 1")->visible, 0);
    EXPECT_EQ(bar->clickCode(0), -1);
    bar->setButtonCount(2);
    EXPECT_EQ(bar->findComponent("Button 2")->visible, 1);
    EXPECT_EQ(bar->findComponent("Button 3")->visible, 0);
    EXPECT_EQ(bar->getButton(0)->code, QvCodeBack);
    EXPECT_EQ(bar->getButton(1)->code, QvCodeAccept);
    // Laid out from the right margin leftwards; text without a font has no width.
    EXPECT_FLOAT_EQ(bar->keyX(0), 590.0f);
    EXPECT_FLOAT_EQ(bar->hintX(0), 587.0f);
    EXPECT_FLOAT_EQ(bar->keyX(1), 570.0f);
    // A hint the table lacks shows its string 0.
    EXPECT_EQ(bar->getButton(0)->text, 0);
    bar.reset();
    EXPECT_EQ(qvUIGlobals().navigationBar, nullptr);
}

TEST_F(Layers, InsertingAShownIconReplacesItAndRemovingKeepsTheOrder) {
    auto bar = load<QvBaseNavigationLayer>("QvFrontEndNavigation", navigationFile(4));
    bar->setButtonCount(4);
    for (int i = 0; i < 4; ++i)
        bar->setButton(i, i, "STR_X", 100 + i);
    bar->removeButton(1);
    ASSERT_EQ(bar->visibleCount(), 3);
    EXPECT_EQ(bar->getButton(0)->code, 100);
    EXPECT_EQ(bar->getButton(1)->code, 102);
    EXPECT_EQ(bar->getButton(2)->code, 103);
    // Icon 3 is shown already: it moves to the front instead of showing twice.
    bar->insertButton(0, 3, "STR_Y", 200);
    ASSERT_EQ(bar->visibleCount(), 3);
    EXPECT_EQ(bar->getButton(0)->code, 200);
    EXPECT_EQ(bar->getButton(1)->code, 100);
    EXPECT_EQ(bar->getButton(2)->code, 102);
    int icon3 = 0;
    for (int i = 0; i < bar->visibleCount(); ++i)
        icon3 += bar->getButton(i)->icon == 3;
    EXPECT_EQ(icon3, 1);
}

// A page that keeps the codes it is handed and counts its accepts and backs, alone on the
// stack of a manager of its own.
class ClickedPage : public QvPage {
public:
    using QvPage::QvPage;
    void onInputPressed(engine::UIInputEvent* event) override {
        if (event && event->count > 0) codes.push_back(event->codes[0]);
        QvPage::onInputPressed(event);
    }
    void onAccept(engine::UIInputEvent*) override { ++accepts; }
    void onBack(engine::UIInputEvent*) override { ++backs; }
    std::vector<int> codes;
    int accepts = 0, backs = 0;
};

class OnePageManager : public QvUIManager {
public:
    engine::UIPage* createPage(std::string_view, engine::ParamFile&) override {
        return new ClickedPage(*this);
    }
    ClickedPage* open() {
        init(1);
        engine::ParamFile cfg;
        cfg.loadText("[Page]\n");
        loadPages(cfg);
        pushPage("Page", 0);
        tick(0);
        return static_cast<ClickedPage*>(getTopPage(0));
    }
};

// A click reaches the page on top as a press of its key; no pad is needed.
TEST_F(Layers, ANavigationClickDispatchesItsStoredCode) {
    OnePageManager m;
    ClickedPage* page = m.open();
    auto bar = load<QvBaseNavigationLayer>("InGameNavigation", navigationFile(2));
    bar->setButtonCount(2);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    bar->setButton(1, 0, "STR_SELECT", QvCodeAccept);
    EXPECT_TRUE(m.clickNavigationButton(1));
    EXPECT_TRUE(m.clickNavigationButton(0));
    EXPECT_FALSE(m.clickNavigationButton(2));
    EXPECT_EQ(page->accepts, 1);
    EXPECT_EQ(page->backs, 1);
    bar->setButtonCount(0);
    EXPECT_FALSE(m.clickNavigationButton(0));
}

// A click does what the key its hint names does, whatever code the page stored with it (a
// Back hint stored with the accept code must not accept); icons without a key of the menus
// fall back to the stored code.
TEST_F(Layers, ANavigationClickDoesWhatTheKeyItShowsDoes) {
    OnePageManager m;
    ClickedPage* page = m.open();
    auto bar = load<QvBaseNavigationLayer>("QvFrontEndNavigation", navigationFile(1));
    struct Case {
        int icon, stored, sent;
    } cases[] = {{0, QvCodeButtonX, QvCodeAccept}, {1, QvCodeAccept, QvCodeBack},
                 {2, QvCodeAccept, QvCodeButtonX}, {3, QvCodeAccept, QvCodeButtonY},
                 {4, QvCodeStart, QvCodeStart},    {6, 77, 77}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        bar->setButtonCount(1);
        bar->setButton(0, c.icon, "STR_X", c.stored);
        page->codes.clear();
        EXPECT_TRUE(m.clickNavigationButton(0));
        EXPECT_EQ(page->codes, std::vector<int>{c.sent});
    }
    EXPECT_EQ(QvBaseNavigationLayer::iconCode(-1), -1);
    EXPECT_EQ(QvBaseNavigationLayer::iconCode(7), -1);
}

// The band behind the hints is drawn only under some, from the leftmost hint to its right
// end (the screen's edge, or where the file stops it short of a HUD beside the bar, never
// past the edge); a point on a right-justified hint's text finds its button.
TEST_F(Layers, TheBandFollowsTheHintsAndAPointOnAHintFindsItsButton) {
    const struct {
        const char* setting;
        float left, width;
    } cases[] = {{"", 555.0f, 85.0f},
                 {"PanelRight = 620\n", 555.0f, 65.0f},
                 {"PanelRight = 900\n", 555.0f, 85.0f},
                 {"PanelRight = 500\n", 500.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        std::string file = navigationFile(2);
        file.insert(file.find("[Root]"), c.setting);
        file += "[Navigation Background Panel]\nType = UIIconComponent\nWidth = 640\nHeight = 30\n";
        const std::string root = "[Root]\nType = UIContainer\n";
        file.insert(file.find(root) + root.size(), "component = Navigation Background Panel\n");
        auto bar = load<QvBaseNavigationLayer>("QvFrontEndNavigation", file);
        engine::UIComponent* band = bar->findComponent("Navigation Background Panel");
        ASSERT_NE(band, nullptr);
        bar->onPageActivated();
        EXPECT_EQ(band->visible, 0);
        bar->setButtonCount(2);
        EXPECT_EQ(band->visible, 1);
        float x = -1, y = -1, w = -1, h = -1;
        band->getPosition(&x, &y);
        band->getSize(&w, &h);
        // Texts without a font have no width: the band starts 15 left of the last key, at 570.
        EXPECT_FLOAT_EQ(x, c.left);
        EXPECT_FLOAT_EQ(w, c.width);
        bar->setButtonCount(0);
        EXPECT_EQ(band->visible, 0);
        EXPECT_EQ(bar->buttonAt(300.0f, 390.0f), -1);
        EXPECT_EQ(bar->buttonAt(std::numeric_limits<float>::quiet_NaN(), 390.0f), -1);
    }
}

const char* BackgroundFile = "[General]\nFreezeLength = 1\nCrossFadeLength = 1\n[Root]\nType = UIContainer\n"
                             "component = Picture 1\ncomponent = Picture 2\n"
                             "[Picture 1]\nType = UIContainer\ncomponent = A1\ncomponent = A2\n"
                             "[Picture 2]\nType = UIContainer\ncomponent = B1\ncomponent = B2\n"
                             "[A1]\nType = UITextComponent\n[A2]\nType = UITextComponent\n"
                             "[B1]\nType = UITextComponent\n[B2]\nType = UITextComponent\n";

TEST_F(Layers, TheBackgroundCrossFadesIntoTheNextPicture) {
    auto bg = load<QvBackgroundLayer>("QvBackground", BackgroundFile);
    EXPECT_NE(bg->currentCategory(), bg->nextCategory());
    bg->onPageActivated();
    EXPECT_EQ(bg->setsLoaded().size(), 2u);
    EXPECT_FALSE(bg->crossFadeDone());
    for (int i = 0; i < 20; ++i)
        bg->update(0.1f);
    EXPECT_TRUE(bg->crossFadeDone());
    bg->refresh();
    EXPECT_EQ(bg->setsLoaded().size(), 3u);
    // A second refresh before the fade is done starts nothing.
    bg->refresh();
    EXPECT_EQ(bg->setsLoaded().size(), 3u);
    const int picture = bg->currentPicture();
    for (int i = 0; i < 10; ++i)
        bg->update(0.1f);
    EXPECT_FLOAT_EQ(bg->blend(), 1.0f); // frozen for a second
    for (int i = 0; i < 5; ++i)
        bg->update(0.1f);
    EXPECT_NEAR(bg->blend(), 0.5f, 1e-3f);
    for (int i = 0; i < 6; ++i)
        bg->update(0.1f);
    EXPECT_TRUE(bg->crossFadeDone());
    EXPECT_FLOAT_EQ(bg->blend(), 0.0f);
    EXPECT_EQ(bg->currentPicture(), picture);
    // The hidden picture shows whole, the current one not at all.
    EXPECT_EQ(bg->findComponent(picture == 0 ? "B1" : "A1")->getAlpha(), 255);
    EXPECT_EQ(bg->findComponent(picture == 0 ? "A1" : "B1")->getAlpha(), 0);
    // Each set is named by its category and a number of the category's order.
    for (const std::string& set : bg->setsLoaded())
        EXPECT_TRUE(set.rfind("bkg_atv_0", 0) == 0 || set.rfind("bkg_qv_0", 0) == 0 ||
                    set.rfind("bkg_abs_0", 0) == 0)
            << set;
}

// The menu pages find the background through the shared record: it must not outlive the layer.
TEST_F(Layers, TheBackgroundLeavesTheSharedRecordWithItsLayer) {
    auto bg = load<QvBackgroundLayer>("QvBackground", BackgroundFile);
    qvUIGlobals().background = bg.get();
    bg.reset();
    EXPECT_EQ(qvUIGlobals().background, nullptr);
}

TEST_F(Layers, FadingLayersFadeInAThirdOfASecond) {
    auto bg = load<QvBackgroundLayer>("QvBackground", BackgroundFile);
    bg->startFade(-1);
    bg->update(0.2f);
    EXPECT_NEAR(bg->alpha(), 0.4f, 1e-4f);
    bg->update(0.2f);
    EXPECT_FLOAT_EQ(bg->alpha(), 0.0f);
    // A hidden layer does not start the next picture.
    bg->onPageActivated();
    for (int i = 0; i < 30; ++i)
        bg->update(0.1f);
    const std::size_t sets = bg->setsLoaded().size();
    bg->refresh();
    EXPECT_EQ(bg->setsLoaded().size(), sets);
    bg->startFade(1);
    bg->update(1.0f);
    EXPECT_FLOAT_EQ(bg->alpha(), 1.0f);
}

TEST_F(Layers, BuildingTheResourcesLoadsTheSetsInTheirOrder) {
    std::string file = BackgroundFile;
    file.replace(file.find("CrossFadeLength = 1\n"), 20, "CrossFadeLength = 1\nTotalATVImages = 3\n");
    auto bg = load<QvBackgroundLayer>("QvBackground", file);
    std::vector<std::string> seen;
    qvPictureSetLoader() = [&](const std::string& set, const std::vector<engine::UIComponent*>& tiles) {
        seen.push_back(set);
        EXPECT_EQ(tiles.size(), 2u);
        return set != "bkg_atv_02";
    };
    bg->buildResources();
    qvPictureSetLoader() = nullptr;
    ASSERT_GE(seen.size(), 10u);
    EXPECT_EQ(
        std::vector<std::string>(seen.begin(), seen.begin() + 5),
        (std::vector<std::string>{"bkg_abs_01", "bkg_abs_02", "bkg_atv_01", "bkg_atv_02", "bkg_atv_03"}));
    EXPECT_EQ(QvBackgroundLayer::setName(QvBackgroundLayer::Motocross, 7), "bkg_qv_07");
    EXPECT_TRUE(bg->pending());
    bg->onPageActivated();
    EXPECT_FALSE(bg->pending());
}

// The slide show's next sets are read through the manager's file loader, one after the
// other, each given to the picture it was asked for once the loader has ticked; a read of
// another's on the loader is not dropped for them, and a layer gone before its read is done
// is not reached.
TEST_F(Layers, TheSlideShowReadsItsNextSetsThroughTheFileLoaderInTurn) {
    ASSERT_NE(qvUIGlobals().asyncLoader, nullptr);
    ASSERT_EQ(qvUIGlobals().asyncLoader, ui.fileLoader());
    std::vector<std::pair<std::string, std::string>> given; // set, its first tile
    qvPictureSetLoader() = [&](const std::string& set, const std::vector<engine::UIComponent*>& tiles) {
        given.emplace_back(set, tiles.empty() || !tiles[0] ? std::string() : std::string(tiles[0]->name()));
        return true;
    };
    auto bg = load<QvBackgroundLayer>("QvBackground", BackgroundFile);
    bg->onPageActivated(); // two pictures started
    ASSERT_EQ(bg->setsLoaded().size(), 2u);
    EXPECT_TRUE(given.empty()) << "nothing read before the loader ticks";
    EXPECT_EQ(bg->setsWaiting(), 2);
    EXPECT_EQ(ui.fileLoader()->pendingPath(), pictureSetBundle(bg->setsLoaded()[0]));
    ui.tick(0);
    ASSERT_EQ(given.size(), 1u);
    ui.tick(0);
    ASSERT_EQ(given.size(), 2u);
    EXPECT_EQ(bg->setsWaiting(), 0);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(given[std::size_t(i)].first, bg->setsLoaded()[std::size_t(i)]);
    // The first went to the picture hidden then, the second to the other: each ends on one
    // picture of its own, the one hidden after the second start.
    EXPECT_NE(given[0].second, given[1].second);
    EXPECT_EQ(given[1].second, bg->currentPicture() == 0 ? "B1" : "A1");

    // Another's read waits on the loader: the next set is read at once.
    auto done = [](void*, std::uint32_t, void* user) { ++*static_cast<int*>(user); };
    int others = 0;
    ui.fileLoader()->requestLoad("UI\\Res\\prev_Valley.res", done, &others);
    for (int i = 0; i < 25; ++i)
        bg->update(0.1f);
    bg->refresh();
    EXPECT_EQ(given.size(), 3u);
    ui.tick(0);
    EXPECT_EQ(others, 1);

    // A layer gone while its read waits.
    for (int i = 0; i < 25; ++i)
        bg->update(0.1f);
    bg->refresh();
    EXPECT_EQ(bg->setsWaiting(), 1);
    bg.reset();
    ui.tick(0);
    EXPECT_EQ(given.size(), 3u);
    qvPictureSetLoader() = nullptr;
}

TEST_F(Layers, ProRiderBackgroundsByNumber) {
    auto rider = load<QvLayerProRider>("QvCustomizeBackground", "[Root]\nType = UIContainer\n");
    rider->loadBikeRiderBackground(4);
    EXPECT_EQ(rider->lastSet(), "bkg_bikerider_04");
    rider->loadCustomizeBackground();
    EXPECT_EQ(rider->lastSet(), "customize_bkg_");
    EXPECT_EQ(pictureSetBundle("customize_bkg_"), "UI\\Res\\customize_bkg_.res");
}

TEST_F(Layers, TheJerseyFrameOpensAndClosesInAThirdOfASecond) {
    auto frame = load<QvJerseyFrame>("QvJerseyFrame", "[Root]\nType = UIContainer\ncomponent = Title\n"
                                                      "[Title]\nType = UITextComponent\n");
    frame->setTitle("Main");
    EXPECT_EQ(frame->direction(), 1);
    frame->update(0.2f);
    EXPECT_NEAR(frame->progress(), 0.6f, 1e-4f);
    frame->update(0.2f);
    EXPECT_EQ(frame->direction(), 0);
    EXPECT_EQ(frame->findComponent("Title")->getAlpha(), 255);
    frame->close();
    frame->update(0.4f);
    EXPECT_EQ(frame->findComponent("Title")->getAlpha(), 0);
}

TEST(QvCursorLayer, JustificationsMoveTheCursor) {
    const struct {
        int h, v;
        float x, y;
    } cases[] = {{0, 0, 205, 52}, {1, 0, 155, 52}, {2, 0, 105, 52}, {1, 1, 155, 42}, {0, 2, 205, 32}};
    for (const auto& c : cases) {
        QvCursorPlacement p;
        p.x = 200;
        p.y = 50;
        p.offsetX = 5;
        p.offsetY = 2;
        p.width = 100;
        p.height = 20;
        p.horizontalJustification = c.h;
        p.verticalJustification = c.v;
        float x = 0, y = 0;
        QvCursorLayer::cursorPosition(p, &x, &y);
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(y, c.y);
    }
}

TEST_F(Layers, TwoPeersThatLeaveShowOneAfterTheOther) {
    auto info = load<QvOverlayNetInfoLayer>("OverlayNetInfo", "[Root]\nType = UIContainer\ncomponent = Info\n"
                                                              "[Info]\nType = UITextComponent\n");
    info->onNetEvent(5, "Ann");
    info->onNetEvent(11, "Bob");
    info->onNetEvent(3, "Nobody");
    EXPECT_EQ(info->shown(), "Ann");
    EXPECT_EQ(info->queued(), 1);
    info->update(2.9f);
    EXPECT_EQ(info->shown(), "Ann");
    info->update(0.2f);
    EXPECT_EQ(info->shown(), "Bob");
    info->update(2.9f);
    EXPECT_EQ(info->shown(), "Bob");
    info->update(0.2f);
    EXPECT_EQ(info->shown(), "");
    EXPECT_EQ(info->isVisible(), 0);
    // The queue holds six; a name longer than a peer's is cut.
    info->onNetEvent(5, "A very long peer name that goes on");
    EXPECT_EQ(info->shown().size(), 20u);
    for (int i = 0; i < 8; ++i)
        info->onNetEvent(5, "P");
    EXPECT_EQ(info->queued(), QvOverlayNetInfoLayer::QueueRoom);
}

TEST_F(Layers, ANewSongWhileHoldingSlidesThePanelInAgain) {
    auto box = load<QvJukeboxLayer>("PersistentJukebox", "[Root]\nType = UIContainer\n");
    box->onSongChanged(nullptr, 2);
    box->update(0.1f);
    EXPECT_EQ(box->mode(), 0);
    EXPECT_EQ(box->pendingSong(), -1);
    ui::SWFVariable one;
    one.type = ui::SWFStackNode::Int;
    one.integer = 1;
    box->onFlashVariableChanged("AnimOnDone", nullptr, one);
    EXPECT_FLOAT_EQ(box->holdTimer(), 3.0f);
    box->update(2.0f);
    box->onSongChanged(nullptr, 3);
    box->update(0.1f);
    EXPECT_EQ(box->mode(), 0);
    box->onFlashVariableChanged("AnimOnDone", nullptr, one);
    box->update(2.9f);
    EXPECT_EQ(box->mode(), 0);
    box->update(0.2f);
    EXPECT_EQ(box->mode(), 1);
}

// The panel's names: at most 80 characters, then cut to 225 pixels of its font with "...";
// without a font only the characters count.
TEST(JukeboxNames, CutToThePanelsWidthWithAnEllipsis) {
    engine::CelFile cel;
    cel.spacing = 1;
    for (std::uint32_t code : {std::uint32_t('A'), std::uint32_t('.'), std::uint32_t(' ')}) {
        engine::CelGlyph g;
        g.code = code;
        g.right = g.bottom = 1.0f / 16.0f;
        g.advance = code == 'A' ? 10 : 4;
        g.height = 12;
        cel.glyphs.push_back(g);
    }
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(engine::writeCelFile(cel, bytes));
    engine::ScreenTextFont font("panel");
    ASSERT_EQ(font.loadImage(bytes), 1);
    const std::string wide(40, 'A'), narrow(5, 'A'), long200(200, 'A');
    const std::string cut = QvJukeboxLayer::fitName(wide.c_str(), &font);
    EXPECT_LT(cut.size(), wide.size());
    EXPECT_TRUE(cut.ends_with("...")) << cut;
    EXPECT_LE(font.getTextWidth(cut.c_str()), QvJukeboxLayer::NameWidth);
    EXPECT_EQ(int(cut.size()), engine::fitTextToWidth(wide, QvJukeboxLayer::NameWidth, font) + 1)
        << "as many characters as fit, the last three dots";
    EXPECT_EQ(QvJukeboxLayer::fitName(narrow.c_str(), &font), narrow);
    EXPECT_EQ(QvJukeboxLayer::fitName(nullptr, &font), "");
    EXPECT_EQ(QvJukeboxLayer::fitName(long200.c_str(), nullptr).size(),
              std::size_t(QvJukeboxLayer::NameCapacity));
    EXPECT_EQ(QvJukeboxLayer::fitName(wide.c_str(), nullptr), wide);
}

TEST_F(Layers, TheSignInPanelKeepsOffThePopupsUnlessForced) {
    engine::ParamFile cfg;
    cfg.loadText("[Popup]\n[Main]\n");
    ui.loadPages(cfg);
    ui.pushPage("Popup", 0);
    ui.tick(0);
    auto panel = load<QvSilentSignInLayer>("OnlineSignIn", "[Root]\nType = UIContainer\ncomponent = Button\n"
                                                           "[Button]\nType = UIContainer\n");
    panel->enabled = true;
    panel->show(0);
    EXPECT_FALSE(panel->showing());
    panel->show(1);
    EXPECT_TRUE(panel->showing());
    panel->hide();
    ui.popPage(0, 0, nullptr);
    ui.pushPage("Main", 0);
    ui.tick(0);
    panel->stateA = panel->stateB = true;
    panel->show(0);
    EXPECT_TRUE(panel->showing());
    EXPECT_FLOAT_EQ(panel->targetX(), 97.0f);
    for (int i = 0; i < 40; ++i)
        panel->update(0.016f);
    EXPECT_FALSE(panel->fadingIn());
    EXPECT_EQ(panel->findComponent("Button")->getAlpha(), 255);
    panel->setSliding(true);
    for (int i = 0; i < 20; ++i)
        panel->update(0.016f);
    EXPECT_FLOAT_EQ(panel->x(), 97.0f);
    // An open friend list keeps it off even when forced.
    panel->hide();
    QvSilentSignInLayer::friendListOpen = [] { return true; };
    panel->show(1);
    EXPECT_FALSE(panel->showing());
    QvSilentSignInLayer::friendListOpen = nullptr;
}

// Track names become bundle paths: only what a user track's archive could be called gets there.
TEST_F(Layers, TrackPreviewsTakeOnlyTrackNames) {
    auto preview = load<QvTrackPreviewLayer>("QvTrackPreview", "[Root]\nType = UIContainer\n");
    for (const char* bad : {"../../etc", "a\\b", "x/y", "", "%s%s%n", "a.b"}) {
        EXPECT_FALSE(preview->loadPreview(bad)) << bad;
        EXPECT_TRUE(preview->path().empty()) << bad;
    }
    EXPECT_FALSE(preview->loadPreview(nullptr));
    ASSERT_TRUE(preview->loadPreview("Dust Bowl 2"));
    EXPECT_EQ(preview->path(), "UI\\Res\\prev_Dust_Bowl_2.res");
    EXPECT_TRUE(preview->waiting());
    // No cover layer: the pictures change once the delay has passed.
    preview->update(0.3f);
    EXPECT_EQ(preview->swaps(), 0);
    preview->update(0.3f);
    EXPECT_EQ(preview->swaps(), 1);
    // The same track again does nothing.
    EXPECT_TRUE(preview->loadPreview("dust bowl 2"));
    EXPECT_FALSE(preview->waiting());
}

// The preview's page sees through a 90 degree camera and gives back the one it found, however
// often it is activated before it goes.
TEST_F(Layers, TheTrackPreviewWidensTheCameraWhileItsPageIsUp) {
    ASSERT_NE(ui.scene3D(), nullptr);
    engine::Camera* camera = ui.scene3D()->camera();
    ASSERT_NE(camera, nullptr);
    camera->setFieldOfView(60.0f);
    auto preview = load<QvTrackPreviewLayer>("QvTrackPreview", "[Root]\nType = UIContainer\n");
    preview->onPageActivated();
    EXPECT_FLOAT_EQ(camera->fieldOfView, QvTrackPreviewLayer::PreviewFieldOfView);
    preview->onPageActivated();
    preview->onPageDeactivated();
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);
    preview->onPageDeactivated();
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60.0f);
}

TEST_F(Layers, TheDebugOverlayDrawsByItsMode) {
    auto debug = load<QvDebugOverlays>("DebugOverlays", "[Root]\nType = UIContainer\ncomponent = FPS\n"
                                                        "[FPS]\nType = UITextComponent\n");
    QvUIGlobals& g = qvUIGlobals();
    g.debugMode = 0;
    EXPECT_FALSE(debug->drawn());
    g.debugMode = 1;
    EXPECT_TRUE(debug->drawn());
    g.debugMode = 2;
    EXPECT_FALSE(debug->drawn());
    debug->playerInterface = true;
    EXPECT_TRUE(debug->drawn());
    debug->localPlayers = 2;
    EXPECT_FALSE(debug->drawn());
    debug->localPlayers = 1;
    g.debugBuildLabel = true;
    for (float rate : {30.0f, 28.0f, 20.0f}) {
        QvDebugOverlays::frameRate = [rate] { return rate; };
        debug->update(0.1f);
        EXPECT_EQ(debug->fpsColor(), rate > 29 ? 0xFF00FF00u : rate < 27 ? 0xFFFF0000u : 0xFFFFFF00u);
    }
    EXPECT_FLOAT_EQ(debug->lowest(), 20.0f);
    g.debugBuildLabel = false;
    debug->update(0.1f);
    EXPECT_EQ(debug->fpsColor(), 0u);
    QvDebugOverlays::frameRate = nullptr;
    g.debugMode = 0;
}

TEST_F(Layers, TheShowroomShowsOneVehicleOrNone) {
    auto room = load<QvRiderVehicleLayer>(
        "QvRiderVehicle",
        "[Root]\nType = UIContainer\ncomponent = QV\ncomponent = Atv\ncomponent = Rider\ncomponent = "
        "Vehicles\n[QV]\nType = UIContainer\n[Atv]\nType = UIContainer\n[Rider]\nType = UIContainer\n"
        "[Vehicles]\nType = UIContainer\ncomponent = Buggy 1\ncomponent = Buggy 2\n"
        "[Buggy 1]\nType = UIContainer\n[Buggy 2]\nType = UIContainer\n");
    // The rider rides a bike or an ATV shown with the flag set, and nothing else; the flag off,
    // the vehicles stand alone.
    struct Case {
        int type;
        bool withRider, riderShown;
    };
    const Case riders[] = {
        {QvRiderVehicleLayer::Bike, true, true},      {QvRiderVehicleLayer::Atv, true, true},
        {QvRiderVehicleLayer::Buggy, true, false},    {QvRiderVehicleLayer::None, true, false},
        {QvRiderVehicleLayer::Bike, false, false},    {QvRiderVehicleLayer::Atv, false, false},
        {QvRiderVehicleLayer::SandRail, true, false}, // no sand rail in the layer
    };
    for (const Case& c : riders) {
        room->withRider = c.withRider;
        room->showVehicle(c.type, 0, 2, false);
        EXPECT_EQ(room->findComponent("Rider")->visible, c.riderShown ? 1 : 0)
            << c.type << " " << c.withRider;
    }
    room->withRider = false;
    EXPECT_EQ(qvUIGlobals().riderVehicleLayer, room.get());
    room->showVehicle(QvRiderVehicleLayer::Buggy, 1, 2, false);
    ASSERT_NE(room->shown(), nullptr);
    EXPECT_EQ(room->findComponent("Buggy 2")->visible, 1);
    EXPECT_EQ(room->findComponent("Buggy 1")->visible, 0);
    EXPECT_EQ(room->findComponent("QV")->visible, 0);
    room->showVehicle(QvRiderVehicleLayer::Bike, 0, 2, true);
    EXPECT_EQ(room->findComponent("QV")->visible, 1);
    EXPECT_EQ(room->findComponent("Buggy 2")->visible, 0);
    room->showVehicle(QvRiderVehicleLayer::None, 0, 2, false);
    EXPECT_EQ(room->shown(), nullptr);
    EXPECT_EQ(room->findComponent("QV")->visible, 0);
    room->showVehicle(QvRiderVehicleLayer::Buggy, 7, 2, false); // no such buggy
    EXPECT_EQ(room->shown(), nullptr);
    room.reset();
    EXPECT_EQ(qvUIGlobals().riderVehicleLayer, nullptr);
}

// The machines of the library's lists become the showroom's models, one a vehicle of every
// kind, numbered from 1, the second of a kind on a model of its own; a shown machine takes
// the first layout its page defines (the entry's name before the component's before the
// kind's first) and the turn of the one before.
TEST_F(Layers, TheShowroomMakesAModelForEveryMachineAndPlacesItByItsPagesLayout) {
    QvSettings settings;
    QvAssetLibrary library{&settings};
    std::string catalogue;
    for (int type = QvRiderVehicleLayer::BiPlane; type <= QvRiderVehicleLayer::SandRail; ++type)
        catalogue += "[" + std::string(vehicleTypeName(type)) +
                     "]\nnumSkins = " + (type == QvRiderVehicleLayer::Buggy ? "2" : "1") + "\n";
    engine::ParamFile vehicles;
    vehicles.loadText(catalogue);
    library.loadCatalogues(&vehicles, nullptr, nullptr, nullptr);
    ASSERT_EQ(QvAssetLibrary::current(), &library);

    engine::test::FileSystemFixture files;
    engine::PakWriter pak;
    const std::string buggy2 = std::string(vehicleTypeName(QvRiderVehicleLayer::Buggy)) + " Skin 2";
    pak.add(
        "data\\UI\\Showroom.lyt",
        engine::test::bytesOf(quoted("[" + buggy2 +
                                     "]\nType = UIStatic3DComponent\nPosition = 1, 2, 3\n"
                                     "[Golfcart 1]\nType = UIStatic3DComponent\nPosition = 4, 5, 6\n"
                                     "[Helicopter 1]\nType = UIStatic3DComponent\nPosition = 7, 8, 9\n")));
    files.addPak(pak);
    engine::ParamFile pages;
    pages.loadText("[Layouts]\nlayout = Showroom\n[Layers]\nlayer = \"QvRiderVehicle, QvRiderVehicle\"\n"
                   "[Showroom]\nlayer = \"QvRiderVehicle, Showroom\"\n");
    ASSERT_EQ(ui.loadPages(pages), 1);
    ui.loadLayouts();

    auto room =
        load<QvRiderVehicleLayer>("QvRiderVehicle", "[Root]\nType = UIContainer\ncomponent = Vehicles\n"
                                                    "[Vehicles]\nType = UIContainer\n");
    room->setPage(ui.findPage("Showroom"));
    EXPECT_EQ(room->machineCount(), 8);
    for (int type = QvRiderVehicleLayer::BiPlane; type <= QvRiderVehicleLayer::SandRail; ++type) {
        SCOPED_TRACE(type);
        auto* first = dynamic_cast<engine::UI3DComponent*>(room->vehicleComponent(type, 0));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->name(), std::string(QvRiderVehicleLayer::kindName(type)) + " 1");
        EXPECT_EQ(first->modelName, QvRiderVehicleLayer::modelName(type, 0));
        EXPECT_FALSE(first->modelName.empty());
        EXPECT_EQ(first->visible, 0);
    }
    auto* second =
        dynamic_cast<engine::UI3DComponent*>(room->vehicleComponent(QvRiderVehicleLayer::Buggy, 1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->name(), "Buggy 2");
    EXPECT_EQ(second->modelName, QvRiderVehicleLayer::modelName(QvRiderVehicleLayer::Buggy, 0) + "2");
    EXPECT_EQ(room->vehicleComponent(QvRiderVehicleLayer::Buggy, 2), nullptr);

    struct Case {
        int type, index;
        std::string layout;
        float x;
    };
    for (const Case& c : {Case{QvRiderVehicleLayer::Buggy, 1, buggy2, 1}, // the entry's name
                          Case{QvRiderVehicleLayer::Golfcart, 0, "Golfcart 1", 4},
                          Case{QvRiderVehicleLayer::Helicopter, 0, "Helicopter 1", 7},
                          Case{QvRiderVehicleLayer::SandRail, 0, "", 0}}) { // no layout of its own
        SCOPED_TRACE(c.layout);
        room->showVehicle(c.type, c.index, 2, false);
        auto* shown = dynamic_cast<engine::UI3DComponent*>(room->shown());
        ASSERT_EQ(shown, room->vehicleComponent(c.type, c.index));
        EXPECT_EQ(shown->visible, 1);
        EXPECT_EQ(room->layoutApplied(), c.layout);
        EXPECT_EQ(shown->position.x, c.x);
        int visible = 0;
        for (int t = QvRiderVehicleLayer::BiPlane; t <= QvRiderVehicleLayer::SandRail; ++t)
            for (int i = 0; i < 2; ++i)
                if (engine::UIComponent* v = room->vehicleComponent(t, i)) visible += v->visible;
        EXPECT_EQ(visible, 1);
    }
    // The turn goes on from the vehicle before, or starts again without keepRotation.
    auto* heli =
        dynamic_cast<engine::UI3DComponent*>(room->vehicleComponent(QvRiderVehicleLayer::Helicopter, 0));
    room->showVehicle(QvRiderVehicleLayer::Helicopter, 0, 2, false);
    heli->angle = 1.25f;
    room->showVehicle(QvRiderVehicleLayer::Buggy, 0, 2, false);
    EXPECT_EQ(dynamic_cast<engine::UI3DComponent*>(room->shown())->getAngle(), 1.25f);
    room->keepRotation = false;
    room->showVehicle(QvRiderVehicleLayer::Helicopter, 0, 2, false);
    EXPECT_EQ(heli->getAngle(), 0.0f);
    // The selection's machine, by the name it keeps.
    QvVehicleChoice choice;
    choice.vehicleType = QvRiderVehicleLayer::Buggy;
    choice.bikeClass = 2;
    std::snprintf(choice.vehicleName, sizeof choice.vehicleName, "%s", buggy2.c_str());
    room->showVehicleFor(&choice, true);
    EXPECT_EQ(room->shown(), room->vehicleComponent(QvRiderVehicleLayer::Buggy, 1));
    EXPECT_EQ(room->variant(), 2);
    room->showVehicle(QvRiderVehicleLayer::None, 0, 2, false);
    EXPECT_EQ(room->shown(), nullptr);
}

} // namespace
} // namespace game
