#include "game/ui/pages/qv_pages_cheats.h"

#include "engine/core/data/localization.h"
#include "engine/core/data/param_file.h"
#include "game/shell/profile/qv_game_records.h"
#include "game/shell/qv_game.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/widgets/qv_ui_keyboard.h"
#include "platform/os/trace.h"

namespace game {

namespace {

constexpr const char* Table = "FRONTEND";

std::string tableText(QvUIManager& ui, const char* id) {
    engine::Localization* t = ui.findTextTable(Table);
    return t && t->indexOf(id) >= 0 ? std::string(t->getText(id)) : std::string();
}

void setTableText(QvUIManager& ui, const char* id, const std::string& text) {
    engine::Localization* t = ui.findTextTable(Table);
    const int index = t ? t->indexOf(id) : -1;
    if (index >= 0) t->setText(index, text.c_str());
}

} // namespace

int QvCheats::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = QvTextEntry::load(name, cfg);
    engine::ParamFile file;
    if (file.load(QvCheatList::FileName))
        loadCheatList(file);
    else
        cheats_.cheats.clear();
    return loaded;
}

bool QvCheats::loadCheatList(engine::ParamFile& file) {
    std::string error;
    if (readCheatList(file, cheats_, &error)) return true;
    platform::trace(platform::TraceLevel::Warning, "ui", "%s is damaged, no cheat is offered: %s",
                    QvCheatList::FileName, error.c_str());
    return false;
}

void QvCheats::beginShow() {
    QvTextEntry::beginShow();
    if (auto* keyboard = dynamic_cast<QvUIVisualKeyboard*>(keyboard_)) keyboard->setMaxLength(MaxCodeLength);
    setText("");
}

void QvCheats::onAccept(engine::UIInputEvent*) {
    const QvTextEntryKeyboard* k = keys();
    if (!fromMouse && !(k && k->cursorOnDoneKey())) return;
    const char* typed = getText();
    enter(typed ? typed : "");
}

QvCheatTargets QvCheats::currentTargets() const {
    if (targets) return *targets;
    QvCheatTargets t;
    if (QvGame* game = QvGame::current())
        if (QvGameRecords* records = game->records()) {
            t.settings = records->settings();
            t.library = records->assets();
            t.tracks = records->trackList();
            t.profile = records->profile();
        }
    return t;
}

const QvCheat* QvCheats::enter(const char* typed) {
    inputEnabled = 0;
    const QvCheat* cheat = cheats_.match(typed ? typed : "");
    if (!cheat) {
        title_ = tableText(ui(), "STR_INCORRECT_CHEAT_TITLE");
        description_ = tableText(ui(), "STR_INCORRECT_CHEAT_DESC");
    } else {
        applyCheatEffect(cheat->effect, currentTargets());
        // A key may be far longer than the title holds.
        title_ = tableText(ui(), "STR_CODE") + ": " + cheat->key;
        if (title_.size() > TitleCapacity) title_.resize(TitleCapacity);
        // Our list names its texts by their id in the table; a literal text stands as it is.
        const std::string text = tableText(ui(), cheat->display.c_str());
        description_ = text.empty() ? cheat->display : text;
    }
    setTableText(ui(), "STR_DYN_CHEAT_TITLE", title_);
    setTableText(ui(), "STR_DYN_CHEAT_DESC", description_);
    showPopupMessage(ui(), "STR_DYN_CHEAT_TITLE", "STR_DYN_CHEAT_DESC", this, "STR_OK", Table);
    // Without the popup nothing would turn the page's input on again.
    if (!ui().findPage(QvPagePopup::PageName)) inputEnabled = 1;
    return cheat;
}

void QvCheats::onPopupResult(QvPagePopup* popup, int) {
    inputEnabled = 1;
    if (popup) popup->removeListener(this);
    ui().popPage(0, 0, nullptr);
}

} // namespace game
