// The bike classes a menu visit unlocks from the profile's completion: the 125 cc class from
// 30 %, the 500 cc class from 60 %, one class a visit; then the challenges' reward once every
// challenge is done.
#pragma once

namespace game {

class QvAssetLibrary;

struct QvBikeClassUnlock {
    static constexpr int Reward125 = 1;
    static constexpr int Reward500 = 3;
    static constexpr int RewardChallenges = 0;
    // The class reward unlocked by this visit, -1 for none; the text id of its class name.
    int classReward = -1;
    const char* classText = nullptr;
    bool challengesUnlocked = false;
    // The class unlocked is told by the congratulations popup (not when the challenges'
    // reward came with it).
    bool popup = false;
};

// completionPercent: the profile's overall completion (0 to 100). Non-finite values unlock
// nothing.
QvBikeClassUnlock offerBikeClassUnlock(QvAssetLibrary& assets, float completionPercent);

} // namespace game
