#include "game/ui/pages/qv_pages_rider.h"

#include "engine/core/data/host_path.h"
#include "engine/core/data/localization.h"
#include "engine/core/data/param_file.h"
#include "engine/ui/ui_3d_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_text_component.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/qv_settings.h"
#include "game/shell/race_setup.h"
#include "game/shell/world/step_bundle.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/layers/qv_background_layers.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_network_entry.h"
#include "game/ui/pages/qv_pages_network_port.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/widgets/qv_ui_keyboard.h"
#include "game/ui/widgets/qv_ui_lists.h"
#include "game/ui/widgets/qv_ui_sub_tree.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr std::size_t FieldCapacity = 79;

std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

bool fields(std::string_view value, std::size_t count, std::vector<std::string>& out) {
    out.clear();
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = value.find(',', start);
        out.push_back(trimmed(value.substr(start, comma == std::string_view::npos ? comma : comma - start)));
        if (out.back().size() > FieldCapacity) return false;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out.size() == count;
}

bool same(std::string_view a, std::string_view b) {
    return engine::equalsNoCase(a, b);
}

} // namespace

bool QvRiderIdle::breathing() const {
    return engine::lowerAscii(animation).find("breathing") != std::string::npos;
}

bool qvParseRiderTransition(std::string_view value, QvRiderTransition& out) {
    std::vector<std::string> f;
    if (!fields(value, 6, f) || f[0].empty() || f[1].empty() || f[5].empty()) return false;
    out = {f[0], f[1], same(f[2], "Custom"), same(f[3], "ForwardOnly"), same(f[4], "BikeAtv"), f[5]};
    return true;
}

bool qvParseRiderIdle(std::string_view value, QvRiderIdle& out) {
    std::vector<std::string> f;
    if (!fields(value, 4, f) || f[0].empty() || f[3].empty()) return false;
    out = {f[0], same(f[1], "Custom"), same(f[2], "BikeAtv"), f[3]};
    return true;
}

bool qvLargeRiderVehicle(int vehicleType, int bikeClass) {
    return vehicleType == 1 || (vehicleType == 0 && bikeClass >= 1 && bikeClass <= 3);
}

std::string qvAtvMotionName(std::string name) {
    if (const std::size_t at = name.find("QV"); at != std::string::npos) name.replace(at, 2, "ATV");
    return name;
}

QvTransitionChoice qvChooseTransition(const std::vector<QvRiderTransition>& list, std::string_view a,
                                      std::string_view b, bool up, bool custom, bool large) {
    if (same(a, b)) return {};
    for (const QvRiderTransition& t : list) {
        const bool forwards = t.large == large && t.custom == custom && same(t.from, a) && same(t.to, b) &&
                              (!up || t.forwardOnly);
        if (forwards) return {&t, false};
        if (up && !t.forwardOnly && same(t.from, b) && same(t.to, a)) return {&t, true};
    }
    return {};
}

int qvPickRiderIdle(const std::vector<QvRiderIdle>& idles, std::string_view row, bool custom, bool large,
                    float r) {
    auto matches = [&](const QvRiderIdle& idle) {
        return same(idle.row, row) && idle.custom == custom && idle.large == large && !idle.breathing();
    };
    int count = 0;
    for (const QvRiderIdle& idle : idles)
        count += matches(idle);
    if (count == 0) return -1;
    if (!std::isfinite(r) || r < 0.0f) r = 0.0f;
    // The drawn one of the matching idles, wherever the file puts them: counting from the
    // first in list positions would play another row's idle when they do not stand together.
    int drawn = std::min(int(r * float(count)), count - 1);
    for (std::size_t i = 0; i < idles.size(); ++i)
        if (matches(idles[i]) && drawn-- == 0) return int(i);
    return -1;
}

int qvBreathingIdle(const std::vector<QvRiderIdle>& idles, std::string_view row, bool custom, bool large) {
    for (std::size_t i = 0; i < idles.size(); ++i) {
        const QvRiderIdle& idle = idles[i];
        if (same(idle.row, row) && idle.custom == custom && idle.large == large && idle.breathing())
            return int(i);
    }
    return -1;
}

float qvRiderIdlePause(float mean, float variability, float r) {
    const float pause = std::fabs(mean - variability + 2.0f * variability * r);
    return std::isfinite(pause) ? pause : 0.0f;
}

