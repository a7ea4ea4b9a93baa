#include "net/modules/chat.h"

#include "engine/core/data/word_filter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace net {

bool readChatLine(const Message& m, std::int32_t& kind, std::string& text) {
    const std::uint32_t id = m.gameId();
    if (id != ChatPublicId && id != ChatPrivateId) return false;
    // The line and exactly one terminator, at the end.
    if (m.length < 5 || m.payload[m.length - 1] != 0) return false;
    const auto* line = reinterpret_cast<const char*>(m.payload + 4);
    const std::size_t n = strnlen(line, m.length - 4);
    if (n != std::size_t(m.length) - 5 || n > MaxChatLine) return false;
    kind = std::int32_t(id - ChatPublicId);
    text.assign(line, n);
    return true;
}

bool writeChatLine(std::int32_t kind, const char* text, std::vector<std::uint8_t>& out) {
    if (!text) return false;
    const std::size_t n = std::strlen(text);
    if (n > MaxChatLine) return false;
    const std::uint32_t id = kind ? ChatPrivateId : ChatPublicId;
    out.assign(4 + n + 1, 0);
    for (int i = 0; i < 4; ++i)
        out[std::size_t(i)] = std::uint8_t(id >> (8 * i));
    std::memcpy(out.data() + 4, text, n);
    return true;
}

void Chat::remember(ChatMessage message) {
    if (capacity_ <= 0) return;
    if (int(history_.size()) >= capacity_) history_.pop_front();
    history_.push_back(std::move(message));
}

void Chat::receiveLine(std::int32_t kind, std::int32_t sender, const char* text) {
    ChatMessage m{kind, sender, text ? text : ""};
    remember(m);
    for (ChatCallbackListener* l : std::vector<ChatCallbackListener*>(listeners_))
        l->onChatLine(m);
}

std::string Chat::clean(const char* text) const {
    std::string line(text);
    if (!filter_) return line;
    // "name: line": the name is the player's own; a text without the separator is cleaned whole.
    const std::size_t colon = line.find(':');
    const std::size_t from = colon == std::string::npos ? 0 : std::min(line.size(), colon + 2);
    char buffer[engine::WordFilter::MaxText] = {};
    std::snprintf(buffer, sizeof buffer, "%s", line.c_str() + from);
    filter_->filter(buffer);
    return line.substr(0, from) + buffer;
}

bool Chat::sayToAll(std::int32_t sender, const char* text) {
    if (!text || std::strlen(text) > MaxChatLine || !connection_) return false;
    const std::string line = clean(text);
    remember({0, sender, line});
    return connection_->sendPublic(sender, line.c_str());
}

bool Chat::sayToPlayer(std::int32_t sender, std::int32_t target, const char* text) {
    if (!text || std::strlen(text) > MaxChatLine || !connection_) return false;
    const std::string line = clean(text);
    remember({1, sender, line});
    return connection_->sendPrivate(sender, target, line.c_str());
}

bool Chat::createHistory(int capacity) {
    if (capacity_ > 0 || capacity <= 0) return false;
    capacity_ = capacity;
    history_.clear();
    return true;
}

void Chat::replayHistory(int order) {
    for (ChatCallbackListener* l : std::vector<ChatCallbackListener*>(listeners_)) {
        if (order == 0)
            for (const ChatMessage& m : history_)
                l->onHistoryLine(&m);
        else
            for (auto it = history_.rbegin(); it != history_.rend(); ++it)
                l->onHistoryLine(&*it);
        l->onHistoryLine(nullptr);
    }
}

void Chat::clearHistory() {
    history_.clear();
    capacity_ = 0;
}

void Chat::addListener(ChatCallbackListener* l) {
    if (l && std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}

void Chat::removeListener(ChatCallbackListener* l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

SorvaneChatConnection::~SorvaneChatConnection() {
    if (session_) session_->removeCallbacks(this);
}

NetworkModule* SorvaneChatConnection::init(NetworkSession* session) {
    if (session_) session_->removeCallbacks(this);
    if (session) session->addCallbacks(this);
    queue_.clear();
    sendTimer_ = 0.0f;
    return NetworkModule::init(session);
}

bool SorvaneChatConnection::sendPublic(std::int32_t sender, const char* text) {
    return sendPrivate(sender, -1, text);
}

bool SorvaneChatConnection::sendPrivate(std::int32_t, std::int32_t target, const char* text) {
    if (!text || std::strlen(text) > MaxChatLine || queue_.size() >= MaxQueued) return false;
    queue_.push_back({target, text});
    return true;
}

int SorvaneChatConnection::tick(float seconds) {
    if (sendTimer_ > 0.0f) sendTimer_ = std::max(0.0f, sendTimer_ - seconds);
    if (sendTimer_ <= 0.0f && !queue_.empty() && session_) {
        const Entry e = queue_.front();
        queue_.pop_front();
        std::vector<std::uint8_t> payload;
        if (writeChatLine(e.target < 0 ? 0 : 1, e.text.c_str(), payload)) {
            if (e.target < 0)
                session_->queueGameMessage(payload.data(), payload.size(), NetworkSession::Reliable);
            else
                session_->sendToConnection(e.target, payload.data(), payload.size(),
                                           NetworkSession::Reliable);
        }
        sendTimer_ = LineInterval;
    }
    return NetworkModule::tick(seconds);
}

int SorvaneChatConnection::onMessage(NetworkSession*, const Message& m, int connection) {
    const std::uint32_t id = m.gameId();
    if (id != ChatPublicId && id != ChatPrivateId) return 0;
    std::int32_t kind = 0;
    std::string text;
    if (readChatLine(m, kind, text) && chat_) chat_->receiveLine(kind, connection, text.c_str());
    return 1;
}

} // namespace net
