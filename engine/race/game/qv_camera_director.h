// The camera director stages the race around the players' own cameras: for the activity all
// local players take part in, it flies the activity's intro before the countdown, records
// the race through a packet recorder lent by the world, and after the finish plays the
// recording back in a loop, shown through trackside television cameras whose cuts may
// switch to a chase view and start screen effects. It also fades the screen out at the end
// of the race. It drives the first player's camera controller.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/virtual_network.h"
#include "engine/race/network_module_packet_recorder.h"
#include "engine/render/screen_transition.h"
#include "platform/os/random.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class BasicScene;
class CameraInterface;
class QvAnimatedCamera;
class QvCameraController;
class QvCameraDirectorActivity;
class QvCameraDirectorWorld;
class QvTVCamera;
class VideoFXManager;

class QvCameraDirector : public GameObject,
                         public VNObject,
                         public ViewportFadeListener,
                         public NetworkModulePacketRecorderListener {
public:
    enum State : std::int32_t { Idle = 0, IntroPlaying = 1, WaitingToFade = 2, Replaying = 3 };
    // The messages the director sends (kind 14, data: the director).
    static constexpr std::int32_t MessageKind = 14;
    enum Message : std::int32_t {
        IntroStarted = 0,
        IntroEnded = 1,
        ReplayRestarted = 2,
        RecordingWrapped = 3
    };
    // The menu-input reason the intro holds.
    static constexpr std::uint32_t IntroMenuInput = 2;
    static constexpr std::int32_t MaxControllers = 2;

    QvCameraDirector();
    // The recorder goes back to the pool.
    ~QvCameraDirector() override;
    // The last reference lets the children go before the destructor runs: the intro's
    // motions are cleared and the recorder given back while they stand.
    std::int32_t release() override;

    // The scene (its fog), the world, and the players' controllers: the first is the one
    // driven. Makes the intro and TV cameras and listens to the world and the activities.
    void setup(QvCameraDirectorWorld* worldIn, BasicScene* sceneIn, QvCameraController* const* controllersIn,
               std::int32_t count);
    // The activity to stage (null: none); flags bit 0 keeps a recorder for it.
    void setActivity(QvCameraDirectorActivity* activityIn, std::int32_t flags);
    // A screen effect by name, without case: "fade", "crossfade", "motionblur",
    // "gaussianblur", "depthoffield", "hdrbloom"; any other name does nothing.
    void applyEffect(const char* name, float time, float amount);
    // Leaving the intro or the replay ends it.
    void setState(std::int32_t s);
    // The TV camera on (needs at least one camera) or off.
    void showTV(bool on);

    void activate() override;
    void deactivate() override;
    int tick(float seconds) override;
    std::int32_t onMessage(VNObject* sender, const VNMessage& message) override;

    // The recorder's news.
    void onPlaybackEnded(NetworkModulePacketRecorder* recorder) override;
    void onPacketReplayed(NetworkModulePacketRecorder*) override {}
    void onRecordingWrapped(NetworkModulePacketRecorder* recorder) override;

    // The texts of camera n (from 0) of the replay file; empty when none.
    const std::string& altList(std::int32_t n) const;
    const std::string& fxList(std::int32_t n) const;

    std::int32_t keepRecorder = 0;
    std::int32_t state = Idle;
    QvCameraDirectorActivity* activity = nullptr;
    QvCameraDirectorWorld* world = nullptr;
    BasicScene* scene = nullptr;
    std::vector<QvCameraController*> controllers;
    QvCameraController* controller = nullptr;
    VideoFXManager* effects = nullptr;
    QvAnimatedCamera* introCamera = nullptr; // a child
    QvTVCamera* tvCamera = nullptr;          // a child
    std::vector<std::string> altLists, fxLists;
    std::int32_t tvCameraCount = 0;
    NetworkModulePacketRecorder* recorder = nullptr;
    // Whose place the TV cameras follow while another view is shown.
    CameraInterface* replayVehicle = nullptr;
    std::int32_t introLoaded = 0;
    std::int32_t replayLoaded = 0;

private:
    std::int32_t loadIntro();
    std::int32_t loadReplay();
    void startIntro();
    void endIntro();
    void stopIntroCamera();
    void startReplay();
    void endReplay();
    // A running intro or replay ends; the state goes to idle.
    void endRunning();
    void returnRecorder();
    void borrowRecorder();
    // A cut of the TV camera to camera n: its chase view and its effect.
    void onCut(std::int32_t n);
    bool tvShown() const;
    bool introShown() const;
    void send(std::int32_t type);
    // A message of the staged activity (kind 1).
    void onActivityMessage(std::int32_t type);

    // Recording stopped by a pause, to go on when the game resumes.
    bool pausedRecording_ = false;
    // The cuts' draws: the pictures' own, so that what is shown never moves the race.
    platform::RandomStream random_;
    std::int32_t draw(std::int32_t low, std::int32_t high) {
        return low + static_cast<std::int32_t>(random_.nextFloat() * static_cast<float>(high - low + 1));
    }
};

} // namespace engine
