#include "game/shell/qv_flow_element_factory.h"

#include <algorithm>

namespace game {
namespace {

struct PromptText {
    std::int32_t code;
    const char* section;
    const char* title;
    const char* message;
    std::int32_t kind;
};

constexpr PromptText Prompts[] = {
    {0, "NETWORK", "STR_QV_TITLE_LOGIN", "STR_QV_LOGIN_FAILED", 5},
    {1, "NETWORK", "STR_QV_TITLE_LOGIN", "STR_QV_LOGIN_SUCCESS", 3},
    {15, "TRC", "STR_TITLE_ACCESS", "STR_ACCESSING_MEM_CARD", 0},
    {16, "NETWORK", "STR_QV_TITLE_LOGIN", "STR_QV_INIT_NETWORK_FAILED", 3},
    {18, "NETWORK", "STR_QV_TITLE_LOGIN", "STR_CONNECTION_ESTABLISHED", 3},
    {19, "NETWORK", "STR_QV_TITLE_LOGIN", "STR_QV_NETWORK_LOAD_FAILED", 3},
    {20, "NETWORK", "STR_QV_TITLE_LOGIN", "STR_NETWORK_CONNECTING", 0},
    {22, "NETWORK", "STR_QV_TITLE_LOGIN", "STR_ACCOUNT_LOGIN", 0},
    {23, "NETWORK", "STR_QV_TITLE_LOGIN", "STR_NO_CONFIG_FILES", 5},
    {24, "NETWORK", "STR_QV_TITLE_LOGIN", "STR_NO_VALID_CONFIGS", 5},
    {27, nullptr, nullptr, nullptr, 2},
    {28, nullptr, nullptr, nullptr, 6},
    {34, nullptr, nullptr, nullptr, 3},
    {39, "NETWORK", "STR_QV_TITLE_LOGIN", "STR_CONNECTION_LOST", 2},
    {41, "NETWORK", "STR_QV_TITLE_LOGIN", "STR_INVALID_USER", 2},
    {42, "NETWORK", "STR_QV_TITLE_LOGIN", "STR_INVALID_PASSCODE", 5},
    {43, "NETWORK", "STR_QV_TITLE_LOGIN", "STR_SERVER_TOO_BUSY", 3},
    {44, "NETWORK", "STR_QV_TITLE_LOGIN", "STR_QV_ERROR_CONNECTING", 5},
    {45, "NETWORK", "STR_QV_TITLE_LOGIN", "STR_QV_ACCOUNT_ERROR", 5},
    {46, "NETWORK", "STR_QV_TITLE_LOGIN", "STR_QV_PROFILE_ERROR", 5},
    {47, "NETWORK", "STR_QV_TITLE_LOGIN", "STR_QV_NO_USER_ERROR", 5},
    {48, "TRC", "STR_TITLE_NO_MEMORY_CARD", "STR_NO_MEM_CARD", 5},
    {49, "TRC", "STR_TITLE_LOAD_FAILED", "STR_GAME_NOT_INSTALLED", 3},
};

// Chart results of the codes 8 to 14.
constexpr std::int32_t Results[] = {0, 1, 2, 3, 6, 4, 5};

// The network element codes, met offline by a stand-in.
constexpr std::int32_t NetworkCodes[] = {3, 5, 6, 7, 25, 32};

template <typename T, typename... Args> T* own(engine::FlowChart& chart, Args&&... args) {
    T* made = chart.makeElement<T>(std::forward<Args>(args)...);
    made->engine = chart.chartEngine;
    return made;
}

} // namespace

void QvUILoadProfileFlowChart::build() {
    start(buildLoad());
}

engine::FlowElement* QvUILoadProfileFlowChart::buildLoad() {
    headers.clear();
    chosen = -1;
    engine::FlowElement* done = doneElement();
    auto* loaded = own<engine::FlowElementSetResult>(*this, this, 0);
    auto* none = own<engine::FlowElementSetResult>(*this, this, 1);
    auto* failed = own<engine::FlowElementSetResult>(*this, this, 2);
    for (engine::FlowElementSetResult* result : {loaded, none, failed})
        result->setNext(done);
    auto* read = own<TRCReadProfileHeadersElement>(*this, saves_, &headers, profile_);
    auto* show = own<TRCDisplayProfileElement>(*this, pages_, &headers, &chosen, ChartLoadProfile);
    auto* load = own<TRCLoadProfileElement>(*this, saves_, &headers, &chosen, profile_);
    read->found = show;
    read->none = none;
    show->chosen = load;
    show->cancel = none;
    load->setSuccess(loaded);
    load->setFailure(failed);
    load->damagedNext = failed;
    return read;
}

void QvOfferToLoadProfileFlowChart::build() {
    // One start only: each start registers the chart with its engine once more.
    engine::FlowElement* load = buildLoad();
    auto* none = own<engine::FlowElementSetResult>(*this, this, 1);
    none->setNext(doneElement());
    auto* any = own<QvAreAnyProfilesPresent>(*this, saves_);
    // The listing that follows tells "none" from "some" itself; the branch spares it the
    // worker when the device holds no save at all.
    any->firstOption = load;
    any->secondOption = none;
    start(any);
}

void QvSignOutFlowChart::build() {
    auto* shutDown = own<QvShutDownNetworkElement>(*this);
    shutDown->setSuccess(doneElement());
    shutDown->setFailure(doneElement());
    start(shutDown);
}

engine::FlowElement* QvFlowElementFactory::addElement(std::unique_ptr<engine::FlowElement> element) {
    if (!currentChart || !element) return nullptr;
    engine::FlowElement* added = currentChart->addElement(std::move(element));
    added->engine = currentChart->chartEngine;
    currentChart->addStep(added);
    return added;
}

engine::FlowElement* QvFlowElementFactory::createElement(std::int32_t code, engine::FlowElement* argument) {
    return make(code, argument, 0);
}

engine::FlowElement* QvFlowElementFactory::createElement(std::int32_t code, std::int64_t number) {
    return make(code, nullptr, number);
}

engine::FlowElement* QvFlowElementFactory::make(std::int32_t code, engine::FlowElement* argument,
                                                std::int64_t number) {
    if (!currentChart) return nullptr;
    for (const PromptText& prompt : Prompts) {
        if (prompt.code != code) continue;
        if (prompt.section)
            return addElement(std::make_unique<QvPromptElement>(
                services_.saves, services_.popup, prompt.section, prompt.title, prompt.message, prompt.kind));
        return addElement(std::make_unique<QvPromptElement>(services_.saves, services_.popup, prompt.kind));
    }
    for (const std::int32_t network : NetworkCodes)
        if (network == code) return addElement(std::make_unique<QvOfflineNetworkElement>(code, argument));
    if (code >= 8 && code <= 14)
        return addElement(std::make_unique<engine::FlowElementSetResult>(currentChart, Results[code - 8]));
    std::unique_ptr<engine::FlowChart> nested;
    switch (code) {
    case 2: {
        engine::FlowChartDoneElement* done = currentChart->doneElement();
        if (!done) return nullptr;
        done->engine = currentChart->chartEngine;
        currentChart->addStep(done);
        return done;
    }
    case 17:
        return addElement(std::make_unique<TRCXboxInitPortAndSlotElement>(services_.saves));
    case 26:
        return addElement(std::make_unique<TRCXboxLaunchDashElement>());
    case 30: {
        const auto kb = static_cast<std::uint32_t>(std::clamp<std::int64_t>(number, 0, 0xFFFFFFFFll));
        return addElement(std::make_unique<QvIsSpaceAvailableForSave>(services_.saves, kb));
    }
    case 33: {
        const auto ms = static_cast<std::int32_t>(std::clamp<std::int64_t>(number, 0, 0x7FFFFFFF));
        return addElement(std::make_unique<TRCDelayElement>(ms));
    }
    case 36:
        return addElement(std::make_unique<QvShutDownNetworkElement>());
    case 37:
        return addElement(std::make_unique<QvPopPageElement>(services_.pages));
    case 29:
        nested =
            std::make_unique<QvUILoadProfileFlowChart>(services_.saves, services_.pages, services_.profile);
        break;
    case 31:
        nested = std::make_unique<QvOfferToLoadProfileFlowChart>(services_.saves, services_.pages,
                                                                 services_.profile);
        break;
    case 35:
        nested = std::make_unique<QvSignOutFlowChart>();
        break;
    case 38:
        nested = std::make_unique<QvForcedSignOutFlowChart>();
        break;
    default:
        return nullptr;
    }
    nested->nested = 1;
    nested->chartEngine = currentChart->chartEngine;
    nested->prepare();
    return addElement(std::move(nested));
}

QvFlowElementFactory* getFlowElementFactory() {
    static QvFlowElementFactory factory(
        QvFlowElementFactory::Services{getTRCEngine(), nullptr, nullptr, nullptr});
    return &factory;
}

} // namespace game
