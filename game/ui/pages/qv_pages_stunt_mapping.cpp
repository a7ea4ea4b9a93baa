#include "game/ui/pages/qv_pages_stunt_mapping.h"

#include "engine/core/data/localization.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_text_component.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/catalogues/qv_stunt_table.h"
#include "game/shell/qv_settings.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_controller.h"
#include "game/ui/pages/qv_pages_services.h"

#include <cctype>
#include <cstdio>

namespace game {

void QvStuntMappingModel::setKeys(const std::array<std::uint8_t, Stunts>& keys) {
    keys_ = keys;
    choosing_ = false;
    changed_ = false;
    remembered_ = -1;
}

int QvStuntMappingModel::rowOfCombo(std::uint8_t combo) {
    for (int r = 0; r < Combos; ++r)
        if (ComboBytes[std::size_t(r)] == combo) return r;
    return -1;
}

int QvStuntMappingModel::stuntOfRow(int row) const {
    if (row < 0 || row >= Combos) return -1;
    for (int s = 0; s < Stunts; ++s)
        if (keys_[std::size_t(s)] == ComboBytes[std::size_t(row)]) return s;
    return -1;
}

void QvStuntMappingModel::beginChoosing(int row, int shownStunt) {
    choosing_ = true;
    row_ = row;
    remembered_ = shownStunt >= 0 && shownStunt < Stunts ? shownStunt : -1;
}

bool QvStuntMappingModel::confirm(int shown) {
    choosing_ = false;
    if (shown < 0 || shown >= Stunts || row_ < 0 || row_ >= Combos || shown == remembered_) return false;
    const std::uint8_t a = ComboBytes[std::size_t(row_)];
    const std::uint8_t c = keys_[std::size_t(shown)];
    keys_[std::size_t(shown)] = a;
    if (remembered_ >= 0) keys_[std::size_t(remembered_)] = 0;
    changed_ = true;
    const int displacedRow = c ? rowOfCombo(c) : -1;
    if (displacedRow < 0) return false;
    // The displaced combination goes to the next stunt without a key after the one its row
    // showed (the stunt just moved); the player goes on choosing there.
    for (int step = 1; step <= Stunts; ++step) {
        const int s = (shown + step) % Stunts;
        if (keys_[std::size_t(s)] != 0) continue;
        keys_[std::size_t(s)] = c;
        beginChoosing(displacedRow, s);
        return true;
    }
    return false;
}

int QvStuntMappingModel::cancel() {
    choosing_ = false;
    return remembered_;
}

void QvStuntMappingModel::useDefaults(const std::array<std::uint8_t, Stunts>& defaults) {
    keys_ = defaults;
    changed_ = true;
}

std::string qvStuntButtonText(std::uint8_t combo, const std::string& brake, const std::string& stunt,
                              const std::string& modifier) {
    switch (combo & 0x0F) {
    case 1:
        return "+" + brake;
    case 2:
        return "+" + stunt;
    case 3:
        return "+" + brake + "+" + stunt;
    case 5:
        return "+" + modifier + "+" + brake;
    case 6:
        return "+" + modifier + "+" + stunt;
    case 7:
        return "+" + brake + "+" + stunt + "+" + modifier;
    default:
        return {};
    }
}

float qvStuntButtonTextScale(std::size_t length) {
    return length < 18 ? 1.0f : 17.0f / float(length);
}

// The vehicle page.

int QvStuntMappingVehicle::tableOfItem(std::string_view item) {
    if (engine::sameUIName(item, "Fast Fifty")) return QvStuntTable::Freestyle;
    if (engine::sameUIName(item, "QV")) return QvStuntTable::Motocross;
    return QvStuntTable::Atv;
}

void QvStuntMappingVehicle::beginShow() {
    QvBasicMenuPage::beginShow();
    // The 50 cc bikes' stunts only once their class is the player's.
    const QvAssetLibrary* assets = QvAssetLibrary::current();
    const QvAssetEntry* fifty = assets ? assets->builtIn(0) : nullptr;
    const bool open = fifty && !fifty->isLocked();
    if (menuList_)
        for (int i = 0; i < menuList_->childCount(); ++i)
            if (engine::UIComponent* row = menuList_->getChild(i);
                row && engine::sameUIName(row->name().c_str(), "Fast Fifty"))
                row->setSelectable(open ? 1 : 0);
}

// The mapping page.

namespace {

QvStuntTable* currentTable(int table) {
    QvSettings* settings = QvSettings::current();
    if (!settings || table < 0 || table >= int(settings->stuntTables.size())) return nullptr;
    // The game's own tables: the page writes the keys the race reads.
    return const_cast<QvStuntTable*>(settings->stuntTables[std::size_t(table)]);
}

// The direction of a combination's high nibble, as the rows name it.
const char* directionTextId(std::uint8_t combo) {
    switch (combo & 0xF0) {
    case 0x40:
        return "STR_STUNT_DIRECTION_UP";
    case 0x80:
        return "STR_STUNT_DIRECTION_DOWN";
    case 0x10:
        return "STR_STUNT_DIRECTION_LEFT";
    default:
        return "STR_STUNT_DIRECTION_RIGHT";
    }
}

engine::UITextComponent* rowText(engine::UIComponent* row, const char* stem, int number) {
    char name[48];
    std::snprintf(name, sizeof name, "%s %d", stem, number);
    return row ? dynamic_cast<engine::UITextComponent*>(row->findComponent(name)) : nullptr;
}

} // namespace

QvUIDynamicList* QvStuntMapping::list() const {
    return dynamic_cast<QvUIDynamicList*>(menuList_);
}

void QvStuntMapping::onLoaded() {
    QvOptionPage::onLoaded();
    if (QvUIDynamicList* l = list()) l->setFormatter(this);
}

void QvStuntMapping::beginShow() {
    auto* vehicle = dynamic_cast<QvBasicMenuPage*>(ui().findPage(QvStuntMappingVehicle::PageName));
    table_ = QvStuntMappingVehicle::tableOfItem(vehicle ? vehicle->getSelectedItemName() : std::string());
    QvOptionPage::beginShow();
    shown_ = -1;
    if (QvUIDynamicList* l = list()) {
        l->setItemCount(QvStuntMappingModel::Combos);
        l->selectItem(0);
    }
}

void QvStuntMapping::loadSettings() {
    std::array<std::uint8_t, QvStuntMappingModel::Stunts> keys{};
    if (const QvStuntTable* t = currentTable(table_))
        for (int i = 0; i < QvStuntMappingModel::Stunts; ++i)
            if (const QvStuntEntry* e = t->getStunt(i)) keys[std::size_t(i)] = e->keyFlags;
    model_.setKeys(keys);
    redraw();
}

void QvStuntMapping::saveSettings() {
    QvSettings* settings = QvSettings::current();
    QvStuntTable* t = currentTable(table_);
    for (int i = 0; i < QvStuntMappingModel::Stunts; ++i) {
        const std::uint8_t key = model_.keys()[std::size_t(i)];
        if (settings) settings->stuntKeyFlags[std::size_t(table_)][std::size_t(i)] = key;
        if (QvStuntEntry* e = t ? t->getStunt(i) : nullptr) e->keyFlags = key;
    }
    qvSettingsKept();
}

std::string QvStuntMapping::stuntName(int stunt) const {
    const QvStuntTable* t = currentTable(table_);
    if (!t || stunt < 0 || stunt >= QvStuntMappingModel::Stunts) return {};
    const QvStuntInfo& info = t->info(stunt);
    std::string name = info.displayName[0] ? info.displayName : info.name;
    for (char& c : name)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

void QvStuntMapping::formatRow(engine::UIComponent* row, int rowIndex, int dataIndex) {
    const int number = rowIndex + 1;
    engine::UITextComponent* arrow = rowText(row, "Button Arrow", number);
    engine::UITextComponent* combo = rowText(row, "Button Combo", number);
    engine::UITextComponent* stunt = rowText(row, "Stunt", number);
    if (dataIndex < 0 || dataIndex >= QvStuntMappingModel::Combos) {
        for (engine::UITextComponent* t : {arrow, combo, stunt})
            if (t) t->setTextRaw("");
        return;
    }
    const std::uint8_t byte = QvStuntMappingModel::ComboBytes[std::size_t(dataIndex)];
    engine::Localization* table = ui().findTextTable("FRONTEND");
    const auto text = [&](const char* id) {
        const int index = table ? table->indexOf(id) : -1;
        return index >= 0 ? std::string(table->text(index)) : std::string();
    };
    if (arrow) arrow->setTextRaw(text(directionTextId(byte)).c_str());
    if (combo) {
        // The stunt buttons as the player has them bound (the first binding, else the
        // second): brake, stunt, modifier.
        const auto bound = [](int row) {
            std::string name = qvActionBindingName(row, 0, QvBindingTable::Race);
            return name.empty() ? qvActionBindingName(row, 1, QvBindingTable::Race) : name;
        };
        const std::string buttons = qvStuntButtonText(byte, bound(5), bound(7), bound(9));
        combo->setTextRaw(buttons.c_str());
    }
    const bool choosingHere = model_.choosing() && model_.row() == dataIndex;
    const int shownStunt = choosingHere ? shown_ : model_.stuntOfRow(dataIndex);
    if (stunt) {
        const std::string name = shownStunt >= 0 ? stuntName(shownStunt) : text("STR_STUNT_NONE");
        stunt->setTextRaw(choosingHere ? ("< " + name + " >").c_str() : name.c_str());
    }
}

void QvStuntMapping::redraw() {
    if (QvUIDynamicList* l = list()) l->formatRows();
    updateNavigationBar();
}

void QvStuntMapping::toggleMode() {
    QvUIDynamicList* l = list();
    if (!l) return;
    if (!model_.choosing()) {
        const int row = l->getSelectedItemIndex();
        if (row < 0 || row >= QvStuntMappingModel::Combos) return;
        shown_ = model_.stuntOfRow(row);
        if (shown_ < 0) shown_ = 0;
        model_.beginChoosing(row, model_.stuntOfRow(row));
    } else if (model_.confirm(shown_)) {
        // The displaced combination: the player chooses its stunt there at once.
        l->selectItem(model_.row());
        shown_ = model_.remembered();
    }
    if (model_.changed()) optionsChanged = 1;
    redraw();
}

void QvStuntMapping::onAccept(engine::UIInputEvent* event) {
    if (model_.choosing()) {
        toggleMode();
        return;
    }
    // In the list, accept chooses too until something changed; then it keeps the changes.
    if (!optionsChanged) {
        toggleMode();
        return;
    }
    QvOptionPage::onAccept(event);
}

void QvStuntMapping::onButtonY(engine::UIInputEvent*) {
    toggleMode();
}

void QvStuntMapping::onBack(engine::UIInputEvent* event) {
    if (model_.choosing()) {
        model_.cancel();
        shown_ = -1;
        redraw();
        return;
    }
    QvOptionPage::onBack(event);
}

void QvStuntMapping::onLeftRight(engine::UIInputEvent*, int left) {
    if (!model_.choosing()) return;
    const int n = QvStuntMappingModel::Stunts;
    shown_ = ((shown_ < 0 ? 0 : shown_) + (left ? n - 1 : 1)) % n;
    redraw();
}

void QvStuntMapping::onButtonX(engine::UIInputEvent*) {
    showPopupQuestion(ui(), "STR_DEFAULT_STUNTS_TITLE", "STR_DEFAULT_STUNTS_MSG", this, "STR_YES", "STR_NO",
                      "FRONTEND");
}

void QvStuntMapping::onPopupResult(QvPagePopup* popup, int result) {
    if (result == QvPagePopup::ResultFirst)
        if (const auto& defaults = qvPagesServices().stuntDefaults)
            if (const std::array<std::uint8_t, QvStuntMappingModel::Stunts>* keys = defaults(table_)) {
                model_.useDefaults(*keys);
                shown_ = -1;
                optionsChanged = 1;
                redraw();
            }
    if (popup) popup->removeListener(this);
    ui().popPage(0, 0, nullptr);
}

void QvStuntMapping::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    if (model_.choosing()) {
        bar->setButtonCount(3);
        bar->setButton(0, 1, "STR_BACK", QvCodeBack);
        bar->setButton(1, 0, "STR_CHANGE", QvCodeButtonY);
        bar->setButton(2, 2, "STR_USE_DEFAULT", QvCodeButtonX);
        return;
    }
    bar->setButtonCount(3);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    bar->setButton(1, 3, "STR_SELECT", QvCodeButtonY);
    bar->setButton(2, 2, "STR_USE_DEFAULT", QvCodeButtonX);
    if (optionsChanged) showAcceptButton();
}

} // namespace game
