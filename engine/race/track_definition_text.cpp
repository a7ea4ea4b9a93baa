#include "engine/race/track_definition_text.h"

#include "engine/core/data/source_text.h"
#include "engine/race/track_gate_class.h"
#include "engine/race/track_type.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

namespace engine {

namespace {

struct FlagName {
    const char* name;
    std::uint32_t bits;
};

constexpr FlagName TrackFlagNames[] = {
    {"prefer-ahead", 0x2},
    {"rolling-start", 0x4},
    {"no-first-lap-time", 0x8},
};
constexpr FlagName SegmentFlagNames[] = {
    {"by-speed", 0x8},
    {"random", 0x20},
    {"closed", 0x100},
    {"no-roaming", 0x400},
};
constexpr FlagName NodeFlagNames[] = {
    {"no-reset", 0x1}, {"no-alod", 0x4},  {"pullback", 0x8},  {"no-offset", 0x10},
    {"jump", 0x20},    {"preload", 0x40}, {"elevated", 0x80}, {"clutch", 0x100},
};
constexpr FlagName VehicleNames[] = {
    {"all", 0xFFFFFFFFu}, {"buggy", 0x110},  {"moto", 0x1},   {"atv", 0x2},   {"plane", 0x4},
    {"heli", 0x8},        {"monster", 0x20}, {"truck", 0x40}, {"golf", 0x80},
};

template <std::size_t N>
bool parseFlags(std::string_view word, const FlagName (&names)[N], std::uint32_t& out) {
    out = 0;
    if (word == "none") return true;
    std::size_t at = 0;
    while (at <= word.size()) {
        std::size_t end = word.find(',', at);
        if (end == std::string_view::npos) end = word.size();
        const std::string part(word.substr(at, end - at));
        if (part.empty()) return false;
        bool known = false;
        for (const FlagName& n : names) {
            if (part == n.name) {
                out |= n.bits;
                known = true;
            }
        }
        if (!known) {
            char* stop = nullptr;
            const unsigned long long v = std::strtoull(part.c_str(), &stop, 0);
            if (part[0] == '-' || *stop != '\0' || v > 0xFFFFFFFFull) return false;
            out |= static_cast<std::uint32_t>(v);
        }
        at = end + 1;
    }
    return true;
}

template <std::size_t N> std::string printFlags(std::uint32_t bits, const FlagName (&names)[N]) {
    if (bits == 0) return "none";
    std::string out;
    for (const FlagName& n : names) {
        if ((bits & n.bits) == n.bits) {
            out += (out.empty() ? "" : ",") + std::string(n.name);
            bits &= ~n.bits;
        }
    }
    if (bits != 0) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%x", bits);
        out += (out.empty() ? "" : ",") + std::string(hex);
    }
    return out;
}

// The shortest text that reads back as the same float.
std::string number(float v) {
    if (v == 0.0f) return "0"; // and -0
    char text[32];
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(v));
        if (std::strtof(text, nullptr) == v) break;
    }
    return text;
}

std::string numbers(std::initializer_list<float> values) {
    std::string out;
    for (float v : values) {
        out += ' ';
        out += number(v);
    }
    return out;
}

bool sameBits(const Vec3& a, const Vec3& b) {
    return std::memcmp(&a, &b, sizeof(float) * 3) == 0;
}

// The unit horizontal direction of a chain at node index, (0, 0, 1) when it has none.
Vec3 horizontalDirection(const std::vector<TrackDefinitionNode>& nodes, std::size_t index) {
    const Vec3& before = nodes[index > 0 ? index - 1 : index].centre;
    const Vec3& after = nodes[index + 1 < nodes.size() ? index + 1 : index].centre;
    const float dx = after.x - before.x;
    const float dz = after.z - before.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (!(length > 0.0f)) return Vec3{0, 0, 1, 0};
    return Vec3{dx / length, 0, dz / length, 0};
}

struct GateLine {
    std::optional<TrackDefinitionGate> gate;
    // The "on" form, placed once every segment is read.
    bool onPath = false;
    std::uint32_t segment = 0;
    std::uint32_t node = 0;
    float fraction = 0.0f;
    float width = 0.0f;
    SourceLine line;
};

class Parser {
public:
    Parser(TrackDefinitionSource& out, std::string* error) : out_(out), error_(error) {}

