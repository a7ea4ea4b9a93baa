#include "net/online/race_reporter.h"

#include <openssl/rand.h>

#include <random>

namespace online {

std::uint64_t RaceReporter::newReportId() {
    std::uint64_t id = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&id), sizeof id) != 1) {
        std::random_device device;
        id = (std::uint64_t{device()} << 32) ^ device();
    }
    id &= 0x7FFFFFFFFFFFFFFFull;
    return id ? id : 1;
}

void RaceReporter::submit(const RaceReport& report) {
    if (waiting_.size() >= MaxWaiting) {
        // The one on its way stays; the oldest after it goes.
        waiting_.erase(waiting_.begin() + (inFlight_ ? 1 : 0));
        ++dropped_;
    }
    waiting_.push_back(report);
    if (!inFlight_ && wait_ <= 0.0f) sendNext();
}

void RaceReporter::tick(float seconds) {
    service_->update();
    if (wait_ > 0.0f && seconds > 0.0f) wait_ -= seconds;
    if (!inFlight_ && wait_ <= 0.0f && !waiting_.empty()) sendNext();
}

void RaceReporter::sendNext() {
    if (waiting_.empty()) return;
    inFlight_ = true;
    service_->reportRace(waiting_.front(), [this, alive = std::weak_ptr<bool>(alive_)](Status s) {
        if (alive.expired()) return;
        inFlight_ = false;
        switch (s) {
        case Status::Ok:
            waiting_.pop_front();
            ++delivered_;
            break;
        case Status::Unavailable:
        case Status::ServerError:
        case Status::RateLimited:
        case Status::Unauthorized: // signed in again later, the same report goes
            wait_ = RetrySeconds;
            return;
        default:
            // Refused as not valid: sending it again would be refused again.
            waiting_.pop_front();
            ++dropped_;
            break;
        }
        if (!waiting_.empty()) sendNext();
    });
}

} // namespace online
