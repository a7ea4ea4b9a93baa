// The pause menu's option pages, changed without leaving the race: the overlays the pausing
// player sees, the pad's vibration, the jukebox over the race's playlist and the audio mix.
// Each is a pause page (its background with its lines, the start button resumes); accept keeps
// what it shows, back leaves it as it was.
#pragma once

#include "game/ui/pause/qv_pause_pages.h"
#include "game/ui/widgets/qv_ui_dynamic_lists.h"

#include <memory>
#include <string_view>

namespace game {

class QvAudioOptionControls;
class QvPageActivity;
class QvPageOptionControls;

// The pause pages' sub-pages by name, in the order of the options page's lines.
class QvPagePauseOptionPage : public QvPagePauseMenu {
public:
    explicit QvPagePauseOptionPage(QvUIManager& manager) : QvPagePauseMenu(manager) {}
    // Accept keeps the page's settings and goes back to the page it came from.
    void chooseNextPage() override { nextPage = "Back"; }
    void updateNavigationBar() override;
    // A row of a name and its value lights whole while it is the chosen one.
    void update(float dt) override;
};

class QvPagePauseOverlays : public QvPagePauseOptionPage {
public:
    static constexpr const char* PageName = "Pause Overlay Options";
    static constexpr float Spacing = 25.0f;
    explicit QvPagePauseOverlays(QvUIManager& manager) : QvPagePauseOptionPage(manager) {}
    // A line for each overlay the pausing player's HUD has, closed up; its toggle on or off.
    void loadSettings() override;
    // The overlays switched as the toggles show, on the HUD and in the profile.
    void saveSettings() override;
    // The profile's flag of an overlay's name, -1 for a name it has none for.
    static int profileFlag(std::string_view overlay);

private:
    QvPageActivity* hud() const;
};

class QvPagePauseControls : public QvPagePauseOptionPage {
public:
    static constexpr const char* PageName = "Pause Control Options";
    static constexpr const char* ToggleName = "Vibration Value";
    explicit QvPagePauseControls(QvUIManager& manager) : QvPagePauseOptionPage(manager) {}
    void loadSettings() override;
    // The pad and the profile take the toggle's setting.
    void saveSettings() override;
};

// The race's last playlist, a song a row; accept plays the chosen song.
class QvPagePauseJukebox : public QvPagePauseMenu, public QvUIDynamicListFormatter {
public:
    static constexpr const char* PageName = "Pause Jukebox";
    // Accepts closer together than this start one song.
    static constexpr float Cooldown = 0.5f;
    explicit QvPagePauseJukebox(QvUIManager& manager) : QvPagePauseMenu(manager) {}
    void loadSettings() override;
    void beginShow() override;
    void onAnimOnDone() override;
    void onHideStarted() override;
    void onAccept(engine::UIInputEvent* event) override;
    void update(float dt) override;
    void updateNavigationBar() override;
    void formatRow(engine::UIComponent* row, int rowIndex, int dataIndex) override;

    // The playlist's songs, 0 without music.
    int songCount() const;
    float cooldown() const { return cooldown_; }

private:
    QvUIDynamicList* list() const;
    void showScrollBar(bool on);
    void showList();
    int playlist() const;
    float cooldown_ = 0.0f;
};

// The front end's audio options over the pause: a preset mix or the custom levels, heard at
// once; back brings the stored mix back.
class QvPagePauseAudio : public QvPagePauseOptionPage {
public:
    static constexpr const char* PageName = "Pause Audio Presets";
    explicit QvPagePauseAudio(QvUIManager& manager);
    ~QvPagePauseAudio() override;
    void loadSettings() override;
    void saveSettings() override;
    void onBack(engine::UIInputEvent* event) override;
    void onLeftRight(engine::UIInputEvent* event, int left) override;
    void onAnimOnDone() override;
    // Null without the settings.
    QvAudioOptionControls* options();

private:
    std::unique_ptr<QvPageOptionControls> controls_;
    std::unique_ptr<QvAudioOptionControls> options_;
};

} // namespace game
