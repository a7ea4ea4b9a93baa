// Movies made by the tool played through the player: timelines stepped frame by frame with
// their catch-up and key-frame snapshots, the interpreter's actions and their Flash 5
// results, variables watched from outside, buttons, and the bounds kept on damaged code.
#include "engine/ui/flash/swf_player.h"
#include "platform/os/trace.h"
#include "tools/flash_build/flash_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace {

struct Played {
    flashbuild::MovieSource source;
    flashbuild::BuiltMovie built;
    ui::SWFTagManager manager;
    ui::SWFMovie movie;
    ui::SWFPointerState pointer;
    ui::SWFBlockPlayer player;
    std::string error;

    explicit Played(const std::string& text, bool start = true) {
        manager.init(nullptr);
        const bool ok = flashbuild::parseMovieSource(text, source, error) &&
                        flashbuild::buildMovie(source, built, error) &&
                        movie.loadFromBytes(built.movie, manager, &error);
        EXPECT_TRUE(ok) << error;
        movie.createMaterialGeometry();
        player.init(&movie, &manager, &pointer);
        player.attachPlayer();
        if (start) player.start();
    }
    ui::SWFDLDepthNodeSprite& root() { return *player.root(); }
    // The root variable's text, or its number as text, "<none>" when it is not set.
    std::string var(const char* name) {
        const ui::SWFVariable* v = player.findVariable(name);
        if (!v) return "<none>";
        ui::SWFStackNode value;
        if (!v->toStackValue(value)) return "<type " + std::to_string(v->type) + ">";
        std::string out;
        ui::SWFActionModel::toText(value, out);
        return out;
    }
    std::vector<int> depths(const ui::SWFDisplayList& list) {
        std::vector<int> out;
        for (const ui::SWFDLDepthNode* n = list.first; n; n = n->next)
            out.push_back(n->depth);
        return out;
    }
    // Runs assembled action lines on the root at once.
    void run(const std::vector<std::string>& lines) {
        std::string code;
        ASSERT_TRUE(flashbuild::assembleActions(lines, code, error)) << error;
        codes.push_back(std::make_unique<std::string>(code));
        runBytes(*codes.back());
    }
    void runBytes(const std::string& code) {
        player.actionModel().queueBlock(&code, player.root());
        player.actionModel().runQueued();
    }
    std::vector<std::unique_ptr<std::string>> codes;
};

const char* const box =
    "shape box\n  fill 255 0 0 255\n  move 0 0\n  line 10 0\n  line 10 10\n  line 0 10\nend\n";

// Frame f appends its number to the root variable log.
std::string logAction(int f) {
    return "  actions\n    push \"log\" \"" + std::to_string(f) +
           "\" \"log\"\n    getVariable\n    stringAdd\n    setVariable\n  end\n";
}

// A root timeline of n frames; frame f places box at depth f + 1 and logs itself. A label
// may be given to one frame.
std::string placingTimeline(int n, int labelled = -1, const char* label = "") {
    std::ostringstream s;
    s << "movie 100 100 12\n" << box;
    for (int f = 0; f < n; ++f) {
        s << "frame";
        if (f == labelled) s << " \"" << label << "\"";
        s << "\n  place box " << f + 1 << "\n" << logAction(f);
    }
    return s.str();
}

// The log reads "log" then each frame run, because the first read of a missing variable
// gives its name.
TEST(FlashTimeline, StepsPlaceAndWrapRunningOnlyTheLandedFramesActions) {
    Played p(placingTimeline(10));
    EXPECT_EQ(p.var("log"), "log0");
    for (int i = 0; i < 9; ++i) {
        p.root().stepTree();
        p.player.actionModel().runQueued();
    }
    EXPECT_EQ(p.var("log"), "log0123456789");
    EXPECT_EQ(p.depths(*p.root().list), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    const ui::SWFDLDepthNode* first = p.root().list->findAtDepth(1);
    // The wrap keeps what frame 0 places again (the same node) and sweeps the rest.
    p.root().stepTree();
    p.player.actionModel().runQueued();
    EXPECT_EQ(p.root().currentFrame, 0);
    EXPECT_EQ(p.depths(*p.root().list), (std::vector<int>{1}));
    EXPECT_EQ(p.root().list->findAtDepth(1), first);
    EXPECT_EQ(p.var("log"), "log01234567890");
}

TEST(FlashTimeline, GoToCatchesUpWithoutActionsAndSnapshotsShortenTheReplay) {
    struct Case {
        const char* name;
        int labelled;
        bool restored; // the node of frame 0 is a copy from the snapshot
    };
    const Case cases[] = {
        {"no snapshot", -1, false}, {"snapshot at 5", 5, true}, {"upper-case label", 5, true}};
    for (const Case& c : cases) {
        Played p(placingTimeline(10, c.labelled, c.name[0] == 'u' ? "Start MJFR" : "mjfr"));
        p.root().stepTree();
        p.root().stepTree();
        p.player.actionModel().runQueued();
        ASSERT_EQ(p.root().currentFrame, 2) << c.name;
        const ui::SWFDLDepthNode* first = p.root().list->findAtDepth(1);
        p.run({"gotoFrame 7", "push \"after\" 1", "setVariable"});
        EXPECT_EQ(p.root().currentFrame, 7) << c.name;
        EXPECT_EQ(p.depths(*p.root().list), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8})) << c.name;
        // Only frame 7's actions ran, and the go-to stopped the block.
        EXPECT_EQ(p.var("log"), "log0127") << c.name;
        EXPECT_EQ(p.var("after"), "<none>") << c.name;
        EXPECT_EQ(p.root().list->findAtDepth(1) != first, c.restored) << c.name;
    }
}

