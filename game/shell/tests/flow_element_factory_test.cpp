#include "game/shell/profile/qv_options.h"
#include "game/shell/qv_flow_element_factory.h"
#include "game/shell/tests/save_fixture.h"

#include <functional>
#include <typeinfo>

namespace game::test {
namespace {

class FactoryTest : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        chart.chartEngine = flow;
        factory.currentChart = &chart;
    }
    engine::FlowChart chart;
    QvFlowElementFactory factory{QvFlowElementFactory::Services{&saves, nullptr, nullptr, nullptr}};
};

TEST_F(FactoryTest, PromptCodesCarryTheirSectionTextsAndKind) {
    struct Case {
        std::int32_t code;
        const char* section;
        const char* message;
        std::int32_t kind;
    };
    const Case cases[] = {{0, "NETWORK", "STR_QV_LOGIN_FAILED", 5},
                          {15, "TRC", "STR_ACCESSING_MEM_CARD", 0},
                          {20, "NETWORK", "STR_NETWORK_CONNECTING", 0},
                          {27, nullptr, nullptr, 2},
                          {28, nullptr, nullptr, 6},
                          {34, nullptr, nullptr, 3},
                          {39, "NETWORK", "STR_CONNECTION_LOST", 2},
                          {48, "TRC", "STR_NO_MEM_CARD", 5},
                          {49, "TRC", "STR_GAME_NOT_INSTALLED", 3}};
    for (const Case& c : cases) {
        auto* prompt = dynamic_cast<QvPromptElement*>(factory.createElement(c.code));
        ASSERT_NE(prompt, nullptr) << c.code;
        EXPECT_EQ(prompt->kind, c.kind) << c.code;
        EXPECT_EQ(prompt->engine, flow);
        EXPECT_EQ(prompt->ownerChart, &chart);
        if (!c.section) {
            EXPECT_EQ(prompt->message(), nullptr) << c.code;
            continue;
        }
        ASSERT_NE(prompt->message(), nullptr) << c.code;
        EXPECT_EQ(prompt->message()->section, c.section);
        EXPECT_EQ(prompt->message()->identifier, c.message);
        EXPECT_EQ(prompt->message()->row, -1) << "no text tables: no row";
    }
}

TEST_F(FactoryTest, EveryCodeMakesItsElementOrNothing) {
    for (std::int32_t code : {4, 21, 40, 50, 1000, -1})
        EXPECT_EQ(factory.createElement(code), nullptr) << code;
    EXPECT_EQ(factory.createElement(2), chart.doneElement());
    EXPECT_NE(dynamic_cast<TRCXboxInitPortAndSlotElement*>(factory.createElement(17)), nullptr);
    EXPECT_NE(dynamic_cast<TRCXboxLaunchDashElement*>(factory.createElement(26)), nullptr);
    EXPECT_NE(dynamic_cast<QvShutDownNetworkElement*>(factory.createElement(36)), nullptr);
    EXPECT_NE(dynamic_cast<QvPopPageElement*>(factory.createElement(37)), nullptr);
    for (std::int32_t code : {29, 31}) {
        auto* nested = dynamic_cast<QvUILoadProfileFlowChart*>(factory.createElement(code));
        ASSERT_NE(nested, nullptr) << code;
        EXPECT_EQ(nested->nested, 1);
        EXPECT_EQ(nested->chartEngine, flow);
    }
    EXPECT_NE(dynamic_cast<QvOfferToLoadProfileFlowChart*>(factory.createElement(31)), nullptr);
    EXPECT_NE(dynamic_cast<QvForcedSignOutFlowChart*>(factory.createElement(38)), nullptr);
    EXPECT_NE(dynamic_cast<QvSignOutFlowChart*>(factory.createElement(35)), nullptr);
    // Offline, each network element answers with its failure successor, or what it was given.
    Stop given, failed;
    for (std::int32_t code : {3, 5, 6, 7, 25, 32}) {
        auto* network = dynamic_cast<QvOfflineNetworkElement*>(factory.createElement(code, &given));
        ASSERT_NE(network, nullptr) << code;
        EXPECT_EQ(network->run(), &given);
        network->setFailure(&failed);
        EXPECT_EQ(network->run(), &failed);
    }
    factory.currentChart = nullptr;
    EXPECT_EQ(factory.createElement(27), nullptr) << "nothing to add it to";
}

TEST_F(FactoryTest, ResultCodesSetTheirChartResult) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {{8, 0},  {9, 1},  {10, 2}, {11, 3},
                                                           {12, 6}, {13, 4}, {14, 5}};
    for (const auto& [code, result] : cases) {
        engine::FlowElement* set = factory.createElement(code);
        ASSERT_NE(set, nullptr);
        chart.result = -9;
        set->run();
        EXPECT_EQ(chart.result, result) << code;
    }
}