    bool run(std::string_view text) {
        out_ = TrackDefinitionSource{};
        for (const SourceLine& line : sourceLines(text)) {
            line_ = line;
            if (!sourceWords(line, words_, error_) || !statement()) return false;
        }
        if (!finishSegment()) return false;
        for (GateLine* g : {&start_, &finish_, &third_}) {
            if (!placeOnPath(*g)) return false;
        }
        out_.startGate = start_.gate;
        out_.finishGate = finish_.gate;
        out_.thirdGate = third_.gate;
        return true;
    }

private:
    bool fail(const std::string& what) { return sourceError(line_, what, error_); }

    bool floats(std::size_t first, std::size_t count, float* out) {
        if (words_.size() < first + count)
            return fail("\"" + words_[0] + "\" needs " + std::to_string(count) + " numbers");
        for (std::size_t i = 0; i < count; ++i) {
            if (!sourceFloat(words_[first + i], out[i]))
                return fail("\"" + words_[first + i] + "\" is not a number");
        }
        return true;
    }
    bool exactly(std::size_t count) {
        if (words_.size() == count) return true;
        return fail("\"" + words_[0] + "\" takes " + std::to_string(count - 1) + " values");
    }
    bool unsignedWord(const std::string& word, std::uint32_t& out) {
        std::int64_t v = 0;
        if (!sourceInteger(word, 0, 0xFFFFFFFFll, v)) return fail("\"" + word + "\" is not a whole number");
        out = static_cast<std::uint32_t>(v);
        return true;
    }
    template <std::size_t N>
    bool flagWord(const std::string& word, const FlagName (&names)[N], std::uint32_t& out) {
        return parseFlags(word, names, out) || fail("\"" + word + "\" names no known flags");
    }
    bool needSegment() { return segment_ || fail("\"" + words_[0] + "\" comes before any segment"); }

    bool statement() {
        const std::string& k = words_[0];
        if (k == "segments") return exactly(2) && unsignedWord(words_[1], out_.segmentCount);
        if (k == "offset") {
            float v[2];
            if (!exactly(3) || !floats(1, 2, v)) return false;
            out_.offsetX = v[0];
            out_.offsetZ = v[1];
            return true;
        }
        if (k == "scale") return exactly(2) && floats(1, 1, &out_.scale);
        if (k == "track-flags") return exactly(2) && flagWord(words_[1], TrackFlagNames, out_.flags);
        if (k == "ai") {
            float v[4];
            if (!exactly(5) || !floats(1, 4, v)) return false;
            out_.aiValueA = v[0];
            out_.aiValueB = v[1];
            out_.aiValueC = v[2];
            out_.aiValueD = v[3];
            return true;
        }
        if (k == "ai-drift-limit") return exactly(2) && floats(1, 1, &out_.aiLateralDriftLimit);
        if (k == "ai-funnel-speed") return exactly(2) && floats(1, 1, &out_.aiFunnelConvergenceSpeed);
        if (k == "segment") {
            std::uint32_t index = 0;
            if (!exactly(2) || !unsignedWord(words_[1], index) || !finishSegment()) return false;
            for (const TrackDefinitionSegment& s : out_.segments) {
                if (s.index == index) return fail("segment " + words_[1] + " is given twice");
            }
            out_.segments.push_back({});
            out_.segments.back().index = index;
            segment_ = true;
            return true;
        }
        if (k == "flags")
            return exactly(2) && needSegment() && flagWord(words_[1], SegmentFlagNames, current().flags);
        if (k == "vehicles")
            return exactly(2) && needSegment() && flagWord(words_[1], VehicleNames, current().vehicleMask);
        if (k == "branch-speed") return exactly(2) && needSegment() && floats(1, 1, &current().branchSpeed);
        if (k == "node") return needSegment() && node();
        if (k == "next") {
            if (!needSegment()) return false;
            if (!current().connections.empty()) return fail("the segment's \"next\" is given twice");
            for (std::size_t i = 1; i < words_.size(); ++i) {
                std::uint32_t index = 0;
                if (!unsignedWord(words_[i], index)) return false;
                current().connections.push_back(index);
            }
            return true;
        }
        if (k == "start") return gate(start_);
        if (k == "finish") return gate(finish_);
        if (k == "third") return gate(third_);
        return fail("unknown statement \"" + k + "\"");
    }

