// The overlays of tricks and points: the running stunt score, the stunt display that names the
// trick in progress or just landed with its points (or a camera just chosen), the run scores,
// and the follow-the-leader combo rows with the moves' buttons and the count left.
#pragma once

#include "game/ui/hud/qv_overlay.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace game {

// The glyph a stunt button draws in the glyph font, by the button's bit (1, 2, 4, 8, 16, 32,
// 64, 128) and the player's controller configuration (0 to 5); "0" for anything else.
const char* buttonGlyphForStuntButton(int bit, int configuration);

class QvOverlayStuntScore : public QvOverlay {
public:
    void setPlayer(int slot) override;
    void reset() override { showScore(0.0f); }
    // The whole part of the score; a score that is not finite shows 0.
    void showScore(float score);
    const std::string& shown() const { return shown_; }

protected:
    void loadSettings(engine::ParamFile& cfg) override;

private:
    engine::UITextComponent* display_ = nullptr;
    std::string shown_;
};

class QvOverlayStuntDisplay : public QvOverlay {
public:
    static constexpr float HoldSeconds = 1.5f;
    static constexpr int NameCapacity = 80;
    // A trick of the racer's list as the display reads it: its stunt id and whether it
    // belongs to the combination in progress.
    struct Trick {
        int id = 0;
        bool inCombination = false;
    };
    // What the display names a stunt id with; empty when the table has none.
    std::function<std::string(int id)> stuntName;

    void setPlayer(int slot) override;
    void reset() override;
    void update(float dt) override;
    // A bonus's text and points, held 1.5 s.
    void showBonus(const std::string& text, int points);
    // The chosen camera's name with no score, held 1.5 s.
    void showCamera(const std::string& name);
    void showCurrent(bool flag);
    // The racer's tricks (newest first), its trick count and pending value, and the three
    // stunt ids the vehicle names.
    void onStuntFlags(const Trick* tricks, int count, int trickCount, float pendingValue, int id1, int id2,
                      int id3);
    void setLanded(bool landed);
    // The stunt or gap in progress (none: an empty name and no current stunt).
    void setCurrent(const std::string& name, int points);
    void clearCurrent() { hasCurrent_ = false; }

    bool holding() const { return holding_; }
    const std::string& nameShown() const { return nameShown_; }
    const std::string& scoreShown() const { return scoreShown_; }

protected:
    void loadSettings(engine::ParamFile& cfg) override;

private:
    void show(const std::string& name, const std::string& score);
    engine::UIComponent* stunt_ = nullptr;
    engine::UITextComponent* score_ = nullptr;
    bool holding_ = false;
    float hold_ = 0.0f;
    bool hasCurrent_ = false;
    std::string currentName_;
    int currentPoints_ = 0;
    bool landedNameValid_ = false, comboNameValid_ = false, landed_ = false;
    std::string landedName_, comboName_;
    int comboCount_ = 0, comboValue_ = 0;
    std::string nameShown_, scoreShown_;
};

class QvOverlayRunScore : public QvOverlay {
public:
    static constexpr int Lines = 3;
    void setPlayer(int slot) override;
    void reset() override;

protected:
    void loadSettings(engine::ParamFile& cfg) override;

private:
    std::array<engine::UITextComponent*, Lines> lines_{};
};

// A combination to follow: its moves, each a named move (bits 8 to 12) or a stunt id in the
// low byte.
struct QvComboMoves {
    static constexpr int MaxMoves = 12;
    enum : std::uint32_t {
        Backflip = 1u << 8,
        Wheelie = 1u << 9,
        Stoppie = 1u << 10,
        Left360 = 1u << 11,
        Right360 = 1u << 12,
    };
    bool done = false;
    int count = 0;
    std::array<std::uint32_t, MaxMoves> moves{};
};

class QvOverlayComboList : public QvOverlay {
public:
    static constexpr int Rows = 3;
    // A row holds 99 characters; a move's text past it is dropped.
    static constexpr int RowCapacity = 99;
    static constexpr int NamedMoveCapacity = 100;
    // The button bits of a stunt id's table entry; -1 when the table has none (the move then
    // shows nothing).
    std::function<int(int id)> stuntButtons;
    // The name of the input bound to an action (5, 7 or 11) of the player.
    std::function<std::string(int action)> bindingName;
    // The player's controller configuration (0 to 5), for the glyphs.
    int configuration = 0;

    void setPlayer(int slot) override;
    void showCombos(const QvComboMoves* combos, int count);
    std::string rowText(int row) const;
    std::string glyphText(int row) const;

protected:
    void loadSettings(engine::ParamFile& cfg) override;

private:
    void buildRow(int row, const QvComboMoves& combo);
    std::array<engine::UITextComponent*, Rows> rows_{};
    std::array<engine::UITextComponent*, Rows> glyphs_{};
    std::array<std::string, Rows> rowShown_{}, glyphShown_{};
};

class QvOverlayComboRemain : public QvOverlay {
public:
    void setPlayer(int slot) override;
    void showRemaining(int n);

protected:
    void loadSettings(engine::ParamFile& cfg) override;

private:
    engine::UITextComponent* remain_ = nullptr;
};

} // namespace game
