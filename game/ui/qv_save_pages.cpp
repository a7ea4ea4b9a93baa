#include "game/ui/qv_save_pages.h"

#include "engine/core/data/localization.h"
#include "engine/core/flow_chart_engine.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_text_component.h"
#include "game/ui/core/qv_ui_manager.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <string>

namespace game {
namespace {

void sendToFlow(std::int32_t event) {
    if (engine::FlowChartEngine* flow = engine::FlowChartEngine::instance()) flow->sendEvent(event);
}

} // namespace

void sendSaveListChoice(std::int32_t index) {
    sendToFlow(index);
}

std::string damagedGhostLabel(const std::string& folderName) {
    // A damaged ghost is named by its folder (after "GHOST "): the words of no language.
    const std::string prefix = "GHOST ";
    return folderName.size() > prefix.size() && folderName.compare(0, prefix.size(), prefix) == 0
               ? folderName.substr(prefix.size())
               : folderName;
}

QvSavePromptTexts::~QvSavePromptTexts() {
    if (saves_) saves_->setPromptSink(nullptr);
    if (TRCFlowElement::textTables() == this) TRCFlowElement::setTextTables(nullptr);
}

std::int32_t QvSavePromptTexts::rowOf(std::string_view section, std::string_view identifier) const {
    engine::Localization* table = manager_.findTextTable(section);
    if (!table) return -1;
    return table->indexOf(std::string(identifier).c_str());
}

void QvSavePromptTexts::setText(int table, int row, std::string_view text) {
    engine::Localization* texts = manager_.getTextTableAt(table);
    if (!texts || !texts->entry(row)) return;
    // A changed entry marks the templates that insert it; the styles read them again.
    if (texts->setText(row, std::string(text).c_str())) manager_.refreshStyles(manager_.textTableName(table));
}

int QvSavePromptTexts::bind(TRCEngine& saves) {
    saves_ = &saves;
    saves.setPromptSink(this);
    TRCFlowElement::setTextTables(this);
    const int table = manager_.findTextTableIndex(Section);
    int bound = 0;
    for (int field = 0; field < TRCEngine::PromptFieldCount; ++field) {
        const std::int32_t row = rowOf(Section, FieldIds[static_cast<std::size_t>(field)]);
        // A field whose entry the table lacks is bound to no row and writes nothing.
        saves.bindPromptField(field, table, row);
        if (row >= 0) ++bound;
    }
    return bound;
}

std::string QvSavePromptTexts::text(const TRCTextBinding* binding) const {
    if (!binding) return {};
    engine::Localization* table = manager_.findTextTable(binding->section);
    // By identifier, not by the row kept: the tables may have been loaded again since.
    const int row = table ? table->indexOf(binding->identifier.c_str()) : -1;
    if (row < 0) return binding->identifier;
    return table->text(row);
}

int QvPagePopupTRC::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = QvPagePopup::load(name, cfg);
    setStringTable("TRC");
    return loaded;
}

void QvPagePopupTRC::show(std::int32_t kind, const TRCTextBinding* title, const TRCTextBinding* message) {
    kind_ = kind;
    auto shown = [this](const TRCTextBinding* binding) {
        if (texts_) return texts_->text(binding);
        return binding ? binding->identifier : std::string();
    };
    title_ = shown(title);
    message_ = shown(message);
    // A kind without its own buttons keeps the ones shown before.
    if (const QvPromptButtons byKind = qvPromptButtons(kind); byKind.known) {
        buttons_ = byKind;
        selected_ = byKind.defaultButton;
        std::array<QvTextRef, 2> refs{};
        for (std::size_t i = 0; i < refs.size(); ++i)
            if (engine::Localization* table =
                    byKind.tables[i] ? ui().findTextTable(byKind.tables[i]) : nullptr)
                refs[i] = {table, std::max(0, table->indexOf(byKind.texts[i]))};
        setButtons(byKind.count, refs.data(), byKind.defaultButton);
    }
    refreshTexts();
    showAnimation();
    updateNavigationBar();
    raise();
    // Told on the log: the scripts under X answer what the player reads.
    platform::trace(platform::TraceLevel::Info, "UI", "the save popup asks (kind %d): %s | %s", int(kind),
                    title_.c_str(), message_.c_str());
}

