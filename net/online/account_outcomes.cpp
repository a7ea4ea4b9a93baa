#include "net/online/account_outcomes.h"

namespace online {

std::int32_t presenceErrorCode(bool creating, Status s, bool nameValid) {
    namespace E = PresenceError;
    switch (s) {
    case Status::BadRequest:
        if (creating) return nameValid ? E::NewBadPassword : E::NewBadNick;
        return nameValid ? E::BadPassword : E::BadNick;
    case Status::Unauthorized:
        return creating ? E::AuthenticationFailed : E::BadPassword;
    case Status::Exists:
        return creating ? E::NewUniqueNickInUse : E::BadProfile;
    case Status::NotFound:
        return creating ? E::ConnectionFailed : E::BadProfile;
    case Status::RateLimited:
        return E::AuthenticationFailed;
    case Status::Ok:
    case Status::Unavailable:
    case Status::ServerError:
        break;
    }
    return E::ConnectionFailed;
}

AccountOutcome serverStatusOutcome(bool creating, std::int32_t code, std::int32_t& successorCode) {
    successorCode = code;
    if (code == 0) return AccountOutcome::Wait;
    switch (code) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 17:
        return AccountOutcome::ServerStatus;
    default:
        break;
    }
    if (creating) return AccountOutcome::GeneralError;
    successorCode = 17;
    return AccountOutcome::ServerStatus;
}

AccountOutcome presenceOutcome(bool creating, bool failed, std::int32_t code) {
    namespace E = PresenceError;
    if (!failed) return AccountOutcome::SignedIn;
    if (creating) {
        switch (code) {
        case E::BadPassword:
        case E::NewBadPassword:
            return AccountOutcome::BadPassword;
        case E::ConnectionFailed:
            return AccountOutcome::ConnectionFailed;
        case E::AuthenticationFailed:
            return AccountOutcome::AuthenticationFailed;
        case E::NewBadNick:
        case E::NewInvalidUniqueNick:
            return AccountOutcome::BadNick;
        case E::NewUniqueNickInUse:
            return AccountOutcome::NickInUse;
        default:
            return AccountOutcome::GeneralError;
        }
    }
    switch (code) {
    case E::TimedOut:
        return AccountOutcome::TimedOut;
    case E::BadNick:
    case E::BadUniqueNick:
        return AccountOutcome::BadNick;
    case E::BadEmail:
        return AccountOutcome::BadEmail;
    case E::BadPassword:
        return AccountOutcome::BadPassword;
    case E::BadProfile:
        return AccountOutcome::BadProfile;
    case E::ProfileDeleted:
        return AccountOutcome::ProfileDeleted;
    case E::ConnectionFailed:
        return AccountOutcome::ConnectionFailed;
    case E::AuthenticationFailed:
        return AccountOutcome::AuthenticationFailed;
    default:
        return AccountOutcome::GeneralError;
    }
}

} // namespace online
