// The default content as the game reads it: every file the content build makes goes back
// through the game's own reader for its kind, the two tracks load as levels, and building
// again gives the same bytes.
#include "engine/anim/motocross_rider.h"
#include "engine/audio/car_engine_sound_emitter.h"
#include "engine/audio/game/qv_activity_sounds.h"
#include "engine/audio/game/qv_crowd_audio.h"
#include "engine/audio/game/qv_environment_sounds.h"
#include "engine/audio/pc/pc_music.h"
#include "engine/audio/pc/sound_file_writer.h"
#include "engine/audio/vehicle_body_sound_emitter.h"
#include "engine/audio/vehicle_suspension_sound_emitter.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/pak_writer.h"
#include "engine/core/data/param_file.h"
#include "engine/core/data/string_table.h"
#include "engine/core/data/word_filter.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/pc/shader_tables.h"
#include "engine/pc/tests/render_content.h"
#include "engine/pc/xbox_surface_material.h"
#include "engine/physics/collision_material_table.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/collision_shape_kind.h"
#include "engine/physics/terrain_collision_grid.h"
#include "engine/race/game/qv_first_person_camera.h"
#include "engine/race/game/qv_follow_camera.h"
#include "engine/race/game/qv_tv_camera.h"
#include "engine/race/game/qv_vehicle_ai_class.h"
#include "engine/race/game/replay_camera_file.h"
#include "engine/race/race_camera.h"
#include "engine/race/tests/ai_test_vehicle.h"
#include "engine/race/track_gate_class.h"
#include "engine/race/track_type.h"
#include "engine/render/light_manager.h"
#include "engine/render/particle_atlas.h"
#include "engine/render/particle_emitter_params.h"
#include "engine/render/renderable_object.h"
#include "engine/render/sky_cube_file.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/eco_system.h"
#include "engine/scene/particle_toy.h"
#include "engine/scene/static_model.h"
#include "engine/scene/terrain.h"
#include "engine/scene/tests/terrain_test_support.h"
#include "engine/scene/toy_loader.h"
#include "engine/scene/toy_manager.h"
#include "engine/scene/vegetation_file.h"
#include "engine/ui/cel_file.h"
#include "engine/ui/flash/swf_font.h"
#include "engine/ui/flash/swf_movie.h"
#include "engine/world/streaming_manager.h"
#include "engine/world/tests/camera_test_support.h"
#include "game/shell/activities/qv_activity_info.h"
#include "game/shell/activities/qv_activity_race.h"
#include "game/shell/catalogues/qv_cheat_list.h"
#include "game/shell/catalogues/qv_credits_file.h"
#include "game/shell/catalogues/qv_stunt_table.h"
#include "game/shell/catalogues/qv_track_list.h"
#include "game/shell/profile/qv_championship.h"
#include "game/shell/profile/qv_options.h"
#include "game/ui/pages/qv_pages_points_store.h"
#include "game/vehicles/aircraft_physics_file.h"
#include "game/vehicles/car_physics_file.h"
#include "game/vehicles/qv_vehicle_helicopter.h"
#include "game/vehicles/vehicle_stock_data.h"
#include "game/vehicles/vehicle_type.h"
#include "platform/gfx/pixel_format.h"
#include "platform/gfx/tests/device_fixture.h"
#include "platform/os/trace.h"
#include "tools/content_build/content_build.h"
#include "tools/content_build/sound_content.h"
#include "tools/content_build/sound_lists.h"
#include "tools/content_build/sound_synth.h"
#include "tools/content_build/tests/content_fixture.h"
#include "tools/content_build/track_builder.h"
#include "tools/content_build/vehicle_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace {

using content::ContentArchive;
using content::ContentFile;
using content::test::BuiltContent;
using content::test::Complaints;
using content::test::ContentReadBack;

using engine::Vec3;

Vec3 sub(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0};
}