void QvPagePopupTRC::raise() {
    if (!manager_.isPageOnStack(this, 0)) manager_.pushPage(name(), 0);
}

void QvPagePopupTRC::beginShow() {
    QvPagePopup::beginShow();
    showAnimation();
}

void QvPagePopupTRC::showAnimation() {
    // Busy only while the chart works (kind 0); a notice without buttons shows none.
    if (engine::UIComponent* busy = component("Animation")) {
        busy->setVisible(kind_ == 0);
        busy->setEnabled(kind_ == 0);
    }
}

void QvPagePopupTRC::update(float dt) {
    QvPagePopup::update(dt);
    if (!menuList_ || buttonCount_ <= 0) return;
    const int line = selectedLine();
    placeButtons();
    menuList_->setSelectedIndex(line);
}

void QvPagePopupTRC::onAccept(engine::UIInputEvent*) {
    if (buttonCount_ <= 0) return;
    playSound(acceptSound);
    confirm();
}

void QvPagePopupTRC::answer(std::int32_t event) {
    if (kind_ == 0 || kind_ == 1) return;
    // The popup stays: the next prompt changes it in place, and the chart closes it at its end
    // (a pop here too would take the page under it).
    sendToFlow(event);
}

void QvPagePopupTRC::accept() {
    answer(TRCElementPrompt::EventFirst);
}

void QvPagePopupTRC::back() {
    answer(TRCElementPrompt::EventSecond);
}

void QvPagePopupTRC::select(int line) {
    if (line < 0 || line >= buttons_.count) return;
    selected_ = line;
    if (menuList_) menuList_->setSelectedIndex(line);
}

int QvPagePopupTRC::selectedLine() const {
    const int listed = menuList_ && buttonCount_ > 0 ? getSelectedIndex() : -1;
    return listed >= 0 && listed < buttons_.count ? listed : selected_;
}

void QvPagePopupTRC::confirm() {
    if (buttons_.count <= 0) return;
    answer(selectedLine() == 1 ? TRCElementPrompt::EventSecond : TRCElementPrompt::EventFirst);
}

void QvPagePopupController::enableEvents() {
    if (engine::Localization* table = manager_.findTextTable("TRC")) {
        const int row = table->indexOf("STR_CONTROLLER_NUMBER");
        if (row >= 0) table->setText(row, std::to_string(controller + 1).c_str());
    }
    QvPagePopupTRC::enableEvents();
}

void QvPageLoadProfile::showProfiles(const QvProfileHeaderList& list, const char* heading) {
    heading_ = heading ? heading : "";
    entries_.clear();
    for (const auto& header : list)
        entries_.push_back(header ? header->name : std::string());
    showRows();
    selectFirst();
}

void QvPageLoadProfile::showGhosts(const QvGhostHeaderList& list, const char* heading) {
    heading_ = heading ? heading : "";
    entries_.clear();
    for (const auto& header : list)
        entries_.push_back(!header           ? std::string()
                           : header->damaged ? damagedGhostLabel(header->folderName)
                                             : header->name + " - " + header->trackName);
    showRows();
    selectFirst();
}

void QvPageLoadProfile::selectFirst() {
    if (auto* list = dynamic_cast<QvUIDynamicList*>(menuList_))
        list->selectItem(0);
    else if (menuList_ && !entries_.empty())
        menuList_->setSelectedIndex(0);
    if (menuList_) menuList_->refresh();
}

void QvPageLoadProfile::beginShow() {
    QvBasicMenuPage::beginShow();
    showRows();
}

