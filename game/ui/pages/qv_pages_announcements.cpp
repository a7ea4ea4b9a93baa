#include "game/ui/pages/qv_pages_announcements.h"

#include "game/ui/core/qv_page.h"

namespace game {

namespace {

std::string textOf(const TextLookup& lookup, const char* id) {
    return lookup ? lookup(id) : std::string(id);
}

} // namespace

void QvRecordSigning::report(int player, const Report& r) {
    if (player < 0 || player > 1 || r.count <= 0) return;
    Report kept = r;
    for (int i = std::max(kept.count, 0); i < 3; ++i)
        kept.ids[std::size_t(i)] = NoRecord;
    reports[std::size_t(player)] = kept;
    if (player == 0) {
        bits |= 1 | 4;
    } else {
        bits |= 2;
        if (!(bits & 1)) bits &= ~4;
    }
}

const char* QvRecordSigning::heading(int localPlayers) const {
    if (localPlayers < 2) return "STR_CONGRATS_RECORD_BROKEN";
    return (bits & 4) ? "STR_CONGRATS_PLAYER1_RECORD_BROKEN" : "STR_CONGRATS_PLAYER2_RECORD_BROKEN";
}

bool QvRecordSigning::accept(const char* initials) {
    if (!isTrimmedName(initials)) return false;
    if (bits & 4)
        bits &= ~(1 | 4);
    else
        bits &= ~2;
    return true;
}

std::string QvChallengeResults::nextPage() const {
    if (won && rewardPending) return "Challenge Reward";
    return championshipRunning ? "Champ Next Week" : std::string();
}

std::vector<QvNavButton> QvChallengeResults::navigationBar(bool hillClimb) const {
    if (acceptLeadsOn()) return {{0, "STR_PROCEED", 58}};
    return resultsNavigationBar(network, false, hillClimb);
}

std::string challengeRewardText(const TextLookup& lookup, const std::string& rewardDescription,
                                bool rewardLocked, bool everyChallengeDone, bool trackWasLocked) {
    std::string text = textOf(lookup, "STR_CHALLENGE_WON");
    if (rewardLocked && !rewardDescription.empty()) text += "\n" + rewardDescription;
    if (everyChallengeDone) text += "\n" + textOf(lookup, "STR_UNLOCKED_50CC");
    if (trackWasLocked) text += "\n" + textOf(lookup, "STR_PLAYER_RESULTS_UNLOCKED");
    return text;
}

std::string champChallengeText(const QvChallengeOffer& offer, const std::string& question) {
    return offer.trigger + "  " + offer.description + (offer.rewardLocked ? offer.reward : std::string()) +
           ".  " + question;
}

QvNextWeekQuestion nextWeekQuestion(const std::string& line) {
    if (line == "Advance") return {"STR_CONFIRM_NEXT_WEEK", false};
    return {"STR_QUIT_QUESTION_CHAMP", true};
}

QvHillClimbTexts hillClimbTexts(int outcome) {
    switch (outcome) {
    case 0:
        return {"STR_HILL_CLIMB_FAIL_TITLE", "STR_HILL_CLIMB_FAIL", "Restart"};
    case 2:
        return {"STR_HILL_CLIMB_WIN_TITLE", "STR_HILL_CLIMB_WIN", "Continue"};
    default:
        return {"STR_HILL_CLIMB_FINISH_TITLE", "STR_HILL_CLIMB_FINISH", "Continue"};
    }
}

std::vector<QvNavButton> resultsNavigationBar(bool network, bool host, bool hillClimb) {
    if (!network) return {{1, "STR_EXIT", 58}, {0, hillClimb ? "STR_PROCEED" : "STR_RESULTS_RESTART", 58}};
    if (host) return {{3, "STR_PAUSE_SWITCH_EVENT", 58}, {2, "STR_NAV_RETURN_TO_LOBBY", 58}};
    return {{2, "STR_NAV_RETURN_TO_LOBBY", 58}};
}

std::string resultsNextPage(bool network, bool host, bool userTrackMode, bool hillClimb) {
    if (network && host) return userTrackMode ? "Custom Tracks Host" : "Quick Race Host";
    if (!network && hillClimb) return "Hill Climb Restart";
    return {};
}

} // namespace game
