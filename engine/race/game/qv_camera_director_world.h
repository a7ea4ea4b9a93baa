// What the camera director needs of the race world and of the activity it stages: the
// world's viewports, menu input and packet recorders, whether the local players take part,
// and of the activity its message node, its intro and replay camera files, how long it has
// been in its state and its participants' replay state. The race world and the activities
// implement them.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

class CameraInterface;
class NetworkModulePacketRecorder;
class VNObject;

class QvCameraDirectorActivity {
public:
    QvCameraDirectorActivity() = default;
    QvCameraDirectorActivity(const QvCameraDirectorActivity&) = delete;
    QvCameraDirectorActivity& operator=(const QvCameraDirectorActivity&) = delete;
    virtual ~QvCameraDirectorActivity() = default;

    // The node the activity sends its messages from (message kind 1).
    virtual VNObject* messageNode() = 0;
    // The activity definition's "CAM_CS" (intro motion list) and "CAM_REPLAY" (replay
    // camera file); empty when it names none.
    virtual std::string introMotionList() = 0;
    virtual std::string replayCameraFile() = 0;
    // A ghost race keeps the packet recorders for its ghost.
    virtual bool isGhostRace() = 0;
    // Seconds since the activity entered its present state.
    virtual float timeInState() = 0;
    // Every participant saves its state and is driven by the replay; and gets it back.
    virtual void beginReplay() = 0;
    virtual void endReplay() = 0;
};

class QvCameraDirectorWorld {
public:
    QvCameraDirectorWorld() = default;
    QvCameraDirectorWorld(const QvCameraDirectorWorld&) = delete;
    QvCameraDirectorWorld& operator=(const QvCameraDirectorWorld&) = delete;
    virtual ~QvCameraDirectorWorld() = default;

    // The viewports: 0 full screen, 1 top and bottom, 2 left and right; and the mode the
    // race settings ask for.
    virtual void setSplitScreenMode(std::int32_t mode) = 0;
    virtual std::int32_t settingsSplitScreenMode() = 0;
    // Every local human participant takes part in the activity.
    virtual bool allLocalPlayersIn(QvCameraDirectorActivity* activity) = 0;
    // Reasons for menu input in place of race input (the countdown waits while any is set).
    virtual void setMenuInput(std::uint32_t reasonBits) = 0;
    virtual void clearMenuInput(std::uint32_t reasonBits) = 0;
    // The recorder pool: a recorder lent, none when the pool has none left, and taken back.
    virtual NetworkModulePacketRecorder* lendRecorder() = 0;
    virtual void returnRecorder(NetworkModulePacketRecorder* recorder) = 0;
    // The activity a message of the world or of the activity manager carries as its data;
    // null for none.
    virtual QvCameraDirectorActivity* activityOf(void* messageData) = 0;
    // The camera record of the first player's vehicle; null without player or vehicle.
    virtual CameraInterface* firstPlayerVehicle() = 0;
};

} // namespace engine