// The rider customization page.

namespace {

constexpr const char* GearRows[QvUIRiderComponent::GearSlots] = {"Helmet", "Jersey", "Boots", "Goggles"};
// The rows a pro rider keeps; the custom rider has every row but the pro's.
constexpr const char* ProRows[] = {"Rider Setting", "Pro Rider", "Accept"};
constexpr const char* ProToCustom = "UI_Rider_Pro_To_Custom";

int gearSlot(std::string_view row) {
    for (int slot = 0; slot < QvUIRiderComponent::GearSlots; ++slot)
        if (same(row, GearRows[slot])) return slot;
    return 4;
}

std::string vehicleProToCustom(bool atv) {
    return atv ? "UI_Rider_Pro_To_Custom_Bike_ATV" : "UI_Rider_Pro_To_Custom_Bike_QV";
}

void readRepeated(engine::ParamFile& cfg, const char* key,
                  const std::function<void(const std::string&)>& take) {
    const int n = cfg.section().countKey(key);
    cfg.section().setRestart(false);
    char value[512];
    for (int i = 0; i < n; ++i)
        if (cfg.getString(key, value, int(sizeof value))) take(value);
    cfg.section().setRestart(true);
}

} // namespace

int qvStepGearModel(const std::vector<QvGearRow>& rows, int worn, bool back) {
    const int n = int(rows.size());
    if (worn < 0 || worn >= n) {
        for (int i = 0; i < n; ++i)
            if (rows[std::size_t(i)].unlocked) return i;
        return -1;
    }
    const std::string& model = rows[std::size_t(worn)].model;
    const int d = back ? -1 : 1;
    const auto at = [n](int i) { return ((i % n) + n) % n; };
    for (int step = 1; step < n; ++step) {
        const int i = at(worn + d * step);
        const QvGearRow& row = rows[std::size_t(i)];
        if (row.model == model || !row.unlocked) continue;
        if (!back) return i;
        // Back lands on the first unlocked item of that model.
        int first = i;
        for (int k = 1; k < n; ++k) {
            const int before = at(i - k);
            if (rows[std::size_t(before)].model != row.model) break;
            if (rows[std::size_t(before)].unlocked) first = before;
        }
        return first;
    }
    return -1;
}

int qvNextGearColour(const std::vector<QvGearRow>& rows, int worn) {
    const int n = int(rows.size());
    if (worn < 0 || worn >= n) return -1;
    for (int step = 1; step < n; ++step) {
        const QvGearRow& row = rows[std::size_t((worn + step) % n)];
        if (row.unlocked && row.model == rows[std::size_t(worn)].model) return (worn + step) % n;
    }
    return -1;
}

QvCustomizeRider::QvCustomizeRider(QvUIManager& manager)
    : QvBasicMenuPage(manager), ownRider_(std::make_unique<QvUIRiderComponent>()) {
    rider_ = ownRider_.get();
}

QvCustomizeRider::~QvCustomizeRider() = default;

int QvCustomizeRider::load(std::string_view name, engine::ParamFile& cfg) {
    const int ok = QvBasicMenuPage::load(name, cfg);
    // The page's values stand in its main layer's file, beside the rows they name.
    char layer[128] = {};
    if (cfg.selectSection(name) && cfg.getString("MainLayer", layer, int(sizeof layer)) && layer[0]) {
        engine::ParamFile file;
        if (file.load("UI\\" + std::string(layer) + ".lyr")) readSettings(file);
    }
    return ok;
}

