// A camera behaviour that flies the camera along key-framed motions: a motion list names a
// sequence of camera motions (position, orientation and field of view over time, from the
// motion library), each with an optional screen effect and an optional text message at set
// times. Playback runs forward or backward, advances through a range of the list, wraps at
// its end or holds one motion. The game's variant tells its messages to the rest of the game.
#pragma once

#include "engine/anim/motion.h"
#include "engine/core/math/scalar_filter.h"
#include "engine/race/camera_behavior.h"
#include "engine/race/motion_list_file.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct SearchRegistration;
class VideoFXManager;

// An effect's time in seconds times scale, as the whole milliseconds the effects take:
// truncated, 0 for a time that is not positive, and never past the integers.
std::int32_t effectMilliseconds(float seconds, float scale);

class AnimatedCamera : public CameraBehavior, private MotionEventListener {
public:
    enum PlayFlag : std::int32_t {
        Reverse = 0x1,
        Advance = 0x2, // on to the next entry when a motion ends
        Wrap = 0x4,    // from the last entry of the range back to the first
        Hold = 0x8,    // the current motion again
        Playing = 0x10,
    };
    // The last index of play: the last entry.
    static constexpr std::int32_t LastEntry = INT_MAX;
    // The field of view of a motion without its own.
    static constexpr float DefaultFov = 77.0f;
    // The track a camera motion is read from: this one, or else the motion's first.
    static constexpr const char* CameraTrack = "Camera";

    struct Entry {
        Motion* motion = nullptr;
        std::int32_t effect = MotionListNoEffect;
        float effectTime = 0.0f;
        float effectDuration = 0.0f;
        float effectPercent = 0.0f;
        float messageTime = 0.0f;
        std::string message; // at most 32 characters
    };

    AnimatedCamera();
    // The list is cleared.
    ~AnimatedCamera() override;

    // Tells a timed message; nothing here.
    virtual void sendMessage(const char* text);
    // The driven camera's search registration.
    virtual const SearchRegistration* getCameraRegistration() const;

    // A running effect stops and the listeners hear of the switch.
    void activateBehavior(std::int32_t blend) override;
    int tick(float seconds) override;

    // Reads the sections "Motion1", "Motion2"... of the file as entries, the motions from
    // folder (null: the file's own folder). 0 when the file cannot be read.
    std::int32_t loadMotionList(const char* file, const char* folder, std::int32_t clearFirst);
    // Null without a motion. An entry of the motion already listed is updated in place.
    Entry* addEntry(Motion* motion, std::int32_t effect, float effectTime, float effectDuration,
                    float effectPercent, float messageTime, const char* message);
    // Ignored while playing; the last entry takes the place of the one removed.
    void removeEntry(std::int32_t index);
    void clear();
    // From entry index over the range up to lastIndex (negative: the range as it was;
    // LastEntry: to the last entry); flags replace the play flags unless negative.
    void play(std::int32_t index, std::int32_t lastIndexIn, std::int32_t flags, std::int32_t stopEffect);
    void stop(std::int32_t stopEffect);
    // Smoothing of the position and of the view direction: enable makes the filter (at zero)
    // or sets it (at initial, when given), disable removes it.
    void setPositionFilter(std::int32_t enable, const Vec3* initial, float timeConstant);
    void setLookFilter(std::int32_t enable, const Vec3* initial, float timeConstant);

    bool isPlaying() const { return (playFlags & Playing) != 0; }
    std::int32_t entryCount() const { return static_cast<std::int32_t>(entries.size()); }
    const Entry* entry(std::int32_t index) const;

    std::int32_t playFlags = 0;
    std::vector<std::unique_ptr<Entry>> entries;
    std::int32_t current = 0;
    float time = 0.0f;
    float startTime = 0.0f, endTime = 0.0f;
    std::int32_t firstIndex = 0, lastIndex = 0;
    std::unique_ptr<VectorFilter> positionFilter, lookFilter;
    // The next pose places the filters without smoothing.
    std::int32_t restart = 0;
    // Where the entries' effects go; none: no effects.
    VideoFXManager* effects = nullptr;
    const Entry* activeEffect = nullptr;
    const Entry* lastMessage = nullptr;
    // Fire the motions' key-frame events.
    std::int32_t motionEvents = 1;
    // Hears the events; none: they pass unheard.
    MotionEventListener* eventListener = nullptr;

private:
    void startEntry(std::int32_t index);
    // The entry's effect (or message) at time t is due now.
    bool effectDue(const Entry& e, float t) const;
    bool messageDue(const Entry& e, float t) const;
    bool due(float at, float t) const;
    void stopEffects();
    void applyEffect(const Entry& e);
    void poseAt(const Motion& motion, float t, float dt);
    void onMotionEvent(const Motion& motion, const MotionEvent& event) override;
    static void setFilter(std::unique_ptr<VectorFilter>& filter, std::int32_t enable, const Vec3* initial,
                          float timeConstant);
};

} // namespace engine
