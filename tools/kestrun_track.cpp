// kestrun-track: builds track definition files (".tdf") from their text form and prints
// them back.
//
//   kestrun-track build <in.txt> <out.tdf>
//        the track path the text describes (docs/formats/tdf.md); refused, and nothing
//        written, when the game would not load the result
//   kestrun-track print <file.tdf>
//        the file's track path as text, in its world coordinates, or why it does not load
//   kestrun-track info <file.tdf>
//        segments, nodes, where the gates lie (segment, node counted from 0 in it, fraction)
//        and the lap length, or why the file does not load
#include "engine/core/data/byte_writer.h"
#include "engine/core/data/pak_writer.h"
#include "engine/race/track_definition_text.h"
#include "engine/race/track_gate_class.h"
#include "engine/race/track_type.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace engine;

int usage() {
    std::fprintf(stderr, "usage: kestrun-track build <in.txt> <out.tdf>\n"
                         "       kestrun-track print <file.tdf>\n"
                         "       kestrun-track info <file.tdf>\n");
    return 2;
}

bool loadTrack(const char* path, TrackType& track) {
    std::vector<std::uint8_t> bytes;
    if (!readHostFile(path, bytes)) {
        std::fprintf(stderr, "kestrun-track: cannot read %s\n", path);
        return false;
    }
    std::string error;
    track.fileName = path;
    if (!track.loadFromMemory(bytes, TrackType::RouteModeShortest, &error)) {
        std::fprintf(stderr, "%s: refused: %s\n", path, error.c_str());
        return false;
    }
    return true;
}

int build(const char* in, const char* out) {
    std::vector<std::uint8_t> text;
    if (!readHostFile(in, text)) {
        std::fprintf(stderr, "kestrun-track: cannot read %s\n", in);
        return 1;
    }
    TrackDefinitionSource source;
    std::string error;
    if (!parseTrackDefinitionText(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                                  source, &error)) {
        std::fprintf(stderr, "%s: %s\n", in, error.c_str());
        return 1;
    }
    const std::vector<std::uint8_t> bytes = writeTrackDefinition(source);
    auto track = std::make_unique<TrackType>();
    if (!track->loadFromMemory(bytes, TrackType::RouteModeShortest, &error)) {
        std::fprintf(stderr, "%s: the game would refuse this track: %s\n", in, error.c_str());
        return 1;
    }
    if (!writeBytesToFile(out, bytes)) {
        std::fprintf(stderr, "kestrun-track: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

int print(const char* path) {
    TrackType track;
    if (!loadTrack(path, track)) return 1;
    std::fputs(printTrackDefinitionText(trackDefinitionOf(track)).c_str(), stdout);
    return 0;
}

int info(const char* path) {
    TrackType track;
    if (!loadTrack(path, track)) return 1;
    int segments = 0, unreachable = 0;
    for (std::int32_t i = 0; i < track.segmentCount; ++i) {
        const TrackSegment* s = track.segment(i);
        if (!s) continue;
        ++segments;
        if (s->flags & TrackSegment::FlagUnreachable) ++unreachable;
    }
    std::printf("%s: %d segments (%d not reachable from segment 0), %d nodes, lap length %.1f ft\n", path,
                segments, unreachable, track.nodeCount, static_cast<double>(track.length));
    const struct {
        const char* name;
        const TrackGateClass* gate;
    } gates[] = {{"start", track.startGate}, {"finish", track.finishGate}, {"third", track.thirdGate}};
    for (const auto& g : gates) {
        if (!g.gate) continue;
        const TrackPosition& p = g.gate->trackPosition;
        int node = 0;
        for (const TrackNode* n = p.segment ? p.segment->firstNode : nullptr; n && n != p.node; n = n->next)
            ++node;
        std::printf("  %s gate on segment %d, node %d, fraction %.3f\n", g.name,
                    p.segment ? p.segment->index : -1, node, static_cast<double>(p.fraction));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "build") return build(argv[2], argv[3]);
    if (argc == 3 && std::string(argv[1]) == "print") return print(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "info") return info(argv[2]);
    return usage();
}