void QvCustomizeRider::readSettings(engine::ParamFile& cfg) {
    riderTransitions_.clear();
    bikeTransitions_.clear();
    idles_.clear();
    if (!cfg.selectSection("General")) return;
    auto transitions = [&](const char* key, std::vector<QvRiderTransition>& into) {
        readRepeated(cfg, key, [&](const std::string& value) {
            QvRiderTransition t;
            if (qvParseRiderTransition(value, t))
                into.push_back(std::move(t));
            else
                platform::trace(platform::TraceLevel::Warning, "UI", "the rider page skips the %s \"%s\"",
                                key, value.c_str());
        });
    };
    transitions("RiderTransition", riderTransitions_);
    transitions("BikeTransition", bikeTransitions_);
    readRepeated(cfg, "RiderIdle", [&](const std::string& value) {
        QvRiderIdle idle;
        if (qvParseRiderIdle(value, idle))
            idles_.push_back(std::move(idle));
        else
            platform::trace(platform::TraceLevel::Warning, "UI", "the rider page skips the idle \"%s\"",
                            value.c_str());
    });
    auto number = [&](const char* key, float fallback) {
        float v = fallback;
        cfg.section().readFloat(key, fallback, &v);
        return std::isfinite(v) && v >= 0.0f ? v : fallback;
    };
    idlePauseTime_ = number("IdlePauseTime", 3.0f);
    idlePauseVariability_ = number("IdlePauseVariability", 1.5f);
    initialPauseTime_ = number("InitialIdlePauseTime", 3.0f);
    initialPauseVariability_ = number("InitialIdlePauseVariability", 1.5f);
    maxJerseyPixelWidth_ = int(number("MaxJerseyPixelWidth", 96.0f));
    pause_ = idlePauseTime_;
}

void QvCustomizeRider::onLoaded() {
    QvBasicMenuPage::onLoaded();
    for (int i = 0; i < layerCount(); ++i)
        if (engine::UILayer* layer = getLayer(i))
            if (auto* found = dynamic_cast<QvUIRiderComponent*>(qvFindOnLayer(layer, "Rider"))) {
                rider_ = found;
                break;
            }
}

QvAssetLibrary* QvCustomizeRider::catalogue() const {
    return library ? library : QvAssetLibrary::current();
}

bool QvCustomizeRider::custom() const {
    return rider_->look.customRider != 0;
}

const QvRiderCustomization* QvCustomizeRider::setup() const {
    return raceSetup ? raceSetup : QvSettings::currentCustomization();
}

bool QvCustomizeRider::largeVehicle() const {
    const QvRiderCustomization* record = setup();
    return record && qvLargeRiderVehicle(record->vehicle.vehicleType, record->vehicle.bikeClass);
}

bool QvCustomizeRider::atv() const {
    const QvRiderCustomization* record = setup();
    return record && record->vehicle.vehicleType == 1;
}

float QvCustomizeRider::draw() {
    if (random) return random();
    // A generator of the page's own: the C library's feeds the race's weather.
    return float(draws_() % 32768u) / 32768.0f;
}

void QvCustomizeRider::beginShow() {
    asking_ = false;
    // Back from the name's or number's keyboard the page goes on with its changes.
    if (!enteredForward) {
        QvBasicMenuPage::beginShow();
        applyDisplay();
        return;
    }
    changed_ = false;
    rider_->profile = qvPagesServices().profile;
    rider_->library = library;
    rider_->setup = raceSetup;
    rider_->loadFromProfile(true);
    showFigure();
    if (menuList_) menuList_->setSelectedIndex(0);
    fromRow_ = getSelectedItemName();
    // The initial pose, placed by the rider's state: the next switch starts from it.
    vehiclePose_ = {};
    if (largeVehicle()) {
        vehiclePose_ = {vehicleProToCustom(atv()), custom(), false};
        setRiderMotion(ProToCustom, custom(), false);
    } else {
        setRiderMotion("UI_GearSet_To_Rider_Select", true, false);
    }
    if (const int idle = qvPickRiderIdle(idles_, fromRow_, custom(), largeVehicle(), draw()); idle >= 0)
        setRiderMotion(idles_[std::size_t(idle)].animation, true, false);
    idleClock_ = PickInitialPause;
    QvBasicMenuPage::beginShow();
    applyDisplay();
}

// The driver's figure lies in the riders' bundle, which only a race keeps mounted: it is
// mounted while the figure loads, and what the figure draws with is readied.
void QvCustomizeRider::showFigure() {
    auto* figure = dynamic_cast<engine::UIStatic3DComponent*>(rider_->root());
    if (!figure || figure->isLoaded()) return;
    {
        const StepBundle pool(RiderPoolBundleName);
        if (!pool.mounted()) return;
        figure->setModel(nullptr);
    }
    if (auto* m = dynamic_cast<QvUIManager*>(&ui()); m && m->onModelsLoaded) m->onModelsLoaded();
}

