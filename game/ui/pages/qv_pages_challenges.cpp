#include "game/ui/pages/qv_pages_challenges.h"

#include "game/shell/catalogues/qv_assets.h"

#include <cctype>

namespace game {

void QvChallengeList::collect(QvAssetLibrary& assets) {
    listed_.clear();
    QvAssetList& all = assets.challenges();
    for (int i = 0; i < all.count(); ++i)
        if (auto* c = dynamic_cast<QvAssetChallenge*>(all.getAsset(i)); c && !c->isLocked())
            listed_.push_back(c);
    if (listed_.empty())
        QvAssetChallenge::clearCurrentChallenge();
    else
        listed_.front()->makeCurrent();
}

QvAssetChallenge* QvChallengeList::at(int row) const {
    return row >= 0 && row < count() ? listed_[std::size_t(row)] : nullptr;
}

void QvChallengeList::select(int row) {
    if (QvAssetChallenge* c = at(row)) c->makeCurrent();
}

std::string QvChallengeList::rowName(int row) const {
    const QvAssetChallenge* c = at(row);
    return c ? c->title : std::string();
}

std::string QvChallengeList::rowGlyph(int row) const {
    const QvAssetChallenge* c = at(row);
    if (!c) return {};
    return c->completed ? "6" : "4";
}

std::string QvChallengeList::title(const QvAssetChallenge& c) {
    std::string out = c.title.substr(0, TitleCapacity);
    for (char& ch : out)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return out;
}

std::string QvChallengeList::description(const QvAssetChallenge& c, const TextLookup& lookup) {
    std::string out = c.description + c.assetString + ".\n";
    if (c.completed && lookup) out += lookup("STR_COMPLETED");
    if (out.size() > DescriptionCapacity) out.resize(DescriptionCapacity);
    return out;
}

} // namespace game
