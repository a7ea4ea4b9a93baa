// Tracks from their sources: the closed path, the ground carved along it, its materials,
// the models placed on it, and the tracks that cannot be built.
#include "tools/content_build/noise_field.h"
#include "tools/content_build/track_builder.h"
#include "tools/content_build/track_map_picture.h"
#include "tools/content_build/track_vegetation.h"

#include "engine/scene/vegetation_file.h"

#include <gtest/gtest.h>

#include <cmath>

namespace content {
namespace {

// A rounded loop on a 256 ft square of hills, its track 24 ft wide sunk 2 ft.
TrackSource squareTrack() {
    TrackSource t;
    std::string error;
    EXPECT_TRUE(parseTrackSource("track name Square\nterrain samples 65 spacing 4 height 40 texels 16\n"
                                 "hills height 20 size 80 seed 3\n"
                                 "path width 24 shoulder 8 depth 2 smoothing 80\n"
                                 "point 60,60\npoint 196,60\npoint 196,196\npoint 60,196\n"
                                 "layer grass material 3 texture plain period 8\n"
                                 "layer rock material 4 texture plain period 8 on slope slope 0.5,0.6\n"
                                 "layer dirt material 2 texture plain period 8 on track\n"
                                 "detail texture plain\n",
                                 t, &error))
        << error;
    return t;
}

std::map<std::string, TextureRecipe> plainRecipes() {
    TextureRecipe r;
    std::string error;
    EXPECT_TRUE(parseTextureRecipe("texture size 8 format argb mips no\nfill colour 10,20,30\n", r, &error));
    return {{"plain", r}};
}

std::map<std::string, ModelSource> oneModel() {
    ModelSource m;
    std::string error;
    EXPECT_TRUE(parseModelSource("model collision 6\nmaterial hay\nbox size 1,1,1 at 0,0.5,0\n", m, &error));
    m.name = "bale";
    return {{"bale", m}};
}

// The ground before carving, between its samples.
float bilinearNatural(const TrackGround& g, float x, float z) {
    TrackGround natural = g;
    natural.heights = g.natural;
    return natural.heightAt(x, z);
}

float distance(const std::array<float, 2>& a, const std::array<float, 2>& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]));
}

TEST(TrackPaths, TheLoopClosesThroughItsPointsAtEvenSteps) {
    const TrackSource track = squareTrack();
    const TrackPath path = buildTrackPath(track);
    ASSERT_GT(path.points.size(), 100u);
    // Between the square through the points and the circle round them.
    EXPECT_GT(path.length, 4 * 136.0f);
    EXPECT_LT(path.length, 2 * 3.1416f * 96.2f);
    for (std::size_t i = 0; i < path.points.size(); ++i)
        EXPECT_NEAR(distance(path.points[i], path.points[(i + 1) % path.points.size()]), path.step, 0.05f)
            << i;
    EXPECT_LT(distance(path.pointAt(0), path.pointAt(path.length)), 0.01f);
    for (const auto& p : track.points) {
        float nearest = 1e9f;
        for (const auto& q : path.points)
            nearest = std::min(nearest, distance(p, q));
        EXPECT_LT(nearest, path.step) << p[0] << ", " << p[1];
    }
    // Along the first side the direction of travel is +x.
    EXPECT_NEAR(path.tangentAt(60)[0], 1.0f, 0.05f);
}

TEST(TrackGrounds, TheTrackIsCarvedLevelAcrossAndTheRestLeftAlone) {
    prepareNoise();
    const TrackSource track = squareTrack();
    const TrackPath path = buildTrackPath(track);
    const TrackGround g = buildTrackGround(track, path);
    const auto at = [&](int c, int r) { return static_cast<std::size_t>(r) * g.samples + c; };
    // Across the track the bed is level where the ground beside it is not.
    float tilt = 0;
    for (float s = 0; s < path.length; s += 25) {
        const auto p = path.pointAt(s), t = path.tangentAt(s);
        const float rx = t[1] * 3, rz = -t[0] * 3;
        EXPECT_NEAR(g.heightAt(p[0] + rx, p[1] + rz), g.heightAt(p[0] - rx, p[1] - rz), 0.1f) << s;
        tilt = std::max(tilt, std::fabs(bilinearNatural(g, p[0] + rx, p[1] + rz) -
                                        bilinearNatural(g, p[0] - rx, p[1] - rz)));
        const int c = static_cast<int>(std::lround(p[0] / g.spacing)),
                  r = static_cast<int>(std::lround(p[1] / g.spacing));
        EXPECT_EQ(g.materials[at(c, r)], 2) << "the track is dirt, at " << s;
        EXPECT_LT(g.heights[at(c, r)], g.natural[at(c, r)] + 10);
    }
    EXPECT_GT(tilt, 0.5f) << "the hills leave the ground level: the test shows nothing";
    // The middle of the loop is untouched ground of the ground layer or rock.
    for (int c = 28; c <= 36; ++c) {
        EXPECT_EQ(g.heights[at(c, 32)], g.natural[at(c, 32)]);
        EXPECT_NE(g.materials[at(c, 32)], 2);
        const std::uint8_t expected = g.slope[at(c, 32)] >= 0.6f ? 4 : g.slope[at(c, 32)] < 0.5f ? 3 : 0;
        if (expected) {
            EXPECT_EQ(g.materials[at(c, 32)], expected) << "slope " << g.slope[at(c, 32)];
        }
    }
    EXPECT_NEAR(g.heightAt(128, 128), g.heights[at(32, 32)], 1e-4f);
}

