#include "engine/core/game_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace engine {
namespace {

// A node that writes each pass it receives into a shared log.
class Probe : public GameObject {
public:
    Probe(std::vector<std::string>& log, std::string name, bool active = true)
        : GameObject(active), log_(log), name_(std::move(name)) {}
    ~Probe() override { log_.push_back("~" + name_); }

    int tick(float seconds) override {
        log_.push_back("tick " + name_);
        return GameObject::tick(seconds);
    }
    int render3D() override {
        log_.push_back("render " + name_);
        return GameObject::render3D();
    }
    int handleEvent(std::int32_t event) override {
        log_.push_back("event " + name_);
        if (answer) return answer;
        return GameObject::handleEvent(event);
    }
    int charInput(std::int32_t character) override {
        log_.push_back("char " + name_);
        if (answer) return answer;
        return GameObject::charInput(character);
    }

    int answer = 0;

private:
    std::vector<std::string>& log_;
    std::string name_;
};

struct PathCase {
    const char* name;
    bool active;
    bool paused;
    bool killed;
    std::uint32_t linkMask;
    bool reached;
};

void PrintTo(const PathCase& c, std::ostream* out) {
    *out << c.name;
}

class TickPath : public testing::TestWithParam<PathCase> {};

// root -> middle -> leaf, leaf wanting tick: the middle node decides whether the pass gets through.
TEST_P(TickPath, LeafIsReachedOnlyThroughAnOpenPath) {
    const PathCase& c = GetParam();
    std::vector<std::string> log;
    GameObject root;
    auto* middle = new Probe(log, "middle");
    auto* leaf = new Probe(log, "leaf");
    root.addChild(middle, c.linkMask);
    middle->addChild(leaf, EventTick);
    EXPECT_TRUE(root.subtreeMask() & EventTick);
    if (!c.active) middle->deactivate();
    if (c.paused) middle->pause(true);
    if (c.killed) middle->kill();

    root.tick(1.0f / 30);
    const bool leafTicked = std::find(log.begin(), log.end(), "tick leaf") != log.end();
    EXPECT_EQ(leafTicked, c.reached);
    log.clear();
}

INSTANTIATE_TEST_SUITE_P(GameObject, TickPath,
                         testing::Values(PathCase{"open", true, false, false, EventTick, true},
                                         PathCase{"allEvents", true, false, false, EventAll, true},
                                         PathCase{"inactive", false, false, false, EventTick, false},
                                         PathCase{"paused", true, true, false, EventTick, false},
                                         PathCase{"killed", true, false, true, EventTick, false},
                                         PathCase{"linkWithoutTick", true, false, false, EventRender3D,
                                                  false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GameObject, PassesVisitChildrenInOrderAndDrawPausedOnes) {
    std::vector<std::string> log;
    {
        GameObject root;
        auto* a = static_cast<Probe*>(root.addChild(new Probe(log, "a"), EventAll));
        root.addChild(new Probe(log, "b"), EventAll);
        auto* c = new Probe(log, "c");
        c->insertBefore(a, EventAll);
        EXPECT_EQ(root.firstChild(), c);
        a->pause(true);

        root.tick(0.5f);
        root.render3D();
        EXPECT_EQ(log, (std::vector<std::string>{"tick c", "tick b", "render c", "render a", "render b"}));
        log.clear();
    }
    // The root goes out of scope: its children go, last sibling first.
    EXPECT_EQ(log, (std::vector<std::string>{"~b", "~a", "~c"}));
}

TEST(GameObject, PauseStoresTheNodesOwnStateWithoutAnyMask) {
    GameObject node;
    EXPECT_EQ(node.pause(true), 1);
    EXPECT_TRUE(node.isPaused());
    node.pause(false);
    EXPECT_FALSE(node.isPaused());
}

TEST(GameObject, QueriesStopAtTheFirstNonzeroAnswer) {
    std::vector<std::string> log;
    GameObject root;
    root.addChild(new Probe(log, "a"), EventHandler);
    auto* b = static_cast<Probe*>(root.addChild(new Probe(log, "b"), EventHandler));
    root.addChild(new Probe(log, "c"), EventHandler);
    b->answer = 7;

    EXPECT_EQ(root.handleEvent(3), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"event a", "event b"}));
    log.clear();

    // charInput ignores the masks and passes the answer on.
    EXPECT_EQ(root.charInput('x'), 7);
    EXPECT_EQ(log, (std::vector<std::string>{"char a", "char b"}));
    log.clear();

    b->answer = 0;
    EXPECT_EQ(root.handleEvent(3), 0);
    EXPECT_EQ(log.size(), 3u);
    log.clear();

    // Without the bit anywhere below, handleEvent asks nobody.
    GameObject bare;
    bare.addChild(new Probe(log, "d"), EventTick);
    EXPECT_EQ(bare.handleEvent(1), 0);
    EXPECT_TRUE(log.empty());
    log.clear();
}

TEST(GameObject, SubtreeMasksGrowOnLinkAndShrinkOnlyOnDetach) {
    GameObject root;
    auto* middle = root.addChild(new GameObject, 0);
    auto* leaf = middle->addChild(new GameObject, EventTick);
    auto* other = root.addChild(new GameObject, EventRender3D);
    EXPECT_EQ(middle->subtreeMask(), EventTick);
    EXPECT_EQ(root.subtreeMask(), EventTick | EventRender3D);

    leaf->addEventMask(EventKeyDown);
    EXPECT_EQ(root.subtreeMask(), EventTick | EventRender3D | EventKeyDown);

    leaf->removeEventMask(EventTick | EventKeyDown);
    EXPECT_EQ(leaf->eventMask(), 0u);
    EXPECT_EQ(root.subtreeMask(), EventTick | EventRender3D | EventKeyDown); // stale until a detach

    other->detach();
    EXPECT_EQ(middle->subtreeMask(), 0u);
    EXPECT_EQ(root.subtreeMask(), 0u);
    EXPECT_EQ(other->parent(), nullptr);
    other->release();
}

TEST(GameObject, InsertLinksBesideTheSiblingUnderItsParent) {
    GameObject root;
    GameObject* a = root.addChild(new GameObject, 0);
    GameObject* b = root.addChild(new GameObject, 0);
    auto* x = new GameObject;
    x->insertAfter(a, EventTick);
    EXPECT_EQ(x->parent(), &root);
    EXPECT_EQ(a->nextSibling(), x);
    EXPECT_EQ(x->nextSibling(), b);
    EXPECT_EQ(b->previousSibling(), x);
    EXPECT_TRUE(root.subtreeMask() & EventTick);

    // Moving it to the front re-links it and makes it the first child.
    x->insertBefore(a, EventTick);
    EXPECT_EQ(root.firstChild(), x);
    EXPECT_EQ(a->previousSibling(), x);
    EXPECT_EQ(a->nextSibling(), b);
    EXPECT_EQ(root.addChild(nullptr, EventAll), nullptr);
}

TEST(GameObject, ReleaseWithOtherReferencesKeepsTheSubtreeLinked) {
    std::vector<std::string> log;
    GameObject root;
    auto* parent = static_cast<Probe*>(root.addChild(new Probe(log, "parent"), EventAll));
    parent->addChild(new Probe(log, "child"), EventAll);
    parent->addRef();

    EXPECT_EQ(parent->release(), 1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(parent->parent(), &root);
    ASSERT_NE(parent->firstChild(), nullptr);

    EXPECT_EQ(parent->release(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"~child", "~parent"}));
    EXPECT_EQ(root.firstChild(), nullptr);
}

TEST(GameObject, ChildHeldElsewhereSurvivesItsParentUnlinked) {
    std::vector<std::string> log;
    auto* parent = new Probe(log, "parent");
    auto* kept = static_cast<Probe*>(parent->addChild(new Probe(log, "kept"), EventTick));
    kept->addChild(new Probe(log, "grandchild"), EventTick);
    parent->addChild(new Probe(log, "gone"), EventTick);
    kept->addRef();

    EXPECT_EQ(parent->release(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"~gone", "~parent"}));
    EXPECT_EQ(kept->parent(), nullptr);
    EXPECT_EQ(kept->nextSibling(), nullptr);
    EXPECT_NE(kept->firstChild(), nullptr);
    EXPECT_EQ(kept->release(), 0);
}

