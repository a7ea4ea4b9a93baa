// The challenges page's list: the available challenges in catalogue order, the current one
// following the selection, and the texts of each.
#include "engine/core/data/param_file.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/ui/pages/qv_pages_challenges.h"

#include <gtest/gtest.h>

namespace game {
namespace {

constexpr const char* Challenges = R"([Challenges]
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

struct Catalogue {
    QvSettings settings;
    QvAssetLibrary library{&settings};
    engine::ParamFile challenges;
    Catalogue() {
        challenges.loadText(Challenges);
        library.loadCatalogues(nullptr, nullptr, nullptr, &challenges);
        QvAssetList& all = library.challenges();
        for (int i = 0; i < all.count(); ++i)
            all.entryAt(i)->setLocked(i == 1);
    }
    ~Catalogue() { QvAssetChallenge::clearCurrentChallenge(); }
};

TEST(ChallengeList, ListsTheAvailableInOrderAndFollowsTheSelection) {
    Catalogue c;
    ASSERT_EQ(c.library.challenges().count(), 3);
    QvChallengeList list;
    list.collect(c.library);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.rowName(0), "Dust devil");
    EXPECT_EQ(list.rowName(1), "Night run");
    EXPECT_EQ(QvAssetChallenge::current(), list.at(0));
    list.select(1);
    EXPECT_EQ(QvAssetChallenge::current(), list.at(1));
    // Outside the list nothing changes and the rows are empty.
    list.select(2);
    list.select(-1);
    EXPECT_EQ(QvAssetChallenge::current(), list.at(1));
    EXPECT_EQ(list.rowName(2), "");
    EXPECT_EQ(list.rowGlyph(-1), "");
    // The unlock-everything switch lists them all.
    c.settings.unlockEverything = 1;
    list.collect(c.library);
    EXPECT_EQ(list.count(), 3);
}

TEST(ChallengeList, NoAvailableChallengeLeavesNoneCurrent) {
    Catalogue c;
    QvChallengeList list;
    list.collect(c.library);
    ASSERT_NE(QvAssetChallenge::current(), nullptr);
    QvAssetList& all = c.library.challenges();
    for (int i = 0; i < all.count(); ++i)
        all.entryAt(i)->setLocked(true);
    list.collect(c.library);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(QvAssetChallenge::current(), nullptr);
}

TEST(ChallengeList, ACompletedChallengeShowsItsGlyphAndTheCompletedText) {
    Catalogue c;
    QvChallengeList list;
    list.collect(c.library);
    QvAssetChallenge& first = *list.at(0);
    const TextLookup ids = [](const char* id) { return std::string("<") + id + ">"; };
    EXPECT_EQ(list.rowGlyph(0), "4");
    EXPECT_EQ(QvChallengeList::description(first, ids), "Beat the dust to win a buggy.\n");
    first.completed = 1;
    EXPECT_EQ(list.rowGlyph(0), "6");
    EXPECT_EQ(QvChallengeList::description(first, ids), "Beat the dust to win a buggy.\n<STR_COMPLETED>");
    EXPECT_EQ(QvChallengeList::title(first), "DUST DEVIL");
    first.title = std::string(200, 'x');
    first.description = std::string(2000, 'y');
    EXPECT_EQ(QvChallengeList::title(first).size(), QvChallengeList::TitleCapacity);
    EXPECT_EQ(QvChallengeList::description(first, ids).size(), QvChallengeList::DescriptionCapacity);
}

} // namespace
} // namespace game