void QvCustomizeRider::showMenuLine(int index, int on) {
    if (!menuList_ || index < 0 || index >= menuList_->childCount()) return;
    engine::UIComponent* line = menuList_->getChild(index);
    if (!line) return;
    if (!same(line->name(), "Rider Setting")) line->selectable = on;
    QvBasicMenuPage::showMenuLine(index, on);
}

// The rows of the rider's state shown, the values filled, the note when our catalogue has
// nothing for the state to choose.
void QvCustomizeRider::applyDisplay() {
    rider_->setCustom(custom() ? 1 : 0);
    // The showroom's bike or ATV carries the rider; the custom rider rides the setup's.
    const QvRiderCustomization* record = setup();
    if (auto* room = dynamic_cast<QvRiderVehicleLayer*>(qvUIGlobals().riderVehicleLayer);
        room && record && (record->vehicle.vehicleType == 0 || record->vehicle.vehicleType == 1)) {
        room->withRider = true;
        if (custom()) room->showVehicleFor(&record->vehicle, false);
    }
    if (menuList_)
        for (int i = 0; i < menuList_->childCount(); ++i) {
            const engine::UIComponent* line = menuList_->getChild(i);
            if (!line) continue;
            bool shown = !custom();
            if (shown) {
                shown = false;
                for (const char* row : ProRows)
                    shown = shown || same(line->name(), row);
            } else {
                shown = !same(line->name(), "Pro Rider");
            }
            showMenuLine(i, shown ? 1 : 0);
        }
    showValues();
}

// The slot's item of the rider's own choice, else the gear set's, which the rider wears then.
const QvRiderGearAsset* QvCustomizeRider::wornItem(int slot) const {
    if (const QvRiderGearAsset* own = rider_->getGearItem(slot)) return own;
    if (!custom()) return nullptr;
    QvAssetLibrary* lib = catalogue();
    const QvAssetList* sets = lib ? lib->getList(QvAssetLibrary::GearSets) : nullptr;
    const auto* set =
        dynamic_cast<const QvRiderGearSetAsset*>(sets ? sets->getAsset(rider_->look.gearSetIndex) : nullptr);
    return set ? set->gear[std::size_t(slot)] : nullptr;
}

bool QvCustomizeRider::hasGear() const {
    QvAssetLibrary* lib = catalogue();
    if (!lib) return false;
    for (int slot = 0; slot < QvUIRiderComponent::GearSlots; ++slot)
        if (const QvAssetList* list = lib->getList(slot); list && list->count() > 0) return true;
    return false;
}

int QvCustomizeRider::unlockedProRiders() const {
    QvAssetLibrary* lib = catalogue();
    const int kind = rider_->look.proRiderKind;
    QvAssetList* list = lib && kind >= 0 && kind < 3 ? lib->getProRiderList(kind) : nullptr;
    int n = 0;
    for (int i = 0; list && i < list->count(); ++i)
        if (const QvAssetEntry* e = list->entryAt(i); e && !e->isLocked()) ++n;
    return n;
}

std::string QvCustomizeRider::valueText(const char* row) const {
    engine::Localization* table = ui().findTextTable("FRONTEND");
    const auto text = [table](const char* id) { return table ? table->getText(id) : std::string(); };
    const std::string none = text("STR_CUSTOMIZE_RIDER_NONE");
    if (same(row, "Rider Setting"))
        return text(custom() ? "STR_CUSTOMIZE_RIDER_CUSTOM" : "STR_CUSTOMIZE_RIDER_PRO");
    if (same(row, "Pro Rider")) {
        const QvRiderAsset* pro = rider_->proRider();
        return pro ? pro->firstName + " " + pro->lastName : none;
    }
    if (same(row, "Gear Set")) {
        QvAssetLibrary* lib = catalogue();
        const QvAssetList* sets = lib ? lib->getList(QvAssetLibrary::GearSets) : nullptr;
        const QvAssetEntry* e = sets ? sets->entryAt(rider_->look.gearSetIndex) : nullptr;
        return e ? std::string(e->name) : none;
    }
    if (const int slot = gearSlot(row); slot < 4) {
        const QvRiderGearAsset* item = wornItem(slot);
        return item ? std::string(item->getName()) : none;
    }
    if (same(row, "Name")) return rider_->playerName().empty() ? none : rider_->playerName();
    if (same(row, "Number")) return rider_->playerNumber().empty() ? none : rider_->playerNumber();
    return {};
}

