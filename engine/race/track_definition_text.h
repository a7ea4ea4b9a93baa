// The readable text form of a track definition: segments of nodes with their widths,
// the branches that follow each segment, the gates and the track-wide settings, one
// statement a line (docs/formats/tdf.md). The track tool builds ".tdf" files from it and
// prints loaded ones back as it.
#pragma once

#include "engine/race/track_definition_writer.h"

#include <string>
#include <string_view>

namespace engine {

class TrackType;

// False, with "line <n>: <what>" in error, when the text does not describe a track.
bool parseTrackDefinitionText(std::string_view text, TrackDefinitionSource& out, std::string* error);
std::string printTrackDefinitionText(const TrackDefinitionSource& source);

// A loaded track as a description, in its world coordinates (scale 1, no offset): writing
// it gives a file that loads to the same track.
TrackDefinitionSource trackDefinitionOf(const TrackType& track);

// The edge points of node index of a chain of nodes for a path of the given width: across
// the horizontal direction from the node before it to the node after it, at the centre's
// height, edge A on the left.
void trackNodeEdgesForWidth(std::vector<TrackDefinitionNode>& nodes, std::size_t index, float width);

} // namespace engine
