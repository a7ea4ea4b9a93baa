// Builds the shared elements of the front-end flow charts by code: each new element is
// wired to the chart being built and to its flow engine, and prompts get their text
// section, title and message. Without a network every network code gets an offline
// stand-in that reports the network as not there.
#pragma once

#include "game/shell/saves/qv_save_flows.h"

#include <cstdint>
#include <functional>
#include <map>

namespace game {

// Stands in for a network element offline: it answers at once with its failure successor
// (or, when none is set, the element it was made with).
class QvOfflineNetworkElement : public SuccessFailElement {
public:
    QvOfflineNetworkElement(std::int32_t code, engine::FlowElement* argument)
        : code(code), argument(argument) {}
    engine::FlowElement* run() override { return failure ? failure : argument; }
    std::int32_t code;
    engine::FlowElement* argument;
};

// The least profile loading chart: list the profiles, show them, load the one chosen.
// Its result: 0 loaded, 1 none there or back, 2 failed or damaged.
class QvUILoadProfileFlowChart : public engine::FlowChart {
public:
    QvUILoadProfileFlowChart(TRCEngine* saves, QvSavePages* pages, QvProfileSaveAccess* profile)
        : saves_(saves), pages_(pages), profile_(profile) {}
    void build() override;
    QvProfileHeaderList headers;
    std::int32_t chosen = -1;

protected:
    // Makes the list, show and load steps and returns the first; starts nothing.
    engine::FlowElement* buildLoad();
    TRCEngine* saves_;
    QvSavePages* pages_;
    QvProfileSaveAccess* profile_;
};

// Offers the load only when a profile is there; otherwise ends with result 1.
class QvOfferToLoadProfileFlowChart : public QvUILoadProfileFlowChart {
public:
    using QvUILoadProfileFlowChart::QvUILoadProfileFlowChart;
    void build() override;
};

// Signing out offline: the network is shut down (nothing to do) and the chart ends.
class QvSignOutFlowChart : public engine::FlowChart {
public:
    void build() override;
};

class QvForcedSignOutFlowChart : public QvSignOutFlowChart {};

class QvFlowElementFactory {
public:
    // What the elements are made on; any may be null (the elements then fail or wait).
    struct Services {
        TRCEngine* saves = nullptr;
        TRCElementPromptInterface* popup = nullptr;
        QvSavePages* pages = nullptr;
        QvProfileSaveAccess* profile = nullptr;
    };

    explicit QvFlowElementFactory(Services services) : services_(services) {}
    void setServices(const Services& services) { services_ = services; }
    const Services& services() const { return services_; }

    // Null for the codes that make nothing (4, 21, 40, above 49, below 0) or without a
    // current chart.
    engine::FlowElement* createElement(std::int32_t code) { return createElement(code, nullptr); }
    engine::FlowElement* createElement(std::int32_t code, engine::FlowElement* argument);
    // Codes 30 (KB required) and 33 (milliseconds) take a number.
    engine::FlowElement* createElement(std::int32_t code, std::int64_t number);
    // An element a chart made itself: taken into the current chart and given its engine.
    engine::FlowElement* addElement(std::unique_ptr<engine::FlowElement> element);

    engine::FlowChart* currentChart = nullptr;

private:
    engine::FlowElement* make(std::int32_t code, engine::FlowElement* argument, std::int64_t number);
    Services services_;
};

// The one factory, made on first call with the save engine of getTRCEngine; the UI sets
// its popup, pages and profile when it comes up.
QvFlowElementFactory* getFlowElementFactory();

} // namespace game