    TrackDefinitionSegment& current() { return out_.segments.back(); }

    bool node() {
        float c[3];
        if (!floats(1, 3, c)) return false;
        TrackDefinitionNode n;
        n.centre = Vec3{c[0], c[1], c[2], 1.0f};
        n.edgeA = n.edgeB = n.centre;
        float width = 0.0f;
        bool haveEdges = false, haveWidth = false;
        std::map<std::string, bool> seen;
        for (std::size_t i = 4; i < words_.size();) {
            const std::string& key = words_[i];
            if (!seen.emplace(key, true).second) return fail("\"" + key + "\" is given twice");
            if (key == "edges") {
                float e[6];
                if (!floats(i + 1, 6, e)) return false;
                n.edgeA = Vec3{e[0], e[1], e[2], 1.0f};
                n.edgeB = Vec3{e[3], e[4], e[5], 1.0f};
                haveEdges = true;
                i += 7;
                continue;
            }
            if (i + 1 >= words_.size()) return fail("\"" + key + "\" has no value");
            const std::string& value = words_[i + 1];
            if (key == "width") {
                if (!floats(i + 1, 1, &width)) return false;
                haveWidth = true;
            } else if (key == "flags") {
                if (!flagWord(value, NodeFlagNames, n.flags)) return false;
            } else if (key == "speed") {
                if (!floats(i + 1, 1, &n.speed)) return false;
            } else if (key == "air-time") {
                if (!unsignedWord(value, n.valueE)) return false;
            } else if (key == "fly-height") {
                if (!unsignedWord(value, n.valueF)) return false;
            } else if (key == "value-g") {
                if (!unsignedWord(value, n.valueG)) return false;
            } else {
                return fail("unknown node value \"" + key + "\"");
            }
            i += 2;
        }
        if (haveEdges && haveWidth) return fail("a node takes a width or its edges, not both");
        current().nodes.push_back(n);
        widths_.push_back(haveWidth ? width : -1.0f);
        return true;
    }

    // Widths become edges once the segment's nodes are all known.
    bool finishSegment() {
        if (segment_) {
            auto& nodes = current().nodes;
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                if (widths_[i] >= 0.0f) trackNodeEdgesForWidth(nodes, i, widths_[i]);
            }
        }
        widths_.clear();
        return true;
    }

    bool gate(GateLine& g) {
        if (g.gate || g.onPath) return fail("the " + words_[0] + " gate is given twice");
        g.line = line_;
        if (words_.size() == 7 && words_[1] == "on" && words_[5] == "width") {
            if (!unsignedWord(words_[2], g.segment) || !unsignedWord(words_[3], g.node) ||
                !floats(4, 1, &g.fraction) || !floats(6, 1, &g.width))
                return false;
            g.onPath = true;
            return true;
        }
        if (words_.size() != 14 || words_[4] != "facing" || words_[8] != "across" || words_[12] != "width")
            return fail("a gate is \"<x> <y> <z> facing <x> <y> <z> across <x> <y> <z> width <w>\" or \"on "
                        "<segment> <node> <fraction> width <w>\"");
        float v[10];
        if (!floats(1, 3, v) || !floats(5, 3, v + 3) || !floats(9, 3, v + 6)) return false;
        if (!floats(13, 1, v + 9)) return false;
        TrackDefinitionGate out;
        out.centre = Vec3{v[0], v[1], v[2], 1.0f};
        out.direction = Vec3{v[3], v[4], v[5], 0.0f};
        out.axis = Vec3{v[6], v[7], v[8], 0.0f};
        out.width = v[9];
        g.gate = out;
        return true;
    }

    bool placeOnPath(GateLine& g) {
        if (!g.onPath) return true;
        line_ = g.line;
        const TrackDefinitionSegment* s = nullptr;
        for (const TrackDefinitionSegment& c : out_.segments) {
            if (c.index == g.segment) s = &c;
        }
        if (!s) return fail("the gate is on segment " + std::to_string(g.segment) + ", which is not given");
        if (g.node >= s->nodes.size())
            return fail("segment " + std::to_string(g.segment) + " has no node " + std::to_string(g.node));
        const std::size_t k = g.node;
        const Vec3& a = s->nodes[k].centre;
        const Vec3& b = s->nodes[k + 1 < s->nodes.size() ? k + 1 : k].centre;
        const float t = g.fraction;
        TrackDefinitionGate out;
        out.centre = Vec3{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), 1.0f};
        float dx = b.x - a.x, dz = b.z - a.z;
        if (k + 1 >= s->nodes.size() && k > 0) {
            dx = a.x - s->nodes[k - 1].centre.x;
            dz = a.z - s->nodes[k - 1].centre.z;
        }
        const float l = std::sqrt(dx * dx + dz * dz);
        if (!(l > 0.0f)) return fail("the gate's node has no direction to face");
        dx /= l;
        dz /= l;
        // Racers pass moving against the direction.
        out.direction = Vec3{-dx, 0.0f, -dz, 0.0f};
        out.axis = Vec3{dz, 0.0f, -dx, 0.0f};
        out.width = g.width;
        g.gate = out;
        return true;
    }

    TrackDefinitionSource& out_;
    std::string* error_;
    SourceLine line_;
    std::vector<std::string> words_;
    bool segment_ = false;
    std::vector<float> widths_;
    GateLine start_, finish_, third_;
};

