// Feeds arbitrary bytes to the game's side of the online service: as a frame body, to every
// reader of the service's answers, and as a game-list filter.
#include "net/online/game_filter.h"
#include "net/online/message_service.h"
#include "net/online/wire.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    online::Message m;
    if (online::decodeBody(data, size, m)) {
        // What was taken writes back to the same bytes.
        const auto again = online::encodeBody(m);
        if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
        online::SignedIn s;
        online::readSignedIn(m, s);
        std::vector<online::GameListing> games;
        online::readListings(m, games);
        std::vector<online::LeaderboardRow> rows;
        if (online::readLeaderboard(m, rows))
            for (std::size_t i = 1; i < rows.size(); ++i)
                if (rows[i].rank < rows[i - 1].rank) std::abort();
        online::PlayerStats p;
        if (online::readPlayerStats(m, p) && (p.wins > p.races || p.holeShots > p.races)) std::abort();
        std::vector<online::FriendEntry> friends;
        online::readFriends(m, friends);
        std::vector<online::Invitation> invitations;
        if (online::readInvitations(m, invitations))
            for (const online::Invitation& i : invitations)
                if (i.text.empty() || i.text.size() > 64) std::abort();
    }
    online::GameFilter f;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (online::parseFilter(text, f)) {
        if (f.clauses.size() > online::MaxFilterClauses) std::abort();
        f.matches({{"hostname", "a"}, {"maxplayers", "6"}});
    }
    return 0;
}
