#include "engine/render/sky_cube_file.h"

#include "engine/core/data/byte_reader.h"
#include "engine/core/data/byte_writer.h"
#include "engine/core/data/param_file.h"
#include "engine/core/data/param_file_writer.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <climits>
#include <map>

namespace engine {

namespace sky_cube_file {

int panelSide(std::uint32_t sizeCodes, int panel) {
    static constexpr int Sides[4] = {512, 64, 128, 256};
    const int shift = 8 * (panel / 4) + 2 * (panel % 4);
    return Sides[(sizeCodes >> shift) & 3u];
}

std::uint32_t sizeCodeOf(int side) {
    switch (side) {
    case 64:
        return 1;
    case 128:
        return 2;
    case 256:
        return 3;
    default:
        return 0;
    }
}

} // namespace sky_cube_file

namespace {

using namespace sky_cube_file;

bool fail(std::string* error, std::string text) {
    if (error != nullptr) {
        *error = std::move(text);
    }
    return false;
}

std::string panelName(int face, int panel) {
    return "face " + std::to_string(face) + " panel " + std::to_string(panel);
}

// Records may not share bytes, so a file cannot make more panel data than it holds.
class Claims {
public:
    bool claim(std::size_t begin, std::size_t end) {
        auto next = taken_.lower_bound(begin);
        if (next != taken_.end() && next->first < end) {
            return false;
        }
        if (next != taken_.begin() && std::prev(next)->second > begin) {
            return false;
        }
        taken_.emplace(begin, end);
        return true;
    }

private:
    std::map<std::size_t, std::size_t> taken_;
};

bool readVector(ByteReader& in, Vec3& out) {
    float v[3];
    if (!in.readF32s(v, 3)) {
        return false;
    }
    out = Vec3{v[0], v[1], v[2], 1.0f};
    return true;
}

bool readRecord(std::span<const std::uint8_t> bytes, std::size_t offset, SkyCubeRecord& out, std::size_t* end,
                std::string* error) {
    if (offset > bytes.size() || bytes.size() - offset < RecordHeaderBytes) {
        return fail(error, "a cube record lies outside the file");
    }
    ByteReader in(bytes);
    in.skip(offset);
    in.readU32(out.formatCode);
    in.readU16(out.flags);
    in.readS16(out.reserved);
    for (SkyCubeFace& f : out.faces) {
        in.readU16(f.mask);
    }
    for (SkyCubeFace& f : out.faces) {
        in.readU32(f.sizeCodes);
    }
    readVector(in, out.position);
    readVector(in, out.second);
    readVector(in, out.third);
    if (out.flags & FlagShortTable) {
        for (SkyCubeFace& f : out.faces) {
            for (std::int16_t& v : f.shorts) {
                in.readS16(v);
            }
        }
    } else {
        for (SkyCubeFace& f : out.faces) {
            f.shorts.fill(-1);
        }
    }
    if (out.flags & FlagWordTable) {
        for (SkyCubeFace& f : out.faces) {
            for (std::uint32_t& v : f.words) {
                in.readU32(v);
            }
        }
    }
    if (out.flags & FlagPadded) {
        const std::size_t misalign = in.position() % PaddingAlignment;
        if (misalign != 0) {
            in.skip(PaddingAlignment - misalign);
        }
    }
    if (!in.ok()) {
        return fail(error, "a cube record's tables are cut short");
    }
    if (in.position() > UINT32_MAX) {
        return fail(error, "a cube record lies beyond 4 GiB");
    }
    out.panelDataOffset = static_cast<std::uint32_t>(in.position());
    for (int face = 0; face < Faces; ++face) {
        SkyCubeFace& f = out.faces[static_cast<std::size_t>(face)];
        for (int k = 0; k < PanelsPerFace; ++k) {
            if ((f.mask >> k & 1u) == 0) {
                continue;
            }
            SkyCubePanel& panel = f.panels[static_cast<std::size_t>(k)];
            if (out.geometryPanels()) {
                auto* g = new SurfaceGeometry();
                panel.geometry = ObjectRef<SurfaceGeometry>::adopt(g);
                const std::size_t used = readSurfaceGeometryRecord(bytes.subspan(in.position()), *g);
                if (used == 0) {
                    return fail(error, panelName(face, k) + ": its geometry is damaged or cut short");
                }
                in.skip(used);
                continue;
            }
            std::string why;
            if (!readTextureImage(in, panel.image, &why)) {
                return fail(error, panelName(face, k) + ": " + why);
            }
            if (panel.image.formatCode != out.formatCode) {
                return fail(error, panelName(face, k) + ": its image has format code " +
                                       std::to_string(panel.image.formatCode) + " where the cube's is " +
                                       std::to_string(out.formatCode));
            }
            const auto side = static_cast<std::uint32_t>(panelSide(f.sizeCodes, k));
            if (panel.image.width != side || panel.image.height != side) {
                return fail(error, panelName(face, k) + ": its image is " +
                                       std::to_string(panel.image.width) + " x " +
                                       std::to_string(panel.image.height) + " where its size code says " +
                                       std::to_string(side));
            }
        }
    }
    *end = in.position();
    return true;
}

} // namespace

const SkyCubePanel& skyCubePanel(const SkyCubeFace& face, int k) {
    static const SkyCubePanel none;
    const auto found = face.panels.find(static_cast<std::size_t>(k));
    return found != face.panels.end() ? found->second : none;
}

bool readSkyCubeFile(std::span<const std::uint8_t> bytes, SkyCubeFile& out, std::string* error) {
    out = SkyCubeFile{};
    ByteReader in(bytes);
    std::uint32_t paletteCount = 0, frameCount = 0;
    if (!in.readU32(paletteCount) || !in.readU32(frameCount)) {
        return fail(error, "the file is too short for a cube file header");
    }
    if (!in.canRead(std::uint64_t(paletteCount) + frameCount, 4)) {
        return fail(error, "the palette and frame counts do not fit the file");
    }
    if (frameCount == 0) {
        return fail(error, "the file holds no cube");
    }
    const std::size_t tablesEnd = HeaderBytes + 4 * (std::size_t(paletteCount) + frameCount);
    // Records share no bytes, and each holds at least its header: a count of more than fit
    // behind the tables is refused before anything is made for it.
    if (std::uint64_t(frameCount) * RecordHeaderBytes > bytes.size() - tablesEnd) {
        return fail(error, "the frame count's records do not fit the file");
    }
    out.paletteOffsets.resize(paletteCount);
    for (std::uint32_t& offset : out.paletteOffsets) {
        in.readU32(offset);
        if (offset < tablesEnd || offset > bytes.size() || bytes.size() - offset < PaletteHeaderBytes) {
            return fail(error, "a palette block lies outside the file");
        }
    }
    out.frames.reserve(frameCount);
    Claims claims;
    claims.claim(0, tablesEnd);
    // Each record is made as it is read, so a damaged one stops the load before the rest.
    for (std::uint32_t i = 0; i < frameCount; ++i) {
        std::uint32_t offset = 0;
        in.readU32(offset);
        SkyCubeRecord& frame = out.frames.emplace_back();
        std::size_t end = 0;
        if (!readRecord(bytes, offset, frame, &end, error)) {
            out.frames.clear();
            return false;
        }
        if (!claims.claim(offset, end)) {
            out.frames.clear();
            return fail(error, "two cube records share their bytes");
        }
    }
    return true;
}

std::vector<std::uint8_t> writeSkyCubeFile(const SkyCubeFile& file) {
    ByteWriter out;
    out.u32(static_cast<std::uint32_t>(file.paletteBlocks.size()));
    out.u32(static_cast<std::uint32_t>(file.frames.size()));
    const std::size_t tables = out.bytes.size();
    for (std::size_t i = 0; i < file.paletteBlocks.size() + file.frames.size(); ++i) {
        out.u32(0);
    }
    const auto patch = [&](std::size_t slot) {
        const auto at = static_cast<std::uint32_t>(out.bytes.size());
        for (int i = 0; i < 4; ++i) {
            out.bytes[tables + 4 * slot + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(at >> (8 * i));
        }
    };
    for (std::size_t i = 0; i < file.paletteBlocks.size(); ++i) {
        patch(i);
        out.raw(file.paletteBlocks[i]);
    }
    for (std::size_t i = 0; i < file.frames.size(); ++i) {
        const SkyCubeRecord& r = file.frames[i];
        patch(file.paletteBlocks.size() + i);
        out.u32(r.formatCode);
        out.u16(r.flags);
        out.s16(r.reserved);
        for (const SkyCubeFace& f : r.faces) {
            out.u16(f.mask);
        }
        for (const SkyCubeFace& f : r.faces) {
            out.u32(f.sizeCodes);
        }
        out.vec3(r.position);
        out.vec3(r.second);
        out.vec3(r.third);
        if (r.flags & FlagShortTable) {
            for (const SkyCubeFace& f : r.faces) {
                for (std::int16_t v : f.shorts) {
                    out.s16(v);
                }
            }
        }
        if (r.flags & FlagWordTable) {
            for (const SkyCubeFace& f : r.faces) {
                for (std::uint32_t v : f.words) {
                    out.u32(v);
                }
            }
        }
        if (r.flags & FlagPadded) {
            while (out.bytes.size() % PaddingAlignment != 0) {
                out.u8(0);
            }
        }
        for (const SkyCubeFace& f : r.faces) {
            for (int k = 0; k < PanelsPerFace; ++k) {
                if ((f.mask >> k & 1u) == 0) {
                    continue;
                }
                const SkyCubePanel& panel = skyCubePanel(f, k);
                if (r.geometryPanels()) {
                    if (panel.geometry) {
                        appendSurfaceGeometryRecord(*panel.geometry, out.bytes);
                    }
                } else {
                    appendTextureImage(panel.image, out.bytes);
                }
            }
        }
    }
    return std::move(out.bytes);
}

void readSkySequences(ParamFile& file, SkySequenceFile& out) {
    out = SkySequenceFile{};
    int count = 0;
    if (file.selectSection("Sequences")) {
        file.readBool("NumSequences", 0, &count);
    }
    count = std::clamp(count, 0, SkySequenceFile::MaxSequences);
    out.sequences.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        SkySequence& s = out.sequences[static_cast<std::size_t>(i)];
        if (!file.selectSection("Sequence" + std::to_string(i + 1))) {
            continue;
        }
        float start = 0, end = 0;
        file.readFloat("StartFrame", 0, &start);
        file.readFloat("EndFrame", 0, &end);
        s.startFrame = start - 1;
        s.endFrame = end - 1;
        file.readFloat("FramesPerSecond", 0, &s.framesPerSecond);
        file.readFloat("IdleTime", 0, &s.idleTime);
        file.readBool("RandomStartChance", 100, &s.randomStartChance);
        file.readFloat("BeginTime", 0, &s.beginTime);
    }
    if (!file.selectSection("CubeMapping")) {
        return;
    }
    // Unread entries of a comma list keep this.
    constexpr int None = INT_MIN;
    int panels[Faces][PanelsPerFace];
    for (int face = 0; face < Faces; ++face) {
        std::fill_n(panels[face], PanelsPerFace, None);
        file.readInts("Face" + std::to_string(face + 1) + "Mapping", panels[face], PanelsPerFace);
    }
    for (int face = 0; face < Faces; ++face) {
        for (int k = 0; k < PanelsPerFace; ++k) {
            SkyPanelMapping& m = out.mapping[static_cast<std::size_t>(face)][static_cast<std::size_t>(k)];
            const int number = panels[face][k];
            if (number == None || number == 0) {
                continue;
            }
            m.panel = number;
            int list[3] = {None, None, None};
            if (!file.selectSection("Panel" + std::to_string(number))) {
                continue;
            }
            file.readInts("SequenceList", list, 3);
            for (int n : list) {
                if (n == None) {
                    break;
                }
                if (n < 1 || n > count) {
                    platform::trace(platform::TraceLevel::Warning, "SkyCube",
                                    "Panel%d names sequence %d of %d; left out", number, n, count);
                    continue;
                }
                m.sequences[m.sequenceCount++] = n - 1;
            }
        }
    }
}

std::string writeSkySequenceFile(const SkySequenceFile& file) {
    std::string out;
    writeParamSection(out, "Sequences",
                      ParamSectionSource{}.set("NumSequences", static_cast<int>(file.sequences.size())));
    std::vector<ParamSectionSource> sequences;
    for (const SkySequence& s : file.sequences) {
        sequences.push_back(ParamSectionSource{}
                                .set("StartFrame", s.startFrame + 1)
                                .set("EndFrame", s.endFrame + 1)
                                .set("FramesPerSecond", s.framesPerSecond)
                                .set("IdleTime", s.idleTime)
                                .set("RandomStartChance", static_cast<int>(s.randomStartChance))
                                .set("BeginTime", s.beginTime));
    }
    writeNumberedParamSections(out, "Sequence", sequences);
    ParamSectionSource mapping;
    std::map<int, const SkyPanelMapping*> numbered;
    for (int face = 0; face < Faces; ++face) {
        std::string list;
        int last = -1;
        for (int k = 0; k < PanelsPerFace; ++k) {
            if (file.mapping[static_cast<std::size_t>(face)][static_cast<std::size_t>(k)].panel != 0) {
                last = k;
            }
        }
        for (int k = 0; k <= last; ++k) {
            const SkyPanelMapping& m =
                file.mapping[static_cast<std::size_t>(face)][static_cast<std::size_t>(k)];
            list += (k != 0 ? "," : "") + std::to_string(m.panel);
            if (m.panel != 0) {
                numbered.emplace(m.panel, &m);
            }
        }
        if (last >= 0) {
            mapping.set("Face" + std::to_string(face + 1) + "Mapping", list);
        }
    }
    writeParamSection(out, "CubeMapping", mapping);
    for (const auto& [number, m] : numbered) {
        std::string list;
        for (int i = 0; i < m->sequenceCount; ++i) {
            list += (i != 0 ? "," : "") + std::to_string(m->sequences[i] + 1);
        }
        writeParamSection(out, "Panel" + std::to_string(number),
                          ParamSectionSource{}.set("SequenceList", list));
    }
    return out;
}

std::string skySequencePath(const std::string& cubePath) {
    const std::size_t dot = cubePath.find_last_of('.');
    const std::size_t slash = cubePath.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return cubePath + ".acb";
    }
    return cubePath.substr(0, dot) + ".acb";
}

} // namespace engine
