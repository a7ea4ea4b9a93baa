// Sends the online races' reports to the service, each until the service has it: a report
// whose answer was lost or that found the service away is sent again with its own id, which
// the service takes once; one the service refuses as not valid is dropped. Reports wait in
// order, at most MaxWaiting (the oldest go first when more come).
#pragma once

#include "net/online/online_service.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace online {

class RaceReporter {
public:
    static constexpr std::size_t MaxWaiting = 32;
    static constexpr float RetrySeconds = 30.0f;

    explicit RaceReporter(std::shared_ptr<OnlineService> service) : service_(std::move(service)) {}
    ~RaceReporter() { *alive_ = false; }
    RaceReporter(const RaceReporter&) = delete;
    RaceReporter& operator=(const RaceReporter&) = delete;

    // A report id no other race of this player has (random, 63 bits, never 0).
    static std::uint64_t newReportId();
    void submit(const RaceReport& report);
    // Sends the next waiting report when none is on its way and the retry's wait is over.
    void tick(float seconds);
    std::size_t waiting() const { return waiting_.size(); }
    std::uint64_t delivered() const { return delivered_; }
    std::uint64_t dropped() const { return dropped_; }

private:
    void sendNext();
    std::shared_ptr<OnlineService> service_;
    std::deque<RaceReport> waiting_;
    bool inFlight_ = false;
    float wait_ = 0.0f;
    std::uint64_t delivered_ = 0, dropped_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace online