TEST_F(FactoryTest, SpaceAndDelayTakeTheirNumber) {
    const std::uint32_t available = saves.availableKB();
    ASSERT_GT(available, 500u);
    EXPECT_EQ(availableSpace(&saves), available) << "the options ask the same device";
    EXPECT_EQ(availableSpace(nullptr), 0u);
    Stop ok, failed;
    struct Case {
        std::int64_t kb;
        engine::FlowElement* to;
    };
    const Case cases[] = {
        {500, &ok}, {available - 1, &ok}, {available, &failed}, {-5, &ok}, {1ll << 40, &failed}};
    for (const Case& c : cases) {
        auto* space = dynamic_cast<QvIsSpaceAvailableForSave*>(factory.createElement(30, c.kb));
        ASSERT_NE(space, nullptr);
        space->setSuccess(&ok);
        space->setFailure(&failed);
        EXPECT_EQ(space->run(), c.to) << c.kb;
    }
    auto* delay = dynamic_cast<TRCDelayElement*>(factory.createElement(33, std::int64_t{1000}));
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(delay->delay, 1000);
    auto* negative = dynamic_cast<TRCDelayElement*>(factory.createElement(33, std::int64_t{-3}));
    ASSERT_NE(negative, nullptr);
    EXPECT_EQ(negative->delay, 0);
}

TEST_F(FactoryTest, TheLoadProfileChartLoadsTheChosenProfile) {
    FakeProfile profile;
    profile.generation = 9;
    {
        QvSaveProfileElement write(&saves, &profile);
        Stop ok, failed;
        write.setSuccess(&ok);
        write.setFailure(&failed);
        ASSERT_EQ(runToEnd(&write, &ok, &failed), &ok);
    }
    struct Pages : QvSavePages {
        void showProfiles(const char*, const QvProfileHeaderList& list, const char*) override {
            shown = list.size();
        }
        void showGhosts(const char*, const QvGhostHeaderList&, const char*) override {}
        void popTopPage() override {}
        std::size_t shown = 0;
    } pages;
    for (std::int32_t code : {29, 31}) {
        profile.loaded.reset();
        factory.setServices({&saves, nullptr, &pages, &profile});
        auto* nested = dynamic_cast<QvUILoadProfileFlowChart*>(factory.createElement(code));
        ASSERT_NE(nested, nullptr);
        nested->nested = 0;
        flow->pushPending(nested);
        for (int i = 0; i < 20000 && pages.shown == 0; ++i)
            frame();
        ASSERT_EQ(pages.shown, 1u) << code;
        flow->sendEvent(0);
        for (int i = 0; i < 10 && flow->current(); ++i)
            frame();
        EXPECT_EQ(profile.loaded, 9u) << code;
        EXPECT_EQ(nested->result, 0) << code;
        pages.shown = 0;
    }
}

// A front-end chart that asks the factory for a load-profile chart (code 29 or 31), runs it
// nested and branches on how it ended.
class LoadThenBranch : public engine::FlowChart {
public:
    LoadThenBranch(QvFlowElementFactory& factory, std::int32_t code) : factory_(factory), code_(code) {}
    void build() override {
        factory_.currentChart = this;
        load = dynamic_cast<QvUILoadProfileFlowChart*>(factory_.createElement(code_));
        auto* branch = makeElement<engine::FlowChartResultBranch>(load);
        branch->engine = chartEngine;
        load->setNext(branch);
        for (std::int32_t result = 0; result < 3; ++result)
            branch->setBranch(result, &ends[result]);
        start(load);
    }
    QvUILoadProfileFlowChart* load = nullptr;
    Stop ends[3];

private:
    QvFlowElementFactory& factory_;
    std::int32_t code_;
};

TEST_F(FactoryTest, NestedLoadChartsEndIntoTheirOuterChartByResult) {
    struct Pages : QvSavePages {
        void showProfiles(const char*, const QvProfileHeaderList& list, const char*) override {
            shown = list.size();
        }
        void showGhosts(const char*, const QvGhostHeaderList&, const char*) override {}
        void popTopPage() override {}
        std::size_t shown = 0;
    } pages;
    FakeProfile profile;
    profile.generation = 5;
    factory.setServices({&saves, nullptr, &pages, &profile});
    auto waitFor = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 20000 && !done(); ++i)
            frame();
    };
    // No profile yet: both charts end with result 1, the offer without listing.
    for (std::int32_t code : {29, 31}) {
        LoadThenBranch outer(factory, code);
        flow->pushPending(&outer);
        waitFor([&] { return flow->current() == &outer.ends[1]; });
        EXPECT_EQ(flow->current(), &outer.ends[1]) << code;
        EXPECT_EQ(pages.shown, 0u);
        EXPECT_EQ(flow->registeredCount(), 1u) << code << ": the nested chart let go of the engine";
        flow->reset();
    }
    {
        QvSaveProfileElement write(&saves, &profile);
        Stop ok, failed;
        write.setSuccess(&ok);
        write.setFailure(&failed);
        ASSERT_EQ(runToEnd(&write, &ok, &failed), &ok);
    }
    struct Case {
        std::int32_t code;
        std::int32_t choice;
        std::int32_t result;
    };
    for (const Case& c : {Case{29, 0, 0}, Case{31, 0, 0}, Case{29, -1, 1}, Case{31, -1, 1}}) {
        profile.loaded.reset();
        pages.shown = 0;
        LoadThenBranch outer(factory, c.code);
        flow->pushPending(&outer);
        waitFor([&] { return pages.shown != 0; });
        ASSERT_EQ(pages.shown, 1u) << c.code;
        flow->sendEvent(c.choice);
        waitFor([&] { return flow->current() == &outer.ends[c.result]; });
        EXPECT_EQ(flow->current(), &outer.ends[c.result]) << c.code << " " << c.choice;
        EXPECT_EQ(profile.loaded.has_value(), c.result == 0);
        EXPECT_EQ(flow->registeredCount(), 1u) << c.code;
        flow->reset();
    }
}

} // namespace
} // namespace game::test
