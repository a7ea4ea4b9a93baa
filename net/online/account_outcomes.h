// What the sign-in flow does with the online server list's status and the presence's result
// when it creates an account or signs in: one outcome per successor of the flow's elements.
//
// The presence reports failures with the codes below, which the flow tells apart; the
// service's answers map onto them (presenceErrorCode). An unknown name and a wrong password
// both read as a wrong password, so that a sign-in cannot tell which names exist.
#pragma once

#include "net/online/wire.h"

#include <cstdint>

namespace online {

enum class AccountOutcome {
    Wait, // nothing to do yet
    SignedIn,
    ServerStatus, // a server status with a successor of its own (serverStatus)
    GeneralError,
    TimedOut,
    BadNick,
    BadEmail,
    BadPassword,
    BadProfile,
    ProfileDeleted,
    ConnectionFailed,
    AuthenticationFailed,
    NickInUse,
};

// The presence's failure codes.
namespace PresenceError {
inline constexpr std::int32_t TimedOut = 257, BadNick = 258, BadEmail = 259, BadPassword = 260,
                              BadProfile = 261, ProfileDeleted = 262, ConnectionFailed = 263,
                              AuthenticationFailed = 264, BadUniqueNick = 265, NewBadNick = 513,
                              NewBadPassword = 514, NewInvalidUniqueNick = 515, NewUniqueNickInUse = 516;
}

// The code the presence reports for a failed answer of the service.
std::int32_t presenceErrorCode(bool creating, Status s, bool nameValid);

// The server list's status: 0 goes on to the presence; the listed codes each have their
// successor; any other code goes to the unavailable one's (17) when signing in and, when
// creating, to the general error (a flow left without a successor would wait for ever).
AccountOutcome serverStatusOutcome(bool creating, std::int32_t code, std::int32_t& successorCode);

// The presence's result.
AccountOutcome presenceOutcome(bool creating, bool failed, std::int32_t code);

} // namespace online