bool endsWith(const std::string& s, const char* tail) {
    const std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

TEST_F(ContentReadBack, EveryFileReadsThroughTheGameReaderOfItsKind) {
    Complaints complaints;
    std::set<std::string> mounted;
    std::vector<std::string> shaders;
    std::vector<int> textureRows;
    // The materials first, wherever they lie: the models name them in the table.
    auto files = everyFile();
    std::stable_partition(files.begin(), files.end(),
                          [](const auto& f) { return endsWith(f.second->name, ".dxm"); });
    for (const auto& [bundle, file] : files) {
        SCOPED_TRACE(file->name);
        if (!bundle.empty() && mounted.insert(bundle).second) {
            ASSERT_NE(engine::DataAccess::current()->mount(bundle), 0) << bundle;
        }
        engine::DataAccess& data = *engine::DataAccess::current();
        ASSERT_EQ(data.sizeOf(file->name), file->bytes.size()) << "the file system does not find it whole";
        const std::string& n = file->name;
        const std::span<const std::uint8_t> bytes(file->bytes);
        if (endsWith(n, ".grid.col")) {
            engine::VelmiranTerrainCollisionGrid grid(true);
            ASSERT_EQ(grid.loadFromMemory(bytes, engine::Vec3{0, 0, 0, 1}), 1);
            EXPECT_GT(grid.faceCount(), 0);
        } else if (endsWith(n, ".col")) {
            engine::CollisionObject* shape =
                engine::createCollisionObjectFromMemory(bytes, nullptr, n.c_str(), 0);
            ASSERT_NE(shape, nullptr);
            shape->release();
        } else if (endsWith(n, ".cmt")) {
            engine::CollisionMaterialTable table;
            for (int m = 1; m <= engine::CollisionMaterialTable::MaterialCount; ++m)
                table.markMaterialUsed(m);
            table.enabled = 1;
            ASSERT_EQ(table.openFile(n.c_str()), 1);
            ASSERT_EQ(table.readTable(), 1);
            EXPECT_GT(table.tagCount(), 0);
        } else if (endsWith(n, ".dx.trn")) {
            engine::Terrain terrain(true);
            std::string error;
            ASSERT_EQ(terrain.loadFromMemory(bytes, 1, 0, &error), 1) << error;
            EXPECT_GT(terrain.boundsMax.x, 500.0f);
        } else if (endsWith(n, ".dxg")) {
            auto* model = new engine::RenderableObject(true);
            // Named as a scene names it: the geometry folder is put in front.
            const std::string model_name = n.substr(n.find('\\') + 1, n.size() - n.find('\\') - 5);
            ASSERT_NE(model->load(model_name.c_str(), 0, 0), nullptr);
            model->release();
        } else if (n.rfind("AppStart\\", 0) == 0 && endsWith(n, ".dxm")) {
            engine::ShaderPassParams params;
            ASSERT_TRUE(pc::XboxSurfaceMaterial::readShaderParams(n.substr(0, n.size() - 4).c_str(), params));
            EXPECT_FALSE(params.vertexShaderName.empty());
        } else if (endsWith(n, ".dxm")) {
            const int row = render->loadMaterial(n.substr(0, n.size() - 4).c_str());
            pc::XboxSurfaceMaterial* m = render->material(row);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->passCount, 1);
        } else if (endsWith(n, ".dxt")) {
            engine::ByteReader in(file->bytes);
            engine::TextureFileImage image;
            std::string error;
            ASSERT_TRUE(engine::readTextureImage(in, image, &error)) << error;
            const int row = render->tables.textures.add(n.c_str(), nullptr);
            render->tables.textures.setUser(row, engine::TextureBuildMips);
            textureRows.push_back(row);
        } else if (endsWith(n, ".xvu")) {
            shaders.push_back(n.substr(std::string("Shaders\\").size()));
        } else if (endsWith(n, ".xpu")) {
            pc::PixelShaderRecord record;
            ASSERT_EQ(pc::loadPixelShader(record, n.substr(std::string("Shaders\\").size()).c_str()), 1);
            EXPECT_GE(record.kind, 0) << "the name picks no preset";
        } else if (endsWith(n, ".dx.cub")) {
            engine::SkyCubeFile sky;
            std::string error;
            ASSERT_TRUE(engine::readSkyCubeFile(bytes, sky, &error)) << error;
            EXPECT_EQ(sky.frames.size(), 1u);
        } else if (endsWith(n, ".dx.acb")) {
            engine::ParamFile f;
            ASSERT_NE(f.loadText(std::string(file->bytes.begin(), file->bytes.end())), 0);
            engine::SkySequenceFile sequences;
            engine::readSkySequences(f, sequences);
            EXPECT_TRUE(sequences.sequences.empty());
        } else if (endsWith(n, ".esb")) {
            engine::VegetationFileData plants;
            std::string error;
            ASSERT_TRUE(engine::readVegetationFile(bytes, plants, &error)) << error;
            EXPECT_FALSE(plants.instances.empty());
        } else if (endsWith(n, ".ess")) {
            engine::ShrubberyFileData cover;
            std::string error;
            ASSERT_TRUE(engine::readShrubberyFile(bytes, cover, &error)) << error;
            EXPECT_FALSE(cover.placed.empty());
        } else if (endsWith(n, ".prt")) {
            engine::ParamFile f;
            ASSERT_NE(f.loadText(std::string(file->bytes.begin(), file->bytes.end())), 0);
            engine::ParticleAtlas atlas;
            std::string error;
            ASSERT_TRUE(atlas.read(f, true, error)) << error;
            EXPECT_GT(atlas.groupCount(), 0);
        } else if (n.rfind("Part\\", 0) == 0 && endsWith(n, ".txt")) {
            engine::ParamFile f;
            ASSERT_NE(f.loadText(std::string(file->bytes.begin(), file->bytes.end())), 0);
            std::string error;
            EXPECT_TRUE(engine::checkEmitterParameters(f, engine::ParticleEmitterKind::Generic, error))
                << error;
        } else if (n == "Cam\\FPPreset.ini") {
            engine::QvFirstPersonCamera helmet;
            ASSERT_EQ(helmet.loadPresets(n.c_str()), 1);
            EXPECT_EQ(helmet.layoutCount, engine::FirstPersonCamera::LayoutCount);
        } else if (n.rfind("Cam\\RC_", 0) == 0) {
            engine::RaceCamera race;
            ASSERT_EQ(race.loadPresets(n.c_str(), nullptr), 1);
            EXPECT_GT(race.presetCount(), 0);
            EXPECT_GT(race.airbornePositionY, 0.0f);
        } else if (n.rfind("Cam\\FC_", 0) == 0) {
            engine::QvFollowCamera chase;
            ASSERT_EQ(chase.loadPresets(n.c_str(), nullptr), 1);
            EXPECT_GT(chase.presetCount(), 1);
        } else if (endsWith(n, ".phy") && n.find('\\') == std::string::npos) {
            // A ragdoll: read whole (its figure's nodes are checked with the driver's model).
            auto* character = new engine::PhysicsCharacter(true);
            EXPECT_EQ(character->setup(nullptr, n.c_str(), nullptr, 0, nullptr, nullptr), 1);
            EXPECT_GT(character->partCount(), 0);
            character->release();
        } else if (n.rfind("Veh\\", 0) == 0 && endsWith(n, ".phy") &&
                   content::isAircraftPhysicsFile(n.substr(4))) {
            // The aircraft's files read whole through their own readers.
            engine::ParamFile f;
            ASSERT_NE(f.load(n), 0);
            std::string error;
            bool read = false;
            if (n == "Veh\\biplane.phy") {
                game::BiplanePhysicsParameters params;
                read = game::readBiplanePhysics(f, params, &error);
                EXPECT_GT(params.maxPower, 0.0f);
            } else if (n == "Veh\\chopper.phy") {
                game::HelicopterPhysicsParameters params;
                read = game::readHelicopterPhysics(f, params, &error);
                EXPECT_GT(params.radius, 0.0f);
            } else {
                game::WreckBladeParameters params;
                read = game::readWreckBladePhysics(f, params, &error);
            }
            EXPECT_TRUE(read) << error;
        } else if (n.rfind("Veh\\", 0) == 0 && endsWith(n, ".phy")) {
            // Each car's file passes the integrity test against the stock table of its type.
            engine::ParamFile f;
            ASSERT_NE(f.load(n), 0);
            const std::string model = n.substr(4, n.size() - 8);
            const auto* car = std::find_if(std::begin(game::carModelNames), std::end(game::carModelNames),
                                           [&](const game::CarModelName& c) { return model == c.model; });
            ASSERT_NE(car, std::end(game::carModelNames)) << "no car is named " << model;
            game::CarPhysicsParameters params;
            std::string error;
            EXPECT_EQ(game::readCarPhysics(f, params, engine::ZeroPoint,
                                           game::findVehicleStockData(car->type, 0), &error),
                      game::CarPhysicsResult::Loaded)
                << error;
            float weight = 0;
            f.selectSection("Mass Properties");
            EXPECT_EQ(f.readFloat("Weight", 0, &weight), 1) << "the vehicle base's keys were lost";
        } else if (endsWith(n, ".tdf")) {
            engine::TrackType path;
            ASSERT_EQ(path.load(n.c_str(), engine::TrackType::RouteModeShortest), 1);
            EXPECT_GT(path.length, 1000.0f);
            EXPECT_NE(path.finishGate, nullptr);
        } else if (endsWith(n, ".atyList")) {
            const std::string track = n.substr(4, n.find('\\', 4) - 4);
            game::QvTrackInfo info;
            std::string error;
            ASSERT_TRUE(game::loadActivityList(track, info, &error)) << error;
            for (const game::QvActivityInfo& a : info.activities) {
                EXPECT_NE(a.type, game::ActivityNone) << a.name;
                for (const std::string* named :
                     {&a.defaultActivityFile, &a.activityFile, &a.trackPathFile, &a.aiPathFile})
                    EXPECT_TRUE(data.sizeOf(*named) > 0) << a.name << " names " << *named;
                if (a.type != game::ActivityFreeRide) {
                    EXPECT_TRUE(data.sizeOf(a.replayCameraFile) > 0) << a.name << " has no replay cameras";
                }
            }
        } else if (endsWith(n, ".cam")) {
            // The cameras as the TV camera reads them, and the cut lists as the director picks.
            engine::ParamFile f;
            ASSERT_NE(f.load(n), 0);
            engine::ReplayCameraFile cameras;
            std::string error;
            ASSERT_EQ(engine::readReplayCameraFile(f, cameras, &error), 1) << error;
            EXPECT_GE(cameras.cameras.size(), 5u);
            auto* tv = new engine::QvTVCamera();
            ASSERT_NE(f.load(n), 0);
            tv->loadPoints(f);
            EXPECT_EQ(static_cast<std::size_t>(tv->pointCount()), cameras.cameras.size());
            tv->release();
            for (const engine::ReplayCamera& c : cameras.cameras) {
                EXPECT_NEAR(engine::length3(c.point.look), 1.0f, 1e-3f)
                    << "a stationary shot looks somewhere";
                EXPECT_LT(c.point.minFov, c.point.maxFov);
                for (const std::string* list : {&c.alt, &c.fx})
                    for (int r = 0; r < 100; ++r) {
                        const std::string pick = engine::pickWeighted(*list, r);
                        if (list == &c.fx && !pick.empty()) {
                            EXPECT_TRUE(pick == "motionblur" || pick == "crossfade" || pick == "fade" ||
                                        pick == "gaussianblur" || pick == "depthoffield" ||
                                        pick == "hdrbloom")
                                << pick;
                        }
                    }
            }
        } else if (endsWith(n, ".aty")) {
            engine::ParamFile f;
            ASSERT_NE(f.load(n), 0);
            game::QvActivityRace race;
            std::string error;
            EXPECT_TRUE(race.readParameters(f, &error)) << error;
        } else if (endsWith(n, "AIChrctr.aip")) {
            // Every character of the file, as the cars' drivers read it.
            for (int character = 1; character <= 10; ++character) {
                engine::test::AITestVehicle vehicle;
                ASSERT_NE(vehicle.createAI(engine::AIVehicleBuggy, 2), nullptr);
                ASSERT_EQ(vehicle.loadCharacter(character), 1);
                EXPECT_GT(vehicle.maxHorsePowerScale, 50.0f) << character;
                EXPECT_GT(vehicle.driver->steeringGain, 0.0f) << character;
            }
        } else if (endsWith(n, ".wav")) {
            engine::PcmSound pcm;
            std::string error;
            ASSERT_TRUE(engine::decodeSoundFile(file->bytes.data(), file->bytes.size(), pcm, &error))
                << error;
            EXPECT_EQ(pcm.channels, 1);
            EXPECT_EQ(pcm.sampleRate, 22050u);
        } else if (n == "AppStart\\AudioStr.txt") {
            engine::StringTable names(2, false, 16, 16, 10000, 5000);
            EXPECT_GT(names.load(n.c_str()), 10);
        } else if (n == "Aud\\Music\\music.pb") {
            auto* music = new engine::PCMusic(nullptr, true);
            EXPECT_EQ(music->loadSongList(n.c_str()), 1);
            EXPECT_EQ(music->songCount(), 3);
            music->release();
        } else if (endsWith(n, ".mst")) {
            engine::StringTable names(1, true, 16, 16, 64, 64);
            EXPECT_GT(names.load(n.c_str()), 0);
        } else if (endsWith(n, "_Rider_Stunts.ini")) {
            // The stunt table as the game builds it, its first 41 stunts each on keys of its own.
            game::QvStuntTable table;
            ASSERT_EQ(table.load(n.substr(std::string("Rider\\Anim\\").size()), 0), 1) << n;
            for (int i = 0; i < game::QvStuntTable::KeyedStunts; ++i) {
                EXPECT_NE(table.getStunt(i)->info->name[0], 0) << n << " " << i;
                EXPECT_NE(table.getStunt(i)->keyFlags, 0) << n << " " << i;
            }
            EXPECT_LT(table.depreciationPct, 1.0f);
        } else if (n == "Aud\\mix.pb") {
            engine::ParamFile f;
            ASSERT_NE(f.load(n), 0);
            game::QvSettings settings;
            std::string error;
            EXPECT_TRUE(game::loadMixes(settings, f, &error)) << error;
        } else if (n == "UI\\Championships.dat") {
            engine::ParamFile f;
            ASSERT_NE(f.load(n), 0);
            game::QvSeasons seasons;
            std::string error;
            EXPECT_TRUE(game::readChampionships(f, seasons, &error)) << error;
            for (game::QvChampionship* season : seasons.inSaveOrder())
                EXPECT_FALSE(season->triggers().empty());
        } else if (n == game::QvCreditsFile::FileName) {
            engine::ParamFile f;
            ASSERT_NE(f.load(n), 0);
            game::QvCreditsFile credits;
            std::string error;
            EXPECT_TRUE(game::readCredits(f, credits, &error)) << error;
            EXPECT_FALSE(credits.sections.empty());
        } else if (n == game::QvStoreCatalogue::FileName) {
            engine::ParamFile f;
            ASSERT_NE(f.load(n), 0);
            game::QvStoreCatalogue catalogue;
            std::string error;
            EXPECT_TRUE(catalogue.read(f, &error)) << error;
            EXPECT_FALSE(catalogue.categories.empty());
        } else if (n == "UI\\DirtyWords.txt") {
            // Our list is whole and masks nothing.
            engine::WordFilter words;
            std::string error;
            EXPECT_TRUE(words.load(n.c_str(), &error)) << error;
            EXPECT_EQ(words.wordCount(), 0);
        } else if (n == game::QvCheatList::FileName) {
            engine::ParamFile f;
            ASSERT_NE(f.load(n), 0);
            game::QvCheatList list;
            std::string error;
            EXPECT_TRUE(game::readCheatList(f, list, &error)) << error;
            EXPECT_FALSE(list.cheats.empty());
        } else if (endsWith(n, ".dat") || endsWith(n, ".sub")) {
            // The catalogues and the track list: the library and the track list read them as the
            // game does, once every file of their bundles is mounted.
            EXPECT_GT(data.sizeOf(n), 0u) << n;
        } else if (endsWith(n, ".cel")) {
            engine::CelFile cel;
            std::string error;
            EXPECT_TRUE(engine::readCelFile(bytes, cel, &error)) << error;
            // The text fonts hold printable ASCII; the medal font its pictures, the space and
            // the blank for the rest.
            if (endsWith(n, "Font\\Medal.cel"))
                EXPECT_EQ(cel.glyphs.size(), 8u);
            else
                EXPECT_GT(cel.glyphs.size(), 90u);
        } else if (endsWith(n, ".fff")) {
            ui::SWFFontList fonts;
            std::string error;
            EXPECT_TRUE(fonts.read(bytes, &error)) << error;
        } else if (endsWith(n, ".fsh")) {
            ui::SWFTagManager manager;
            manager.init(nullptr);
            ui::SWFMovie movie;
            std::string error;
            EXPECT_TRUE(movie.loadFromBytes(bytes, manager, &error)) << error;
        } else if (endsWith(n, ".pag") || endsWith(n, ".lod") || endsWith(n, ".lyr") || endsWith(n, ".sty")) {
            engine::ParamFile f;
            ASSERT_NE(f.load(n), 0);
            EXPECT_GT(f.sectionCount(), 0);
        } else if (endsWith(n, ".lst") || endsWith(n, ".loc") || endsWith(n, ".bin") || endsWith(n, ".lsi") ||
                   endsWith(n, ".tga")) {
            // The front end's own test loads the text tables through the UI manager and the
            // loading screens through the loading icon, as the game does.
        } else if (endsWith(n, ".scn") || endsWith(n, ".sol") || endsWith(n, ".aud") || endsWith(n, ".toy")) {
            // The levels' own test loads these as a level does.
        } else {
            ADD_FAILURE() << "no reader here checks this kind of file";
        }
    }
    // The textures on the device, the vertex programs through the driver.
    render->tables.textures.loadReferencedTextures();
    for (int row : textureRows)
        EXPECT_NE(render->tables.textures.texture(row), nullptr) << render->tables.textures.name(row);
    for (const std::string& name : shaders) {
        pc::XboxVertexShaderStringTable& table = render->pcTables.vertexShaders;
        const int row = table.add(name.c_str(), nullptr);
        table.addUse(row);
        table.loadReferencedShaders(device_.get());
        const pc::VertexShaderRecord* r = table.record(row);
        ASSERT_NE(r, nullptr) << name;
        EXPECT_TRUE(r->variants[0]) << name << " does not build";
    }
    // Materials may name programs that other parts of the game bring (the terrain's comes with
    // its drawing); what the content holds must all read.
    std::vector<std::string> refused;
    for (const std::string& line : complaints.lines) {
        const bool shipped = std::any_of(shaders.begin(), shaders.end(), [&](const std::string& s) {
            return line.find(s) != std::string::npos;
        });
        if (shipped || line.find(" is missing") == std::string::npos) refused.push_back(line);
    }
    EXPECT_TRUE(refused.empty()) << refused.front();
}

