#include "game/ui/flows/qv_ui_front_end_flow_charts.h"

#include "game/shell/saves/qv_save_names.h"

#include <algorithm>

namespace game {
namespace {

// The set the existing-save test looks for: the set's name and its two files.
void nameSet(TRCSaveSet& set, const std::string& name, const char* iconFolder) {
    set.reset();
    set.setName(name);
    set.iconFolder = iconFolder;
    set.addFile(0)->setName(SaveFileName);
    set.addFile(1)->setName(HeaderFileName);
}

// Ends the program, then the chart (so the popup does not stay up when nothing quits).
class QvLeaveToSystemElement : public TRCFlowElement {
public:
    explicit QvLeaveToSystemElement(std::function<void()> quit) : quit_(std::move(quit)) {}
    engine::FlowElement* run() override {
        if (quit_) quit_();
        return next;
    }

private:
    std::function<void()> quit_;
};

// Runs a nested chart as one step: it builds on its outer chart's engine.
void nest(engine::FlowChart& inner, engine::FlowChart& outer) {
    inner.chartEngine = outer.chartEngine;
    inner.nested = 1;
}

} // namespace

QvPromptElement* QvUIFlowChart::prompt(std::int32_t kind, const char* title, const char* message,
                                       const char* section) {
    auto* made = own<QvPromptElement>(services_.saves, services_.popup, section, title, message, kind);
    if (!title) made->setTitle(nullptr, nullptr);
    if (!message) made->setMessage(nullptr, nullptr);
    return made;
}

engine::FlowElement* QvUIFlowChart::resultStep(std::int32_t value) {
    auto* step = own<engine::FlowElementSetResult>(this, value);
    step->setNext(doneElement());
    return step;
}

// The load and delete charts of profiles and ghosts: the same steps over their own elements.
template <class Read, class Display, class Load, class List, class Access>
void QvUIFlowChart::buildLoadChart(List& headers, std::int32_t& chosen, Access* access,
                                   const QvLoadPrompts& texts) {
    result = QvResultLeftList;
    headers.clear();
    chosen = -1;
    TRCEngine* saves = services_.saves;
    engine::FlowElement* done = resultStep(QvResultDone);
    engine::FlowElement* failed = resultStep(QvResultFailed);
    engine::FlowElement* declined = resultStep(QvResultDeclined);
    engine::FlowElement* left = resultStep(QvResultLeftList);

    auto* storage = own<TRCXboxInitPortAndSlotElement>(saves);
    auto* accessing = prompt(0, "STR_TITLE_ACCESS", texts.accessing);
    auto* read = own<Read>(saves, &headers, access);
    auto* none = prompt(3, texts.none.title, texts.none.message);
    auto* list = own<Display>(services_.pages, &headers, &chosen, chartId);
    // A question before the one that asks whether the player is sure, when there is one.
    QvPromptElement* question = texts.question ? prompt(2, nullptr, texts.question) : nullptr;
    auto* sure = prompt(6, nullptr, texts.sure);
    auto* loading = prompt(0, "STR_QV_TITLE_LOAD", texts.loading);
    auto* load = own<Load>(saves, &headers, &chosen, access);
    auto* loaded = prompt(3, texts.loaded.title, texts.loaded.message);
    auto* damaged = prompt(3, texts.damaged.title, texts.damaged.message);
    auto* failure = prompt(3, texts.failure.title, texts.failure.message);

    storage->onState0 = failure;
    storage->onState2 = storage->onOther = accessing;
    accessing->firstOption = read;
    read->found = list;
    read->none = none;
    // The device gone while reading.
    read->onState0 = failure;
    none->firstOption = declined;
    list->chosen = question ? static_cast<engine::FlowElement*>(question) : sure;
    list->cancel = left;
    if (question) {
        question->firstOption = sure;
        question->secondOption = declined;
    }
    sure->firstOption = loading;
    sure->secondOption = declined;
    loading->firstOption = load;
    load->setSuccess(loaded);
    load->setFailure(failure);
    load->damagedNext = damaged;
    loaded->firstOption = done;
    damaged->firstOption = failed;
    failure->firstOption = failed;
    start(storage);
}

template <class Read, class Display, class Delete, class List, class Access>
void QvUIFlowChart::buildDeleteChart(List& headers, std::int32_t& chosen, Access* access,
                                     const QvDeletePrompts& texts) {
    result = 12;
    headers.clear();
    chosen = -1;
    TRCEngine* saves = services_.saves;
    engine::FlowElement* done = resultStep(QvResultDone);
    engine::FlowElement* failed = resultStep(QvResultFailed);
    engine::FlowElement* declined = resultStep(QvResultDeclined);
    engine::FlowElement* left = resultStep(QvResultLeftList);

    auto* storage = own<TRCXboxInitPortAndSlotElement>(saves);
    auto* accessing = prompt(0, "STR_TITLE_ACCESS", texts.accessing);
    auto* read = own<Read>(saves, &headers, access);
    auto* none = prompt(3, nullptr, texts.none);
    auto* list = own<Display>(services_.pages, &headers, &chosen, chartId);
    auto* question = prompt(6, "STR_QV_TITLE_DELETE", texts.question);
    auto* deleting = prompt(0, "STR_QV_TITLE_DELETE", "STR_QV_DELETING");
    auto* erase = own<Delete>(saves, &headers, &chosen);
    auto* deleted = prompt(3, nullptr, texts.deleted);
    auto* failure = prompt(5, nullptr, texts.failure);

    storage->onState0 = failure;
    storage->onState2 = storage->onOther = accessing;
    accessing->firstOption = read;
    read->found = list;
    read->none = none;
    read->onState0 = failure;
    none->firstOption = declined;
    list->chosen = question;
    list->cancel = left;
    question->firstOption = deleting;
    question->secondOption = declined;
    deleting->firstOption = erase;
    erase->setSuccess(deleted);
    erase->setFailure(failure);
    deleted->firstOption = done;
    // Both answers end the chart: "STR_CANCEL" leads somewhere too.
    failure->firstOption = failed;
    failure->secondOption = failed;
    start(storage);
}

// Profile save ---------------------------------------------------------------------------

void QvUISaveProfileFlowChart::build() {
    result = 3;
    TRCEngine* saves = services_.saves;
    const char* title = "STR_TITLE_SAVE";
    engine::FlowElement* declined = resultStep(QvResultDeclined);
    engine::FlowElement* failed = resultStep(QvResultFailed);
    engine::FlowElement* saved = resultStep(QvResultDone);

    nameSet(existing_, profileSetName(services_.profile ? services_.profile->profileName() : std::string()),
            "icons\\Save\\");
    auto* storage = own<TRCXboxInitPortAndSlotElement>(saves);
    auto* question = prompt(2, title, "STR_QV_PROFILE_SAVE_QUESTION");
    auto* exists = own<TRCAnyFilesAlreadyExistElement>(saves, &existing_);
    auto* overwrite = prompt(6, title, "STR_QV_PROFILE_SAVE_OVERWRITE_SURE");
    auto* count = own<QvIsAtMaxNumSavesElement>(saves, 'P', MostSaves);
    auto* tooMany = prompt(3, title, "STR_TOO_MANY_PROFILES");
    auto* space = own<XboxEnoughSpaceAvailableForProfileElement>(saves);
    auto* noSpace = prompt(3, title, "STR_QV_NO_SPACE");
    auto* confirm = prompt(6, title, "STR_QV_PROFILE_SAVE_QUESTION_SURE");
    auto* saving = prompt(0, title, "STR_QV_PROFILE_SAVING");
    auto* write = own<QvSaveProfileElement>(saves, services_.profile);
    auto* success = prompt(3, title, "STR_QV_PROFILE_SAVE_SUCCESS");
    auto* failure = prompt(3, title, "STR_QV_PROFILE_SAVE_FAILED");

    const bool championship = services_.championshipInProgress && services_.championshipInProgress();
    storage->onState0 = failed;
    storage->onState2 = storage->onOther =
        championship ? static_cast<engine::FlowElement*>(question) : exists;
    question->firstOption = exists;
    question->secondOption = declined;
    exists->firstOption = overwrite;
    exists->secondOption = count;
    // The new save is written beside the old one and switched in: nothing is deleted first,
    // so a write that fails keeps the old save and says so.
    overwrite->firstOption = saving;
    overwrite->secondOption = declined;
    count->setSuccess(space);
    count->setFailure(tooMany);
    tooMany->firstOption = declined;
    space->setSuccess(confirm);
    space->setFailure(noSpace);
    noSpace->firstOption = declined;
    confirm->firstOption = saving;
    confirm->secondOption = declined;
    saving->firstOption = write;
    write->setSuccess(success);
    write->setFailure(failure);
    success->firstOption = saved;
    failure->firstOption = failed;
    start(storage);
}

void QvUISaveProfileFlowChart::finish() {
    closePopup();
    QvUIFlowChart::finish();
}

// Profile load and delete ---------------------------------------------------------------

void QvUILoadProfileChart::build() {
    const bool offered = chartId == QvChartLoadProfileOffered;
    buildLoadChart<TRCReadProfileHeadersElement, TRCDisplayProfileElement, TRCLoadProfileElement>(
        headers, chosen, services_.profile,
        {"STR_QV_PROFILE_ACCESSING",
         {"STR_TITLE_LOAD_FAILED", "STR_QV_PROFILE_NOT_INSTALLED"},
         nullptr,
         offered ? "STR_QV_PROFILE_LOAD_QUESTION_SURE_NO_WARN" : "STR_QV_PROFILE_LOAD_QUESTION_SURE",
         "STR_QV_PROFILE_LOADING",
         {"STR_TITLE_LOAD_SUCCESSFUL", "STR_QV_PROFILE_LOAD_SUCCESS"},
         {"STR_TITLE_LOAD_FAILED", "STR_QV_PROFILE_LOAD_FAILURE"},
         {"STR_TITLE_LOAD_FAILED", "STR_QV_PROFILE_LOAD_FAILURE"}});
}

void QvUILoadProfileChart::finish() {
    closePopup();
    QvUIFlowChart::finish();
}

void QvUIDeleteProfileFlowChart::build() {
    buildDeleteChart<TRCReadProfileHeadersElement, TRCDisplayProfileElement, TRCDeleteProfileElement>(
        headers, chosen, services_.profile,
        {"STR_QV_PROFILE_ACCESSING", "STR_QV_PROFILE_NOT_INSTALLED", "STR_QV_PROFILE_DELETE_QUESTION",
         "STR_QV_PROFILE_DELETE_SUCCESS", "STR_DELETE_FAILURE"});
}

void QvUIDeleteProfileFlowChart::finish() {
    closePopup();
    QvUIFlowChart::finish();
}

// The offer and the start-up check --------------------------------------------------------

QvOfferProfileLoadChart::QvOfferProfileLoadChart(QvFlowServices services)
    : QvUIFlowChart(QvChartOfferToLoadProfile, services), load_(services, QvChartLoadProfileOffered) {}

void QvOfferProfileLoadChart::build() {
    result = QvResultFailed;
    TRCEngine* saves = services_.saves;
    engine::FlowElement* loaded = resultStep(QvResultDone);
    engine::FlowElement* noProfile = resultStep(QvResultFailed);
    engine::FlowElement* declined = resultStep(QvResultDeclined);

    auto* anyData = own<TRCAnyGameDataPresentElement>(saves);
    auto* anyProfile = own<QvAreAnyProfilesPresent>(saves);
    auto* offer = prompt(2, "STR_LOAD", "STR_LOAD_PROFILE_QUESTION", "FRONTEND");
    anyData->firstOption = anyProfile;
    anyData->secondOption = noProfile;
    anyProfile->firstOption = offer;
    anyProfile->secondOption = noProfile;
    load_.setServices(services_);
    nest(load_, *this);
    // Whatever the load's own result, the offer was taken.
    load_.setNext(loaded);
    offer->firstOption = &load_;
    offer->secondOption = declined;
    start(anyData);
}

engine::FlowElement* QvOfferProfileLoadChart::getNext() {
    switch (result) {
    case QvResultDone:
        return onLoaded_ ? onLoaded_ : next;
    case QvResultDeclined:
        if (services_.popTopPage) services_.popTopPage();
        return onDeclined_ ? onDeclined_ : next;
    default:
        return onNoProfile_ ? onNoProfile_ : next;
    }
}

QvInitialStartupFlowChart::QvInitialStartupFlowChart(QvFlowServices services)
    : QvUIFlowChart(QvChartInitialStartup, services), offer_(services) {}

std::int64_t QvInitialStartupFlowChart::missingBlocks(std::uint64_t freeKB) {
    const std::int64_t needed = 120426 + 306418;
    // Far more free than needed: nothing is missing, whatever the drive's size.
    const std::int64_t freeBytes =
        static_cast<std::int64_t>(std::min<std::uint64_t>(freeKB, 1ull << 40)) * 1024;
    const std::int64_t missing = needed - freeBytes;
    return missing <= 0 ? 1 : missing / 16384 + 1;
}

void QvInitialStartupFlowChart::build() {
    result = QvResultFailed;
    TRCEngine* saves = services_.saves;
    const std::uint32_t freeKB = saves ? saves->availableKB() : 0;
    if (writeMoreSpace) writeMoreSpace(std::to_string(missingBlocks(freeKB)));

    engine::FlowElement* loaded = resultStep(QvResultDone);
    engine::FlowElement* noProfile = resultStep(QvResultFailed);
    engine::FlowElement* declined = resultStep(QvResultDeclined);
    engine::FlowElement* failed = resultStep(QvResultFailed);
    engine::FlowElement* withoutSave = resultStep(QvResultContinueWithoutSave);

    auto* storage = own<TRCXboxInitPortAndSlotElement>(saves);
    auto* space = own<XboxEnoughSpaceAvailableForProfileAndGhostElement>(saves);
    auto* noSpace = prompt(7, "STR_TITLE_SAVE", "STR_QV_INITIAL_CHECK_NO_SPACE");
    auto* leave = own<QvLeaveToSystemElement>(services_.quit);
    leave->next = failed;

    storage->onState0 = failed;
    storage->onState2 = storage->onOther = space;
    offer_.setServices(services_);
    nest(offer_, *this);
    offer_.setNextOnLoaded(loaded);
    offer_.setNextOnNoProfile(noProfile);
    offer_.setNextOnDeclined(declined);
    space->setSuccess(&offer_);
    space->setFailure(noSpace);
    noSpace->firstOption = withoutSave;
    noSpace->secondOption = leave;
    start(storage);
}

void QvInitialStartupFlowChart::finish() {
    if (result == QvResultContinueWithoutSave) closePopup();
    QvUIFlowChart::finish();
}

// Ghosts ----------------------------------------------------------------------------------

engine::FlowElement* QvEnoughSpaceForBytesElement::run() {
    return saves_ && saves_->availableKB() >= requiredKB() ? success : failure;
}

void QvUISaveGhostFlowChart::startSave(const std::string& name) {
    result = 3;
    // A typed name reaches a folder: only the characters a name may hold.
    name_ = saveNameOf(name).substr(0, GhostNameMost);
    TRCEngine* saves = services_.saves;
    const char* title = "STR_TITLE_SAVE";
    engine::FlowElement* declined = resultStep(QvResultDeclined);
    engine::FlowElement* failed = resultStep(QvResultFailed);
    engine::FlowElement* saved = resultStep(QvResultDone);

    nameSet(existing_, ghostSetName(name_), "icons\\Ghost\\");
    auto* storage = own<TRCXboxInitPortAndSlotElement>(saves);
    auto* exists = own<TRCAnyFilesAlreadyExistElement>(saves, &existing_);
    auto* overwrite = prompt(6, title, "STR_QV_GHOST_SAVE_OVERWRITE");
    auto* question = prompt(2, title, "STR_QV_GHOST_SAVE_QUESTION");
    // The ghost's own size, not the profile's.
    auto* space = own<QvEnoughSpaceForBytesElement>(saves, GhostBytes);
    auto* noSpace = prompt(3, title, "STR_INITIAL_CHECK_NO_SPACE_GHOST");
    auto* saving = prompt(0, title, "STR_QV_GHOST_SAVING");
    auto* write = own<QvSaveGhostElement>(saves, services_.ghost, name_);
    auto* success = prompt(3, title, "STR_QV_GHOST_SAVE_SUCCESS");
    auto* failure = prompt(3, title, "STR_QV_GHOST_SAVE_FAILED");

    storage->onState0 = failed;
    storage->onState2 = storage->onOther = exists;
    exists->firstOption = overwrite;
    exists->secondOption = question;
    overwrite->firstOption = saving;
    overwrite->secondOption = declined;
    question->firstOption = space;
    question->secondOption = declined;
    space->setSuccess(saving);
    space->setFailure(noSpace);
    noSpace->firstOption = declined;
    saving->firstOption = write;
    write->setSuccess(success);
    write->setFailure(failure);
    success->firstOption = saved;
    failure->firstOption = failed;
    start(storage);
}

void QvUISaveGhostFlowChart::finish() {
    closePopup();
    QvUIFlowChart::finish();
}

void QvUILoadGhostFlowChart::build() {
    buildLoadChart<TRCReadGhostHeadersElement, TRCDisplayGhostElement, TRCLoadGhostElement>(
        headers, chosen, services_.ghost,
        {"STR_QV_GHOST_ACCESSING_MEM_CARD",
         {nullptr, "STR_QV_GHOST_NOT_INSTALLED"},
         "STR_QV_LOAD_GHOST",
         "STR_QV_LOAD_GHOST_SURE",
         "STR_QV_GHOST_LOADING",
         {nullptr, "STR_QV_LOAD_GHOST_SUCCESS"},
         {nullptr, "STR_QV_LOAD_GHOST_FAILED"},
         {nullptr, "STR_QV_LOAD_GHOST_FAILED"}});
}

void QvUILoadGhostFlowChart::finish() {
    closePopup();
    QvUIFlowChart::finish();
}

void QvUIDeleteGhostFlowChart::build() {
    buildDeleteChart<TRCReadGhostHeadersElement, TRCDisplayGhostElement, TRCDeleteGhostElement>(
        headers, chosen, services_.ghost,
        {"STR_QV_GHOST_ACCESSING_MEM_CARD", "STR_QV_GHOST_NOT_INSTALLED", "STR_QV_GHOST_DELETE_QUESTION",
         "STR_QV_GHOST_DELETE_SUCCESS", "STR_QV_GHOST_DELETE_FAILED"});
}

void QvUIDeleteGhostFlowChart::finish() {
    closePopup();
    QvUIFlowChart::finish();
}

} // namespace game
