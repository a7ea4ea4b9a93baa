// The online friend list's first step, the popup that asks for the list, and what a friend's
// flag word shows: its icon, its status text and the actions its menu offers.
#pragma once

#include "game/ui/pages/qv_pages_network_popups.h"

#include <cstdint>

namespace game {

// The flag word's bits.
enum QvFriendFlag : std::uint32_t {
    QvFriendOnline = 0x4,
    QvFriendPlaying = 0x8,
    QvFriendJoinable = 0x80,
    QvFriendInvitingUs = 0x300,
    QvFriendInvitedByUs = 0x400,
    QvFriendRequestingUs = 0x8000,
    QvFriendRequestedByUs = 0x10000,
    QvFriendJoinableToo = 0x400000,
};

// The icon texture a friend shows; empty for none.
const char* qvFriendIcon(std::uint32_t flags);
// The status text of table "NETWORK".
const char* qvFriendStatusText(std::uint32_t flags);
// The kind of the friend menu (1 to 8) that the flags ask for.
int qvFriendMenuKind(std::uint32_t flags);

class QvPagePopupNetFriendList : public QvNetWaitPopup {
public:
    explicit QvPagePopupNetFriendList(QvUIManager& manager) : QvNetWaitPopup(manager) {}
    void beginShow() override;
    void onNetEvent(std::int32_t code, const void* data) override;
    void onPopupResult(QvPagePopup* popup, int result) override;

protected:
    void onExpired() override;
    void onTimedOut() override;
};

} // namespace game
