#include "game/ui/pages/qv_pages_challenges.h"

#include "engine/core/data/localization.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_text_component.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/profile/qv_championship.h"
#include "game/ui/core/qv_ui_manager.h"

#include <cctype>

namespace game {

void QvChallengeList::collect(QvAssetLibrary& assets) {
    listed_.clear();
    QvAssetList& all = assets.challenges();
    for (int i = 0; i < all.count(); ++i)
        if (auto* c = dynamic_cast<QvAssetChallenge*>(all.getAsset(i)); c && !c->isLocked())
            listed_.push_back(c);
    if (listed_.empty())
        QvAssetChallenge::clearCurrentChallenge();
    else
        listed_.front()->makeCurrent();
}

QvAssetChallenge* QvChallengeList::at(int row) const {
    return row >= 0 && row < count() ? listed_[std::size_t(row)] : nullptr;
}

void QvChallengeList::select(int row) {
    if (QvAssetChallenge* c = at(row)) c->makeCurrent();
}

std::string QvChallengeList::rowName(int row, const TextLookup& lookup) const {
    const QvAssetChallenge* c = at(row);
    return c ? textOf(c->title, lookup) : std::string();
}

std::string QvChallengeList::rowGlyph(int row) const {
    const QvAssetChallenge* c = at(row);
    if (!c) return {};
    return c->completed ? "6" : "4";
}

std::string QvChallengeList::textOf(const std::string& value, const TextLookup& lookup) {
    if (!lookup || value.rfind("STR_", 0) != 0) return value;
    return lookup(value.c_str());
}

std::string QvChallengeList::title(const QvAssetChallenge& c, const TextLookup& lookup) {
    std::string out = textOf(c.title, lookup).substr(0, TitleCapacity);
    for (char& ch : out)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return out;
}

std::string QvChallengeList::description(const QvAssetChallenge& c, const TextLookup& lookup) {
    std::string out = textOf(c.description, lookup) + textOf(c.assetString, lookup) + ".\n";
    if (c.completed && lookup) out += lookup("STR_COMPLETED");
    if (out.size() > DescriptionCapacity) out.resize(DescriptionCapacity);
    return out;
}

namespace {

void setRaw(engine::UIComponent* c, const std::string& text) {
    if (auto* t = dynamic_cast<engine::UITextComponent*>(c)) t->setTextRaw(text.c_str());
}

TextLookup frontEndLookup(QvUIManager& ui) {
    engine::Localization* frontEnd = ui.findTextTable("FRONTEND");
    return [frontEnd](const char* id) {
        return frontEnd && frontEnd->indexOf(id) >= 0 ? std::string(frontEnd->getText(id)) : std::string();
    };
}

} // namespace

void QvPageChallenges::onLoaded() {
    QvBasicMenuPage::onLoaded();
    bindLayer(mainLayer_);
}

void QvPageChallenges::bindLayer(engine::UILayer* layer) {
    if (!layer) return;
    menuList_ = dynamic_cast<engine::UIListContainer*>(layer->findComponent(menuName));
    if (QvUIDynamicList* l = list()) l->setFormatter(this);
    title_ = dynamic_cast<engine::UITextComponent*>(layer->findComponent("Challenge Title"));
    description_ = dynamic_cast<engine::UITextComponent*>(layer->findComponent("Challenge Description"));
    none_ = layer->findComponent("No Challenges");
}

QvUIDynamicList* QvPageChallenges::list() const {
    return dynamic_cast<QvUIDynamicList*>(menuList_);
}

void QvPageChallenges::showTexts(bool on) {
    if (title_) title_->setVisible(on);
    if (description_) description_->setVisible(on);
}

void QvPageChallenges::beginShow() {
    showTexts(false);
    if (none_) none_->setVisible(0);
    if (QvAssetLibrary* assets = QvAssetLibrary::current())
        list_.collect(*assets);
    else {
        list_ = {};
        QvAssetChallenge::clearCurrentChallenge();
    }
    if (QvUIDynamicList* l = list()) l->setItemCount(list_.count());
    QvBasicMenuPage::beginShow();
}

void QvPageChallenges::formatRow(engine::UIComponent* row, int, int dataIndex) {
    if (!row) return;
    // A row of two texts (the name, the glyph), or a single text for the name.
    if (auto* parts = dynamic_cast<engine::UIContainer*>(row); parts && parts->childCount() >= 2) {
        setRaw(parts->getChild(0), list_.rowName(dataIndex, frontEndLookup(ui())));
        setRaw(parts->getChild(1), list_.rowGlyph(dataIndex));
    } else {
        setRaw(row, list_.rowName(dataIndex, frontEndLookup(ui())));
    }
}

void QvPageChallenges::onUpDown(engine::UIInputEvent*, int) {
    if (QvUIDynamicList* l = list()) list_.select(l->getSelectedItemIndex());
    refresh();
}

void QvPageChallenges::refresh() {
    QvBasicMenuPage::refresh();
    const QvAssetChallenge* current = QvAssetChallenge::current();
    if (!current || list_.count() == 0) {
        showTexts(false);
        return;
    }
    const TextLookup lookup = frontEndLookup(ui());
    if (title_) title_->setTextRaw(QvChallengeList::title(*current, lookup).c_str());
    if (description_) description_->setTextRaw(QvChallengeList::description(*current, lookup).c_str());
}

void QvPageChallenges::onAnimOnDone() {
    QvBasicMenuPage::onAnimOnDone();
    showTexts(list_.count() > 0);
    if (none_) none_->setVisible(list_.count() == 0 ? 1 : 0);
    refresh();
}

void QvPageChallenges::onHideStarted() {
    QvBasicMenuPage::onHideStarted();
    showTexts(false);
    if (none_) none_->setVisible(0);
}

void QvPageChallenges::saveSettings() {
    if (QvSettings* settings = QvSettings::current()) settings->splitScreenLayout = 0;
    QvChampionship::setCurrentChampionship(nullptr);
    if (QvAssetChallenge* current = QvAssetChallenge::current()) current->start();
}

} // namespace game