// The width that gives exactly the node's edges, as the shortest text that does; empty
// when no width does (the edges are not square across the path at the centre's height).
std::string widthText(std::vector<TrackDefinitionNode>& nodes, std::size_t index,
                      const TrackDefinitionNode& n) {
    const float dx = n.edgeB.x - n.edgeA.x, dz = n.edgeB.z - n.edgeA.z;
    const double measured = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dz) * dz);
    char text[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, measured);
        trackNodeEdgesForWidth(nodes, index, std::strtof(text, nullptr));
        if (sameBits(nodes[index].edgeA, n.edgeA) && sameBits(nodes[index].edgeB, n.edgeB))
            return number(std::strtof(text, nullptr));
    }
    return {};
}

void printGate(std::string& out, const char* name, const std::optional<TrackDefinitionGate>& g) {
    if (!g) return;
    out += std::string(name) + numbers({g->centre.x, g->centre.y, g->centre.z}) + " facing" +
           numbers({g->direction.x, g->direction.y, g->direction.z}) + " across" +
           numbers({g->axis.x, g->axis.y, g->axis.z}) + " width " + number(g->width) + "\n";
}

} // namespace

void trackNodeEdgesForWidth(std::vector<TrackDefinitionNode>& nodes, std::size_t index, float width) {
    TrackDefinitionNode& n = nodes[index];
    const Vec3 d = horizontalDirection(nodes, index);
    const float half = width * 0.5f;
    // Right of the direction, seen from above with y up.
    const float rx = d.z * half;
    const float rz = -d.x * half;
    n.edgeA = Vec3{n.centre.x - rx, n.centre.y, n.centre.z - rz, 1.0f};
    n.edgeB = Vec3{n.centre.x + rx, n.centre.y, n.centre.z + rz, 1.0f};
}

bool parseTrackDefinitionText(std::string_view text, TrackDefinitionSource& out, std::string* error) {
    return Parser(out, error).run(text);
}

