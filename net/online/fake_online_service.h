// A scriptable online service for tests: every call answers Ok with no fields unless the test
// scripted an answer for its operation; the requests are kept for the test to read.
#pragma once

#include "net/online/message_service.h"

#include <map>
#include <vector>

namespace online {

class FakeOnlineService final : public MessageService {
public:
    // The next calls of the operation get this answer (the last one scripted stays).
    void script(Op op, Message answer) {
        answers_[static_cast<std::uint16_t>(op)].push_back(std::move(answer));
    }
    void scriptStatus(Op op, Status s) {
        Message m;
        m.code = static_cast<std::uint16_t>(s);
        script(op, std::move(m));
    }
    std::vector<Message> requests;

protected:
    void send(const Message& request, Answer onAnswer) override {
        requests.push_back(request);
        Message a;
        auto it = answers_.find(request.code);
        if (it != answers_.end() && !it->second.empty()) {
            a = it->second.front();
            if (it->second.size() > 1) it->second.erase(it->second.begin());
        }
        defer([onAnswer, a] { onAnswer(a); });
    }

private:
    std::map<std::uint16_t, std::vector<Message>> answers_;
};

} // namespace online
