// The media pages: the credits, a scrolling text made from the credits file, played with the
// credits song while the rest of the screen fades away, any press but the directions ending
// them; and the training movies, played one after the other or one at a time.
#pragma once

#include "game/shell/catalogues/qv_credits_file.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/widgets/qv_ui_dynamic_lists.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace game {

class QvCredits : public QvMoviePage, public QvUIDynamicListFormatter {
public:
    static constexpr const char* PageName = "Credits";
    static constexpr float FadeSpeed = 3.0f;
    static constexpr float MusicSeconds = 1.5f;
    static constexpr float EndSeconds = 2.0f;
    static constexpr int CreditsSong = 8;
    enum FadeState : int { FadingIn = 0, FadingOut = 1, Idle = 2 };

    explicit QvCredits(QvUIManager& manager) : QvMoviePage(manager) {}

    // The movie page's settings, then the credits file: a missing or damaged one (traced)
    // leaves the text empty.
    int load(std::string_view name, engine::ParamFile& cfg) override;
    void onLoaded() override;
    void beginShow() override;
    void update(float dt) override;
    // Any press but the four directions asks for the end; nothing else reacts to input.
    void onInputPressed(engine::UIInputEvent* event) override;
    void onAnimOnDone() override;
    void onBecameTop() override;
    void onLostTop() override;
    void onHideStarted() override;
    void onDeactivated() override;
    void formatRow(engine::UIComponent* row, int rowIndex, int dataIndex) override;
    // Once per show: the end's fade and its back step may both lead back.
    void goBack() override;

    bool loadCredits(engine::ParamFile& file);
    const std::string& text() const { return text_; }
    int lineCount() const { return int(lines_.size()); }
    // Line i as the row shows it: without the heading mark, a text id shown by its text; a
    // single space past the end.
    std::string shownLine(int i, bool* heading = nullptr) const;

    float fade() const { return fade_; }
    int fadeState() const { return fadeState_; }
    bool endRequested() const { return endRequested_; }
    bool ending() const { return ending_; }
    bool musicStarted() const { return musicStarted_; }

    std::uint32_t headerColor = 0xFFFFC040u;
    std::uint32_t nameColor = 0xFFFFFFFFu;

private:
    void applyFade();
    std::string text_;
    std::vector<std::string> lines_;
    engine::UIComponent* credits_ = nullptr;
    std::vector<std::pair<engine::UIComponent*, int>> saved_;
    float fade_ = 1.0f;
    int fadeState_ = Idle;
    float time_ = 0.0f;
    bool endRequested_ = false;
    bool musicStarted_ = false;
    bool ending_ = false;
    bool wentBack_ = false;
};

// The jukebox's choices: the custom playlist the game plays from, edited in place while the
// page shows, and the work copy that holds what was last accepted; the play cooldown.
class QvJukeboxModel {
public:
    static constexpr float PlayCooldown = 1.0f;
    enum class Play { Started, AlreadyPlaying, Cooling };

    // The page is built: the work copy takes the custom playlist's unlocked songs.
    void build(std::vector<int> custom, const std::vector<bool>& locked);
    // Every show: the custom playlist is what was last accepted; row 0 plays.
    void show();
    // Accept: the work copy takes the custom playlist as it stands.
    void accept() { work_ = custom_; }
    // The song is taken out of the custom playlist when there, else added.
    void toggle(int song);
    bool inCustom(int song) const;
    // Play the selected row: nothing when it already plays, the cooldown refuses a second
    // play within a second.
    Play play(int row);
    void update(float dt);

    const std::vector<int>& custom() const { return custom_; }
    const std::vector<int>& work() const { return work_; }
    int playing() const { return playing_; }

private:
    std::vector<int> custom_, work_;
    float cooldown_ = PlayCooldown;
    int playing_ = 0;
};

// The jukebox: the songs of the game's first playlist, a row each with its mark of being in
// the custom playlist the game plays from. Left, right or Y puts a song in or out of it, X plays
// it (once a second at most); accept keeps the custom playlist, back drops what was toggled.
class QvJukebox : public QvOptionPage, public QvUIDynamicListFormatter {
public:
    static constexpr const char* PageName = "Juke Box";
    explicit QvJukebox(QvUIManager& manager) : QvOptionPage(manager) {}
    void onLoaded() override;
    void beginShow() override;
    void loadSettings() override;
    void saveSettings() override;
    void onButtonX(engine::UIInputEvent* event) override;
    void onButtonY(engine::UIInputEvent* event) override;
    void onLeftRight(engine::UIInputEvent* event, int left) override;
    void onDeactivated() override;
    void update(float dt) override;
    void updateNavigationBar() override;
    void formatRow(engine::UIComponent* row, int rowIndex, int dataIndex) override;

    // The song a list index shows, -1 for none.
    int songAt(int index) const;
    const QvJukeboxModel& model() const { return model_; }

private:
    // The custom playlist: the music player's last.
    int customPlaylist() const;
    QvJukeboxModel model_;
    bool built_ = false;
};

// Plays the training videos of its layer: all in turn from the first line of the menu it was
// entered from, else that line's one movie; accept plays the next, back leaves.
class QvTrainingMovie : public QvPage {
public:
    static constexpr const char* PageName = "Training Movie";
    explicit QvTrainingMovie(QvUIManager& manager);

    void beginShow() override;
    void update(float dt) override;
    void onAccept(engine::UIInputEvent* event) override;
    void onBack(engine::UIInputEvent* event) override;
    void onDeactivated() override;
    void updateNavigationBar() override;

    int movieIndex() const { return index_; }
    bool playAll() const { return playAll_; }
    // The training-movie layer's; tests give their own.
    virtual int movieCount() const;
    virtual void playMovie(int index);
    // Whether a UI video is still playing.
    std::function<bool()> videoPlaying;

private:
    int index_ = 0;
    bool playAll_ = false;
    bool leaving_ = false;
};

} // namespace game