// A placed sprite restored from its snapshot keeps what its parent gave it: its name, its
// place and its variables; only what its own timeline placed comes from the snapshot.
TEST(FlashTimeline, ASnapshotRestoreKeepsTheSpritesOwnPlacement) {
    std::ostringstream s;
    s << "movie 100 100 12\n" << box << "sprite anim\n";
    for (int f = 0; f < 6; ++f)
        s << "  frame" << (f == 2 ? " \"mjfr\"" : "") << "\n    place box " << f + 1 << "\n";
    s << "end\nframe\n  place anim 1 at 10 20 name \"anim\"\n  actions\n    stop\n  end\n";
    Played p(s.str());
    auto* anim = p.root().list->findSprite("anim");
    ASSERT_NE(anim, nullptr);
    p.run({"setTarget \".anim.\"", "stop", "push \"kept\" 7", "setVariable"});
    p.run({"setTarget \".anim.\"", "gotoFrame 5"});
    ASSERT_EQ(p.root().list->findSprite("anim"), anim);
    EXPECT_EQ(anim->currentFrame, 5);
    EXPECT_EQ(anim->placement.matrix->tx, 200);
    EXPECT_EQ(anim->placement.matrix->ty, 400);
    ASSERT_NE(anim->findVariable("kept"), nullptr);
    EXPECT_EQ(p.depths(*anim->list), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(FlashTimeline, GoingBackReplaysFromTheStartAndPlayResumesAfterTheShownFrame) {
    Played p(placingTimeline(10));
    p.run({"gotoFrame 7"});
    p.run({"gotoFrame 3"});
    EXPECT_EQ(p.depths(*p.root().list), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(p.var("log"), "log073");
    // GotoFrame to the shown frame neither stops the block nor plays.
    p.run({"stop", "gotoFrame 3", "push \"after\" 1", "setVariable"});
    EXPECT_EQ(p.var("after"), "1");
    EXPECT_EQ(p.root().playing, 0);
    p.root().stepTree();
    EXPECT_EQ(p.root().currentFrame, 3);
    p.run({"play"});
    p.root().stepTree();
    EXPECT_EQ(p.root().currentFrame, 4);
    // PrevFrame stops at 0; labels are found in any case, an unknown one is frame 0.
    p.run({"goToLabel \"nothing\""});
    EXPECT_EQ(p.root().currentFrame, 0);
    p.run({"prevFrame"});
    EXPECT_EQ(p.root().currentFrame, 0);
}

// Every frame change from a stopped timeline: NextFrame and PrevFrame always take the go-to
// step with play and stop the block, PrevFrame on the first frame as well; a go-to of the
// shown frame does neither.
TEST(FlashActions, FrameChangesTakeTheGoToStepAndStopTheBlock) {
    struct Case {
        int from;
        const char* action;
        int frame;
        bool stops;
    };
    const Case cases[] = {
        {0, "prevFrame", 0, true},    {3, "prevFrame", 2, true},       {0, "nextFrame", 1, true},
        {9, "nextFrame", 0, true},    {3, "gotoFrame 5", 5, true},     {3, "gotoFrame 3", 3, false},
        {0, "gotoFrame 0", 0, false}, {3, "goToLabel \"x\"", 0, true},
    };
    for (const Case& c : cases) {
        Played p(placingTimeline(10));
        if (c.from > 0) p.run({"gotoFrame " + std::to_string(c.from)});
        p.run({"stop", c.action, "push \"after\" 1", "setVariable"});
        EXPECT_EQ(p.root().currentFrame, c.frame) << c.from << " " << c.action;
        EXPECT_EQ(p.var("after"), c.stops ? "<none>" : "1") << c.from << " " << c.action;
        EXPECT_EQ(p.root().playing, c.stops ? 1 : 0) << c.from << " " << c.action;
    }
}

TEST(FlashPlayer, TheFrameClockStepsWholeFramesAndCapsTheCatchUp) {
    Played p(placingTimeline(100));
    EXPECT_TRUE(p.player.update(0.5f));
    EXPECT_EQ(p.root().currentFrame, 6);
    EXPECT_NEAR(p.player.clock, 0.0f, 1e-4f);
    p.player.clock = 0;
    p.player.update(0.05f);
    EXPECT_EQ(p.root().currentFrame, 6);
    EXPECT_NEAR(p.player.clock, 0.05f, 1e-6f);
    // A pause of a minute steps a few frames, not 720.
    p.player.update(60.0f);
    EXPECT_EQ(p.root().currentFrame, 6 + ui::SWFBlockPlayer::MaxCatchUpFrames);
    EXPECT_LT(p.player.clock, 1.0f / 12);
    for (const float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0f}) {
        p.player.update(bad);
        EXPECT_EQ(p.root().currentFrame, 6 + ui::SWFBlockPlayer::MaxCatchUpFrames) << bad;
    }
    // Blocks queued by a frame's actions run within that frame's step.
    Played q("movie 10 10 10\nframe\n  actions\n    push \"a\" 1\n    setVariable\n    nextFrame\n  end\n"
             "frame\n  actions\n    stop\n    push \"b\" 2\n    setVariable\n  end\n");
    EXPECT_EQ(q.var("a"), "1");
    EXPECT_EQ(q.var("b"), "2");
    EXPECT_EQ(q.root().currentFrame, 1);
    // Without a movie nothing plays.
    ui::SWFBlockPlayer empty;
    EXPECT_FALSE(empty.update(1.0f));
    EXPECT_FALSE(empty.restart());
}

TEST(FlashActions, EveryCodeGivesItsFlash5Result) {
    struct Case {
        std::vector<std::string> lines; // leave the value of r on the stack after push "r"
        std::string expected;
    };
    const Case cases[] = {
        {{"push \"x\" \"y\"", "stringAdd"}, "yx"},
        {{"push \"x\" \"y\"", "add2"}, "yx"},
        {{"push 2 3", "subtract"}, "-1"},
        {{"push 2 3", "add"}, "5"},
        {{"push 2 3", "multiply"}, "6"},
        {{"push 2 3", "less", "toInteger"}, "1"},
        {{"push 3 2", "less", "toInteger"}, "0"},
        {{"push 5 5", "equals", "toInteger"}, "1"},
        {{"push 1 0", "and", "toInteger"}, "0"},
        {{"push 0", "not", "toInteger"}, "1"},
        {{"push 1.7"}, "1"},
        {{"push -1.7"}, "-1"},
        {{"push \"-3\"", "toNumber"}, "-3"},
        {{"push \"3\"", "toNumber"}, "3"},
        {{"push \"2.5e1xyz\"", "toNumber"}, "25"},
        {{"push \"abc\"", "toNumber"}, "0"},
        {{"push 7 \"2\"", "add2"}, "9"},
        {{"push undefined 4", "add2"}, "4"},
        {{"push 4 undefined", "add2"}, "4"},
        {{"push \"b\" \"a\"", "less2", "toInteger"}, "1"},
        {{"push 3 2", "less2", "toInteger"}, "0"},
        {{"push \"A\" \"a\"", "equals2", "toInteger"}, "0"},
        {{"push \"a\" \"a\"", "equals2", "toInteger"}, "1"},
        {{"push \"nothing\"", "getVariable"}, "nothing"},
        {{"constantPool \"first\" \"second\"", "push c1"}, "second"},
        {{"push 5 5", "equals", "if yes", "push \"no\"", "jump end", "yes:", "push \"yes\"", "end:"}, "yes"},
        {{"push 2", "if yes", "push \"no\"", "jump end", "yes:", "push \"yes\"", "end:"}, "no"},
        {{"push 1", "if yes", "push \"no\"", "jump end", "yes:", "push \"yes\"", "end:"}, "yes"},
        {{"push \"_root\" 0", "getProperty"}, "0"},
    };
    for (const Case& c : cases) {
        Played p("movie 10 10 10\nframe\n");
        std::vector<std::string> lines{"push \"r\""};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        lines.push_back("setVariable");
        p.run(lines);
        EXPECT_EQ(p.var("r"), c.expected) << c.lines.front() << " ... " << c.lines.back();
    }
}

TEST(FlashActions, VariablesKeepTheirStoredForms) {
    Played p("movie 10 10 10\nframe\n");
    // Integers keep 16 bits, doubles single precision, bools only their type.
    p.run({"push \"i\" 70000", "setVariable", "push \"j\" \"i\"", "getVariable", "setVariable"});
    EXPECT_EQ(p.var("j"), "4464");
    p.run({"push \"d\" 1 3", "add", "push 10", "multiply", "setVariable"});
    EXPECT_EQ(p.player.findVariable("d")->type, ui::SWFStackNode::Double);
    EXPECT_FLOAT_EQ(p.player.findVariable("d")->number, 40.0f);
    p.run({"push \"b\" 1 1", "equals", "setVariable", "push \"r\" \"b\"", "getVariable", "setVariable"});
    EXPECT_EQ(p.player.findVariable("b")->type, ui::SWFStackNode::Bool);
    EXPECT_EQ(p.var("r"), "b");
    // Names are found in any case; members are set and read through paths.
    p.run({"push \"_root\" \"m\" 5", "setMember", "push \"r\" \"_root\" \"M\"", "getMember", "setVariable"});
    EXPECT_EQ(p.var("r"), "5");
    p.run({"push \"r\" \"_root\" \"missing\"", "getMember", "setVariable"});
    EXPECT_EQ(p.player.findVariable("r")->type, -1);
    // A page's write copies the value, and a text only from a record that holds one.
    ui::SWFVariable page;
    page.type = ui::SWFStackNode::Int;
    page.integer = 3;
    ui::SWFVariable* r = p.player.findVariable("j");
    r->copyFrom(page);
    EXPECT_EQ(p.var("j"), "3");
    page.type = ui::SWFStackNode::String;
    page.text = "Mode";
    r->copyFrom(page);
    EXPECT_EQ(p.var("j"), "Mode");
    page.type = ui::SWFStackNode::Int;
    r->copyFrom(page);
    EXPECT_EQ(r->text, "");
    EXPECT_EQ(p.var("j"), "3");
}

const std::string menuMovie = std::string("movie 200 200 10\n") + box +
                              "sprite item\n  frame\n    place box 1\nend\n"
                              "sprite menu\n  frame\n    place box 1\n    place item 2 name \"item\"\nend\n"
                              "frame\n  place menu 1 at 10 20 name \"menu\"\n";

TEST(FlashActions, TargetPathsPropertiesClonesAndDrags) {
    Played p(menuMovie);
    auto* menu = p.root().list->findSprite("menu");
    ASSERT_NE(menu, nullptr);
    auto* item = menu->list->findSprite("item");
    ASSERT_NE(item, nullptr);
    struct PathCase {
        const char* path;
        ui::SWFDLDepthNodeSprite* from;
        ui::SWFDLDepthNodeSprite* expected;
    };
    const PathCase paths[] = {
        {"_root", item, &p.root()},
        {"_root.menu", item, &p.root()},
        {".menu.", &p.root(), menu},
        {"_root.menu.", item, menu},
        {"_root.menu.item", item, menu},
        {"_root.menu.item.", item, item},
        {"_parent", item, menu},
        {"_r", item, &p.root()},
        {"_p", item, menu},
        {"_", item, item},
        {"", item, item},
        {"menu", item, item},
        {"_root.nothing.", item, nullptr},
        {".Menu.", &p.root(), nullptr},
        {"_parent", &p.root(), nullptr},
        {"..", &p.root(), nullptr},
    };
    for (const PathCase& c : paths)
        EXPECT_EQ(c.from->resolvePath(c.path), c.expected) << c.path;
    // SetTarget changes the current target for the actions after it.
    p.run({"setTarget \"_root.menu.item\"", "push \"here\" 1", "setVariable", "setTarget \"\"",
           "push \"back\" 2", "setVariable"});
    EXPECT_NE(menu->findVariable("here"), nullptr);
    EXPECT_EQ(p.var("back"), "2");
    // Properties: _x in pixels stored as twips, clamped; NaN is 0.
    struct PropCase {
        double set, stored;
    };
    for (const PropCase c : {PropCase{12.5, 250}, PropCase{-3, -60}, PropCase{1e9, 32767},
                             PropCase{-1e9, -32768}, PropCase{std::nan(""), 0}, PropCase{INFINITY, 32767}}) {
        menu->setProperty(c.set, ui::SWFPropX);
        EXPECT_EQ(menu->placement.matrix->tx, c.stored) << c.set;
        EXPECT_EQ(menu->getProperty(ui::SWFPropX), c.stored / 20) << c.set;
    }
    // Number literals enter the stack as integers: 7.5 sets 7.
    p.run({"push \".menu.\" 1 7.5", "setProperty", "push \"r\" \".menu.\" 1", "getProperty", "setVariable"});
    EXPECT_EQ(p.var("r"), "7");
    // The shape tag's own matrix is not touched by a property of a node placed with it.
    EXPECT_EQ(p.source.frames[0].commands[0].transform.x, 10);
    p.run({"push \".menu.\" 7 0", "setProperty"});
    EXPECT_EQ(menu->list->visible, 0);
    p.player.setPointerPosition(33, 44);
    EXPECT_EQ(menu->getProperty(ui::SWFPropXMouse), 33);
    EXPECT_EQ(menu->getProperty(ui::SWFPropYMouse), 44);
    // A clone takes the next step to its frame 0; onto a taken depth it is not shown.
    p.run({"push \".menu.\" \"copy\" 5", "cloneSprite"});
    auto* copy = p.root().list->findSprite("copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->depth, 5);
    EXPECT_EQ(copy->currentFrame, -1);
    p.root().list->stepChildren();
    EXPECT_EQ(copy->currentFrame, 0);
    EXPECT_NE(copy->list->findSprite("item"), nullptr);
    p.run({"push \".menu.\" \"second\" 5", "cloneSprite", "push \".nothing.\" \"third\" 6", "cloneSprite"});
    EXPECT_EQ(p.root().list->findAtDepth(5), copy);
    EXPECT_EQ(p.root().list->size(), 2u);
    // Drags are recorded and ended; an unknown target pops nothing more.
    p.run({"push 0 1 \".menu.\"", "startDrag"});
    ASSERT_NE(menu->drag, nullptr);
    EXPECT_EQ(menu->drag->lockCentre, 1);
    p.run({"setTarget \"_root.menu.\"", "endDrag"});
    EXPECT_EQ(menu->drag, nullptr);
    p.run({"push \"r\" \"kept\" \".nothing.\"", "startDrag", "setVariable"});
    EXPECT_EQ(p.var("r"), "kept");
}

struct Reports : ui::SWFBlockPlayerVariableListener {
    std::vector<std::string> heard;
    void onVariableChanged(const char* name, const ui::SWFVariable& v) override {
        heard.push_back(std::string(name) + "=" + v.text);
    }
};

TEST(FlashPlayer, WatchedVariablesAreReportedPerChangeOrPerSet) {
    for (const int changeOnly : {1, 0}) {
        Played p("movie 10 10 10\nframe\n");
        Reports reports;
        p.player.listener = &reports;
        p.player.variableChangeOnly = changeOnly;
        EXPECT_FALSE(p.player.watchVariable("Mode"));
        p.run({"push \"Mode\" \"a\"", "setVariable"});
        ASSERT_TRUE(p.player.watchVariable("mode"));
        p.run({"push \"Mode\" \"b\"", "setVariable", "push \"MODE\" \"B\"", "setVariable",
               "push \"Other\" \"c\"", "setVariable"});
        const std::vector<std::string> once{"Mode=b"}, twice{"Mode=b", "MODE=b"};
        EXPECT_EQ(reports.heard, changeOnly ? once : twice) << changeOnly;
    }
}

// A page that restarts the movie when it hears a variable: the block that set it belongs
// to a sprite the restart removes, and stops there.
struct Restarter : ui::SWFBlockPlayerVariableListener {
    ui::SWFBlockPlayer* player = nullptr;
    int heard = 0;
    void onVariableChanged(const char*, const ui::SWFVariable& v) override {
        ++heard;
        if (v.text == "go") player->restart();
    }
};

TEST(FlashPlayer, AListenerMayRestartTheMovieFromInsideABlock) {
    Played p(std::string("movie 10 10 12\n") +
             "sprite item\n  frame\n    actions\n      push \"_root.Mode\" \"go\"\n      setVariable\n"
             "      push \"_root.after\" 1\n      setVariable\n    end\nend\n"
             "frame\n  actions\n    push \"Mode\" \"idle\"\n    setVariable\n  end\n"
             "frame\n  place item 1 name \"item\"\n  actions\n    stop\n  end\n");
    Restarter restarter;
    restarter.player = &p.player;
    p.player.listener = &restarter;
    ASSERT_TRUE(p.player.watchVariable("Mode"));
    p.player.update(1.0f / 12);
    EXPECT_EQ(restarter.heard, 2); // "go", then "idle" from frame 0 again
    EXPECT_EQ(p.root().currentFrame, 0);
    EXPECT_EQ(p.root().list->size(), 0u);
    EXPECT_EQ(p.var("after"), "<none>");
    EXPECT_EQ(p.var("Mode"), "idle");
}

const std::string buttonMovie = std::string("movie 200 200 10\n") + box +
                                "button ok\n  show box 1 up,over,down,hit at 50 50 scale 2 2\n"
                                "  on 1\n    push \"entered\" 1\n    setVariable\n  end\n"
                                "  on 2\n    push \"left\" 1\n    setVariable\n  end\n"
                                "  on 4\n    push \"pressed\" 1\n    setVariable\n  end\n"
                                "  on 16896\n    push \"key\" 1\n    setVariable\n  end\nend\n"
                                "frame\n  place ok 1\n";

TEST(FlashButtons, PointerAndKeyConditionsQueueTheirActionsOnce) {
    Played p(buttonMovie);
    const auto frame = [&](int x, int y, std::uint32_t button, std::uint32_t keys) {
        p.player.setPointerPosition(x, y);
        p.pointer.pointerButtonState = button;
        p.pointer.keyBits = keys;
        p.player.draw();
        p.player.actionModel().runQueued();
        p.pointer = {};
    };
    frame(10, 10, 0, 0);
    EXPECT_EQ(p.var("entered"), "<none>");
    // The hit area is the box's size scaled around the translation, not its own offset:
    // (40, 40) to (60, 60).
    frame(55, 55, ui::SWFPointerState::ButtonOver, 0);
    EXPECT_EQ(p.var("entered"), "1");
    p.run({"push \"entered\" 0", "setVariable"});
    frame(56, 55, ui::SWFPointerState::ButtonOver, 0);
    EXPECT_EQ(p.var("entered"), "0");
    frame(56, 55, ui::SWFPointerState::ButtonDown, 0);
    EXPECT_EQ(p.var("pressed"), "1");
    frame(150, 150, 0, 0);
    EXPECT_EQ(p.var("left"), "<none>"); // down to up gives no condition
    // A key event reaches the record of its key code (33 in bits 9 to 15).
    frame(150, 150, 0, 33u << 9);
    EXPECT_EQ(p.var("key"), "1");
    // The button shows its state's characters in its own list.
    auto* node = static_cast<ui::SWFDLDepthNodeButton*>(p.root().list->findAtDepth(1));
    ASSERT_NE(node->buttonList, nullptr);
    EXPECT_EQ(node->buttonList->size(), 1u);
}

TEST(FlashBadCode, DamagedBlocksEndInsideTheirBytes) {
    Played p("movie 10 10 10\nframe\n");
    const std::string set = std::string("\x96\x04\x00\x00r\x00\x07", 7); // push "r" then a cut type 7
    const std::string cases[] = {
        std::string("\x96\xff\x7f\x00", 4), // payload past the end
        std::string("\x96\x03\x00\x00"
                    "abc",
                    7), // string without its end, no zero code
        std::string("\x88\x05\x00\x03\x00"
                    "ab\x00",
                    8),                                 // pool strings past the payload
        std::string("\x99\x02", 2),                     // payload length cut
        std::string("\x99\x02\x00\x00\x7f\x00", 6),     // jump far past the end
        std::string("\x99\x02\x00\x00\x80\x00", 6),     // jump far before the start
        std::string("\x17\x17\x0a\x1d\x00", 5),         // pops of an empty stack
        std::string("\x96\x02\x00\x08\x09\x1d\x00", 7), // constant past a missing pool
        std::string("\x9f\x01\x00\x01\x00", 5),         // gotoFrame2 to frame -1
        set + std::string("\x00", 1),
    };
    for (const std::string& c : cases)
        p.runBytes(c);
    EXPECT_EQ(p.player.actionModel().queued(), 0u);
    EXPECT_EQ(p.root().currentFrame, 0);
    // Pushes of a number read as doubles, high word first.
    std::string push = std::string("\x96\x0c\x00\x00r\x00\x06", 7);
    const double d = 2.9;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, 8);
    const std::uint32_t words[2] = {static_cast<std::uint32_t>(bits >> 32), static_cast<std::uint32_t>(bits)};
    push.append(reinterpret_cast<const char*>(words), 8);
    push += std::string("\x1d\x00", 2);
    p.runBytes(push);
    EXPECT_EQ(p.var("r"), "2");
}

TEST(FlashBadCode, AnEndlessBlockIsCutWithATraceAndPlayGoesOn) {
    Played p(placingTimeline(3));
    std::vector<std::string> messages;
    const auto old = platform::setTraceSink(
        [&](platform::TraceLevel, std::string_view, std::string_view text) { messages.emplace_back(text); });
    p.run({"top:", "jump top"});
    // A frame that sends itself on without end is cut too.
    Played q(
        "movie 10 10 10\nframe\n  actions\n    nextFrame\n  end\nframe\n  actions\n    prevFrame\n  end\n");
    platform::setTraceSink(old);
    EXPECT_EQ(p.player.actionModel().cutBlocks(), 1);
    EXPECT_EQ(q.player.actionModel().cutBlocks(), 0);
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages[0].find("cut after"), std::string::npos);
    p.player.update(1.0f / 12);
    EXPECT_EQ(p.root().currentFrame, 1);
    EXPECT_EQ(p.var("log"), "log01");
    q.player.update(1.0f);
    EXPECT_LE(q.player.actionModel().queued(), 1u);
}

// A morph shape is placed like any character but draws nothing, and an empty tag changes
// no one's place; a text in an embedded font queues one strip for each glyph with an outline.
TEST(FlashDisplayList, MorphsDrawNothingAndEmbeddedTextsDrawTheirGlyphs) {
    const std::string definitions = std::string("font inline \"") + KESTRUN_TTF +
                                    "\" \"ab \" embedded\nempty\ntext t inline 12 9 9 9 255 0 20 \"ab ba\"\n"
                                    "morph m\n  fill 1 2 3 255\n  move 0 0\n  line 9 0\n  line 9 9\nto\n"
                                    "  fill 1 2 3 255\n  move 0 0\n  line 19 0\n  line 19 19\nend\n";
    struct Case {
        const char* places;
        std::size_t ranges;
    };
    const Case cases[] = {{"  place m 1\n", 0}, {"  place t 1\n", 4}, {"  place t 1\n  place m 2\n", 4}};
    for (const Case& c : cases) {
        Played p(definitions + "frame\n" + c.places);
        EXPECT_EQ(p.movie.tags.at(1)->kind, ui::SWFKindTag);
        p.movie.linkTags(nullptr, nullptr);
        p.player.draw();
        std::size_t ranges = 0;
        for (int i = 0; i < p.movie.materials.slotCount(); ++i)
            ranges += p.movie.materials.getAt(i)->entry->ranges().size();
        EXPECT_EQ(ranges, c.ranges) << c.places;
    }
}

// A box inside `levels` sprites, each placing the one before; the root places the last.
std::string nestedMovie(int levels) {
    std::ostringstream s;
    s << "movie 100 100 12\n" << box;
    for (int i = 1; i <= levels; ++i)
        s << "sprite s" << i << "\n  frame\n    place "
          << (i == 1 ? std::string("box") : "s" + std::to_string(i - 1)) << " 1\nend\n";
    s << "frame\n  place s" << levels << " 1\n";
    return s.str();
}

std::size_t queuedRanges(ui::SWFMovie& movie) {
    std::size_t ranges = 0;
    for (int i = 0; i < movie.materials.slotCount(); ++i)
        ranges += movie.materials.getAt(i)->entry->ranges().size();
    return ranges;
}

// Movies nest as deep as the player walks and no deeper: the reader refuses one level more,
// and twenty thousand levels, without recursion.
TEST(FlashDisplayList, TheReaderRefusesMoviesNestedDeeperThanThePlayerWalks) {
    struct Case {
        int levels;
        bool loads;
    };
    for (const Case c :
         {Case{ui::SWFMaxNesting, true}, Case{ui::SWFMaxNesting + 1, false}, Case{20000, false}}) {
        flashbuild::MovieSource source;
        flashbuild::BuiltMovie built;
        std::string error;
        ASSERT_TRUE(flashbuild::parseMovieSource(nestedMovie(c.levels), source, error) &&
                    flashbuild::buildMovie(source, built, error))
            << error;
        ui::SWFTagManager manager;
        manager.init(nullptr);
        ui::SWFMovie movie;
        EXPECT_EQ(movie.loadFromBytes(built.movie, manager, &error), c.loads) << c.levels;
        if (!c.loads) {
            EXPECT_NE(error.find("nest deeper"), std::string::npos) << error;
        }
    }
    Played p(nestedMovie(ui::SWFMaxNesting));
    p.player.draw();
    EXPECT_EQ(queuedRanges(p.movie), 1u);
}

// A frame's ranges that no render queue drew are not kept into the next: the queues hold one
// frame's worth however many frames go by undrawn.
TEST(FlashDisplayList, UndrawnFramesDoNotPileUp) {
    Played p(nestedMovie(3));
    p.player.draw();
    const std::size_t one = queuedRanges(p.movie);
    ASSERT_GT(one, 0u);
    for (int i = 0; i < 50; ++i)
        p.player.draw();
    EXPECT_EQ(queuedRanges(p.movie), one);
}

// Display lists made deeper than any movie the reader takes (twenty thousand sprites) are
// walked only down to the player's depth: drawing and its hit test, the frame steps and the
// snapshot copies neither recurse further nor reach what lies below.
TEST(FlashDisplayList, EveryWalkStopsAtThePlayersDepth) {
    Played p(std::string("movie 200 200 10\n") + box + "sprite s1\n  frame\n    place box 1\nend\n" +
             "button ok\n  show box 1 up,over,down,hit at 50 50 scale 2 2\nend\nframe\n  place s1 1\n");
    ui::SWFTag* sprite = p.movie.tags.at(1);
    ui::SWFTag* button = p.movie.tags.at(2);
    ASSERT_EQ(sprite->kind, ui::SWFKindDefineSprite);
    ASSERT_EQ(button->kind, ui::SWFKindDefineButton);
    struct Case {
        int levels;
        std::size_t ranges;
        bool over;
    };
    // The root's list is level 0 and draws its sprite's box; the chain's last list lies
    // `levels` below it with a box, and the button's own list one level further.
    const Case cases[] = {{ui::SWFMaxNesting - 1, 3, true},
                          {ui::SWFMaxNesting, 2, false},
                          {ui::SWFMaxNesting + 1, 1, false},
                          {20000, 1, false}};
    for (const Case& c : cases) {
        std::vector<ui::SWFDLDepthNodeSprite*> nodes;
        ui::SWFDisplayList* list = p.root().list.get();
        std::uint16_t depth = 9;
        for (int i = 0; i < c.levels; ++i) {
            auto* n = new ui::SWFDLDepthNodeSprite();
            n->character = sprite;
            n->playing = 0;
            n->bindList(list->context, static_cast<ui::SWFDLDepthNodeSprite*>(list->owner));
            ASSERT_TRUE(list->insertAtDepth(n, depth));
            nodes.push_back(n);
            list = n->list.get();
            depth = 1;
        }
        auto* shape = new ui::SWFDLDepthNode();
        shape->character = p.movie.tags.at(0);
        ASSERT_TRUE(list->insertAtDepth(shape, 1));
        auto* b = new ui::SWFDLDepthNodeButton();
        b->character = button;
        ASSERT_TRUE(list->insertAtDepth(b, 2));

        p.player.setPointerPosition(55, 55);
        p.pointer.pointerButtonState = ui::SWFPointerState::ButtonOver;
        p.player.draw();
        EXPECT_EQ(queuedRanges(p.movie), c.ranges) << c.levels;
        EXPECT_EQ(b->state, c.over ? ui::SWFTagDefineButton2::StateOver : ui::SWFTagDefineButton2::StateUp)
            << c.levels;
        // The root stays on its frame, which would take the chain off; its children step.
        p.root().playing = 0;
        p.root().stepTree();
        ui::SWFDisplayList copy(nullptr, nullptr);
        copy.restoreFrom(*p.root().list, nullptr);
        std::size_t copied = 0;
        for (ui::SWFDisplayList* l = &copy; l;) {
            ui::SWFDLDepthNode* n = l->findAtDepth(l == &copy ? 9 : 1);
            ++copied;
            l = n && n->kind() == ui::SWFKindDefineSprite
                    ? static_cast<ui::SWFDLDepthNodeSprite*>(n)->list.get()
                    : nullptr;
        }
        EXPECT_LE(copied, static_cast<std::size_t>(ui::SWFMaxNesting) + 2) << c.levels;
        // Taken apart from the bottom up: freeing the deep chain whole would recurse.
        for (std::size_t i = nodes.size(); i-- > 1;)
            nodes[i - 1]->list->removeAtDepth(1);
        p.root().list->removeAtDepth(9);
    }
}

TEST(FlashDisplayList, DepthOrderInsertionAndRemoval) {
    ui::SWFDisplayList list(nullptr, nullptr);
    for (const int d : {5, 1, 9, 3, 7})
        EXPECT_TRUE(list.insertAtDepth(new ui::SWFDLDepthNode(), d));
    auto* taken = new ui::SWFDLDepthNode();
    EXPECT_FALSE(list.insertAtDepth(taken, 3));
    delete taken;
    std::vector<int> order;
    for (auto* n = list.first; n; n = n->next)
        order.push_back(n->depth);
    EXPECT_EQ(order, (std::vector<int>{1, 3, 5, 7, 9}));
    EXPECT_FALSE(list.removeAtDepth(4));
    EXPECT_TRUE(list.removeAtDepth(1));
    EXPECT_TRUE(list.removeAtDepth(9));
    EXPECT_EQ(list.first->depth, 3);
    EXPECT_EQ(list.last->depth, 7);
    list.findAtDepth(5)->keep = 0;
    list.sweep();
    EXPECT_EQ(list.size(), 2u);
    list.clear();
    EXPECT_TRUE(list.removeAtDepth(3)); // an empty list
}

} // namespace
