// The pages after a results page: initials for broken records (the first player first), the
// challenge's results and reward, the failed week, the challenge offered after odd weeks, the
// next week's confirmation and the hill climb's restart or next climb.
#pragma once

#include "game/ui/pages/qv_pages_standings.h"

#include <array>
#include <string>

namespace game {

// Who still signs a broken record: bit 0 the first player, bit 1 the second, bit 2 the page
// is the first player's.
class QvRecordSigning {
public:
    static constexpr int NoRecord = 9;
    struct Report {
        int count = 0;
        std::array<int, 3> ids{NoRecord, NoRecord, NoRecord};
    };
    void report(int player, const Report& r);
    // A countdown started: nothing is left to sign.
    void clear() { bits &= ~3; }
    bool hasRecordsToSign() const { return (bits & 3) != 0; }
    int player() const { return (bits & 4) ? 0 : 1; }
    // The heading's text id with one or two local players.
    const char* heading(int localPlayers) const;
    // The initials accepted; empty or untrimmed initials are refused.
    bool accept(const char* initials);
    // "Record Broken" again for the second player, else empty (the results page follows).
    bool signAgain() const { return (bits & 2) != 0; }

    int bits = 0;
    std::array<Report, 2> reports{};
};

// "Race Results Challenge": won is the human first.
struct QvChallengeResults {
    bool championshipRunning = false;
    bool won = false;
    bool rewardPending = false;
    bool network = false;
    std::string nextPage() const;
    // Accept leads on through the page base (true) or restarts offline (false).
    bool acceptLeadsOn() const { return championshipRunning || (won && rewardPending); }
    bool backAsksQuit() const { return !championshipRunning && !(won && rewardPending) && !network; }
    std::vector<QvNavButton> navigationBar(bool hillClimb) const;
};

// "Challenge Reward"'s description.
std::string challengeRewardText(const TextLookup& lookup, const std::string& rewardDescription,
                                bool rewardLocked, bool everyChallengeDone, bool trackWasLocked);

// "Champ Challenge": the challenge a season's week offers, its texts as the text tables give
// them: the trigger's text, the challenge's description and the reward's words.
struct QvChallengeOffer {
    std::string name;
    std::string trigger;
    std::string description;
    std::string reward;
    bool rewardLocked = false;
};
// The offer's description: the trigger, the challenge with its reward while that is locked,
// then the question.
std::string champChallengeText(const QvChallengeOffer& offer, const std::string& question);

// "Champ Next Week Confirm": the question by the line chosen before it.
struct QvNextWeekQuestion {
    const char* text;
    bool quit;
};
QvNextWeekQuestion nextWeekQuestion(const std::string& line);

// "Hill Climb Restart": the texts and the line preselected by the outcome (0 fail, 1 finish,
// 2 win).
struct QvHillClimbTexts {
    const char* title;
    const char* description;
    const char* line;
};
QvHillClimbTexts hillClimbTexts(int outcome);

// The results page's navigation bar offline, on a network host and on a client.
std::vector<QvNavButton> resultsNavigationBar(bool network, bool host, bool hillClimb);
// The page after "Race Results": the host's lobby page, the hill climb's restart, else none.
std::string resultsNextPage(bool network, bool host, bool userTrackMode, bool hillClimb);

} // namespace game
