// Fuzzes the chat line reader with the input as a message's payload, and the chat connection's
// handling of the input as a packet, with a history and the word filter behind it.
#include "net/modules/chat.h"

#include "engine/core/data/word_filter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::int32_t kind = 0;
    std::string text;
    net::readChatLine({1, std::uint8_t(std::min<std::size_t>(size, 255)), data}, kind, text);
    net::NetworkSession session;
    session.init(59);
    net::Chat chat;
    chat.createHistory(4);
    engine::WordFilter filter;
    chat.setFilter(&filter);
    net::SorvaneChatConnection link;
    link.init(&session);
    link.setChat(&chat);
    chat.setConnection(&link);
    session.parsePacket(0, data, size);
    chat.sayToAll(-1, text.c_str());
    link.tick(1.0f);
    chat.replayHistory(1);
    return 0;
}
