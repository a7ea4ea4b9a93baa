// The content sources' grammar: what each statement reads into, and the sources that are
// refused, each with the line and the fault.
#include "engine/core/data/param_file.h"
#include "tools/content_build/model_source.h"
#include "tools/content_build/shadow_content.h"
#include "tools/content_build/texture_recipe.h"
#include "tools/content_build/track_source.h"
#include "tools/content_build/vehicle_content.h"

#include <gtest/gtest.h>

#include <string>

namespace content {
namespace {

const char* const TrackStart = "track name Test\npoint 0,0\npoint 10,0\npoint 0,10\n"
                               "layer ground material 3 texture g\ndetail texture d\n";

struct Refused {
    const char* kind;
    std::string text;
    const char* error;
};

bool parse(const Refused& r, std::string& error) {
    if (std::string(r.kind) == "texture") {
        TextureRecipe t;
        return parseTextureRecipe(r.text, t, &error);
    }
    if (std::string(r.kind) == "model") {
        ModelSource m;
        return parseModelSource(r.text, m, &error);
    }
    TrackSource t;
    return parseTrackSource(r.text, t, &error);
}

TEST(ContentSources, RefusedSourcesNameTheLineAndTheFault) {
    const Refused cases[] = {
        {"texture", "fill colour 1,2,3\n", "line 1: the source starts with \"texture\""},
        {"texture", "texture size 64\ntexture size 64\n", "line 2: \"texture\" comes once, first"},
        {"texture", "texture size 64 format png\n",
         "line 1: option \"format\" is not one of argb, dxt1, dxt5"},
        {"texture", "texture size 9000\n", "line 1: option \"size\" is not a whole number from 1 to 8192"},
        {"texture", "texture\nnoise features 4\n", "line 2: option \"amount\" is missing"},
        {"texture", "texture\nfill colour 300,0,0\n", "line 2: option \"colour\" is not a colour"},
        {"texture", "texture\nfill colour 1,2\n", "line 2: option \"colour\" is not a colour"},
        {"texture", "texture\nstripes colour 1,2,3 along z\n", "line 2: option \"along\" is not one of x, y"},
        {"texture", "texture\nnoise amount 5 amount 6\n", "line 2: option \"amount\" given twice"},
        {"texture", "texture\nblur radius 2\n", "line 2: unknown statement \"blur\""},
        {"texture", "# nothing\n", "the source has no \"texture\" line"},
        {"model", "model\nbox size 1,1,1\n", "line 2: a part comes after a \"material\""},
        {"model", "model\nmaterial m\nbox size 1,0,1\n", "line 3: a size is not above 0"},
        {"model", "model\nmaterial m\nbox at 0,0,0\n", "line 3: option \"size\" is missing"},
        {"model", "model\nmaterial m\nbox size 1,1\n",
         "line 3: option \"size\" is not 3 numbers joined by commas"},
        {"model", "model collision 300\n",
         "line 1: option \"collision\" is not a whole number from 0 to 255"},
        {"model", "model\nmaterial m\nbox size 1,1,1 sides 8\n", "line 3: unknown option \"sides\""},
        {"model", "model\nmaterial m\ncone size 1,1,1\n", "line 3: unknown statement \"cone\""},
        {"model", "model\nmaterial\n", "line 2: \"material\" takes a name"},
        {"model", "model\nmaterial m period 0\n", "line 2: option \"period\" is outside"},
        {"model", "model\nnode a\nnode a\n", "line 3: node a comes twice"},
        {"model", "model\nnode a parent b\n", "line 2: there is no node b yet"},
        {"model", "model\non wheel\n", "line 2: there is no node wheel yet"},
        {"model", "model\nnode a up 0,0,0\n", "line 2: the node's axes are not directions"},
        {"model", "model\nmaterial m\ntube from 1,1,1 to 1,1,1 diameter 1\n",
         "line 3: a tube needs a diameter above 0 and two distinct ends"},
        {"model", "model\nmaterial m\ntube from 0,0,0 to 1,1,1\n", "line 3: option \"diameter\" is missing"},
        {"model", "model\nmaterial m\ncylinder size 1,1,1 axis w\n",
         "line 3: option \"axis\" is not one of x, y, z"},
        {"model", "model\nmaterial m\ncylinder size 1,1,1 taper 2\n", "line 3: option \"taper\" is outside"},
        {"model", "model\nmaterial m\nprism outline 0,0,1,0,1,1,0.9,0.2 width 1\n",
         "line 3: the outline is not convex"},
        {"model", "model\nmaterial m\nprism outline 0,0,1,0,2,0 width 1\n",
         "line 3: the outline has no area"},
        {"model", "model\nmaterial m\nprism outline 0,0,1,0,1 width 1\n",
         "line 3: an outline is at least three z,y pairs"},
        {"model", "model\nbody at 0,0,0\n", "line 2: option \"size\" is missing"},
        {"model", "model\nmaterial m\n", "the model has no parts"},
        {"track", "point 0,0\n", "line 1: the source starts with \"track\""},
        {"track", "track name \"Test\n", "line 1: a quote is not closed"},
        {"track", "track kind outdoor\n", "line 1: option \"name\" is missing"},
        {"track", std::string(TrackStart) + "terrain samples 100\n", "line 7: samples are 16 k + 1"},
        {"track", std::string(TrackStart) + "terrain texels 100\n", "line 7: texels are a power of two"},
        {"track", std::string(TrackStart) + "point 1,2,3\n", "line 7: \"point\" takes x,z"},
        {"track", std::string(TrackStart) + "layer more material 2 texture t\n",
         "line 7: a track has one ground layer"},
        {"track", "track name T\nlayer dirt material 2 texture t on track\n",
         "line 2: the ground layer comes first"},
        {"track", std::string(TrackStart) + "layer r material 4 texture t on slope slope 0.9,0.5\n",
         "line 7: the slope range does not rise"},
        {"track", std::string(TrackStart) + "layer r material 128 texture t on slope\n",
         "line 7: option \"material\" is not a whole number from 0 to 127"},
        {"track", std::string(TrackStart) + "sun direction 0,1,0\n", "line 7: the sun shines downward"},
        {"track", std::string(TrackStart) + "fog from 500 to 100\n",
         "line 7: the fog ends beyond where it starts"},
        {"track", std::string(TrackStart) + "sky side 100\n",
         "line 7: a sky panel is 64, 128, 256 or 512 texels a side"},
        {"track", std::string(TrackStart) + "sky zenith 1,2\n", "line 7: option \"zenith\""},
        {"track", std::string(TrackStart) + "flare size 64\n", "line 7: option \"material\" is missing"},
        {"texture", "texture\nspot radius 0.5\n", "line 2: option \"colour\" is missing"},
        {"track", std::string(TrackStart) + "place ramp\n", "line 7: a placement is one of"},
        {"track", std::string(TrackStart) + "place ramp at 10 every 5\n", "line 7: a placement is one of"},
        {"track", std::string(TrackStart) + "place ramp at 10 sides both\n",
         "line 7: \"from\", \"to\" and \"sides\" go with \"every\""},
        {"track", std::string(TrackStart) + "place wall start 0,0 every 5\n",
         "line 7: a row needs \"start\", \"end\" and \"every\""},
        {"track", std::string(TrackStart) + "place gate at 10 type waypoint waypoint 1\n",
         "line 7: \"type\" and \"activity\" go together"},
        {"track", std::string(TrackStart) + "place gate at 10 activity Race\n",
         "line 7: \"type\" and \"activity\" go together"},
        {"track", std::string(TrackStart) + "place gate at 10 type waypoint activity Race\n",
         "line 7: a waypoint (\"type waypoint\") takes its \"waypoint\" number"},
        {"track", std::string(TrackStart) + "place gate at 10 type startzone activity Race waypoint 2\n",
         "line 7: a waypoint (\"type waypoint\") takes its \"waypoint\" number"},
        {"track", std::string(TrackStart) + "place gate at 10 type tree activity Race\n",
         "line 7: option \"type\""},
        {"track", std::string(TrackStart) + "startzone at 10\n", "line 7: option \"activity\" is missing"},
        {"track", std::string(TrackStart) + "startzone activity Race at 10 radius 0\n",
         "line 7: option \"radius\""},
        {"track", std::string(TrackStart) + "gap at 10\n", "line 7: option \"name\" is missing"},
        {"track", std::string(TrackStart) + "gap name g\n", "line 7: option \"at\" is missing"},
        {"track", std::string(TrackStart) + "gap name g at 10 radius 0\n", "line 7: option \"radius\""},
        {"track", std::string(TrackStart) + "gap name g at 10 offset 2000\n", "line 7: option \"offset\""},
        {"track", std::string(TrackStart) + "gap name " + std::string(48, 'g') + " at 10\n",
         "line 7: a gap's name is at most 47 characters"},
        {"track", "track name T\npoint 0,0\npoint 1,1\nlayer g material 1 texture g\ndetail texture d\n",
         "the path needs at least three points"},
        {"track", "track name T\npoint 0,0\npoint 1,1\npoint 2,0\nlayer g material 1 texture g\n",
         "the track has no detail texture"},
    };
    for (const Refused& r : cases) {
        std::string error;
        EXPECT_FALSE(parse(r, error)) << r.text;
        EXPECT_EQ(error.rfind(r.error, 0), 0u) << r.text << "\n gave: " << error;
    }
}

TEST(ContentSources, TextureStatementsReadTheirLayers) {
    TextureRecipe t;
    std::string error;
    ASSERT_TRUE(parseTextureRecipe("# a comment\n\ntexture size 128 height 32 format dxt5 mips no\n"
                                   "gradient from 1,2,3 to 4,5,6,7 along y\n"
                                   "noise amount 12 features 3 stretch 4 octaves 2 persistence 0.25 seed 9\n"
                                   "patches colour 9,8,7 cover 0.2 features 6\n"
                                   "stripes colour 0,0,0 count 5 width 0.3\n",
                                   t, &error))
        << error;
    EXPECT_EQ(t.width, 128u);
    EXPECT_EQ(t.height, 32u);
    EXPECT_EQ(t.code, engine::CodeDxt5);
    EXPECT_FALSE(t.mips);
    ASSERT_EQ(t.layers.size(), 4u);
    EXPECT_EQ(t.layers[0].kind, TextureLayer::Kind::Gradient);
    EXPECT_TRUE(t.layers[0].alongY);
    EXPECT_EQ(t.layers[0].to[3], 7.0f);
    EXPECT_EQ(t.layers[1].noise.octaves, 2);
    EXPECT_EQ(t.layers[1].noise.persistence, 0.25f);
    EXPECT_EQ(t.layers[1].noise.seed, 9u);
    EXPECT_EQ(t.layers[1].stretch, 4.0f);
    EXPECT_EQ(t.layers[2].cover, 0.2f);
    EXPECT_EQ(t.layers[3].count, 5);
    EXPECT_FALSE(t.layers[3].alongY);
}

TEST(ContentSources, TrackStatementsReadTheirValues) {
    TrackSource t;
    std::string error;
    ASSERT_TRUE(parseTrackSource(std::string(TrackStart) +
                                     "terrain samples 33 spacing 2 height 5 lod no texels 64\n"
                                     "hills height 20 size 300 octaves 2 seed 4\n"
                                     "rim height 90 width 40\n"
                                     "path width 20 shoulder 5 depth 1 smoothing 50\n"
                                     "layer rock material 4 texture r period 9 on slope slope 0.4,0.8\n"
                                     "sun colour 1,2,3 direction 0,-2,0\n"
                                     "fog colour 4,5,6 from 10 to 20\n"
                                     "sky zenith 7,8,9 horizon 10,11,12 side 128\n"
                                     "flare material glow size 96\n"
                                     "start at 12\n"
                                     "place a every 10 from 5 to 50 offset 3 sides left turn 90\n"
                                     "place b position 4,5\n"
                                     "place c start 1,2 end 3,4 every 1\n"
                                     "place d at 9 type waypoint activity \"Air Race\" waypoint 3\n"
                                     "place e at 9 type startzone activity FreeRide\n"
                                     "startzone activity LapRace at 30 offset -2 radius 12\n",
                                 t, &error))
        << error;
    EXPECT_EQ(t.name, "Test");
    EXPECT_FALSE(t.stadium);
    EXPECT_EQ(t.samples, 33);
    EXPECT_FALSE(t.lod);
    EXPECT_EQ(t.texels, 64);
    ASSERT_EQ(t.hills.size(), 1u);
    EXPECT_EQ(t.hills[0].noise.seed, 4u);
    EXPECT_EQ(t.rimWidth, 40.0f);
    EXPECT_EQ(t.points.size(), 3u);
    ASSERT_EQ(t.layers.size(), 2u);
    EXPECT_TRUE(t.layers[1].slope);
    EXPECT_EQ(t.layers[1].slopeTo, 0.8f);
    // The sun's direction is made a unit vector.
    EXPECT_EQ(t.sunDirection[1], -1.0f);
    EXPECT_TRUE(t.fog);
    EXPECT_TRUE(t.sky);
    EXPECT_EQ(t.skyZenith[2], 9.0f);
    EXPECT_EQ(t.skyHorizon[0], 10.0f);
    EXPECT_EQ(t.skySide, 128);
    EXPECT_EQ(t.flareMaterial, "glow");
    EXPECT_EQ(t.flareSize, 96.0f);
    EXPECT_EQ(t.startAt, 12.0f);
    ASSERT_EQ(t.placements.size(), 5u);
    EXPECT_EQ(t.placements[0].type, "");
    EXPECT_EQ(t.placements[3].type, "Waypoint");
    EXPECT_EQ(t.placements[3].activity, "Air Race");
    EXPECT_EQ(t.placements[3].waypoint, 3);
    EXPECT_EQ(t.placements[4].type, "StartZone");
    ASSERT_EQ(t.startZones.size(), 1u);
    EXPECT_EQ(t.startZones[0].activity, "LapRace");
    EXPECT_EQ(t.startZones[0].offset, -2.0f);
    EXPECT_EQ(t.startZones[0].radius, 12.0f);
    EXPECT_EQ(t.placements[0].mode, TrackPlacement::Mode::Every);
    EXPECT_EQ(t.placements[0].sides, -1);
    EXPECT_EQ(t.placements[0].to, 50.0f);
    EXPECT_EQ(t.placements[1].mode, TrackPlacement::Mode::Position);
    EXPECT_EQ(t.placements[1].point[1], 5.0f);
    EXPECT_EQ(t.placements[2].mode, TrackPlacement::Mode::Row);
    EXPECT_EQ(t.placements[2].end[0], 3.0f);
}

} // namespace
} // namespace content