// The sky leaves the far plane's depth where it is drawn: the open sky the sun flare measures.
TEST_F(ContentReadBack, TheCataloguesOfferEveryVehicleOnBothTracksAndTheirChallengesResolve) {
    engine::DataAccess& data = *engine::DataAccess::current();
    game::QvSettings settings;
    game::QvAssetLibrary library(&settings);
    game::QvTrackList tracks(true, &library);
    ASSERT_NE(data.mount("TrackList.res"), 0);
    ASSERT_TRUE(tracks.loadTracks());
    data.unmount("TrackList.res", true);
    ASSERT_EQ(tracks.trackCount(), 2);
    for (int t = 0; t < tracks.trackCount(); ++t) {
        const game::QvTrackInfo* track = tracks.getTrack(t);
        EXPECT_FALSE(track->isLocked()) << track->name;
        EXPECT_GE(track->getActivityCount(), 2) << track->name;
        EXPECT_TRUE(track->hasActivityOfType(game::ActivityFreeRide, true)) << track->name;
    }
    library.load(false);
    for (int type = 2; type < game::VehicleTypeCount; ++type) {
        game::QvAssetList* list = library.getVehicleList(type, 2);
        ASSERT_GE(list->count(), 1) << type;
        EXPECT_NE(dynamic_cast<game::QvMachineAsset*>(list->getAsset(0)), nullptr) << type;
    }
    EXPECT_TRUE(library.hasVehiclesOfType(game::VehicleBuggy));
    game::QvAssetList& challenges = library.challenges();
    ASSERT_GE(challenges.count(), 1);
    for (int i = 0; i < challenges.count(); ++i) {
        const auto* c = dynamic_cast<const game::QvAssetChallenge*>(challenges.getAsset(i));
        ASSERT_NE(c, nullptr);
        const int track = tracks.findTrackIndex(c->trackName);
        ASSERT_GE(track, 0) << c->title;
        EXPECT_NE(tracks.getTrack(track)->findActivityByName(c->activityName), nullptr) << c->title;
        EXPECT_TRUE(c->prize->isLocked()) << c->title << ": a prize to win";
    }
    game::QvAssetList* riders = library.getList(game::QvAssetLibrary::ComputerRiders);
    EXPECT_GE(riders->count(), 5) << "a full grid of opponents";
    const game::QvRiderGearSetAsset* set = library.findGearSet("ZUV1");
    ASSERT_NE(set, nullptr);
    for (const game::QvRiderGearAsset* g : set->gear)
        EXPECT_NE(g, nullptr);
    EXPECT_EQ(library.getList(game::QvAssetLibrary::MadeGear)->count(), 0)
        << "the set wears the catalogue's own gear";
}

// The store sells what our catalogues hold: every item finds its entry once bound, every machine
// and both tracks have an item, and what starts locked is for sale.
TEST_F(ContentReadBack, TheStoreSellsEveryMachineAndBothTracksByTheirCatalogueNames) {
    engine::DataAccess& data = *engine::DataAccess::current();
    game::QvSettings settings;
    game::QvAssetLibrary library(&settings);
    game::QvTrackList tracks(true, &library);
    ASSERT_NE(data.mount("TrackList.res"), 0);
    ASSERT_TRUE(tracks.loadTracks());
    data.unmount("TrackList.res", true);
    library.load(false);
    engine::ParamFile file;
    ASSERT_NE(file.load(game::QvStoreCatalogue::FileName), 0);
    game::QvStoreCatalogue catalogue;
    std::string error;
    ASSERT_TRUE(catalogue.read(file, &error)) << error;
    catalogue.bind(library);
    const game::QvStoreRules rules(library);
    for (const game::QvStoreCategory& c : catalogue.categories)
        for (const game::QvStoreSubCategory& s : c.subCategories) {
            EXPECT_FALSE(s.items.empty()) << s.section;
            for (const game::QvStoreItem& i : s.items) {
                ASSERT_NE(i.entry, nullptr) << i.assetName << " is no entry of the catalogues";
                EXPECT_FALSE(i.text.empty()) << i.section;
                EXPECT_LE(i.text.size(), std::size_t(game::QvUIStore::RowTextCapacity)) << i.section;
                EXPECT_EQ(rules.forSale(i), i.entry->isLocked()) << i.section;
            }
        }
    for (int type = 2; type < game::VehicleTypeCount; ++type) {
        game::QvAssetList* list = library.getVehicleList(type, 2);
        for (int n = 0; n < list->count(); ++n)
            EXPECT_NE(catalogue.findItemOfAsset(list->entryAt(n)), nullptr) << list->entryAt(n)->name;
    }
    for (int t = 0; t < tracks.trackCount(); ++t) {
        const game::QvAssetEntry* entry = library.findEntry(tracks.getTrack(t)->name);
        ASSERT_NE(entry, nullptr) << tracks.getTrack(t)->name;
        EXPECT_NE(catalogue.findItemOfAsset(entry), nullptr) << tracks.getTrack(t)->name;
    }
    int forSale = 0;
    for (const game::QvStoreCategory& c : catalogue.categories)
        for (const game::QvStoreSubCategory& s : c.subCategories)
            for (const game::QvStoreItem& i : s.items)
                forSale += rules.forSale(i) ? 1 : 0;
    EXPECT_GE(forSale, 1) << "the prizes of the challenges can be bought too";
}

TEST_F(ContentReadBack, ModelsLieInTheScenesFogAndTheSkyDoesNot) {
    const struct {
        const char* material;
        bool fog;
    } cases[] = {{"Tex\\hay", true}, {"Tex\\gate_paint", true}, {"Tex\\SkyAsTexture", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.material);
        pc::XboxSurfaceMaterial* m = render->material(render->loadMaterial(c.material));
        ASSERT_NE(m, nullptr);
        auto* pass = dynamic_cast<pc::XboxShaderPassDescriptor*>(m->pass(0));
        ASSERT_NE(pass, nullptr);
        const auto has = [&](std::uint32_t state, std::uint32_t value) {
            return std::find(pass->renderStates.begin(), pass->renderStates.end(),
                             pc::RenderStateRecord{state, value}) != pass->renderStates.end();
        };
        EXPECT_EQ(has(platform::rs::FogEnable, 0), !c.fog);
        EXPECT_EQ(has(platform::rs::ZWriteEnable, 0), !c.fog) << "only the sky writes no depth";
    }
}

