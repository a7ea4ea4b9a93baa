// The cheats page "Cheat Codes": the player types a code on the on-screen keyboard; a code
// of the cheat list applies its cheat's effect and a one-button popup tells what happened.
#pragma once

#include "game/shell/catalogues/qv_cheat_list.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/flows/qv_ui_pages_popup.h"

#include <string>

namespace game {

class QvCheats : public QvTextEntry, public QvPopupListener {
public:
    static constexpr const char* PageName = "Cheat Codes";
    static constexpr int MaxCodeLength = 12;
    // The popup's title is "<code text>: <key>", cut to this.
    static constexpr std::size_t TitleCapacity = 79;

    explicit QvCheats(QvUIManager& manager) : QvTextEntry(manager) {}

    // The text-entry page's settings, then the cheat list ("UI\CheatCodes.txt"): a missing
    // or damaged one leaves the list empty, a damaged one with a trace line.
    int load(std::string_view name, engine::ParamFile& cfg) override;
    void beginShow() override;
    void onAccept(engine::UIInputEvent* event) override;
    void onPopupResult(QvPagePopup* popup, int result) override;

    // The list read from an open file; false (and an empty list) when it is damaged.
    bool loadCheatList(engine::ParamFile& file);
    const QvCheatList& cheats() const { return cheats_; }
    // The typed code applied and the popup shown; the cheat that matched, or null.
    const QvCheat* enter(const char* typed);

    // What the effects change; unset, the game's records.
    const QvCheatTargets* targets = nullptr;
    // The last popup's texts, as given to "STR_DYN_CHEAT_TITLE" and "STR_DYN_CHEAT_DESC".
    const std::string& lastTitle() const { return title_; }
    const std::string& lastDescription() const { return description_; }

private:
    QvCheatTargets currentTargets() const;
    QvCheatList cheats_;
    std::string title_, description_;
};

} // namespace game
