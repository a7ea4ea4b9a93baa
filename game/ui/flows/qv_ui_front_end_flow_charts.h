// The front end's modal flows as flow charts: saving, loading and deleting the profile and
// the ghosts, the offer to load a profile and the start-up check, the host gone, the client
// banned and the controller unplugged. Their steps are the save engine's elements and
// prompts on the popup page; each chart ends with a result code its done listeners read.
//
// An overwrite writes the new save beside the old one and switches it in (the save engine
// does the switch), so a write that fails keeps the old save and says so.
#pragma once

#include "engine/core/flow_chart.h"
#include "game/shell/saves/qv_save_flows.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace game {

class QvOnlineService;

// The chart ids listeners tell the charts apart by.
enum QvFlowChartId : std::int32_t {
    QvChartLogin = 0,
    QvChartControllerUnplugged = 0,
    QvChartCableNotConnected = 0,
    QvChartOfferToLoadProfile = 0,
    QvChartHostDisconnect = 3,
    QvChartClientBanned = 4,
    QvChartLaunchGame = 5,
    QvChartSilentSignIn = 6,
    QvChartInitialStartup = 7,
    QvChartSignOut = 8,
    QvChartForcedSignOut = 9,
    QvChartSaveProfile = 10,
    QvChartLoadProfile = ChartLoadProfile,
    QvChartLoadProfileOffered = 13,
    QvChartDeleteProfile = ChartDeleteProfile,
    QvChartSaveGhost = 15,
    QvChartLoadGhost = ChartLoadGhost,
    QvChartDeleteGhost = ChartDeleteGhost,
};

// The result codes of the save charts.
enum QvFlowResult : std::int32_t {
    QvResultDone = 0,
    QvResultFailed = 1,
    QvResultDeclined = 2,
    QvResultContinueWithoutSave = 5,
    QvResultLeftList = 6,
};

// What the charts act on; any may be missing (the steps that need it then fail).
struct QvFlowServices {
    TRCEngine* saves = nullptr;
    TRCElementPromptInterface* popup = nullptr;
    QvSavePages* pages = nullptr;
    QvProfileSaveAccess* profile = nullptr;
    QvGhostSaveAccess* ghost = nullptr;
    // Takes the save popup off the first user's stack when it is on top.
    std::function<void()> closePopup;
    // Pops the top page of the first user's stack.
    std::function<void()> popTopPage;
    std::function<bool()> championshipInProgress;
    // Ends the program (the start-up check's "exit").
    std::function<void()> quit;

    // The online charts' and the disconnect charts' needs.
    QvOnlineService* online = nullptr;
    TRCElementPromptInterface* controllerPopup = nullptr;
    // Shows "Enter Name And Password" (popping it first when it is up).
    std::function<void()> showNameEntry;
    std::function<bool()> inRace;
    std::function<bool()> racePaused;
    std::function<bool()> pauseMenuUp;
    // Makes the first player the active one and pauses the race.
    std::function<void()> pauseRace;
    // After a sign-out forced or by a lost cable: leaves the race, or returns the front end to
    // "Multiplayer Type" (dropping every page when forced).
    std::function<void(bool forced)> leaveOnline;
    // The active player's pad: whether it is there, and its number.
    std::function<bool(int)> controllerConnected;
    std::function<int()> activeController;
    // The UI manager's active player index, which the controller chart gives back as it was.
    int* activePlayer = nullptr;
    // The silent sign-in panel: whether it shows, and showing it again.
    std::function<bool()> signInPanelShowing;
    std::function<void()> showSignInPanel;
    // The game's controller check, off while the controller chart runs.
    std::function<void(bool)> setControllerCheck;
};

// The texts of a load chart's prompts: a title (null for none) and a message each.
struct QvPromptTexts {
    const char* title;
    const char* message;
};
struct QvLoadPrompts {
    const char* accessing;
    QvPromptTexts none;
    // Asked before "sure" when set.
    const char* question;
    const char* sure;
    const char* loading;
    QvPromptTexts loaded, damaged, failure;
};
struct QvDeletePrompts {
    const char* accessing;
    const char* none;
    const char* question;
    const char* deleted;
    const char* failure;
};

// The base of the charts here: their services, the prompts and the result steps.
class QvUIFlowChart : public engine::FlowChart {
public:
    QvUIFlowChart(std::int32_t id, QvFlowServices services) : chartId(id), services_(std::move(services)) {}
    const QvFlowServices& services() const { return services_; }
    void setServices(QvFlowServices services) { services_ = std::move(services); }

    std::int32_t chartId;

protected:
    // A prompt of the table "TRC" (or the section given); a null title shows none.
    QvPromptElement* prompt(std::int32_t kind, const char* title, const char* message,
                            const char* section = "TRC");
    // Writes the result and goes to the done element.
    engine::FlowElement* resultStep(std::int32_t value);
    void closePopup() const {
        if (services_.closePopup) services_.closePopup();
    }
    // The load and delete charts of a kind of save, on its elements, with its texts.
    template <class Read, class Display, class Load, class List, class Access>
    void buildLoadChart(List& headers, std::int32_t& chosen, Access* access, const QvLoadPrompts& texts);
    template <class Read, class Display, class Delete, class List, class Access>
    void buildDeleteChart(List& headers, std::int32_t& chosen, Access* access, const QvDeletePrompts& texts);
    template <typename T, typename... Args> T* own(Args&&... args) {
        T* made = makeElement<T>(std::forward<Args>(args)...);
        made->engine = chartEngine;
        return made;
    }