TEST(TrackPlacements, ModelsStandOnTheGroundAlongThePathOrAtPoints) {
    prepareNoise();
    TrackSource track = squareTrack();
    std::string error;
    ASSERT_TRUE(parseTrackSource("track name Square\npoint 60,60\npoint 196,60\npoint 196,196\npoint 60,196\n"
                                 "layer g material 3 texture plain\ndetail texture plain\n"
                                 "terrain samples 65 spacing 4 height 40\n"
                                 "place bale every 10 from 20 to 60 offset 5 sides both\n"
                                 "place bale at 60 offset 3\n"
                                 "place bale position 10,20 turn 90\n"
                                 "place bale start 8,8 end 8,40 every 16\n",
                                 track, &error))
        << error;
    const TrackPath path = buildTrackPath(track);
    const TrackGround ground = buildTrackGround(track, path);
    std::vector<PlacedModel> placed;
    ASSERT_TRUE(placeModels(track, path, ground, oneModel(), placed, &error)) << error;
    ASSERT_EQ(placed.size(), 8u + 1 + 1 + 3);
    for (const PlacedModel& p : placed) {
        EXPECT_FLOAT_EQ(p.position.y, ground.heightAt(p.position.x, p.position.z));
        EXPECT_NEAR(p.look.x * p.look.x + p.look.z * p.look.z, 1.0f, 1e-4f);
    }
    // The first pair 20 ft along: right of the direction of travel t is (t.z, -t.x) seen
    // from above; the left one faces back.
    const auto p = path.pointAt(20), t = path.tangentAt(20);
    EXPECT_NEAR(placed[0].position.x, p[0] + 5 * t[1], 1e-3f);
    EXPECT_NEAR(placed[0].position.z, p[1] - 5 * t[0], 1e-3f);
    EXPECT_NEAR(placed[1].position.z, p[1] + 5 * t[0], 1e-3f);
    EXPECT_NEAR(placed[0].look.x, t[0], 1e-4f);
    EXPECT_NEAR(placed[1].look.x, -t[0], 1e-4f);
    EXPECT_LT(t[1], -0.1f) << "the first side runs to -z here: (t.z, -t.x) is not just -z";
    EXPECT_NEAR(placed[9].look.x, 1.0f, 1e-4f) << "turned 90 degrees from +z";
    EXPECT_NEAR(placed[12].position.z, 40.0f, 1e-4f);

    track.placements = {TrackPlacement{}};
    track.placements[0].model = "nothing";
    EXPECT_FALSE(placeModels(track, path, ground, oneModel(), placed, &error));
    EXPECT_EQ(error, "there is no model nothing");
    track.placements[0].model = "bale";
    track.placements[0].mode = TrackPlacement::Mode::Position;
    track.placements[0].point = {300, 10};
    EXPECT_FALSE(placeModels(track, path, ground, oneModel(), placed, &error));
    EXPECT_EQ(error.rfind("bale is placed off the terrain", 0), 0u) << error;
}

// The nearest of the path's resampled points.
float pathDistance(const TrackPath& path, float x, float z) {
    float best = 1e30f;
    for (const auto& p : path.points)
        best = std::min(best, distance(p, {x, z}));
    return best;
}

