#include "net/modules/chat.h"
#include "net/session/tests/support/session_pair.h"

#include "engine/core/data/word_filter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace net;
using net::testing::SessionRig;

struct Lines : ChatCallbackListener {
    std::vector<ChatMessage> got;
    std::vector<std::string> replay;
    void onChatLine(const ChatMessage& m) override { got.push_back(m); }
    void onHistoryLine(const ChatMessage* m) override { replay.push_back(m ? m->text : "(end)"); }
};

struct Link : ChatConnection {
    std::vector<std::string> sent;
    bool sendPublic(std::int32_t, const char* t) override {
        sent.push_back(t);
        return true;
    }
    bool sendPrivate(std::int32_t, std::int32_t target, const char* t) override {
        sent.push_back(std::to_string(target) + ">" + t);
        return true;
    }
};

TEST(Chat, TheHistoryRingKeepsTheNewestLines) {
    Chat chat;
    Lines lines;
    Link link;
    chat.setConnection(&link);
    chat.addListener(&lines);
    EXPECT_EQ(chat.historyCount(), -1);
    ASSERT_TRUE(chat.createHistory(32));
    EXPECT_FALSE(chat.createHistory(8));
    for (int i = 1; i <= 33; ++i)
        chat.receiveLine(0, 2, ("line " + std::to_string(i)).c_str());
    EXPECT_EQ(chat.historyCount(), 32);
    chat.replayHistory(0);
    EXPECT_EQ(lines.replay.front(), "line 2");
    EXPECT_EQ(lines.replay[31], "line 33");
    EXPECT_EQ(lines.replay.back(), "(end)");
    lines.replay.clear();
    chat.replayHistory(1);
    EXPECT_EQ(lines.replay.front(), "line 33");
    chat.clearHistory();
    EXPECT_FALSE(chat.hasHistory());
    chat.receiveLine(1, 3, "still heard");
    EXPECT_EQ(lines.got.back().text, "still heard");
    EXPECT_EQ(lines.got.back().kind, 1);
}

TEST(Chat, TypedLinesAreCleanedAfterTheNameAndLongOnesRefused) {
    Chat chat;
    Link link;
    chat.setConnection(&link);
    chat.createHistory(4);
    engine::WordFilter filter; // empty: cleans nothing, but runs
    chat.setFilter(&filter);
    EXPECT_TRUE(chat.sayToAll(-1, "Ann: hello"));
    EXPECT_TRUE(chat.sayToPlayer(-1, 2, "no separator at all"));
    EXPECT_FALSE(chat.sayToAll(-1, std::string(251, 'x').c_str()));
    EXPECT_TRUE(chat.sayToAll(-1, std::string(250, 'x').c_str()));
    EXPECT_EQ(link.sent,
              (std::vector<std::string>{"Ann: hello", "2>no separator at all", std::string(250, 'x')}));
    Chat unconnected;
    EXPECT_FALSE(unconnected.sayToAll(-1, "a: b"));
}

TEST(Chat, WireLinesAreCheckedToTheirTerminator) {
    std::vector<std::uint8_t> p;
    ASSERT_TRUE(writeChatLine(0, "hi there", p));
    std::int32_t kind = -1;
    std::string text;
    EXPECT_TRUE(readChatLine({1, std::uint8_t(p.size()), p.data()}, kind, text));
    EXPECT_EQ(text, "hi there");
    EXPECT_EQ(kind, 0);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> payload;
    };
    std::vector<std::uint8_t> noEnd = p;
    noEnd.back() = 'x';
    std::vector<std::uint8_t> early = p;
    early[6] = 0;
    std::vector<std::uint8_t> other = p;
    other[0] = 0;
    const Case cases[] = {{"no terminator", noEnd},
                          {"a terminator inside", early},
                          {"another id", other},
                          {"only the id", {0xF0, 0xFE, 0, 0}}};
    for (const Case& c : cases)
        EXPECT_FALSE(readChatLine({1, std::uint8_t(c.payload.size()), c.payload.data()}, kind, text))
            << c.what;
    EXPECT_FALSE(writeChatLine(0, std::string(251, 'y').c_str(), p));
}

TEST(SorvaneChatConnection, LinesTypedInOneFrameGoOutASecondApart) {
    SessionRig rig;
    NetworkSession& a = rig.add();
    NetworkSession& b = rig.add();
    const int c = a.connect(SessionRig::addressOf(b), 1);
    rig.run(100);
    ASSERT_TRUE(a.connected(c));
    Chat chatA, chatB;
    SorvaneChatConnection linkA, linkB;
    linkA.init(&a);
    linkB.init(&b);
    linkA.setChat(&chatA);
    linkB.setChat(&chatB);
    chatA.setConnection(&linkA);
    chatB.setConnection(&linkB);
    Lines heard;
    chatB.addListener(&heard);
    for (const char* line : {"A: one", "A: two", "A: three"})
        ASSERT_TRUE(chatA.sayToAll(-1, line));
    ASSERT_TRUE(chatA.sayToPlayer(-1, c, "A: psst"));
    std::vector<int> arrivals;
    for (int frame = 0; frame < 150; ++frame) {
        linkA.tick(1.0f / 30.0f);
        rig.frame();
        while (arrivals.size() < heard.got.size())
            arrivals.push_back(frame);
    }
    ASSERT_EQ(heard.got.size(), 4u);
    EXPECT_EQ(heard.got[0].text, "A: one");
    EXPECT_EQ(heard.got[3].text, "A: psst");
    EXPECT_EQ(heard.got[3].kind, 1);
    for (int i = 1; i < 4; ++i)
        EXPECT_NEAR(arrivals[std::size_t(i)] - arrivals[std::size_t(i) - 1], 30, 1);
}

} // namespace
