// The stores the service's tests run on: a SQLite file in a folder of the test's own, and a
// PostgreSQL server the tests start in a temporary folder (skipped when the machine has none).
#pragma once

#include "net/online/message_service.h"
#include "net/service/service.h"

#include <memory>
#include <string>

namespace service::testing {

// A temporary folder, removed with its contents.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The PostgreSQL server of the test program, started at the first call; "" when the machine
// has no PostgreSQL (the reason in why).
std::string postgresUrl(std::string* why);
// An empty store of the kind ("sqlite" or "postgres"); nullptr with the reason.
std::unique_ptr<SqlDatabase> freshStore(const std::string& kind, TempFolder& folder, std::string* why);
// Another connection to the store freshStore made, as a second instance of the service has.
std::unique_ptr<SqlDatabase> sameStore(const std::string& kind, TempFolder& folder, std::string* why);

// The game's client talking to the service in this process, each machine with its own address
// as the service sees it. The answer to the next request of one operation can be lost on its
// way back (the service did the work), as a cut connection loses it.
class DirectService final : public online::MessageService {
public:
    DirectService(Service& s, std::uint32_t peer) : service_(s), peer_(peer) {}
    void loseNextAnswerOf(online::Op op) { lose_ = static_cast<std::uint16_t>(op); }

protected:
    void send(const online::Message& request, Answer onAnswer) override {
        online::Message a = service_.handle(request, peer_);
        if (request.code == lose_) {
            lose_ = 0;
            a = online::Message{};
            a.code = static_cast<std::uint16_t>(online::Status::Unavailable);
        }
        defer([onAnswer, a] { onAnswer(a); });
    }

private:
    Service& service_;
    std::uint32_t peer_;
    std::uint16_t lose_ = 0;
};

} // namespace service::testing