// The terrain lays its detail texture over the tiles by the detail's alpha: an opaque one
// would hide the ground's colours under its grain.
TEST_F(ContentReadBack, TheDetailTexturesLetTheGroundShowThrough) {
    int details = 0;
    for (const auto& [bundle, file] : everyFile()) {
        if (!endsWith(file->name, "_d.dxt")) continue;
        SCOPED_TRACE(file->name);
        ++details;
        engine::ByteReader in(file->bytes);
        engine::TextureFileImage image;
        std::string error;
        ASSERT_TRUE(engine::readTextureImage(in, image, &error)) << error;
        ASSERT_FALSE(image.levels.empty());
        const engine::TextureFileLevel& top = image.levels.front();
        std::vector<std::uint8_t> bgra(std::size_t(top.width) * top.height * 4);
        if (image.formatCode == engine::CodeArgb8888) {
            ASSERT_EQ(top.bytes.size(), bgra.size());
            bgra = top.bytes;
        } else {
            ASSERT_TRUE(image.formatCode == engine::CodeDxt1 || image.formatCode == engine::CodeDxt5);
            const platform::Format f =
                image.formatCode == engine::CodeDxt1 ? platform::Format::Dxt1 : platform::Format::Dxt5;
            ASSERT_EQ(top.bytes.size(), platform::levelBytes(f, top.width, top.height));
            platform::decodeCompressed(f, top.bytes.data(), top.width, top.height, bgra.data());
        }
        double alpha = 0;
        for (std::size_t i = 3; i < bgra.size(); i += 4)
            alpha += bgra[i];
        alpha /= 255.0 * double(bgra.size() / 4);
        EXPECT_GT(alpha, 0.05) << "the grain shows";
        EXPECT_LT(alpha, 0.5) << "the ground's colours show more";
    }
    EXPECT_EQ(details, 2);
}

// The nodes each vehicle's posing moves, by the names it looks them up by.
struct VehicleNodes {
    const char* model;
    std::vector<std::string> nodes;
};

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<std::string> eachSide(std::initializer_list<const char*> patterns) {
    std::vector<std::string> out;
    for (const char* p : patterns)
        for (const char* side : {"Left", "Right"}) {
            std::string n = p;
            n.replace(n.find('*'), 1, side);
            out.push_back(n);
        }
    return out;
}

const std::vector<std::string> CarTires{"FrontLeftTire", "FrontRightTire", "RearLeft_Tire", "RearRight_Tire"};
const std::vector<std::string> PosTargets{"Dummy_Foot_L_pos", "Dummy_Foot_R_pos", "Dummy_Hand_L_pos",
                                          "Dummy_Hand_R_pos"};

std::vector<std::string> buggyNodes(bool engineWheels, bool secondStruts) {
    std::vector<std::string> n =
        joined({CarTires,
                PosTargets,
                {"SwingArm", "LeftDriveLine", "RightDriveLine", "LeftDriveShaftNode", "RightDriveShaftNode"},
                eachSide({"Front*_LowerARM", "Front*_UpperARM", "Front*BottomHubNODE",
                          "Front*BottomSwingarmNODE", "Front*TopSwingarmNODE", "Front*WheelHub"})});
    for (const char* corner : {"FrontLeft", "FrontRight", "RearLeft", "RearRight"})
        for (const char* pair :
             secondStruts ? std::vector<const char*>{"01", "02"} : std::vector<const char*>{"01"})
            for (const char* half : {"Upper", "Lower"})
                n.push_back(std::string(corner) + "Strut_" + pair + "_" + half);
    if (engineWheels) n.insert(n.end(), {"Wheel1", "Wheel2"});
    return n;
}

const VehicleNodes Vehicles[] = {
    {"Buggy", buggyNodes(true, false)},
    {"Baja", buggyNodes(false, true)},
    {"SandRail", buggyNodes(true, false)},
    {"GolfCart",
     joined(
         {CarTires,
          {"GolfCart", "RearAxle", "SwingArm", "RearStruts", "Right_TBar", "Left_TBar", "RodRightNode",
           "RodLeftNode", "Steering_Column", "Dummy_Foot_L", "Dummy_Foot_R", "Dummy_Hand_L", "Dummy_Hand_R",
           "FrontUpperLeftStrut", "FrontLowerLeftStrut", "FrontUpperRightStrut", "FrontLowerRightStrut"},
          eachSide({"*Hub", "*UpperHubNode", "AarmUpper*", "AarmLower*", "AarmLower*Node", "TieRod*"})})},
    {"MonsterTruck",
     joined({CarTires,
             PosTargets,
             {"FrontAxle", "RearAxle", "FrontDriveLine", "RearDriveLine", "FrontAxleNode", "RearAxleNode"},
             eachSide({"Front*Hub", "Rear*Hub", "Front*LowerStrut", "Rear*LowerStrut", "Front*UpperSwingarm",
                       "Rear*UpperSwingarm", "Front*LowerSwingarm", "Rear*LowerSwingarm",
                       "Front*UpperSwingarmNode", "Rear*UpperSwingarmNode", "Front*LowerSwingarmNode",
                       "Rear*LowerSwingarmNode"})})},
    {"Biplane", joined({PosTargets,
                        {"BottomLeftFlap", "TopLeftFlap", "BottomRightFlap", "TopRightFlap", "PropDummy",
                         "RearLeftFlap", "RearRightFlap", "Rudder"}})},
    {"Helicopter", joined({PosTargets,
                           {"RotorSpindle", "Blade_Node01", "Blade_Node02", "Blade_Node03", "Blade_Node04",
                            "TailRotor_Node"}})},
};

// The valley's ground as the game draws it has no cracks between its patches: behind a
// rider along the track from the start, and on a flight from high above down to skim it.
TEST(ContentTerrain, TheValleysPatchesMeetInEveryFrameNearTheStartAndFromAbove) {
    // The valley alone: the other units have nothing to say here.
    ContentArchive valley;
    std::string error;
    ASSERT_TRUE(content::buildUnit(KESTRUN_CONTENT, "Valley", valley, &error)) << error;
    const ContentFile* file = nullptr;
    for (const content::ContentBundle& b : valley.bundles)
        for (const ContentFile& f : b.files)
            if (f.name == "Env\\Valley\\Valley.dx.trn") file = &f;
    ASSERT_NE(file, nullptr);
    engine::Terrain terrain(true);
    ASSERT_EQ(terrain.loadFromMemory(file->bytes, 1, 0, &error), 1) << error;
    ASSERT_GE(terrain.root()->level, 2) << "patches meet across their parents";
    std::vector<std::uint8_t> source;
    ASSERT_TRUE(engine::readHostFile(std::string(KESTRUN_CONTENT) + "/tracks/Valley/track.txt", source));
    content::TrackSource track;
    ASSERT_TRUE(content::parseTrackSource(std::string(source.begin(), source.end()), track, &error)) << error;
    const content::TrackPath path = content::buildTrackPath(track);

    std::vector<const engine::DrawableGridNode*> drawn;
    const auto frame = [&](const engine::Vec3& eye, const engine::Vec3& target, const char* when, int f) {
        const engine::SearchCamera camera = engine::test::lookingAt(eye, target, 77, 6000);
        engine::TerrainView view;
        view.camera = &camera;
        terrain.prepareView(view);
        terrain.rebuildDirtyPatches();
        terrain.drawablePatches(drawn);
        const scene_test::BorderCount borders = scene_test::crackedBorders(terrain, drawn);
        EXPECT_GT(borders.compared, 100) << when << " " << f;
        return borders.cracked;
    };
    // 8 ft up, 20 ft behind a rider leaving the start at 60 mph.
    for (int f = 0; f < 40; ++f) {
        const float at = track.startAt + static_cast<float>(f) * 2.9f;
        const std::array<float, 2> p = path.pointAt(at), d = path.tangentAt(at);
        engine::Vec3 eye{p[0] - 20 * d[0], 0, p[1] - 20 * d[1], 1};
        terrain.getHeight(eye, nullptr, 0, nullptr);
        eye.y += 8;
        ASSERT_EQ(
            frame(eye, engine::Vec3{p[0] + 30 * d[0], eye.y - 4, p[1] + 30 * d[1], 1}, "behind the rider", f),
            0)
            << "frame " << f << " behind the rider";
    }
    // From 2000 ft over the valley's middle down to 40 ft over its floor, circling.
    for (int f = 0; f < 40; ++f) {
        const float a = static_cast<float>(f) * 0.08f, side = terrain.boundsMax.x;
        engine::Vec3 eye{side / 2 + 600 * std::cos(a), 0, side / 2 + 600 * std::sin(a), 1};
        terrain.getHeight(eye, nullptr, 0, nullptr);
        eye.y += 2000.0f - static_cast<float>(f) * 49.0f;
        ASSERT_EQ(frame(eye, engine::Vec3{side / 2, 0, side / 2, 1}, "on the flight", f), 0)
            << "frame " << f << " of the flight";
    }
}

// How many times the text holds the key at a line's start.
int keyLines(const std::vector<std::uint8_t>& bytes, const std::string& key) {
    const std::string text(bytes.begin(), bytes.end());
    int n = 0;
    for (std::size_t at = 0; (at = text.find("\n" + key, at)) != std::string::npos; ++at)
        ++n;
    return n;
}