std::string printTrackDefinitionText(const TrackDefinitionSource& source) {
    const TrackDefinitionSource defaults;
    std::string out;
    std::uint32_t implied = 0;
    for (const TrackDefinitionSegment& s : source.segments)
        implied = s.index + 1 > implied ? s.index + 1 : implied;
    if (source.segmentCount != 0 && source.segmentCount != implied)
        out += "segments " + std::to_string(source.segmentCount) + "\n";
    if (source.offsetX != 0.0f || source.offsetZ != 0.0f)
        out += "offset" + numbers({source.offsetX, source.offsetZ}) + "\n";
    if (source.scale != 1.0f) out += "scale " + number(source.scale) + "\n";
    if (source.flags != 0) out += "track-flags " + printFlags(source.flags, TrackFlagNames) + "\n";
    if (source.aiValueA != defaults.aiValueA || source.aiValueB != defaults.aiValueB ||
        source.aiValueC != defaults.aiValueC || source.aiValueD != defaults.aiValueD)
        out += "ai" + numbers({source.aiValueA, source.aiValueB, source.aiValueC, source.aiValueD}) + "\n";
    if (source.aiLateralDriftLimit != defaults.aiLateralDriftLimit)
        out += "ai-drift-limit " + number(source.aiLateralDriftLimit) + "\n";
    if (source.aiFunnelConvergenceSpeed != defaults.aiFunnelConvergenceSpeed)
        out += "ai-funnel-speed " + number(source.aiFunnelConvergenceSpeed) + "\n";
    for (const TrackDefinitionSegment& s : source.segments) {
        out += "\nsegment " + std::to_string(s.index) + "\n";
        if (s.flags != 0) out += "flags " + printFlags(s.flags, SegmentFlagNames) + "\n";
        if (s.vehicleMask != 0xFFFFFFFFu) out += "vehicles " + printFlags(s.vehicleMask, VehicleNames) + "\n";
        if (s.branchSpeed != 0.0f) out += "branch-speed " + number(s.branchSpeed) + "\n";
        std::vector<TrackDefinitionNode> nodes = s.nodes;
        for (std::size_t i = 0; i < s.nodes.size(); ++i) {
            const TrackDefinitionNode& n = s.nodes[i];
            out += "node" + numbers({n.centre.x, n.centre.y, n.centre.z});
            const std::string width = widthText(nodes, i, n);
            if (!width.empty()) {
                out += " width " + width;
            } else {
                out += " edges" + numbers({n.edgeA.x, n.edgeA.y, n.edgeA.z, n.edgeB.x, n.edgeB.y, n.edgeB.z});
            }
            if (n.flags != 0) out += " flags " + printFlags(n.flags, NodeFlagNames);
            if (n.speed != -1.0f) out += " speed " + number(n.speed);
            if (n.valueE != 0) out += " air-time " + std::to_string(n.valueE);
            if (n.valueF != 0) out += " fly-height " + std::to_string(n.valueF);
            if (n.valueG != 0) out += " value-g " + std::to_string(n.valueG);
            out += "\n";
        }
        if (!s.connections.empty()) {
            out += "next";
            for (std::uint32_t c : s.connections)
                out += " " + std::to_string(c);
            out += "\n";
        }
    }
    if (source.startGate || source.finishGate || source.thirdGate) out += "\n";
    printGate(out, "start", source.startGate);
    printGate(out, "finish", source.finishGate);
    printGate(out, "third", source.thirdGate);
    return out;
}

TrackDefinitionSource trackDefinitionOf(const TrackType& track) {
    TrackDefinitionSource out;
    out.segmentCount = static_cast<std::uint32_t>(track.segmentCount);
    out.flags = track.flags;
    out.aiValueA = track.aiValueA;
    out.aiValueB = track.aiValueB;
    out.aiValueC = track.aiValueC;
    out.aiValueD = track.aiValueD;
    out.aiLateralDriftLimit = track.aiLateralDriftLimit;
    out.aiFunnelConvergenceSpeed = track.aiFunnelConvergenceSpeed;
    for (std::int32_t i = 0; i < track.segmentCount; ++i) {
        const TrackSegment* s = track.segment(i);
        if (!s) continue;
        TrackDefinitionSegment& d = out.segments.emplace_back();
        d.index = static_cast<std::uint32_t>(s->index);
        // The bits the reader sets itself, and the unreachable mark it sets, say nothing.
        d.flags = s->flags & ~static_cast<std::uint32_t>(TrackSegment::FlagsOnRead);
        d.vehicleMask = s->vehicleMask;
        d.branchSpeed = s->branchSpeed;
        for (const TrackNode* n = s->firstNode; n; n = n->next) {
            TrackDefinitionNode& dn = d.nodes.emplace_back();
            dn.centre = n->centre;
            dn.edgeA = n->edgeA;
            dn.edgeB = n->edgeB;
            dn.flags = n->flags;
            dn.speed = n->speed;
            dn.valueE = n->valueE;
            dn.valueF = n->valueF;
            dn.valueG = n->valueG;
        }
        for (const TrackSegment* c : s->connections)
            d.connections.push_back(static_cast<std::uint32_t>(c->index));
    }
    const auto gate = [](const TrackGateClass* g) -> std::optional<TrackDefinitionGate> {
        if (!g) return std::nullopt;
        TrackDefinitionGate d;
        d.centre = g->position;
        d.direction = g->normal;
        d.axis = g->lateral;
        d.width = g->width;
        return d;
    };
    out.startGate = gate(track.startGate);
    out.finishGate = gate(track.finishGate);
    out.thirdGate = gate(track.thirdGate);
    return out;
}

} // namespace engine
