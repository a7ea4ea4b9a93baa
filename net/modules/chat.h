// Lines typed to everybody or to one player of a network game. Chat keeps the recent lines in
// a ring, cleans typed text with the word filter, tells its listeners and hands outgoing lines
// to a connection; SorvaneChatConnection sends them over the message session, one line a
// second, and hands received lines back.
//
// The wire message is a game message: id 65264 (to all) or 65265 (to one player), then the
// line and its terminator; 255 bytes at most, so a line holds at most 250 characters.
#pragma once

#include "net/session/network_module.h"
#include "net/session/network_session.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class WordFilter;
}

namespace net {

inline constexpr std::uint32_t ChatPublicId = 65264, ChatPrivateId = 65265;
inline constexpr std::size_t MaxChatLine = 250;

struct ChatMessage {
    std::int32_t kind = 0; // 0 to all, 1 to one player
    std::int32_t sender = -1;
    std::string text;
};

class ChatCallbackListener {
public:
    virtual ~ChatCallbackListener() = default;
    virtual void onChatLine(const ChatMessage& message) = 0;
    // Null after the last line of a replay.
    virtual void onHistoryLine(const ChatMessage* message) = 0;
};

class ChatConnection {
public:
    virtual ~ChatConnection() = default;
    virtual bool sendPublic(std::int32_t sender, const char* text) = 0;
    virtual bool sendPrivate(std::int32_t sender, std::int32_t target, const char* text) = 0;
};

// The message's line, or false for a message that is not a whole chat line.
bool readChatLine(const Message& message, std::int32_t& kind, std::string& text);
// The payload of a chat message (id and terminated line); false for a line that is too long.
bool writeChatLine(std::int32_t kind, const char* text, std::vector<std::uint8_t>& out);

class Chat {
public:
    virtual ~Chat() = default;
    virtual void init(std::int32_t value) { value_ = value; }
    virtual void setConnection(ChatConnection* connection) { connection_ = connection; }
    virtual void receiveLine(std::int32_t kind, std::int32_t sender, const char* text);
    // "name: line": the part after ": " is cleaned. False for a line over 250 characters or
    // with no connection to send it.
    virtual bool sayToAll(std::int32_t sender, const char* text);
    virtual bool sayToPlayer(std::int32_t sender, std::int32_t target, const char* text);

    void setFilter(const engine::WordFilter* filter) { filter_ = filter; }
    // Only while there is none; 0 or less makes none.
    bool createHistory(int capacity);
    bool hasHistory() const { return capacity_ > 0; }
    int historyCount() const { return hasHistory() ? int(history_.size()) : -1; }
    // 0 oldest first, 1 newest first; then null.
    void replayHistory(int order);
    void clearHistory();
    void addListener(ChatCallbackListener* l);
    void removeListener(ChatCallbackListener* l);

private:
    void remember(ChatMessage message);
    std::string clean(const char* text) const;

    std::int32_t value_ = 20;
    int capacity_ = 0;
    std::deque<ChatMessage> history_;
    ChatConnection* connection_ = nullptr;
    std::vector<ChatCallbackListener*> listeners_;
    const engine::WordFilter* filter_ = nullptr;
};

class SorvaneChatConnection : public NetworkModule, public ChatConnection, private SessionListener {
public:
    static constexpr float LineInterval = 1.0f;
    // Lines waiting to go; a player typing faster than one a second loses the surplus.
    static constexpr std::size_t MaxQueued = 16;

    ~SorvaneChatConnection() override;
    NetworkModule* init(NetworkSession* session) override;
    void setChat(Chat* chat) { chat_ = chat; }
    bool sendPublic(std::int32_t sender, const char* text) override;
    bool sendPrivate(std::int32_t sender, std::int32_t target, const char* text) override;
    int tick(float seconds) override;
    std::size_t queued() const { return queue_.size(); }

private:
    int onMessage(NetworkSession* session, const Message& message, int connection) override;
    struct Entry {
        std::int32_t target = -1;
        std::string text;
    };
    std::deque<Entry> queue_;
    float sendTimer_ = 0.0f;
    Chat* chat_ = nullptr;
};

} // namespace net