TEST_F(ContentReadBack, EachTrackLoadsAsALevelOnItsGroundWithItsModelsAndToys) {
    int tracks = 0;
    for (const ContentArchive& a : BuiltContent::get().archives) {
        if (a.name == "Common.pak" || a.name == "Sound.pak" || a.name == "FrontEnd.pak") continue;
        ++tracks;
        const std::string name = a.name.substr(0, a.name.size() - 4), folder = "Env\\" + name + "\\";
        SCOPED_TRACE(name);
        const ContentFile* sol = nullptr;
        for (const content::ContentBundle& b : a.bundles)
            for (const ContentFile& f : b.files)
                if (f.name == folder + name + ".sol") sol = &f;
        ASSERT_NE(sol, nullptr);
        Complaints complaints;
        engine::DataAccess& data = *engine::DataAccess::current();
        ASSERT_NE(data.mount(folder + name + ".res"), 0);
        // The material script fills the material table before the level asks for its
        // materials, as the game loads a track.
        ASSERT_NE(data.mount(folder + name + "_mst.res"), 0);
        ASSERT_GT(render->tables.materials.load(("MST\\Env\\" + name + ".mst").c_str()), 0);
        engine::LightManager lights;
        engine::StreamingManager streaming;
        {
            engine::BasicScene scene;
            ASSERT_EQ(scene.loadScene((folder + name).c_str()), 1);
            ASSERT_NE(scene.terrain, nullptr);
            EXPECT_NE(scene.terrainCollisionGrid(), nullptr);
            EXPECT_EQ(scene.lightCount(), 2);
            EXPECT_NE(scene.fog(), nullptr);
            EXPECT_EQ(scene.zoneCount(), 1);
            // Every placed model made, each with its drawable, and one collision object each.
            const int models = keyLines(sol->bytes, "SLT"), objects = keyLines(sol->bytes, "COL");
            EXPECT_GT(models, 3);
            ASSERT_EQ(static_cast<int>(scene.models().size()), models);
            for (const engine::StaticModel* m : scene.models())
                EXPECT_NE(m->renderable, nullptr);
            // The level's one zone covers the terrain: a model reaching past its edge is not
            // drawn, so every model lies wholly over the ground.
            for (engine::StaticModel* m : scene.models()) {
                engine::Vec3 centre, extent;
                m->renderable->getWorldBounds(&centre, &extent);
                EXPECT_GE(centre.x - extent.x, scene.terrain->boundsMin.x) << m->modelName;
                EXPECT_GE(centre.z - extent.z, scene.terrain->boundsMin.z) << m->modelName;
                EXPECT_LE(centre.x + extent.x, scene.terrain->boundsMax.x) << m->modelName;
                EXPECT_LE(centre.z + extent.z, scene.terrain->boundsMax.z) << m->modelName;
            }
            EXPECT_EQ(static_cast<int>(scene.collisionModels().size()), objects);
            // The start lies on the ground, inside the terrain.
            engine::Vec3 start = scene.playerStart().position;
            const float y = start.y;
            EXPECT_GT(start.x, scene.terrain->boundsMin.x);
            EXPECT_LT(start.z, scene.terrain->boundsMax.z);
            scene.terrain->getHeight(start, nullptr, 0, nullptr);
            EXPECT_NEAR(start.y, y, 0.5f);

            // The valley's plants and grass load with it.
            if (const engine::EcoSystem* eco = scene.ecosystem()) {
                EXPECT_GT(eco->instanceCount(), 100);
                EXPECT_GT(eco->placedShrubberyCount(), 10);
            } else {
                EXPECT_NE(name, "Valley") << "the valley has vegetation";
            }

            // Any vehicle races here: its materials are in the track's list.
            for (const VehicleNodes& v : Vehicles) {
                auto* model = new engine::RenderableObject(true);
                EXPECT_NE(model->load(v.model, 0, 0), nullptr) << v.model;
                model->release();
            }

            engine::ToyLoader toys;
            auto world = std::make_unique<engine::GameObject>(true);
            EXPECT_EQ(toys.load(&scene, (folder + name).c_str(), world.get()), 1);
            // The valley's dust beside the start: an emitter that switches on with the toys.
            if (name == "Valley") {
                EXPECT_NE(scene.environment()->particleTextureMapName, "none");
                engine::ToyManager* manager = engine::ToyManager::current;
                ASSERT_NE(manager, nullptr);
                auto* dust = dynamic_cast<engine::ParticleEmitterToy*>(
                    manager->findToyOfType(engine::particleEmitterToyBit(), "Dust", nullptr, 0));
                ASSERT_NE(dust, nullptr);
                EXPECT_NE(dust->emitter, nullptr);
            }
        }
        data.unmount(folder + name + ".res", true);
        data.unmount(folder + name + "_mst.res", true);
        EXPECT_TRUE(complaints.lines.empty()) << complaints.lines.front();
    }
    EXPECT_EQ(tracks, 2);
}

// The stadium looks like one: stands along every side of its floor, where its crowd's sounds
// are, a floodlight tower in each corner, and an evening sky shading from a deep zenith to a
// glowing horizon, with stars.
TEST_F(ContentReadBack, TheStadiumHasStandsOnEverySideFloodlightsAndAnEveningSky) {
    engine::DataAccess& data = *engine::DataAccess::current();
    ASSERT_NE(data.mount("Env\\Arena\\Arena.res"), 0);
    ASSERT_NE(data.mount("Env\\Arena\\Arena_mst.res"), 0);
    ASSERT_GT(render->tables.materials.load("MST\\Env\\Arena.mst"), 0);
    engine::LightManager lights;
    engine::StreamingManager streaming;
    {
        engine::BasicScene scene;
        ASSERT_EQ(scene.loadScene("Env\\Arena\\Arena"), 1);
        ASSERT_NE(scene.terrain, nullptr);
        const engine::Vec3 low = scene.terrain->boundsMin, high = scene.terrain->boundsMax;
        // Tall models (more than 20 ft above the floor) within 40 ft of each edge, and the
        // towers in the corners.
        int sides[4] = {}, corners = 0;
        for (engine::StaticModel* m : scene.models()) {
            engine::Vec3 centre, extent;
            m->renderable->getWorldBounds(&centre, &extent);
            const float top = centre.y + extent.y - low.y;
            if (top < 20.0f) continue;
            const bool west = centre.x - low.x < 40.0f, east = high.x - centre.x < 40.0f;
            const bool north = centre.z - low.z < 40.0f, south = high.z - centre.z < 40.0f;
            if ((west || east) && (north || south)) {
                if (top > 80.0f) ++corners;
                continue;
            }
            sides[0] += west;
            sides[1] += east;
            sides[2] += north;
            sides[3] += south;
        }
        for (int side = 0; side < 4; ++side)
            EXPECT_GE(sides[side], 5) << "the stands of side " << side;
        EXPECT_EQ(corners, 4) << "a floodlight tower in each corner";
    }
    data.unmount("Env\\Arena\\Arena_mst.res", true);
    data.unmount("Env\\Arena\\Arena.res", true);

    const ContentFile* cube = nullptr;
    for (const auto& [bundle, file] : everyFile())
        if (file->name == "Skies\\Arena.dx.cub") cube = file;
    ASSERT_NE(cube, nullptr);
    engine::SkyCubeFile sky;
    std::string error;
    ASSERT_TRUE(engine::readSkyCubeFile(cube->bytes, sky, &error)) << error;
    ASSERT_FALSE(sky.frames.empty());
    // The top face (4): its darkest texel is the evening's sky, its brightest a star. A side
    // face's (0) lowest panel row is the horizon's glow, far brighter than the zenith.
    const auto brightness = [](const std::uint8_t* bgra) { return bgra[0] + bgra[1] + bgra[2]; };
    const engine::TextureFileImage& top = sky.frames[0].faces[4].panels[5].image;
    ASSERT_FALSE(top.levels.empty());
    ASSERT_EQ(top.formatCode, static_cast<std::uint32_t>(engine::CodeArgb8888));
    const std::vector<std::uint8_t>& texels = top.levels[0].bytes;
    int darkest = 3 * 255, brightest = 0;
    for (std::size_t i = 0; i + 4 <= texels.size(); i += 4) {
        darkest = std::min(darkest, brightness(&texels[i]));
        brightest = std::max(brightest, brightness(&texels[i]));
    }
    EXPECT_LT(darkest, 3 * 80) << "the zenith is dark";
    EXPECT_GT(brightest, 3 * 200) << "stars shine in it";
    const engine::TextureFileImage& side = sky.frames[0].faces[0].panels[12].image;
    ASSERT_FALSE(side.levels.empty());
    const std::vector<std::uint8_t>& glow = side.levels[0].bytes;
    EXPECT_GT(brightness(&glow[glow.size() / 2]), darkest + 3 * 50) << "the horizon glows";
}

// Pairs (a, b) of nodes whose posing turns a's axis along the line from one to the other:
// at rest the axis lies along that line already, so the first pose does not wrench the part.
struct RestAxis {
    std::string node, from, to;
    int axis; // 1 up, 2 forward
};

