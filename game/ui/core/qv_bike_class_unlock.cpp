#include "game/ui/core/qv_bike_class_unlock.h"

#include "game/shell/catalogues/qv_assets.h"

#include <cmath>

namespace game {

namespace {

bool locked(const QvAssetLibrary& assets, int reward) {
    const QvAssetEntry* entry = assets.builtIn(reward);
    return entry && entry->isLocked();
}

} // namespace

QvBikeClassUnlock offerBikeClassUnlock(QvAssetLibrary& assets, float completionPercent) {
    QvBikeClassUnlock offer;
    if (!std::isfinite(completionPercent)) completionPercent = 0.0f;
    if (completionPercent >= 30.0f && locked(assets, QvBikeClassUnlock::Reward125)) {
        offer.classReward = QvBikeClassUnlock::Reward125;
        offer.classText = "STR_CHAMP_BIKE_CLASS_125CC";
    } else if (completionPercent >= 60.0f && locked(assets, QvBikeClassUnlock::Reward500)) {
        offer.classReward = QvBikeClassUnlock::Reward500;
        offer.classText = "STR_EVENT_OPTIONS_VALUE_500CC";
    }
    if (offer.classReward >= 0) assets.unlockReward(offer.classReward);
    const float challenges = assets.getChallengeCompletion();
    if (std::isfinite(challenges) && challenges >= 1.0f &&
        locked(assets, QvBikeClassUnlock::RewardChallenges)) {
        assets.unlockReward(QvBikeClassUnlock::RewardChallenges);
        offer.challengesUnlocked = true;
    } else {
        offer.popup = offer.classReward >= 0;
    }
    return offer;
}

} // namespace game
