#include "game/ui/qv_save_pages.h"

#include "engine/core/flow_chart_engine.h"
#include "engine/ui/ui_manager.h"

namespace game {
namespace {

void sendToFlow(std::int32_t event) {
    if (engine::FlowChartEngine* flow = engine::FlowChartEngine::instance()) flow->sendEvent(event);
}

} // namespace

void QvPagePopupTRC::show(std::int32_t kind, const TRCTextBinding* title, const TRCTextBinding* message) {
    kind_ = kind;
    title_ = title ? title->identifier : std::string();
    message_ = message ? message->identifier : std::string();
    if (!manager_.isPageOnStack(this, 0)) manager_.pushPage(name(), 0);
}

void QvPagePopupTRC::answer(std::int32_t event) {
    if (kind_ == 0 || kind_ == 1) return;
    if (manager_.getTopPage(0) == this) manager_.popPage(0, 0, nullptr);
    sendToFlow(event);
}

void QvPagePopupTRC::accept() {
    answer(TRCElementPrompt::EventFirst);
}

void QvPagePopupTRC::back() {
    answer(TRCElementPrompt::EventSecond);
}

void QvPageLoadProfile::showProfiles(const QvProfileHeaderList& list, const char* heading) {
    heading_ = heading ? heading : "";
    entries_.clear();
    for (const auto& header : list)
        entries_.push_back(header ? header->name : std::string());
}

void QvPageLoadProfile::showGhosts(const QvGhostHeaderList& list, const char* heading) {
    heading_ = heading ? heading : "";
    entries_.clear();
    for (const auto& header : list)
        entries_.push_back(header ? header->name + (header->damaged ? "" : " - " + header->trackName)
                                  : std::string());
}

void QvPageLoadProfile::choose(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return;
    sendToFlow(index);
}

void QvPageLoadProfile::back() {
    sendToFlow(-1);
}

QvPageLoadProfile* QvUISavePages::raise(const char* page) {
    auto* shown = dynamic_cast<QvPageLoadProfile*>(manager_.findPage(page));
    if (!shown) return nullptr;
    // An empty stack, or one without the page: the top page gives way to it.
    if (!manager_.getTopPage(0) || !manager_.isPageOnStack(page, 0)) {
        if (manager_.getTopPage(0)) manager_.popPage(0, 0, nullptr);
        manager_.pushPage(page, 0);
    }
    return shown;
}

void QvUISavePages::showProfiles(const char* page, const QvProfileHeaderList& list, const char* heading) {
    if (QvPageLoadProfile* shown = raise(page)) shown->showProfiles(list, heading);
}

void QvUISavePages::showGhosts(const char* page, const QvGhostHeaderList& list, const char* heading) {
    if (QvPageLoadProfile* shown = raise(page)) shown->showGhosts(list, heading);
}

void QvUISavePages::popTopPage() {
    manager_.popPage(0, 0, nullptr);
}

TRCElementPromptInterface* QvUISavePages::popup() const {
    return dynamic_cast<QvPagePopupTRC*>(manager_.findPage(QvPagePopupTRC::PageName));
}

} // namespace game