void QvCustomizeRider::showValues() {
    static constexpr const char* Rows[] = {"Rider Setting", "Pro Rider", "Gear Set", "Helmet", "Jersey",
                                           "Boots",         "Goggles",   "Name",     "Number"};
    for (const char* row : Rows)
        if (auto* value = dynamic_cast<engine::UITextComponent*>(
                qvFindOnLayer(mainLayer_, std::string(row) + " Value")))
            value->setTextRaw(valueText(row).c_str());
    // What our catalogue cannot offer is said, not left as empty rows.
    if (auto* note = dynamic_cast<engine::UITextComponent*>(qvFindOnLayer(mainLayer_, "Rider Note"))) {
        // A figure without gear slots of its own (our driver's) wears none of it.
        const char* id = !custom()    ? (unlockedProRiders() > 0 ? nullptr : "STR_CUSTOMIZE_RIDER_NO_PROS")
                         : !hasGear() ? "STR_CUSTOMIZE_RIDER_NO_GEAR"
                         : rider_->baseMaterials.empty() ? "STR_CUSTOMIZE_RIDER_NO_GEAR_MODELS"
                                                         : nullptr;
        // The note holds no text id of its own: a text set on one would be written into it.
        engine::Localization* table = ui().findTextTable("FRONTEND");
        note->setVisible(id ? 1 : 0);
        note->setTextRaw(id && table ? table->getText(id) : "");
    }
    platform::trace(platform::TraceLevel::Info, "UI",
                    "the rider customization shows the %s rider, gear set %s", custom() ? "custom" : "pro",
                    valueText("Gear Set").c_str());
}

// The rider's model plays the motion when the motion library has it (our content has none:
// the pose is still kept, and the idles go on by their clock).
void QvCustomizeRider::setRiderMotion(const std::string& name, bool forward, bool looped) {
    riderPose_ = {name, forward, looped};
    if (auto* model = dynamic_cast<engine::UIAnimated3DComponent*>(rider_->root()))
        model->setAnimationByName(name.c_str(), forward ? 1 : 0);
}

bool QvCustomizeRider::riderMotionEnded() const {
    const auto* model = dynamic_cast<const engine::UIAnimated3DComponent*>(rider_->root());
    return !model || model->isAnimationFinished();
}

void QvCustomizeRider::switchRider() {
    const bool toCustom = !custom();
    // The page's movie goes from the look it leaves: 4 from the custom rider, 5 from a pro.
    playMovie(toCustom ? 5 : 4);
    rider_->look.customRider = toCustom ? 1 : 0;
    if (largeVehicle()) vehiclePose_ = {vehicleProToCustom(atv()), toCustom, false};
    setRiderMotion(ProToCustom, toCustom, false);
    transition_ = riderPose_;
    applyDisplay();
}

std::vector<QvGearRow> QvCustomizeRider::gearRows(int slot) const {
    std::vector<QvGearRow> rows;
    QvAssetLibrary* lib = catalogue();
    const QvAssetList* list = lib ? lib->getList(slot) : nullptr;
    for (int i = 0; list && i < list->count(); ++i) {
        const QvAssetEntry* e = list->entryAt(i);
        const auto* item = e ? dynamic_cast<const QvRiderGearAsset*>(e->getAsset()) : nullptr;
        // The numbers of one brand are that model's colours; an item without a brand is a model
        // of its own.
        QvGearRow row;
        row.model = item && !item->brand.empty() ? engine::lowerAscii(item->brand) : (e ? e->name : "");
        row.unlocked = e && !e->isLocked();
        rows.push_back(std::move(row));
    }
    return rows;
}

int QvCustomizeRider::wornIndex(int slot) const {
    QvAssetLibrary* lib = catalogue();
    const QvAssetList* list = lib ? lib->getList(slot) : nullptr;
    const QvRiderGearAsset* worn = wornItem(slot);
    for (int i = 0; worn && list && i < list->count(); ++i)
        if (list->getAsset(i) == worn) return i;
    return -1;
}

int QvCustomizeRider::nextColour(int slot) const {
    return custom() && slot >= 0 && slot < 4 ? qvNextGearColour(gearRows(slot), wornIndex(slot)) : -1;
}

bool QvCustomizeRider::stepGear(int slot, bool back) {
    const int worn = wornIndex(slot);
    const int next = qvStepGearModel(gearRows(slot), worn, back);
    if (next < 0 || next == worn) return false;
    rider_->setGearItem(slot, next);
    return true;
}

