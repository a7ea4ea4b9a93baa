// Toggles that choose a game value: a vehicle type, a vehicle group, a bike class, a physics
// model, an event, a track or an activity of a track. Each fills its own options and switches
// them off by the game's rules (what is unlocked, what the activity or group allows, whether
// a network game runs); a row offering no choice becomes unselectable.
#pragma once

#include "game/ui/widgets/qv_ui_toggles.h"

#include <vector>

namespace game {

struct QvActivityInfo;
struct QvTrackInfo;
class QvTrackList;

// The option the player last chose, which the refreshes return to while it is enabled.
class QvUIRememberingToggle : public QvUIDynamicTextToggle {
public:
    void onInputPressed(engine::UIInputEvent* event) override;
    int remembered = 0;

protected:
    // Loads the fixed options from their string ids, all enabled.
    int loadFixed(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer,
                  const char* const* ids, int count);
    void returnToRemembered();
    // The parent row selectable only when more than one option is enabled.
    void parentSelectableByChoice(bool allowed = true);
    void setEnabledChecked(int index, bool on);
};

class QvUITextToggleVehicle : public QvUIRememberingToggle {
public:
    static constexpr int NoneOption = 9;
    int load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) override;
    void onInputPressed(engine::UIInputEvent* event) override;
    void selectRandom() override;
    // group 0..14, or 15 for none; the activity may be null.
    void refreshAvailable(int group, const QvActivityInfo* activity);
    int allowNone = 0;
};

class QvUITextToggleVehicleGroup : public QvUIRememberingToggle {
public:
    static constexpr int NoneOption = 15;
    int load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) override;
    void refreshForActivity(const QvActivityInfo* activity);
    void selectForVehicleType(int vehicleType, const QvActivityInfo* activity);
    static int groupOfVehicleType(int vehicleType);
};

class QvUITextToggleBikeClass : public QvUIRememberingToggle {
public:
    static constexpr int NotAvailable = 4;
    int load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) override;
    void refreshAvailable(bool notABike, bool secondFlag);
};

class QvUITextTogglePhysicsModel : public QvUIRememberingToggle {
public:
    static constexpr int NotAvailable = 2;
    int load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) override;
    void refreshAvailable(int vehicleType);
};

class QvUITextToggleEvent : public QvUIRememberingToggle {
public:
    int load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) override;
    // list null: the active track list, counting only unlocked activities with the
    // check-locked flag.
    void refreshAvailable(int mode, const QvTrackList* list);
    int checkLockedStatus = 0;
};

class QvUITextToggleTrack : public QvUIDynamicTextToggle {
public:
    int load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) override;
    void fillFromTrackList(int eventType, const QvTrackList* list);
    QvTrackInfo* getSelectedValue() const;
    int checkLockedStatus = 0;

private:
    std::vector<QvTrackInfo*> values_;
};

class QvUITextToggleActivity : public QvUIDynamicTextToggle {
public:
    int load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) override;
    void fillFromTrack(QvTrackInfo* track, int eventType);
    QvActivityInfo* getSelectedValue() const;
    int checkLockedStatus = 0;

private:
    std::vector<QvActivityInfo*> values_;
};

// Whether a network game runs (the settings' network mode is not 0).
bool qvNetworkGameRunning();

} // namespace game