// A tick that lets nodes go: its next sibling, or itself.
class Releaser : public Probe {
public:
    using Probe::Probe;
    int tick(float seconds) override {
        Probe::tick(seconds);
        for (GameObject* node : doomed)
            node->release();
        return 1;
    }
    std::vector<GameObject*> doomed;
};

TEST(GameObject, NodesReleasedDuringAPassAreFreedWhenItEnds) {
    std::vector<std::string> log;
    GameObject root;
    auto* first = static_cast<Releaser*>(root.addChild(new Releaser(log, "first"), EventTick));
    GameObject* second = root.addChild(new Probe(log, "second"), EventTick);
    GameObject* third = second->addChild(new Probe(log, "third"), EventTick);
    auto* fourth = static_cast<Releaser*>(root.addChild(new Releaser(log, "fourth"), EventTick));
    auto* fifth = static_cast<Releaser*>(root.addChild(new Releaser(log, "fifth"), EventTick));
    first->doomed = {second};  // the sibling the walk takes next
    fourth->doomed = {fourth}; // itself
    fifth->doomed = {third};   // a node of a subtree already let go
    third->addRef();
    root.tick(0.1f);
    // The walk steps over what went and on to the end; nothing is freed under it.
    EXPECT_EQ(log, (std::vector<std::string>{"tick first", "tick fourth", "tick fifth", "~second", "~fourth",
                                             "~third"}));
    EXPECT_EQ(root.firstChild(), first);
    EXPECT_EQ(first->nextSibling(), fifth);
    EXPECT_EQ(fifth->nextSibling(), nullptr);
    log.clear();
    first->doomed.clear();
    fifth->doomed.clear();
    root.tick(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"tick first", "tick fifth"}));
}