// A value changed by the player is heard as the list's sideways step.
void QvCustomizeRider::playValueSound() {
    const auto* list = dynamic_cast<const QvUIList*>(menuList_);
    playSound(list ? list->leftRightSound : ui().audio().findSound("LeftRight"));
}

void QvCustomizeRider::onLeftRight(engine::UIInputEvent*, int left) {
    if (!menuList_ || !menuList_->focused) return;
    const std::string row = getSelectedItemName();
    const bool back = left != 0;
    if (same(row, "Rider Setting")) {
        switchRider();
    } else if (same(row, "Pro Rider")) {
        if (unlockedProRiders() <= 1) return;
        rider_->stepProRider(back);
    } else if (const int slot = gearSlot(row); slot < 4) {
        if (!stepGear(slot, back)) return;
    } else if (same(row, "Gear Set") || same(row, "Gear")) {
        const int before = rider_->look.gearSetIndex;
        rider_->stepOutfit(back);
        if (rider_->look.gearSetIndex == before) return;
    } else {
        return;
    }
    changed_ = true;
    playValueSound();
    showValues();
    updateNavigationBar();
}

void QvCustomizeRider::onButtonY(engine::UIInputEvent*) {
    if (!menuList_ || !menuList_->focused) return;
    const int slot = gearSlot(getSelectedItemName());
    const int colour = nextColour(slot);
    if (colour < 0) return;
    rider_->setGearItem(slot, colour);
    changed_ = true;
    playValueSound();
    showValues();
    updateNavigationBar();
    const std::string row = getSelectedItemName();
    platform::trace(platform::TraceLevel::Info, "UI", "the rider customization wears the colour %s on %s",
                    valueText(row.c_str()).c_str(), row.c_str());
}

void QvCustomizeRider::playMovie(int mode) {
    movieMode_ = (mode == 0 || mode == 1) && !custom() ? mode + 2 : mode;
    QvBasicMenuPage::playMovie(movieMode_);
}

void QvCustomizeRider::playTransition(const std::string& to, bool up) {
    const bool large = largeVehicle();
    bool taken = false;
    auto play = [&](const std::vector<QvRiderTransition>& list, QvRiderPose& pose) {
        const QvTransitionChoice choice = qvChooseTransition(list, fromRow_, to, up, custom(), large);
        if (!choice.entry) return;
        taken = true;
        const std::string name = atv() ? qvAtvMotionName(choice.entry->animation) : choice.entry->animation;
        // A motion already set goes on in the new way; a new one starts in it.
        pose = {name, choice.entry->forwardOnly || !up, false};
    };
    QvRiderPose rider = riderPose_;
    play(riderTransitions_, rider);
    if (rider.motion != riderPose_.motion || rider.forward != riderPose_.forward) {
        setRiderMotion(rider.motion, rider.forward, false);
        transition_ = rider;
    }
    if (large) play(bikeTransitions_, vehiclePose_);
    if (taken) idleClock_ = PickInitialPause;
}

void QvCustomizeRider::onUpDown(engine::UIInputEvent*, int up) {
    if (!menuList_) return;
    playTransition(getSelectedItemName(), up != 0);
    updateNavigationBar();
}

void QvCustomizeRider::update(float dt) {
    QvBasicMenuPage::update(dt);
    if (menuList_)
        for (int i = 0; i < menuList_->childCount(); ++i)
            if (auto* row = dynamic_cast<engine::UIContainer*>(menuList_->getChild(i)))
                row->setSelectedAll(i == menuList_->selectedIndex() ? 1 : 0);
    if (!riderMotionEnded()) return;
    if (idleClock_ == PickInitialPause) {
        idleClock_ = 0.0f;
        pause_ = qvRiderIdlePause(initialPauseTime_, initialPauseVariability_, draw());
    } else if (idleClock_ == PickPause) {
        idleClock_ = 0.0f;
        pause_ = qvRiderIdlePause(idlePauseTime_, idlePauseVariability_, draw());
    }
    const std::string row = getSelectedItemName();
    if (idleClock_ >= pause_) {
        idleClock_ = PickPause;
        if (const int idle = qvPickRiderIdle(idles_, row, custom(), largeVehicle(), draw()); idle >= 0)
            setRiderMotion(idles_[std::size_t(idle)].animation, true, false);
        return;
    }
    if (const int loop = qvBreathingIdle(idles_, row, custom(), largeVehicle()); loop >= 0)
        if (riderPose_.motion != idles_[std::size_t(loop)].animation)
            setRiderMotion(idles_[std::size_t(loop)].animation, true, true);
    if (std::isfinite(dt) && dt > 0.0f) idleClock_ += dt;
}