TEST_F(ContentReadBack, TheVehiclesCarryTheNodesTheirPosingMoves) {
    Complaints complaints;
    std::map<std::string, const ContentFile*> files;
    for (const auto& [bundle, file] : everyFile())
        files[file->name] = file;
    const auto bodyShape = [&](const std::string& name) {
        const auto f = files.find("Veh\\Col\\" + name + ".col");
        if (f == files.end()) return -1;
        engine::CollisionObject* shape =
            engine::createCollisionObjectFromMemory(f->second->bytes, nullptr, name.c_str(), 0);
        if (!shape) return -2;
        const int kind = shape->shapeKind;
        shape->release();
        return kind;
    };
    const auto position = [](engine::VelmiranObject* n, engine::VelmiranObject* frame) {
        Vec3 p;
        n->getPositionRelativeTo(frame, p);
        return p;
    };
    for (const VehicleNodes& v : Vehicles) {
        SCOPED_TRACE(v.model);
        auto* model = new engine::RenderableObject(true);
        ASSERT_NE(model->load(v.model, 0, 0), nullptr);
        EXPECT_NE(model->drawFlags & engine::RenderableObject::DrawNodeTable, 0)
            << "its nodes draw their parts";
        for (int i = 0; i < model->nodeCount; ++i)
            EXPECT_NE(model->inverseBindMatrix(i), nullptr);
        std::map<std::string, engine::VelmiranObject*> found;
        for (const std::string& name : v.nodes) {
            found[name] = model->findByName(name.c_str());
            EXPECT_NE(found[name], nullptr) << "no node " << name;
        }
        if (!HasFailure()) {
            // Each tyre stands on the ground under its hub.
            for (const std::string& tire : CarTires) {
                if (!found.count(tire)) continue;
                Vec3 centre, extent;
                found[tire]->getHierarchyLocalBounds(&centre, &extent);
                EXPECT_NEAR(position(found[tire], model).y, extent.y, 0.02f) << tire;
                EXPECT_GT(extent.y, 0.5f) << tire;
            }
            std::vector<RestAxis> axes;
            std::string armTire;
            if (found.count("FrontLeftWheelHub")) {
                armTire = "RearLeft_Tire";
                for (const char* side : {"Left", "Right"}) {
                    const std::string s = side;
                    // The hub hangs from the upper arm's ball joint; its lower joint meets the lower arm's.
                    EXPECT_NEAR(length3(sub(position(found["Front" + s + "WheelHub"], model),
                                            position(found["Front" + s + "TopSwingarmNODE"], model))),
                                0.0f, 1e-4f);
                    EXPECT_NEAR(length3(sub(position(found["Front" + s + "BottomHubNODE"], model),
                                            position(found["Front" + s + "BottomSwingarmNODE"], model))),
                                0.0f, 1e-4f);
                }
                for (const std::string& name : v.nodes)
                    if (name.find("Strut_") != std::string::npos &&
                        name.find("_Upper") != std::string::npos) {
                        const std::string lower = name.substr(0, name.size() - 5) + "Lower";
                        axes.push_back({name, lower, name, 1});
                        axes.push_back({lower, lower, name, 1});
                    }
                for (const char* side : {"Left", "Right"}) {
                    const std::string line = std::string(side) + "DriveLine",
                                      shaft = std::string(side) + "DriveShaftNode";
                    axes.push_back({line, line, shaft, 1});
                    axes.push_back({shaft, line, shaft, 1});
                }
            } else if (found.count("Steering_Column")) {
                armTire = "RearRight_Tire";
                axes = {{"FrontUpperLeftStrut", "FrontLowerLeftStrut", "FrontUpperLeftStrut", 1},
                        {"FrontLowerLeftStrut", "FrontLowerLeftStrut", "FrontUpperLeftStrut", 1},
                        {"FrontUpperRightStrut", "FrontLowerRightStrut", "FrontUpperRightStrut", 1},
                        {"FrontLowerRightStrut", "FrontLowerRightStrut", "FrontUpperRightStrut", 1},
                        {"LeftHub", "AarmLowerLeftNode", "LeftUpperHubNode", 1},
                        {"RightHub", "AarmLowerRightNode", "RightUpperHubNode", 1},
                        {"Right_TBar", "RodRightNode", "Right_TBar", 2},
                        {"Left_TBar", "RodLeftNode", "Left_TBar", 2}};
            } else if (found.count("FrontAxle")) {
                axes = {{"FrontDriveLine", "FrontAxleNode", "FrontDriveLine", 2},
                        {"RearDriveLine", "RearAxleNode", "RearDriveLine", 2}};
                for (const char* end : {"Front", "Rear"})
                    for (const char* side : {"Left", "Right"})
                        for (const char* link : {"Upper", "Lower"}) {
                            const std::string arm = std::string(end) + side + link + "Swingarm";
                            axes.push_back({arm, arm, arm + "Node", 2});
                        }
            }
            if (!armTire.empty()) {
                // The swing arm's pose points it from the axle to its pivot, at rest straight ahead.
                const Vec3 pivot = position(found["SwingArm"], model), axle = position(found[armTire], model);
                EXPECT_NEAR(pivot.x, 0.0f, 1e-4f);
                EXPECT_NEAR(pivot.y, axle.y, 1e-4f);
                EXPECT_GT(pivot.z, axle.z);
            }
            for (const RestAxis& a : axes) {
                SCOPED_TRACE(a.node);
                engine::Matrix4 m;
                found[a.node]->getMatrixRelativeTo(model, m);
                const Vec3 along = sub(position(found[a.to], model), position(found[a.from], model));
                const float l = length3(along);
                ASSERT_GT(l, 0.1f);
                const float cosine =
                    (along.x * m.m[a.axis][0] + along.y * m.m[a.axis][1] + along.z * m.m[a.axis][2]) / l;
                EXPECT_NEAR(cosine, 1.0f, 1e-3f);
            }
            if (found.count("Blade_Node01")) {
                // Four blades a quarter turn apart round the spindle.
                const char* blades[] = {"Blade_Node01", "Blade_Node02", "Blade_Node03", "Blade_Node04"};
                for (int i = 0; i < 4; ++i) {
                    engine::Matrix4 a, b;
                    found[blades[i]]->getMatrixRelativeTo(model, a);
                    found[blades[(i + 1) % 4]]->getMatrixRelativeTo(model, b);
                    EXPECT_NEAR(a.m[2][0] * b.m[2][0] + a.m[2][2] * b.m[2][2], 0.0f, 1e-4f);
                    EXPECT_NEAR(length3(sub(position(found[blades[i]], model),
                                            position(found["RotorSpindle"], model))),
                                0.0f, 1e-4f);
                }
            }
        }
        // The body the physics moves: its rays and planes in the vehicles' collision folder,
        // of the kinds a physics body takes them as.
        EXPECT_EQ(bodyShape(std::string(v.model) + "m"), engine::ShapeRaySet);
        EXPECT_EQ(bodyShape(std::string(v.model) + "f"), engine::ShapeFinitePlane);
        model->release();
    }
    // The parts drawn at the propeller's hub and the rotor's nodes, the broken blade a body too,
    // and the driver's figure with the joints its posing turns.
    for (const char* part : {"propconeblur", "propconebent", "bladeblur", "bladebent", "tailrotorblur",
                             "tailrotorbent", "Driver"}) {
        SCOPED_TRACE(part);
        // The driver's figure and ragdoll lie in the riders' bundle, which the race mounts for them.
        const bool driver = std::string(part) == "Driver";
        if (driver) {
            ASSERT_NE(engine::mountBundle("Rider\\RiderPool.res"), 0);
        }
        auto* model = new engine::RenderableObject(true);
        ASSERT_NE(model->load(part, 0, 0), nullptr);
        if (driver) {
            for (const char* joint :
                 {"Spine", "Head", "UpperArm_L", "LowerArm_L", "Hand_L", "UpperArm_R", "LowerArm_R", "Hand_R",
                  "Thigh_L", "Shin_L", "Foot_L", "Thigh_R", "Shin_R", "Foot_R"})
                EXPECT_NE(model->findByName(joint), nullptr) << joint;
            // The drivers' ragdoll as the race's drivers load it: a part on every joint.
            auto* rider = new engine::MotocrossRider(true);
            EXPECT_EQ(rider->setupRider(model, "mrider.phy", nullptr, nullptr, nullptr), 1);
            EXPECT_EQ(rider->partCount(), 15);
            for (int i = 0; i < rider->partCount(); ++i)
                EXPECT_NE(rider->part(i).node, nullptr) << rider->part(i).name;
            ASSERT_NE(rider->particleSystem(), nullptr);
            EXPECT_EQ(rider->particleSystem()->constraintCount(), 14 + 15);
            rider->release();
            engine::unmountBundle("Rider\\RiderPool.res", false);
        }
        model->release();
    }
    EXPECT_EQ(bodyShape("bladebentm"), engine::ShapeRaySet);
    EXPECT_EQ(bodyShape("bladebentf"), engine::ShapeFinitePlane);
    // The materials are the tracks' business (their test loads the vehicles there).
    std::vector<std::string> other;
    for (const std::string& line : complaints.lines)
        if (line.find("is not in the table") == std::string::npos) other.push_back(line);
    EXPECT_TRUE(other.empty()) << other.front();
}