    QvFlowServices services_;
};

class QvUISaveProfileFlowChart : public QvUIFlowChart {
public:
    // The most profile saves, and the free KB one needs (the profile's 120,426 bytes).
    static constexpr int MostSaves = 30;
    explicit QvUISaveProfileFlowChart(QvFlowServices services)
        : QvUIFlowChart(QvChartSaveProfile, std::move(services)) {}
    void build() override;
    void finish() override;

private:
    TRCSaveSet existing_;
};

class QvUILoadProfileChart : public QvUIFlowChart {
public:
    explicit QvUILoadProfileChart(QvFlowServices services, std::int32_t id = QvChartLoadProfile)
        : QvUIFlowChart(id, std::move(services)) {}
    void build() override;
    void finish() override;
    QvProfileHeaderList headers;
    std::int32_t chosen = -1;
};

class QvUIDeleteProfileFlowChart : public QvUIFlowChart {
public:
    explicit QvUIDeleteProfileFlowChart(QvFlowServices services)
        : QvUIFlowChart(QvChartDeleteProfile, std::move(services)) {}
    void build() override;
    void finish() override;
    QvProfileHeaderList headers;
    std::int32_t chosen = -1;
};

// Offers to load a profile when one is saved; runs inside the chart that holds it. Its
// successors by result: 0 loaded, 1 no profile, 2 declined.
class QvOfferProfileLoadChart : public QvUIFlowChart {
public:
    explicit QvOfferProfileLoadChart(QvFlowServices services);
    void build() override;
    engine::FlowElement* getNext() override;
    void setNextOnLoaded(engine::FlowElement* element) { onLoaded_ = element; }
    void setNextOnNoProfile(engine::FlowElement* element) { onNoProfile_ = element; }
    void setNextOnDeclined(engine::FlowElement* element) { onDeclined_ = element; }
    QvUILoadProfileChart& load() { return load_; }

private:
    QvUILoadProfileChart load_;
    engine::FlowElement* onLoaded_ = nullptr;
    engine::FlowElement* onNoProfile_ = nullptr;
    engine::FlowElement* onDeclined_ = nullptr;
};

class QvInitialStartupFlowChart : public QvUIFlowChart {
public:
    // More than this many KB free: a profile and a ghost fit.
    static constexpr std::uint32_t RequiredKB = XboxEnoughSpaceAvailableForProfileAndGhostElement::RequiredKB;
    explicit QvInitialStartupFlowChart(QvFlowServices services);
    void build() override;
    void finish() override;
    // The 16384-byte blocks still missing for a profile and a ghost with freeKB free (at
    // least 1; 64-bit, so large drives do not wrap).
    static std::int64_t missingBlocks(std::uint64_t freeKB);
    // Where "STR_MORE_SPACE" is written.
    std::function<void(const std::string&)> writeMoreSpace;
    QvOfferProfileLoadChart& offer() { return offer_; }

private:
    QvOfferProfileLoadChart offer_;
};

// Success when at least the KB a save of that many bytes takes are free.
class QvEnoughSpaceForBytesElement : public SuccessFailElement {
public:
    QvEnoughSpaceForBytesElement(TRCEngine* saves, std::uint64_t bytes) : saves_(saves), bytes_(bytes) {}
    engine::FlowElement* run() override;
    std::uint64_t requiredKB() const { return (bytes_ + 1023) / 1024; }

private:
    TRCEngine* saves_;
    std::uint64_t bytes_;
};

class QvUISaveGhostFlowChart : public QvUIFlowChart {
public:
    // The ghost's own files: its 250,000-byte recording, its header and the folder's share.
    static constexpr std::uint64_t GhostBytes = 306418;
    explicit QvUISaveGhostFlowChart(QvFlowServices services)
        : QvUIFlowChart(QvChartSaveGhost, std::move(services)) {}
    // The chain is built by startSave with the name entered.
    void build() override {}
    void startSave(const std::string& name);
    void finish() override;
    const std::string& ghostName() const { return name_; }

private:
    std::string name_;
    TRCSaveSet existing_;
};

class QvUILoadGhostFlowChart : public QvUIFlowChart {
public:
    explicit QvUILoadGhostFlowChart(QvFlowServices services)
        : QvUIFlowChart(QvChartLoadGhost, std::move(services)) {}
    void build() override;
    void finish() override;
    QvGhostHeaderList headers;
    std::int32_t chosen = -1;
};

class QvUIDeleteGhostFlowChart : public QvUIFlowChart {
public:
    explicit QvUIDeleteGhostFlowChart(QvFlowServices services)
        : QvUIFlowChart(QvChartDeleteGhost, std::move(services)) {}
    void build() override;
    void finish() override;
    QvGhostHeaderList headers;
    std::int32_t chosen = -1;
};

} // namespace game
