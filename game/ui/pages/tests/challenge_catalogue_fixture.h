// A catalogue of three challenges, the second locked: what the challenges' list and page show.
#pragma once

#include "engine/core/data/param_file.h"
#include "game/shell/catalogues/qv_assets.h"

namespace game::test {

inline constexpr const char* ChallengesText = R"([Challenges]
Challenge = First
Challenge = Hidden
Challenge = Third
[First]
Title = "Dust devil"
Desc = "Beat the dust to win "
AssetString = "a buggy"
[Hidden]
Title = Hidden
[Third]
Title = "Night run"
Desc = "Win "
AssetString = "the night"
)";

struct ChallengeCatalogue {
    QvSettings settings;
    QvAssetLibrary library{&settings};
    engine::ParamFile challenges;
    ChallengeCatalogue() {
        challenges.loadText(ChallengesText);
        library.loadCatalogues(nullptr, nullptr, nullptr, &challenges);
        QvAssetList& all = library.challenges();
        for (int i = 0; i < all.count(); ++i)
            all.entryAt(i)->setLocked(i == 1);
    }
    ~ChallengeCatalogue() { QvAssetChallenge::clearCurrentChallenge(); }
    ChallengeCatalogue(const ChallengeCatalogue&) = delete;
    ChallengeCatalogue& operator=(const ChallengeCatalogue&) = delete;
};

} // namespace game::test