// Every loop plays round without a click as the game decodes it (afresh from its start), the
// engines' loops among them; the name list holds every sound loaded whole, the music list
// every song, each with its file.
TEST_F(ContentReadBack, TheSoundsLoopWithoutAClickAndTheListsNameThem) {
    std::vector<content::SoundRecipe> recipes;
    std::string error;
    ASSERT_TRUE(content::readSoundRecipes(std::string(KESTRUN_CONTENT) + "/sounds", recipes, &error))
        << error;
    std::map<std::string, const ContentFile*> files;
    for (const auto& [bundle, file] : everyFile())
        files[file->name] = file;
    ASSERT_TRUE(files.count("AppStart\\AudioStr.txt"));
    ASSERT_NE(engine::DataAccess::current()->mount("GameAudio.res"), 0);
    engine::StringTable names(2, false, 16, 16, 10000, 5000);
    ASSERT_GT(names.load("AppStart\\AudioStr.txt"), 0);
    auto* music = new engine::PCMusic(nullptr, true);
    ASSERT_EQ(music->loadSongList("Aud\\Music\\music.pb"), 1);
    int loops = 0, engines = 0;
    for (const content::SoundRecipe& r : recipes) {
        SCOPED_TRACE(r.name);
        const std::string path = "Aud\\" + r.name + ".wav";
        ASSERT_TRUE(files.count(path));
        std::string row = "aud\\" + r.name;
        std::transform(row.begin(), row.end(), row.begin(), [](char c) { return char(std::tolower(c)); });
        EXPECT_EQ(names.find(row.c_str()) >= 0, !r.stream && r.name.rfind("Music\\", 0) != 0);
        if (!r.loop) continue;
        ++loops;
        engines += r.name.rfind("Engines\\", 0) == 0;
        engine::PcmSound pcm;
        const ContentFile& f = *files[path];
        ASSERT_TRUE(engine::decodeSoundFile(f.bytes.data(), f.bytes.size(), pcm, &error)) << error;
        const std::vector<std::int16_t>& d = pcm.samples;
        const std::size_t n = d.size();
        ASSERT_GT(n, 1024u);
        const auto at = [&](std::size_t i) { return double(d[i % n]); };
        // The steps and bends of the loop, the seam between its end and its start among them.
        std::vector<double> steps, bends;
        for (std::size_t i = 0; i < n; ++i) {
            steps.push_back(std::fabs(at(i + 1) - at(i)));
            bends.push_back(std::fabs(at(i + 2) - 2 * at(i + 1) + at(i)));
        }
        const double seamStep = steps[n - 1], seamBends = std::max(bends[n - 2], bends[n - 1]);
        std::sort(steps.begin(), steps.end());
        std::sort(bends.begin(), bends.end());
        const double stepLimit = steps[n * 999 / 1000], bendLimit = bends[n * 999 / 1000];
        EXPECT_LE(seamStep, stepLimit) << "the seam jumps";
        EXPECT_LE(seamBends, bendLimit) << "the seam kinks";
        // The decoder starting afresh follows the sound at once: the start is no rougher than
        // the loop as a whole, or for music than the starts of its other bars, where the same
        // drums hit with the decoder well under way.
        const auto roughness = [&](std::size_t from) {
            double sum = 0;
            for (std::size_t i = from; i < from + 64; ++i)
                sum += std::fabs(at(i + 2) - 2 * at(i + 1) + at(i));
            return sum / 64;
        };
        double usual = 0;
        if (r.tempo > 0) {
            for (int bar = 1; bar < r.bars; ++bar)
                usual = std::max(usual, roughness(n * std::size_t(bar) / std::size_t(r.bars)));
            usual *= 1.5;
        } else {
            for (double b : bends)
                usual += b;
            usual = 3 * usual / double(n) + 1;
        }
        EXPECT_LE(roughness(0), usual) << "the start rings";
    }
    EXPECT_GE(loops, 30);
    EXPECT_GE(engines, 24);
    for (int i = 0; i < music->songCount(); ++i) {
        std::string song = music->getSong(i)->fileName;
        std::replace(song.begin(), song.end(), '/', '\\');
        EXPECT_TRUE(files.count("Aud\\" + song)) << song;
    }
    music->release();
    engine::DataAccess::current()->unmount("GameAudio.res", true);
}

// Every sound a list names is a sound of the build. The lists name them by file, one to a
// key, as "<folder>\<name>.wav".
void expectListedSoundsExist(const std::string& text,
                             const std::map<std::string, const ContentFile*>& files) {
    int named = 0;
    for (std::size_t at = text.find(".wav"); at != std::string::npos; at = text.find(".wav", at + 1)) {
        const std::size_t from = text.find_last_of("= \"\n", at) + 1;
        const std::string name = text.substr(from, at + 4 - from);
        EXPECT_TRUE(files.count("Aud\\" + name)) << name;
        ++named;
    }
    EXPECT_GT(named, 0);
}

// The interface's bank names a sound of the build for each event the pages play, and the
// menus' music loops in the data folder, out of the race's playlist.
TEST_F(ContentReadBack, TheInterfaceHasASoundForEachOfItsEventsAndMusicOfItsOwn) {
    std::map<std::string, const ContentFile*> files;
    for (const auto& [bundle, file] : everyFile())
        files[file->name] = file;
    ASSERT_TRUE(files.count(content::UISoundFile));
    const ContentFile& bank = *files[content::UISoundFile];
    expectListedSoundsExist(std::string(bank.bytes.begin(), bank.bytes.end()), files);
    engine::ParamFile file;
    ASSERT_TRUE(file.load(content::UISoundFile));
    ASSERT_TRUE(file.selectSection("UIResponseEmitter"));
    EXPECT_EQ(engine::readParamInt(file, "Positional", 1), 0);
    std::set<std::string> events;
    for (int i = 1; i <= 20; ++i) {
        const std::string name =
            engine::readParamText(file, "Sound" + std::to_string(i) + "EventName", "", 64);
        if (!name.empty()) events.insert(name);
    }
    EXPECT_EQ(events, (std::set<std::string>{"Accept", "Back", "Hide", "LeftRight", "UpDown", "MenuOn",
                                             "MenuOff", "TextFlash", "KeyPress", "KeyErase", "KeyShift",
                                             "KeyError", "Locked", "KaChing"}));
    ASSERT_TRUE(files.count("Aud\\Music\\Kestrun_UI.wav"));
    engine::PcmSound pcm;
    std::string error;
    const ContentFile& music = *files["Aud\\Music\\Kestrun_UI.wav"];
    ASSERT_TRUE(engine::decodeSoundFile(music.bytes.data(), music.bytes.size(), pcm, &error)) << error;
    EXPECT_GT(pcm.samples.size(), std::size_t(pcm.sampleRate) * 10) << "ten seconds at least before it loops";
    const ContentFile& list = *files["Aud\\Music\\music.pb"];
    EXPECT_EQ(std::string(list.bytes.begin(), list.bytes.end()).find("Kestrun_UI"), std::string::npos);
}

