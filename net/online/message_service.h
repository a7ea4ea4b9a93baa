// An OnlineService over request and answer messages: builds each call's request and reads
// its answer. The transport behind send() is the derived class's: the service's connection,
// a fake's script or nothing at all.
#pragma once

#include "net/online/online_service.h"

#include <deque>
#include <functional>

namespace online {

// The readers of answers; each refuses (false) an answer whose fields are missing or out of
// range, and the caller then reports ServerError.
bool readSignedIn(const Message& answer, SignedIn& out);
bool readListings(const Message& answer, std::vector<GameListing>& out);
bool readLeaderboard(const Message& answer, std::vector<LeaderboardRow>& out);
bool readPlayerStats(const Message& answer, PlayerStats& out);
bool readFriends(const Message& answer, std::vector<FriendEntry>& out);
bool readInvitations(const Message& answer, std::vector<Invitation>& out);

class MessageService : public OnlineService {
public:
    void checkAvailability(Done<> done) override;
    void createAccount(const std::string& name, const std::string& password, Done<> done) override;
    void signIn(const std::string& name, const std::string& password, Done<SignedIn> done) override;
    void resume(const std::string& token, Done<SignedIn> done) override;
    void signOut(Done<> done) override;
    void hostGame(const HostedGame& game, Done<std::int64_t> done) override;
    void stopHosting(std::int64_t gameId, Done<> done) override;
    void searchGames(const std::string& filter, Done<std::vector<GameListing>> done) override;
    void reportRace(const RaceReport& report, Done<> done) override;
    void leaderboard(const std::string& trackId, int count, Done<std::vector<LeaderboardRow>> done) override;
    void playerStats(const std::string& name, Done<PlayerStats> done) override;
    void setPresence(std::int32_t status, const std::string& text, Done<> done) override;
    void friends(Done<std::vector<FriendEntry>> done) override;
    void addFriend(const std::string& name, Done<> done) override;
    void removeFriend(const std::string& name, Done<> done) override;
    void invite(const std::string& name, const std::string& text, Done<> done) override;
    void invitations(Done<std::vector<Invitation>> done) override;
    void answerInvitation(const std::string& name, Done<> done) override;
    void httpGet(const std::string& path, Done<std::string> done) override;
    void httpPost(const std::string& path, const std::string& body, Done<> done) override;
    void update() override;

    const std::string& token() const { return token_; }
    std::uint32_t publicIp() const override { return publicIp_; }
    std::string reportSecret(std::int64_t gameId) const override {
        return gameId == reportGame_ ? reportSecret_ : std::string();
    }

protected:
    using Answer = std::function<void(const Message&)>;
    // Sends the request; the answer (or a message whose code is a Status of the transport's
    // own, such as Unavailable) must reach onAnswer through later runs of update().
    virtual void send(const Message& request, Answer onAnswer) = 0;
    // Queues a completion for the next update().
    void defer(std::function<void()> f) { due_.push_back(std::move(f)); }
    virtual void pump() {}

private:
    void call(Message request, std::function<void(const Message&)> onOk, std::function<void(Status)> onFail);
    void simple(Message request, Done<> done);
    // A sign-in, by name or by token: the answer's token kept for the calls after it.
    void signInCall(Message request, Done<SignedIn> done);
    std::string token_;
    std::uint32_t publicIp_ = 0;
    std::int64_t reportGame_ = 0;
    std::string reportSecret_;
    std::deque<std::function<void()>> due_;
};

} // namespace online