void QvCustomizeRider::onAccept(engine::UIInputEvent* event) {
    if (isSelectedItem("Name")) {
        const QvNetPagePort* port = qvNetPagePort();
        if (port && port->networkMode == QvNetOnline && port->passwordEntered) {
            showPopupMessage(ui(), "STR_WARNING", "STR_NAME_ENTRY_DISABLED", nullptr, "STR_OK", "FRONTEND");
            return;
        }
    }
    if (isSelectedItem("Name") || isSelectedItem("Number")) {
        idleClock_ = PickInitialPause;
        nextPage = isSelectedItem("Name") ? NamePage : NumberPage;
        inputEnabled = 0;
        playSound(acceptSound);
        goToNextPage();
        return;
    }
    if (isSelectedItem("Accept")) QvBasicMenuPage::onAccept(event);
}

void QvCustomizeRider::chooseNextPage() {
    nextPage = "Back";
}

void QvCustomizeRider::onBack(engine::UIInputEvent* event) {
    if (!changed_) {
        QvBasicMenuPage::onBack(event);
        return;
    }
    if (asking_) return;
    asking_ = true;
    playSound(backSound);
    showPopupQuestion(ui(), "STR_WARNING", "STR_CUSTOMIZE_RIDER_CHANGES", this, "STR_YES", "STR_NO",
                      "FRONTEND");
}

void QvCustomizeRider::onPopupResult(QvPagePopup* popup, int result) {
    if (popup) popup->removeListener(this);
    ui().popPage(0, 0, nullptr);
    asking_ = false;
    inputEnabled = 1;
    // Yes leaves, the changes dropped.
    if (result == QvPagePopup::ResultFirst) goBack();
}

void QvCustomizeRider::saveSettings() {
    rider_->saveToProfile();
    changed_ = false;
}

void QvCustomizeRider::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    const bool leads = isSelectedItem("Name") || isSelectedItem("Number") || isSelectedItem("Accept");
    const bool colours = nextColour(gearSlot(getSelectedItemName())) >= 0;
    bar->setButtonCount(leads || colours ? 2 : 1);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    if (leads) bar->setButton(1, 0, "STR_SELECT", QvCodeAccept);
    // A click on it changes the colour, as Y does.
    else if (colours)
        bar->setButton(1, 3, "STR_CHANGE_COLOR", QvCodeButtonY);
}

bool QvCustomizeRider::takeName(const std::string& text) {
    if (text.empty()) return false;
    rider_->setRiderName(text);
    changed_ = true;
    showValues();
    return true;
}

bool QvCustomizeRider::takeNumber(const std::string& text) {
    if (text.empty()) return false;
    rider_->setRiderNumber(text);
    changed_ = true;
    showValues();
    return true;
}

// The rider's keyboards.

QvCustomizeRider* QvRiderTextKeyboard::riderPage() const {
    return dynamic_cast<QvCustomizeRider*>(ui().findPage(QvCustomizeRider::PageName));
}

void QvRiderTextKeyboard::beginShow() {
    QvTextEntry::beginShow();
    const QvCustomizeRider* page = riderPage();
    initialText =
        page ? (number_ ? page->rider().playerNumber() : page->rider().playerName()) : std::string();
    shape(int(number_ ? QvUIRiderComponent::NumberCapacity : QvUIRiderComponent::NameCapacity), false);
}

bool QvRiderTextKeyboard::acceptText(const std::string& text) {
    QvCustomizeRider* page = riderPage();
    if (!page) return true;
    if (number_) {
        // A plate holds digits only.
        if (!text.empty() &&
            !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        page->takeNumber(text);
        return true;
    }
    const QvNetPagePort* port = qvNetPagePort();
    page->takeName(port && port->networkMode == QvNetOnline ? port->filterWords(text) : text);
    return true;
}

} // namespace game