// The lists hand the sounds to their users as the game's readers take them: each car's engine
// loops cover its engine's speeds from the physics file and play at their own rate at the
// speed they were made at, the body and the tires have their sections, the world has its
// cannon and rumble, the race its countdown and start, the tires their surfaces' sounds, and
// the stadium its crowd in tiers.
TEST_F(ContentReadBack, TheSoundListsHandEachVehicleAndTheRaceTheirSounds) {
    std::vector<content::SoundRecipe> recipes;
    std::string error;
    ASSERT_TRUE(content::readSoundRecipes(std::string(KESTRUN_CONTENT) + "/sounds", recipes, &error))
        << error;
    std::map<std::string, float> madeAt;
    for (const content::SoundRecipe& r : recipes)
        for (const content::SoundLayer& layer : r.layers)
            if (layer.kind == content::SoundLayer::Kind::Engine)
                madeAt["Aud\\" + r.name + ".wav"] = content::loopEngineRpm(layer.engine, r.samples(), r.rate);
    std::map<std::string, const ContentFile*> files;
    for (const auto& [bundle, file] : everyFile())
        files[file->name] = file;

    for (const char* model : {"Buggy", "Baja", "SandRail", "GolfCart", "MonsterTruck"}) {
        SCOPED_TRACE(model);
        const std::string name = std::string("Aud\\Vehicles\\") + model + ".aud";
        ASSERT_TRUE(files.count(name));
        const ContentFile& f = *files[name];
        expectListedSoundsExist(std::string(f.bytes.begin(), f.bytes.end()), files);
        engine::ParamFile phy;
        ASSERT_TRUE(phy.load(std::string("Veh\\") + model + ".phy"));
        ASSERT_TRUE(phy.selectSection("Engine"));
        const int points = engine::readParamInt(phy, "NumberOfRPMPoints", 0);
        const int lowest = engine::readParamInt(phy, "MinRPM", -1);
        const int highest = engine::readParamInt(phy, "RPM" + std::to_string(points), -1);
        engine::ParamFile sounds;
        ASSERT_TRUE(sounds.load(name));
        const float rpm = 0, throttle = 1;
        const Vec3 at{0, 0, 0, 1}, still{0, 0, 0, 0};
        engine::CarEngineSoundEmitter engine(nullptr);
        ASSERT_EQ(engine.initialise(&sounds, "Engine", &rpm, &at, &still, 1.0f, &throttle), 1);
        ASSERT_GE(engine.loops().size(), 3u);
        EXPECT_EQ(engine.sampleRateBase(), 22050);
        EXPECT_EQ(engine.minRPM(), lowest) << "the engine's range is the physics file's";
        EXPECT_EQ(engine.maxRPM(), highest);
        // Every speed of the engine's range is some loop's to play.
        for (int r = engine.minRPM(); r <= engine.maxRPM(); r += 25) {
            bool heard = false;
            for (const auto& loop : engine.loops())
                for (std::size_t k = 0; k + 1 < loop.keys.size(); ++k)
                    heard |= loop.keys[k].rpm <= r && r <= loop.keys[k + 1].rpm &&
                             (loop.keys[k].volume > 0 || loop.keys[k + 1].volume > 0);
            EXPECT_TRUE(heard) << r << " rpm is silent";
        }
        // Each loop plays faster as the engine speeds up.
        for (const auto& loop : engine.loops()) {
            const auto& keys = loop.keys;
            for (std::size_t k = 1; k < keys.size(); ++k) {
                EXPECT_GT(keys[k].rpm, keys[k - 1].rpm);
                EXPECT_GT(keys[k].rate, keys[k - 1].rate);
            }
        }
        engine::VehicleBodySoundEmitter body(nullptr, 4, true);
        EXPECT_EQ(body.load(&sounds, "", &at, &still, nullptr, nullptr), 1);
        EXPECT_LT(body.minImpulse(), body.maxImpulse());
        engine::VehicleSuspensionSoundEmitter suspension(nullptr, 5, true);
        EXPECT_EQ(suspension.load(&sounds, "", &at, &still), 1);
        EXPECT_LT(suspension.touchdownMinVelocity(), suspension.touchdownMaxVelocity());
    }
    // Each key plays its loop at the sounds' rate scaled by the key's speed over the speed the
    // loop sounds at.
    for (const auto& [model, loopCount] : {std::pair{"Buggy", 4}, std::pair{"GolfCart", 3}}) {
        engine::ParamFile sounds;
        ASSERT_TRUE(sounds.load(std::string("Aud\\Vehicles\\") + model + ".aud"));
        for (int n = 1; n <= loopCount; ++n) {
            ASSERT_TRUE(sounds.selectSection("EngineLoop" + std::to_string(n)));
            char file[260] = {};
            ASSERT_TRUE(sounds.getString("Filename", file, sizeof file));
            const double made = madeAt.at("Aud\\" + std::string(file));
            const int keys = engine::readParamInt(sounds, "NumberOfKeys", 0);
            ASSERT_GE(keys, 2) << file;
            for (int k = 1; k <= keys; ++k) {
                const std::string key = "Key" + std::to_string(k);
                const double rpm = engine::readParamInt(sounds, key + "RPM", -1);
                EXPECT_NEAR(22050 + engine::readParamInt(sounds, key + "Rate", -1), 22050 * rpm / made, 1.0)
                    << file << " " << key;
            }
        }
    }

    // The aircraft have no car engine: the body and the touchdowns only. The helicopter's rotor
    // is one loop in the other engines' file that its load bends either side of its rate.
    for (const char* model : {"Biplane", "Helicopter"}) {
        SCOPED_TRACE(model);
        const std::string name = std::string("Aud\\Vehicles\\") + model + ".aud";
        ASSERT_TRUE(files.count(name));
        expectListedSoundsExist(std::string(files[name]->bytes.begin(), files[name]->bytes.end()), files);
        engine::ParamFile sounds;
        ASSERT_TRUE(sounds.load(name));
        const Vec3 at{0, 0, 0, 1}, still{0, 0, 0, 0};
        engine::VehicleBodySoundEmitter body(nullptr, 4, true);
        EXPECT_EQ(body.load(&sounds, "", &at, &still, nullptr, nullptr), 1);
        engine::VehicleSuspensionSoundEmitter suspension(nullptr, 5, true);
        EXPECT_EQ(suspension.load(&sounds, "", &at, &still), 1);
    }
    ASSERT_TRUE(files.count(content::OtherEngineFile));
    auto* heli = new game::QvVehicleHelicopter();
    const bool read =
        heli->loadSounds(game::QvVehicleHelicopter::SoundFile, game::QvVehicleHelicopter::SoundSection);
    const game::HelicopterEngineSound rotor = heli->engineSound;
    heli->release();
    ASSERT_TRUE(read) << "the helicopter's own name of the file finds it";
    EXPECT_TRUE(files.count("Aud\\" + rotor.engineLoop)) << rotor.engineLoop;
    EXPECT_EQ(madeAt.count("Aud\\" + rotor.engineLoop), 1u) << "an engine loop";
    EXPECT_GT(rotor.pitchVariance, 0) << "its pitch follows the load";
    EXPECT_LT(rotor.pitchVariance, 22050 / 2);
    EXPECT_LT(rotor.minSoundDistance, rotor.maxSoundDistance);

    // The riders' falls and impacts; the world's and the race's events share their file.
    for (const char* list : {engine::QvEnvironmentSounds::FileName, content::RiderSoundFile}) {
        SCOPED_TRACE(list);
        ASSERT_TRUE(files.count(list));
        expectListedSoundsExist(std::string(files[list]->bytes.begin(), files[list]->bytes.end()), files);
    }
    char name[260] = {};
    engine::ParamFile riders;
    ASSERT_TRUE(riders.load(content::RiderSoundFile));
    ASSERT_TRUE(riders.selectSection("Params"));
    EXPECT_GT(engine::readParamFloat(riders, "MaxDistance", 0),
              engine::readParamFloat(riders, "MinDistance", 1));
    for (const char* list : {"Fall", "Impact"}) {
        ASSERT_TRUE(riders.selectSection(list)) << list;
        EXPECT_TRUE(riders.getString("Sound1", name, sizeof name)) << list;
    }
    engine::ParamFile events;
    ASSERT_TRUE(events.load(engine::QvEnvironmentSounds::FileName));
    const Vec3 at{0, 0, 0, 1};
    const std::int32_t wreck = 0;
    engine::QvEnvironmentSounds environment(true, nullptr, nullptr);
    EXPECT_NE(environment.load(events, &at, &wreck, 1), nullptr);
    engine::ParamFile activity;
    ASSERT_TRUE(activity.load(engine::QvActivitySounds::FileName));
    for (const char* key : {"CountdownSound", "StartSound"}) {
        ASSERT_TRUE(activity.selectSection("321"));
        EXPECT_TRUE(activity.getString(key, name, sizeof name)) << key;
    }

    // The tires' drive-on sounds, one for each surface the terrain's layers and models have.
    engine::CollisionMaterialTable table;
    for (int m = 1; m <= engine::CollisionMaterialTable::MaterialCount; ++m)
        table.markMaterialUsed(m);
    table.enabled = 1;
    ASSERT_EQ(table.openFile("Col\\template.cmt"), 1);
    ASSERT_EQ(table.readTable(), 1);
    std::uint32_t surfaces = 0;
    for (int i = 0; i < table.tagCount(); ++i) {
        const engine::CollisionMaterialTag& tag = table.tag(i);
        if (!tag.audio || tag.audio->driveOnSoundFile.empty()) continue;
        EXPECT_EQ(tag.maleMaterial, 1u) << "the tires' tags";
        EXPECT_TRUE(files.count("Aud\\" + tag.audio->driveOnSoundFile)) << tag.audio->driveOnSoundFile;
        EXPECT_LT(tag.audio->driveOnMinSpeed, tag.audio->driveOnResonantFreqSpeed);
        EXPECT_LT(tag.audio->driveOnResonantFreqSpeed, tag.audio->driveOnMaxSpeed);
        surfaces |= tag.femaleMaterial;
    }
    EXPECT_EQ(surfaces, 0xFEu) << "dirt, grass, rock, wood, hay, metal and concrete";

    ASSERT_NE(engine::DataAccess::current()->mount("Env\\Arena\\Arena.res"), 0);
    engine::ParamFile scene;
    ASSERT_TRUE(scene.load("Env\\Arena\\Arena.scn"));
    ASSERT_TRUE(scene.selectSection(engine::QvCrowdAudio::Section));
    EXPECT_EQ(engine::readParamInt(scene, "NumTiers", 0), 2);
    for (const char* count : {"NumAmbientCrowdSounds", "NumOhCrowdSounds", "NumCheerCrowdSounds"})
        EXPECT_EQ(engine::readParamInt(scene, count, 0), 2) << count;
    expectListedSoundsExist(std::string(files["Env\\Arena\\Arena.scn"]->bytes.begin(),
                                        files["Env\\Arena\\Arena.scn"]->bytes.end()),
                            files);
    engine::DataAccess::current()->unmount("Env\\Arena\\Arena.res", true);
}

TEST(ContentBuild, TheSameSourcesGiveTheSameBytes) {
    const BuiltContent& first = BuiltContent::get();
    ASSERT_TRUE(first.ok) << first.error;
    const BuiltContent again;
    ASSERT_TRUE(again.ok) << again.error;
    ASSERT_EQ(again.images.size(), first.images.size());
    for (std::size_t i = 0; i < first.images.size(); ++i)
        EXPECT_TRUE(again.images[i] == first.images[i]) << first.archives[i].name << " changed";
}

} // namespace

namespace {

// A track of the content as a user track's archive: everything of it below its own folder
// of "UserTracks\", named as the user track, with its material script beside the scene;
// names that cannot be a user track's, and units that are no track, are refused.
TEST(ContentUserTrack, AUserTracksFilesLieBelowItsOwnFolder) {
    ContentArchive archive;
    std::string error;
    ASSERT_TRUE(content::buildUserTrack(KESTRUN_CONTENT, "Arena", "My_Arena", archive, &error)) << error;
    std::set<std::string> bundles, files;
    for (const ContentFile& f : archive.loose)
        files.insert(f.name);
    for (const content::ContentBundle& b : archive.bundles) {
        bundles.insert(b.name);
        for (const ContentFile& f : b.files)
            files.insert(f.name);
    }
    for (const std::string& name : files)
        EXPECT_FALSE(name.starts_with("Env\\") || name.starts_with("MST\\Env\\")) << name;
    for (const char* bundle : {"UserTracks\\My_Arena\\My_Arena.res", "UserTracks\\My_Arena\\My_Arena_mat.res",
                               "UserTracks\\My_Arena\\My_Arena_mst.res"})
        EXPECT_TRUE(bundles.count(bundle)) << bundle;
    for (const char* file : {"UserTracks\\My_Arena\\My_Arena.scn", "UserTracks\\My_Arena\\My_Arena.mst",
                             "UserTracks\\My_Arena\\My_Arena.atyList", "UserTracks\\My_Arena\\LapRace.aty"})
        EXPECT_TRUE(files.count(file)) << file;

    const struct {
        const char* unit;
        std::string name;
    } refused[] = {{"Arena", "../Arena"},           {"Arena", "a\\b"},  {"Arena", "/abs"},  {"Arena", ""},
                   {"Arena", std::string(64, 'x')}, {"Common", "Mine"}, {"Nowhere", "Mine"}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.unit + std::string(" as ") + r.name);
        ContentArchive out;
        error.clear();
        EXPECT_FALSE(content::buildUserTrack(KESTRUN_CONTENT, r.unit, r.name, out, &error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