TEST(GameObject, KillMarksTheSubtreeAndActivationSkipsKilledNodes) {
    GameObject root;
    GameObject* a = root.addChild(new GameObject, EventAll);
    GameObject* b = a->addChild(new GameObject, EventAll);
    GameObject* c = root.addChild(new GameObject, EventAll);
    a->kill();
    EXPECT_TRUE(a->isKilled());
    EXPECT_TRUE(b->isKilled());
    EXPECT_FALSE(c->isKilled());

    root.deactivateTree();
    EXPECT_FALSE(root.isActive());
    EXPECT_TRUE(a->isActive()); // killed: left alone
    EXPECT_FALSE(c->isActive());
    root.activateTree();
    EXPECT_TRUE(c->isActive());
}

class HierarchyDump : public testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("kestrun_dump_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_ / "data");
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }
    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

TEST_F(HierarchyDump, WritesTheNextFreeFileWithMasksAndInactiveNodes) {
    std::ofstream("data/Hierarchy0.txt") << "x";
    std::ofstream("data/Hierarchy1.txt") << "x";
    GameObject root;
    GameObject* hidden = root.addChild(new GameObject(false), EventTick | EventKeyDown);
    hidden->addChild(new GameObject, 0);
    root.addChild(new GameObject, EventAll);

    root.dumpHierarchy("shell", DumpEventMasks, 0);
    const std::string text = read("data/Hierarchy2.txt");
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> got;
    while (std::getline(lines, line))
        got.push_back(line);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], "GameObject Hierarchy Dump (shell)\r");
    EXPECT_EQ(got[1].rfind("class engine::GameObject, 0x", 0), 0u);
    EXPECT_NE(got[1].find(" Wants nothing\r"), std::string::npos);
    EXPECT_EQ(got[2].rfind("  (class engine::GameObject), 0x", 0), 0u);
    EXPECT_NE(got[2].find(", wants tick, wants keydown\r"), std::string::npos);
    EXPECT_EQ(got[3].rfind("    class engine::GameObject, 0x", 0), 0u);
    EXPECT_NE(got[4].find(" Wants all events\r"), std::string::npos);

    root.dumpHierarchy(nullptr, DumpSkipInactive, 0);
    const std::string skipped = read("data/Hierarchy3.txt");
    EXPECT_EQ(skipped.rfind("GameObject Hierarchy Dump\r\n", 0), 0u);
    EXPECT_EQ(skipped.find("("), std::string::npos);
    EXPECT_EQ(std::count(skipped.begin(), skipped.end(), '\n'), 3);
}

} // namespace
} // namespace engine