void QvPageLoadProfile::showRows() {
    engine::Localization* texts = ui().findTextTable(Table);
    if (!texts) return;
    // The heading names a text of the table: the flows' words are not the player's language.
    std::string headingId = "STR_LIST_" + heading_;
    std::replace(headingId.begin(), headingId.end(), ' ', '_');
    const int headingRow = texts->indexOf(headingId.c_str());
    const int title = texts->indexOf("STR_DYN_LIST_TITLE");
    if (title >= 0) texts->setText(title, headingRow >= 0 ? texts->text(headingRow) : "");
    ui().refreshStyles(Table);
    if (!menuList_) return;
    if (auto* list = dynamic_cast<QvUIDynamicList*>(menuList_)) {
        list->setFormatter(this);
        list->setItemCount(int(entries_.size()));
        list->refresh();
        return;
    }
    const int shown = std::min<int>(menuList_->childCount(), int(entries_.size()));
    for (int i = 0; i < menuList_->childCount(); ++i)
        if (engine::UIComponent* row = menuList_->getChild(i)) {
            formatRow(row, i, i < shown ? i : -1);
            row->setVisible(i < shown);
            row->selectable = i < shown;
        }
    if (shown > 0) menuList_->setSelectedIndex(std::clamp(getSelectedIndex(), 0, shown - 1));
    menuList_->refresh();
}

void QvPageLoadProfile::formatRow(engine::UIComponent* row, int, int dataIndex) {
    auto* text = dynamic_cast<engine::UITextComponent*>(row);
    if (!text) return;
    const bool listed = dataIndex >= 0 && std::size_t(dataIndex) < entries_.size();
    // A save's name is the player's own text, as typed.
    text->setTextRaw(listed ? entries_[std::size_t(dataIndex)].c_str() : "");
}

int QvPageLoadProfile::selectedEntry() const {
    if (!menuList_ || entries_.empty()) return -1;
    if (auto* list = dynamic_cast<const QvUIDynamicList*>(menuList_)) return list->getSelectedItemIndex();
    return getSelectedIndex();
}

void QvPageLoadProfile::onAccept(engine::UIInputEvent*) {
    const int index = selectedEntry();
    if (index < 0 || std::size_t(index) >= entries_.size()) return;
    playSound(acceptSound);
    // Once: the flow acts on the choice, and the page waits for it.
    inputEnabled = 0;
    choose(index);
}

void QvPageLoadProfile::onBack(engine::UIInputEvent*) {
    playSound(backSound);
    inputEnabled = 0;
    back();
}

void QvPageLoadProfile::choose(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return;
    sendToFlow(index);
}

void QvPageLoadProfile::back() {
    sendToFlow(-1);
}

QvSaveListPage* QvUISavePages::raise(const char* page) {
    engine::UIPage* found = manager_.findPage(page);
    auto* shown = dynamic_cast<QvSaveListPage*>(found);
    if (!shown) return nullptr;
    // An empty stack, or one without the page: the top page gives way to it, or the page
    // comes over it.
    if (!manager_.getTopPage(0) || !manager_.isPageOnStack(page, 0)) {
        engine::UIPage* top = manager_.getTopPage(0);
        // The chart's busy prompt gives way to its list even where the list comes over the
        // page on top: left there it stood over the list's rows.
        const bool prompt = top && engine::sameUIName(top->name(), QvPagePopupTRC::PageName);
        if (top && (prompt || !shown->showsOverTopPage())) manager_.popPage(0, 0, nullptr);
        manager_.pushPage(page, 0);
    }
    return shown;
}

void QvUISavePages::showProfiles(const char* page, const QvProfileHeaderList& list, const char* heading) {
    if (QvSaveListPage* shown = raise(page)) shown->showProfiles(list, heading);
}

void QvUISavePages::showGhosts(const char* page, const QvGhostHeaderList& list, const char* heading) {
    if (QvSaveListPage* shown = raise(page)) shown->showGhosts(list, heading);
}

bool QvUISavePages::hasPage(const char* page) const {
    return dynamic_cast<QvSaveListPage*>(manager_.findPage(page)) != nullptr;
}

void QvUISavePages::popTopPage() {
    manager_.popPage(0, 0, nullptr);
}

TRCElementPromptInterface* QvUISavePages::popup() const {
    return dynamic_cast<QvPagePopupTRC*>(manager_.findPage(QvPagePopupTRC::PageName));
}

} // namespace game