namespace content {
namespace {

TEST(ContentSources, CarPhysicsSourcesAreCheckedAndKeepTheKeysOfOthers) {
    const std::string source =
        "; a car\n[Mass Properties]\nWeight = 1400\nCofG = 0, 1.5, 0\nYawRateLimit = 3\n"
        "[Wrecks]\nMaxWreckTime = 4\n[Chassis]\nName = \"Two words\"\n"
        "[Engine]\nNumberOfRPMPoints = 1\nRPM1 = 6000\nHP1 = 100\nNumberOfGears = 1\n"
        "GearRatio1 = 3\nFinalGearRatio = 4\nEngineInertia = 0.2\n";
    std::string out, error;
    ASSERT_TRUE(carPhysicsFile(source, out, &error)) << error;
    engine::ParamFile file;
    file.loadText(out);
    char text[64];
    ASSERT_EQ(file.selectSection("Mass Properties"), 1);
    EXPECT_EQ(file.getString("Weight", text, sizeof text), 1);
    EXPECT_STREQ(text, "1400");
    // The car's own keys are all written, missing ones with their defaults; CofGAI takes the
    // body's centre of gravity.
    EXPECT_EQ(file.getString("CofGAI", text, sizeof text), 1);
    EXPECT_STREQ(text, "0,1.5,0,1");
    EXPECT_EQ(file.countKey("YawRateLimit"), 1);
    ASSERT_EQ(file.selectSection("Chassis"), 1);
    EXPECT_EQ(file.getString("Name", text, sizeof text), 1);
    EXPECT_STREQ(text, "Two words");
    ASSERT_EQ(file.selectSection("RearRightTire"), 1);
    EXPECT_EQ(file.getString("MaxCompression", text, sizeof text), 1);
    // A source the game would refuse stops the build with the game's reason.
    EXPECT_FALSE(carPhysicsFile("[Engine]\nNumberOfRPMPoints = 1\n", out, &error));
    EXPECT_EQ(error, "[Engine] NumberOfGears 0 is outside 1 to 16");
}

// A ragdoll source is checked against the figure it poses: what the game refuses, and a part
// that names no node of the figure (which the game would take as a part that moves nothing).
TEST(ContentSources, RiderRagdollSourcesAreCheckedAgainstTheFigure) {
    ModelSource figure;
    std::string error;
    ASSERT_TRUE(parseModelSource("model\nmaterial m\nbox size 1,1,1\nnode Spine at 0,0.5,0\n"
                                 "box size 1,1,1\nnode Head at 0,2,0 parent Spine\nbox size 1,1,1\n",
                                 figure, &error))
        << error;
    figure.name = "Figure";
    const std::string head = "[Physics]\nNumberOfParts = 2\nNumberOfConstraints = 2\n";
    const std::string parts =
        "[Part1]\nType = RigidBody\nName = Spine\n[Part2]\nType = RigidBody\nName = Head\n";
    const std::string pin = "[Constraint1]\nType = PinToPart\nPart1 = 1\nPart2 = 2\n";
    const std::string contact = "[Constraint2]\nType = Collision\nPart = 2\n";
    EXPECT_TRUE(checkRiderPhysics(head + parts + pin + contact, figure, &error)) << error;
    const struct {
        std::string text;
        const char* error;
    } refused[] = {
        {parts, "no [Physics] section"},
        {"[Physics]\nNumberOfParts = 0\n", "[Physics] the part, force or constraint count is out of range"},
        {"[Physics]\nNumberOfParts = 1\nNumberOfIterations = 65\n" + parts,
         "[Physics] the iteration count is outside 0 to 64"},
        {"[Physics]\nNumberOfParts = 1\nSimulationRate = 2000\n" + parts,
         "[Physics] the simulation rate is outside 0 to 1000 a second"},
        {"[Physics]\nNumberOfParts = 3\n" + parts, "no [Part3]"},
        {head + "[Part1]\nType = Box\nName = Spine\n" + pin + contact, "[Part1] is not a \"RigidBody\""},
        {head + "[Part1]\nType = RigidBody\nName = Tail\n" + pin + contact,
         "[Part1] Tail is no node of Figure"},
        {head + parts + "[Constraint1]\nType = PinToPart\nPart1 = 1\nPart2 = 3\n" + contact,
         "[Constraint1] Part2 3 names no part"},
        {head + parts + pin + "[Constraint2]\nType = Spring\n",
         "[Constraint2] is no constraint the game makes"},
        {head + parts + pin, "[Constraint2] is no constraint the game makes"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.text);
        error.clear();
        EXPECT_FALSE(checkRiderPhysics(r.text, figure, &error));
        EXPECT_EQ(error, r.error);
    }
}

// The shadow set-up: its one statement, the limits of its values, and the materials it makes.
TEST(ContentSources, TheShadowSourceSetsTheCountAndTheTextureSize) {
    const struct {
        const char* text;
        const char* error; // null: read
        int count, size;
    } cases[] = {
        {"shadows count 6 size 256\n", nullptr, 6, 256},
        {"shadows\n", nullptr, 6, 256},
        {"shadows count 1 size 16\n", nullptr, 1, 16},
        {"shadows count 12 size 1024\n", nullptr, 12, 1024},
        {"", "there is no \"shadows\" line", 0, 0},
        {"shadows count 0\n", "count", 0, 0},
        {"shadows count 13\n", "count", 0, 0},
        {"shadows size 200\n", "not a power of two", 0, 0},
        {"shadows size 2048\n", "size", 0, 0},
        {"shadows size -256\n", "size", 0, 0},
        {"shadows\nshadows\n", "line 2: \"shadows\" comes twice", 0, 0},
        {"shadow count 6\n", "line 1", 0, 0},
        {"shadows colour 1,2,3\n", "colour", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ShadowSource source;
        std::string error;
        const bool read = parseShadowSource(c.text, source, &error);
        if (!c.error) {
            ASSERT_TRUE(read) << error;
            EXPECT_EQ(source.count, c.count);
            EXPECT_EQ(source.size, c.size);
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // A caster and a terrain receiver for each place, the caster drawing into its own texture
    // of the size, which the receiver samples.
    ShadowSource source;
    source.count = 2;
    source.size = 128;
    const ContentBundle bundle = shadowBundle(source);
    EXPECT_EQ(bundle.name, "Shadows.res");
    ASSERT_EQ(bundle.files.size(), 4u);
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        const std::string n = std::to_string(i);
        const auto named = [&](const std::string& name) -> const ContentFile* {
            for (const ContentFile& f : bundle.files)
                if (f.name == name) return &f;
            return nullptr;
        };
        const ContentFile* caster = named("Tex\\shadowCaster" + n + ".dxm");
        const ContentFile* receiver = named("Tex\\terrainShadowReceiver" + n + "LOD.dxm");
        ASSERT_NE(caster, nullptr);
        ASSERT_NE(receiver, nullptr);
        const std::string casterText(caster->bytes.begin(), caster->bytes.end());
        EXPECT_NE(casterText.find("&shadow" + n), std::string::npos);
        EXPECT_NE(casterText.find("Camera = shadowCaster" + n), std::string::npos) << "its camera";
        const std::string text(receiver->bytes.begin(), receiver->bytes.end());
        EXPECT_NE(text.find("&shadow" + n), std::string::npos);
        EXPECT_NE(casterText.find("128"), std::string::npos);
    }
}

} // namespace
} // namespace content