TEST(TrackVegetations, PlantsAndGrassGrowOffTheTrackItsBanksAndItsModels) {
    prepareNoise();
    TrackSource track = squareTrack();
    std::string error;
    ASSERT_TRUE(parseTrackSource("track name Square\npoint 60,60\npoint 196,60\npoint 196,196\npoint 60,196\n"
                                 "layer g material 3 texture plain\ndetail texture plain\n"
                                 "terrain samples 65 spacing 4 height 40\n"
                                 "path width 24 shoulder 8\n"
                                 "place bale position 128,128\n"
                                 "plants texture plain count 60 height 6 width 4 clear 5 seed 2\n"
                                 "grass texture plain cell 16 clear 2 reach 60 cover 0.5\n",
                                 track, &error))
        << error;
    const TrackPath path = buildTrackPath(track);
    const TrackGround ground = buildTrackGround(track, path);
    std::vector<PlacedModel> placed;
    ASSERT_TRUE(placeModels(track, path, ground, oneModel(), placed, &error)) << error;
    TrackVegetation v;
    ASSERT_TRUE(buildTrackVegetation(track, path, ground, placed, v, &error)) << error;

    engine::VegetationFileData plants;
    ASSERT_TRUE(engine::readVegetationFile(v.plants, plants, &error)) << error;
    ASSERT_EQ(plants.instances.size(), 60u);
    ASSERT_TRUE(plants.slots[0]);
    EXPECT_EQ(plants.slots[0]->spriteName, "Square_plants.dxt");
    const float side = ground.side(), banks = 12 + 8;
    for (const engine::VegetationInstanceRecord& p : plants.instances) {
        const float x = p.x * side / 65536, z = p.z * side / 65536;
        EXPECT_GE(pathDistance(path, x, z), banks + 5) << x << "," << z;
        EXPECT_GE(distance({x, z}, {128, 128}), 5.0f) << "on the model";
        EXPECT_TRUE(p.typeSlot & engine::VegetationInstanceRecord::SnapToGround);
    }

    engine::ShrubberyFileData grass;
    ASSERT_TRUE(engine::readShrubberyFile(v.grass, grass, &error)) << error;
    ASSERT_EQ(grass.patterns.size(), 1u);
    ASSERT_FALSE(grass.placed.empty());
    int shown = 0, points = 0;
    for (const engine::PlacedShrubberyRecord& c : grass.placed) {
        const float x0 = c.x * side / 65536, z0 = c.z * side / 65536;
        for (std::size_t i = 0; i < c.pointValues.size(); ++i) {
            ++points;
            if (c.pointValues[i] == engine::PlacedShrubberyRecord::Absent) continue;
            ++shown;
            const auto& q = grass.patterns[0].points[i];
            const float x = x0 + q.x * 16.0f / 256, z = z0 + q.z * 16.0f / 256;
            EXPECT_GE(pathDistance(path, x, z), banks + 2);
            EXPECT_LE(pathDistance(path, x, z), 60 + 12);
            // Each shown blade stands on the ground.
            EXPECT_NEAR(c.baseHeight + c.heightScale * c.pointValues[i], ground.heightAt(x, z), 0.2f);
        }
    }
    EXPECT_NEAR(float(shown) / float(points), 0.5f, 0.08f);

    TrackVegetation again;
    ASSERT_TRUE(buildTrackVegetation(track, path, ground, placed, again, &error));
    EXPECT_EQ(again.plants, v.plants);
    EXPECT_EQ(again.grass, v.grass);
}

TEST(TrackMapPictures, TheMapShowsThePathWhereTheGroundIsCarvedAndTheGroundElsewhere) {
    prepareNoise();
    const TrackSource track = squareTrack();
    const TrackPath path = buildTrackPath(track);
    const TrackGround ground = buildTrackGround(track, path);
    const float side = ground.side(); // 256 ft
    for (const int size : {128, 64}) {
        const engine::TextureFileImage map = trackMapPicture(ground, track.pathWidth, track.shoulder, size);
        ASSERT_EQ(map.width, std::uint32_t(size));
        ASSERT_EQ(map.levels.size(), 1u);
        ASSERT_EQ(map.levels[0].bytes.size(), std::size_t(size) * size * 4);
        const auto texel = [&](float x, float z) {
            return trackMapTexel(map, int(x / side * float(size)), int((side - z) / side * float(size)));
        };
        // The path's points are the bed (opaque, light); the middle of the loop and the corners
        // are ground (translucent); the far edge (high z) is the picture's top row.
        for (const auto& p : track.points)
            EXPECT_EQ(texel(p[0], p[1]), 0xFFECE2C6u) << size << " at " << p[0] << "," << p[1];
        for (const auto& [x, z] : {std::pair{128.0f, 128.0f}, {4.0f, 4.0f}, {250.0f, 250.0f}})
            EXPECT_EQ(texel(x, z) >> 24, 200u) << size << " at " << x << "," << z;
        // Every place along the path, not only its points.
        for (float d = 0.0f; d < path.length; d += path.length / 16.0f) {
            const auto p = path.pointAt(d);
            EXPECT_EQ(texel(p[0], p[1]), 0xFFECE2C6u) << size << " at " << d << " ft";
        }
    }
    // No ground and no size still give a picture, never a fault.
    const engine::TextureFileImage empty = trackMapPicture(TrackGround{}, 30, 20, 0);
    EXPECT_EQ(empty.width, 1u);
    EXPECT_EQ(trackMapTexel(empty, 5, 5), 0u);
}

