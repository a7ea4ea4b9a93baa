// A scriptable online service for tests: every call answers Ok with no fields unless the test
// scripted an answer for its operation; the requests are kept for the test to read.
#pragma once

#include "net/online/message_service.h"

#include <map>
#include <vector>

namespace online {

class FakeOnlineService final : public MessageService {
public:
    // The next call of the operation gets this answer, after those scripted before it; the
    // last one stays for the calls after, until another is scripted.
    void script(Op op, Message answer) {
        Script& s = answers_[static_cast<std::uint16_t>(op)];
        if (s.lastUsed) s.queue.clear();
        s.lastUsed = false;
        s.queue.push_back(std::move(answer));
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
        if (it != answers_.end() && !it->second.queue.empty()) {
            Script& s = it->second;
            a = s.queue.front();
            if (s.queue.size() > 1)
                s.queue.erase(s.queue.begin());
            else
                s.lastUsed = true;
        }
        defer([onAnswer, a] { onAnswer(a); });
    }

private:
    struct Script {
        std::vector<Message> queue;
        bool lastUsed = false;
    };
    std::map<std::uint16_t, Script> answers_;
};

} // namespace online