TEST(TrackBuilds, ATrackMakesItsThreeBundlesOrSaysWhyNot) {
    prepareNoise();
    ContentArchive out;
    std::string error;
    ASSERT_TRUE(buildTrack(squareTrack(), plainRecipes(), oneModel(), out, &error)) << error;
    EXPECT_EQ(out.name, "Square.pak");
    ASSERT_EQ(out.bundles.size(), 3u);
    EXPECT_EQ(out.bundles[0].name, "Env\\Square\\Square.res");
    EXPECT_EQ(out.bundles[1].name, "Env\\Square\\Square_mat.res");
    EXPECT_EQ(out.bundles[2].name, "Env\\Square\\Square_mst.res");
    const std::string script(out.bundles[2].files[0].bytes.begin(), out.bundles[2].files[0].bytes.end());
    EXPECT_NE(script.find("\nEnv\\Square\\TerrainLOD\n"), std::string::npos) << script;
    // The racing map's pictures ride with the track's look, each with the material that draws
    // the texture beside it.
    for (const char* picture :
         {"UI\\Tex\\Square.dxt", "UI\\Tex\\Square_SS.dxt", "UI\\Tex\\Square.dxm", "UI\\Tex\\Square_SS.dxm"}) {
        const ContentFile* found = nullptr;
        for (const auto& f : out.bundles[1].files)
            if (f.name == picture) found = &f;
        ASSERT_NE(found, nullptr) << picture;
        const std::string text(found->bytes.begin(), found->bytes.end());
        if (std::string_view(picture).ends_with(".dxm")) {
            EXPECT_NE(text.find(std::string_view(picture).ends_with("_SS.dxm") ? "Square_SS" : "Square"),
                      std::string::npos)
                << text;
        }
    }

    // The script's order is the drawing's: the ground, the cut-out sprites, the sky in what
    // they leave open; the blended particles and the flare last, over them.
    TrackSource dressed = squareTrack();
    dressed.sky = true;
    dressed.flareMaterial = "glow";
    dressed.plants.texture = "plain", dressed.plants.count = 5;
    dressed.dust.texture = "plain";
    ASSERT_TRUE(buildTrack(dressed, plainRecipes(), oneModel(), out, &error)) << error;
    const std::string order(out.bundles[2].files[0].bytes.begin(), out.bundles[2].files[0].bytes.end());
    const auto at = [&order](const char* name) { return order.find(std::string("\n") + name + "\n"); };
    ASSERT_NE(at("Tex\\SkyAsTexture"), std::string::npos) << order;
    EXPECT_LT(at("Env\\Square\\TerrainLOD"), at("Square_plants"));
    EXPECT_LT(at("Square_plants"), at("Tex\\SkyAsTexture"));
    EXPECT_LT(at("Tex\\SkyAsTexture"), at("Part\\Square"));
    EXPECT_LT(at("Part\\Square"), at("Tex\\glow"));
    EXPECT_NE(at("Tex\\flare_retrieve"), std::string::npos);

    struct Broken {
        const char* what;
        void (*change)(TrackSource&, std::map<std::string, TextureRecipe>&);
        const char* error;
    };
    const Broken cases[] = {
        {"below the ground", [](TrackSource& t, auto&) { t.height = -100; },
         "the ground leaves 0 to 65535 ft, which its collision grid holds"},
        {"a layer without its texture", [](TrackSource& t, auto&) { t.layers[1].texture = "gone"; },
         "layer rock: no texture gone"},
        {"no detail texture", [](TrackSource& t, auto&) { t.detailTexture = "gone"; },
         "there is no detail texture gone"},
        {"too many terrain textures",
         [](TrackSource& t, auto&) { t.samples = 1153, t.spacing = 0.5f, t.hills.clear(); },
         "the terrain needs more than 129 textures: use fewer samples"},
        {"plants without their sprite",
         [](TrackSource& t, auto&) { t.plants.texture = "gone", t.plants.count = 5; },
         "there is no sprite texture gone"},
        {"plants with no room off the track",
         [](TrackSource& t, auto&) { t.plants.texture = "plain", t.plants.count = 5, t.plants.reach = 10; },
         "the plants find no ground off the track within their reach"},
        {"dust without its texture", [](TrackSource& t, auto&) { t.dust.texture = "gone"; },
         "there is no dust texture gone"},
        {"grass with no room off the track",
         [](TrackSource& t, auto&) { t.grass.texture = "plain", t.grass.reach = 10; },
         "the grass finds no ground off the track within its reach"},
    };
    for (const Broken& b : cases) {
        TrackSource track = squareTrack();
        std::map<std::string, TextureRecipe> recipes = plainRecipes();
        b.change(track, recipes);
        EXPECT_FALSE(buildTrack(track, recipes, oneModel(), out, &error)) << b.what;
        EXPECT_EQ(error, b.error) << b.what;
    }
}

} // namespace
} // namespace content
