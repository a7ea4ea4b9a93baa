#include "engine/scene/bird_manager_toy.h"

#include "engine/core/data/data_file.h"
#include "engine/core/data/host_path.h"
#include "engine/core/data/name_mask_table.h"
#include "engine/core/data/param_file.h"
#include "engine/core/data/string_helpers.h"
#include "engine/core/math/math_random.h"
#include "engine/core/math/matrix_builders.h"
#include "engine/physics/physics_manager.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/motion_controller.h"
#include "engine/scene/scene_services.h"
#include "engine/scene/toy_manager.h"
#include "engine/world/orientation.h"
#include "engine/world/portal.h"
#include "engine/world/velmiran_object.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {

constexpr std::uint32_t BirdEvents = EventTick | EventPrepareGeometry;
constexpr float ArrivalRange = 2.0f;

std::uint32_t birdManagerBit() {
    static const std::uint32_t bit = toyKindTable().getMask("ToyBirdManager");
    return bit;
}

Vec3 sub(const Vec3& a, const Vec3& b) {
    Vec3 d;
    sub3(d, a, b);
    return d;
}

Vec3 unit(const Vec3& v) {
    Vec3 u{0, 0, 0, 0};
    normalize3(u, Vec3{v.x, v.y, v.z, 0.0f});
    return u;
}

bool named(const std::string& text) {
    return !text.empty() && !equalsNoCase(text, "none");
}

} // namespace

// Paths.

ToyObject* BirdSpline::load(ParamFile* file) {
    if (!file) return ToyObject::load(file);
    keyFrameFile = readToyText(*file, "VUE", 259, "none");
    if (readToyInt(*file, "LoopSequence", 1)) flags |= FlagLoops;
    file->readFloat("FPS", 60.0f, &fps);
    // A bird moves fps feet a second toward its next point: a rate that is no number, below 0
    // or beyond the physics' bound throws it out of the world.
    if (!(fps >= 0.0f && fps <= MaxFps)) {
        platform::trace(platform::TraceLevel::Warning, "Birds", "bird path %s: FPS of %g is taken as 60",
                        keyFrameFile.c_str(), static_cast<double>(fps));
        fps = 60.0f;
    }
    const Vec3 look{0, 0, 1, 1};
    file->readVector("PerchLookVector", &look, &perchLook);
    if (readToyInt(*file, "WaitToBeTriggered", 0)) flags |= FlagWaitToBeTriggered;
    fromName = readToyText(*file, "FromSplineName", 63, "none");
    fromNode = indexFromNumber(readToyInt(*file, "FromNode", 0));
    toName = readToyText(*file, "ToSplineName", 63, "none");
    toNode = readToyInt(*file, "ToNode", 0);
    ToyObject::load(file);
    std::vector<std::uint8_t> bytes;
    if (named(keyFrameFile) && readDataFile(keyFrameFile, bytes)) {
        std::string error;
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (!readBirdPath(text, frames, &error))
            platform::trace(platform::TraceLevel::Warning, "Birds", "path file %s refused: %s",
                            keyFrameFile.c_str(), error.c_str());
    }
    return this;
}

// Birds.

Bird::Bird(BirdManagerToy& manager, bool active) : GameObject(active), manager_(manager) {}

BirdSpline* Bird::spline() const {
    if (splineIndex < 0 || splineIndex >= manager_.splineCount()) return nullptr;
    return manager_.splines[static_cast<std::size_t>(splineIndex)];
}

int Bird::perchOfLandingPath(int path) const {
    for (std::size_t i = 0; i < manager_.perches.size(); ++i)
        if (path >= 0 && manager_.perches[i].landingSpline == path) return static_cast<int>(i);
    return -1;
}

void Bird::place(const Vec3& point) {
    position = Vec3{point.x, point.y, point.z, 1.0f};
    VelmiranObject* object = character ? character->worldObject() : nullptr;
    if (object) object->setLocalPosition(position);
}

void Bird::faceDirection(const Vec3& look, const Vec3& up) {
    VelmiranObject* object = character ? character->worldObject() : nullptr;
    if (!object || length3(look) <= 0.0f) return;
    Matrix4 m;
    basisFromVectors(m, position, look, up, 1, 1);
    object->setLocalMatrix(m);
}

void Bird::face(const Vec3& point, const Vec3& up) {
    faceDirection(sub(point, position), up);
}

void Bird::playMotion(int index) {
    playing = index;
    if (!character) return;
    MotionInstance* instance = character->motionInstanceAt(index);
    if (character->isStopped() || character->motionFinished())
        character->playMotion(instance);
    else
        character->playMotionWithTransition(instance, TransitionSeconds);
}

int Bird::init(const char* controllerFile, const Vec3& startPosition, bool flyingIn, int soundTypeIn,
               int path, int startNodeIn) {
    character = createMotionController(false);
    if (character) {
        std::string file = controllerFile ? controllerFile : "";
        setFileExtension(file, ".mcf");
        MotionControllerLoad request;
        request.controllerFile = file.c_str();
        if (!character->loadController(request) || !character->worldObject()) {
            character->release();
            character = nullptr;
        }
    }
    place(startPosition);
    if (character) {
        VelmiranObject* object = character->worldObject();
        BasicScene* scene = BasicScene::current;
        character->addToScene(scene ? scene->getRenderSearchNode(0) : nullptr, nullptr, SearchDynamic, false);
        addChild(character, BirdEvents);
        Vec3 centre, extent;
        object->getHierarchyLocalBounds(&centre, &extent);
        const Vec3 scaled{extent.x * 1.5f, extent.y * 2.0f, extent.z * 1.5f, 1.0f};
        object->setOwnBounds(centre, scaled, length3(scaled));
    }
    soundType = soundTypeIn < 1 ? -1 : std::min(soundTypeIn - 1, 3);
    if (flyingIn) flags |= FlagFlying;
    if (flags & FlagUnplaced) return 1;
    splineIndex = startSpline = path;
    node = startNode = std::max(indexFromNumber(startNodeIn), 0);
    BirdSpline* s = spline();
    if (s && node >= s->frameCount()) node = startNode = std::max(s->frameCount() - 1, 0);
    nextNode = node + 1;
    if (flying()) {
        if (s && s->frameCount() > 0)
            target = s->frames[static_cast<std::size_t>((node + 1) % s->frameCount())].position;
        playMotion(Flying);
    } else {
        if (s && !s->loops()) s->flags |= BirdSpline::FlagOccupied;
        if (s) faceDirection(s->perchLook, Vec3{0, 1, 0, 0});
        target = position;
        playMotion(Sitting);
    }
    return 1;
}

int Bird::prepareGeometry() {
    float limit = manager_.animationDistance();
    const SearchCamera* camera = manager_.camera;
    if (!camera) {
        flags |= FlagAnimate;
        return GameObject::prepareGeometry();
    }
    const float distance = length3(sub(position, camera->position));
    if (distance < limit) {
        Vec3 clip;
        transformPointHomogeneous(clip, position, camera->viewProjection);
        const bool inView =
            std::fabs(clip.x) <= clip.w && std::fabs(clip.y) <= clip.w && clip.z >= 0.0f && clip.z <= clip.w;
        if (distance <= BirdManagerToy::StartleRange || inView) flags |= FlagAnimate;
    }
    return GameObject::prepareGeometry();
}

void Bird::advance() {
    BirdSpline* s = spline();
    if (!s || s->frameCount() == 0) return;
    const int count = s->frameCount();
    node = node + 1 >= count ? 0 : node + 1;
    nextNode = node + 1 >= count ? 0 : node + 1;
    const BirdKeyFrame& next = s->frames[static_cast<std::size_t>(nextNode)];
    target = next.position;
    if (s->loops() || (s->flags & BirdSpline::FlagHasPerch)) {
        const Vec3 raised{next.position.x, next.position.y + offset.y, next.position.z, 1.0f};
        Vec3 side;
        cross3(side, next.axis, unit(sub(raised, position)));
        target = Vec3{raised.x + side.x * offset.x, raised.y + side.y * offset.x,
                      raised.z + side.z * offset.x, 1.0f};
    }
    face(target, s->frames[static_cast<std::size_t>(node)].axis);
}

void Bird::move(float seconds) {
    BirdSpline* s = spline();
    if (!s || s->frameCount() == 0) return;
    const Vec3 direction = unit(sub(target, position));
    float step = s->fps * seconds;
    if (mode == FollowPath) {
        if (playing == TakingOff && character && character->motionFinished()) playMotion(Flying);
    } else {
        const float r = static_cast<float>(s->frameCount() - node) / static_cast<float>(s->frameCount());
        step *= std::min(r, 0.65f) + 0.35f;
        if (node == s->frameCount() - 3 && playing != Landing) playMotion(Landing);
    }
    place(Vec3{position.x + direction.x * step, position.y + direction.y * step,
               position.z + direction.z * step, 1});
}

void Bird::arrive() {
    BirdSpline* s = spline();
    if (!s) return;
    if (s->loops()) {
        for (int i = 0; i < manager_.splineCount(); ++i) {
            BirdSpline* next = manager_.splines[static_cast<std::size_t>(i)];
            if (next->fromSpline != splineIndex || next->fromNode != node || next->occupied() ||
                next->frameCount() == 0)
                continue;
            splineIndex = i;
            node = 0;
            nextNode = next->frameCount() > 1 ? 1 : 0;
            if (!next->loops()) {
                mode = Descending;
                const int perch = perchOfLandingPath(i);
                if (perch >= 0) {
                    BirdPerch& p = manager_.perches[static_cast<std::size_t>(perch)];
                    if (++p.occupancy >= static_cast<int>(p.points.size()))
                        next->flags |= BirdSpline::FlagOccupied;
                } else {
                    next->flags |= BirdSpline::FlagOccupied;
                }
            }
            return;
        }
        return;
    }
    const int count = s->frameCount();
    if (node < count - 2) return;
    BirdSpline* to = s->toSpline >= 0 && s->toSpline < manager_.splineCount()
                         ? manager_.splines[static_cast<std::size_t>(s->toSpline)]
                         : nullptr;
    if (to && to->frameCount() > 0 && (to->loops() || !flying())) {
        s->flags &= static_cast<std::uint8_t>(~BirdSpline::FlagOccupied);
        const int toCount = to->frameCount();
        const int entry = s->toNode == 0   ? toCount - 1
                          : s->toNode <= 2 ? 0
                                           : std::min(s->toNode - 2, toCount - 1);
        const bool eitherLoops = s->loops() || to->loops();
        splineIndex = s->toSpline;
        node = entry;
        nextNode = node + 1 >= toCount ? 0 : node + 1;
        if (eitherLoops) {
            playMotion(Flying);
        } else {
            playMotion(TakingOff);
            if (holdsPoint) {
                const auto held = static_cast<std::size_t>(perchSlot & 0xFF);
                const auto point = static_cast<std::size_t>(perchSlot >> 8);
                if (held < manager_.perches.size() && point < manager_.perches[held].points.size())
                    manager_.perches[held].points[point].taken = 0;
                holdsPoint = false;
            }
            const int perch = perchOfLandingPath(to->fromSpline);
            if (perch >= 0) {
                BirdPerch& p = manager_.perches[static_cast<std::size_t>(perch)];
                p.occupancy = std::max(p.occupancy - 1, 0);
            }
        }
        return;
    }
    if (node < count - 1) return;
    const int perch = perchOfLandingPath(splineIndex);
    if (mode != GoingToPerch && perch >= 0) {
        BirdPerch& p = manager_.perches[static_cast<std::size_t>(perch)];
        for (std::size_t i = 0; i < p.points.size(); ++i) {
            if (p.points[i].taken) continue;
            p.points[i].taken = 1;
            perchSlot = perch | static_cast<int>(i) << 8;
            holdsPoint = true;
            mode = GoingToPerch;
            target = p.points[i].position;
            face(target, s->frames[static_cast<std::size_t>(node)].axis);
            return;
        }
    }
    if (mode == Descending) place(s->frames[static_cast<std::size_t>(node)].position);
    if (mode == GoingToPerch) place(target);
    target = position;
    faceDirection(s->perchLook, Vec3{0, 1, 0, 0});
    flags &= static_cast<std::uint8_t>(~FlagFlying);
    mode = FollowPath;
    playMotion(Sitting);
}

int Bird::tick(float seconds) {
    if (physicsPaused(nullptr)) return 1;
    if (flying()) {
        if (length3(sub(position, target)) <= ArrivalRange) {
            if (mode != GoingToPerch) advance();
            arrive();
        }
        if (flying()) {
            move(seconds);
            if (character) character->updateCollisionObjects();
        }
    }
    if (flags & FlagAnimate) {
        ++manager_.animatingCount;
        if (character) character->advance(seconds);
        flags &= static_cast<std::uint8_t>(~FlagAnimate);
    }
    return GameObject::tick(seconds);
}

void Bird::putAtStart() {
    splineIndex = startSpline;
    node = startNode;
    perchSlot = 0;
    holdsPoint = false;
    mode = FollowPath;
    flags |= FlagAnimate;
    BirdSpline* s = spline();
    if (!s || s->frameCount() == 0) return;
    node = std::min(node, s->frameCount() - 1);
    nextNode = node + 1 >= s->frameCount() ? 0 : node + 1;
    place(s->frames[static_cast<std::size_t>(node)].position);
    if (s->loops()) {
        flags |= FlagFlying;
        target = s->frames[static_cast<std::size_t>(nextNode)].position;
        playMotion(Flying);
    } else {
        flags &= static_cast<std::uint8_t>(~FlagFlying);
        if (!(s->flags & BirdSpline::FlagHasPerch)) s->flags |= BirdSpline::FlagOccupied;
        faceDirection(s->perchLook, Vec3{0, 1, 0, 0});
        target = position;
        playMotion(Sitting);
    }
}

// The manager.

BirdManagerToy* BirdManagerToy::current = nullptr;

BirdManagerToy::BirdManagerToy(bool active) : ToyObject(active) {
    kindBits |= birdManagerBit();
    current = this;
}

BirdManagerToy::~BirdManagerToy() {
    if (current == this) current = nullptr;
}

int BirdManagerToy::splineIndexOf(const char* splineName) const {
    if (!splineName || !named(splineName)) return -1;
    for (std::size_t i = 0; i < splines.size(); ++i)
        if (splines[i]->name() && equalsNoCase(splines[i]->name(), splineName)) return static_cast<int>(i);
    return -1;
}

float BirdManagerToy::animationDistance() const {
    if (animatingCount <= halfMaxAnimating) return farDistance;
    if (animatingCount > maxAnimating) return nearDistance;
    return midDistance;
}

void BirdManagerToy::loadSplines(ParamFile& file) {
    if (!file.selectSection("BirdSplines")) return;
    const int count = boundedSectionCount(file, readToyInt(file, "NumberOfBirdSplines", 0), "BirdSpline");
    for (int i = 1; i <= count; ++i) {
        char section[32];
        std::snprintf(section, sizeof section, "BirdSpline%d", i);
        file.selectSection(section);
        auto* s = new BirdSpline();
        s->load(&file);
        addChild(s, 0);
        splines.push_back(s);
    }
    for (BirdSpline* s : splines) {
        s->fromSpline = splineIndexOf(s->fromName.c_str());
        s->toSpline = splineIndexOf(s->toName.c_str());
        if (s->fromSpline < 0) s->fromNode = -1;
        s->fromName.clear();
        s->toName.clear();
    }
}

void BirdManagerToy::loadPerches(ParamFile& file) {
    if (!file.selectSection("BirdPerches")) return;
    const int count = boundedSectionCount(file, readToyInt(file, "NumberOfBirdPerches", 0), "BirdPerch");
    for (int i = 1; i <= count; ++i) {
        char section[32];
        std::snprintf(section, sizeof section, "BirdPerch%d", i);
        file.selectSection(section);
        BirdPerch perch;
        perch.landingSpline = splineIndexOf(readToyText(file, "FromSplineName", 63, "none").c_str());
        perch.takeOffSpline = splineIndexOf(readToyText(file, "ToSplineName", 63, "none").c_str());
        for (int path : {perch.landingSpline, perch.takeOffSpline})
            if (path >= 0) splines[static_cast<std::size_t>(path)]->flags |= BirdSpline::FlagHasPerch;
        const int points = cappedCount(readToyInt(file, "NumberOfPoints", 0), MaxPerchPoints, "perch points");
        perch.points.resize(static_cast<std::size_t>(points));
        for (int p = 1; p <= points; ++p) {
            char key[48];
            std::snprintf(key, sizeof key, "Perch%dPoint%d", i, p);
            const Vec3 origin{0, 0, 0, 1};
            file.readVector(key, &origin, &perch.points[static_cast<std::size_t>(p - 1)].position);
        }
        perches.push_back(std::move(perch));
    }
}

void BirdManagerToy::loadSounds(ParamFile& file) {
    if (!file.selectSection("BirdSounds")) return;
    const int count = boundedSectionCount(file, readToyInt(file, "NumberOfBirdSounds", 0), "BirdSound");
    for (int i = 1; i <= count; ++i) {
        char section[32];
        std::snprintf(section, sizeof section, "BirdSound%d", i);
        file.selectSection(section);
        const std::string soundFile = readToyText(file, "SoundFile", 259, "none");
        const int type = std::clamp(indexFromNumber(readToyInt(file, "SoundType", 0)), 0, 3);
        Sound s{type, nullptr};
        if (named(soundFile) && ToyManager::current)
            s.sound = ToyManager::current->services().loadSound(soundFile.c_str());
        sounds.push_back(std::move(s));
    }
}

void BirdManagerToy::loadBirdList(ParamFile& file) {
    if (!file.selectSection("Birds")) return;
    const int count = boundedSectionCount(file, readToyInt(file, "NumberOfBirds", 0), "Bird");
    for (int i = 1; i <= count; ++i) {
        char section[32];
        std::snprintf(section, sizeof section, "Bird%d", i);
        file.selectSection(section);
        const std::string controller = readToyText(file, "MCFName", 259, "none");
        Vec3 start{0, 0, 0, 1};
        const Vec3 origin{0, 0, 0, 1};
        file.readVector("StartPosition", &origin, &start);
        const int isFlying = readToyInt(file, "IsFlying", 0);
        const int type = readToyInt(file, "SoundType", -1);
        const int path = splineIndexOf(readToyText(file, "StartingSplineName", 63, "none").c_str());
        const int startAt = readToyInt(file, "StartingSplineNode", 1);
        auto* bird = new Bird(*this);
        bird->init(controller.c_str(), start, isFlying != 0, type, path, startAt);
        addChild(bird, BirdEvents);
        birds.push_back(bird);
    }
}

void BirdManagerToy::loadFlocks(ParamFile& file) {
    if (!file.selectSection("BirdFlocks")) return;
    const int count = boundedSectionCount(file, readToyInt(file, "NumberOfBirdFlocks", 0), "BirdFlock");
    for (int f = 1; f <= count; ++f) {
        char section[32];
        std::snprintf(section, sizeof section, "BirdFlock%d", f);
        file.selectSection(section);
        const int path = splineIndexOf(readToyText(file, "LoopingSpline", 63, "none").c_str());
        const int birdCountIn =
            cappedCount(readToyInt(file, "NumFlyingBirds", 0), MaxFlockBirds, "flock birds");
        const std::string controller = readToyText(file, "MCFName", 259, "none");
        const int type = readToyInt(file, "SoundType", 0);
        std::vector<Bird*> flock;
        for (int i = 0; i < birdCountIn; ++i) {
            auto* bird = new Bird(*this);
            bird->flags |= Bird::FlagUnplaced;
            bird->init(controller.c_str(), Vec3{0, 0, 0, 1}, true, type, -1, 1);
            addChild(bird, BirdEvents);
            birds.push_back(bird);
            flock.push_back(bird);
        }
        BirdSpline* s = path >= 0 ? splines[static_cast<std::size_t>(path)] : nullptr;
        if (!s || s->frameCount() == 0 || flock.empty()) continue;
        const float spacing =
            static_cast<float>(s->frameCount()) / (static_cast<float>(flock.size()) * 0.333f);
        std::size_t next = 0;
        for (int g = 0; next < flock.size(); ++g) {
            const int start =
                std::min(static_cast<int>(spacing * static_cast<float>(g)), s->frameCount() - 1);
            const std::size_t group =
                std::min<std::size_t>(static_cast<std::size_t>(randomInt(3, 4)), flock.size() - next);
            for (std::size_t k = 0; k < group; ++k, ++next) {
                Bird* bird = flock[next];
                bird->splineIndex = bird->startSpline = path;
                bird->node = bird->startNode = start;
                bird->nextNode = start + 1 >= s->frameCount() ? 0 : start + 1;
                bird->target = s->frames[static_cast<std::size_t>(bird->nextNode)].position;
                bird->position = s->frames[static_cast<std::size_t>(start)].position;
                if (bird->character && bird->character->worldObject())
                    bird->character->worldObject()->setLocalPosition(bird->position);
                bird->playMotion(Bird::Flying);
                bird->flags &= static_cast<std::uint8_t>(~Bird::FlagUnplaced);
            }
        }
    }
}

void BirdManagerToy::setFormation(int flockOffset) {
    for (std::size_t n = 1; n < birds.size(); ++n) {
        const int ring = 1 + static_cast<int>((n - 1) / 8);
        const float s = static_cast<float>(ring * flockOffset);
        static const float slots[8][2] = {{0, 1}, {0, -1}, {1, 0},  {-1, 0},
                                          {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
        const float* slot = slots[(n - 1) % 8];
        birds[n]->offset = Vec3{slot[0] * s, slot[1] * s, 0.0f, 0.0f};
    }
}

ToyObject* BirdManagerToy::load(ParamFile* file, int flockOffset, float farDistanceIn, int maxAnimatingIn) {
    farDistance = farDistanceIn;
    midDistance = 0.75f * farDistanceIn;
    nearDistance = 0.5f * farDistanceIn;
    maxAnimating = maxAnimatingIn;
    halfMaxAnimating = maxAnimatingIn / 2;
    if (!file) return nullptr;
    loadSplines(*file);
    if (!splines.empty()) {
        loadPerches(*file);
        loadSounds(*file);
        loadBirdList(*file);
        loadFlocks(*file);
        setFormation(flockOffset);
    }
    nextStartleTime = clock_ + StartlePeriod;
    return ToyObject::load(file);
}

void BirdManagerToy::scareNow(const Vec3& where, float distance) {
    int scared = 0, type = -1;
    for (Bird* bird : birds) {
        if (bird->flying() || length3(sub(bird->position, where)) > distance) continue;
        bird->arrive();
        BirdSpline* s = bird->spline();
        if (s && s->frameCount() > 0) bird->node = bird->node > 0 ? bird->node - 1 : s->frameCount() - 1;
        bird->advance();
        bird->flags |= Bird::FlagFlying;
        bird->mode = Bird::FollowPath;
        ++scared;
        type = bird->soundType;
    }
    if (scared == 0 || type < 0) return;
    std::vector<OneShotSceneSound*> candidates;
    for (Sound& s : sounds)
        if (s.type == type && s.sound && candidates.size() < MaxSoundsPerScare)
            candidates.push_back(s.sound.get());
    if (candidates.empty()) return;
    OneShotSceneSound* chosen =
        candidates[static_cast<std::size_t>(randomInt(0, static_cast<int>(candidates.size()) - 1))];
    if (chosen->placeAt(where, 100.0f)) chosen->play();
}

void BirdManagerToy::scare(const Vec3& where, float distance, float delaySeconds) {
    if (delaySeconds > 0.0f) {
        pending_.position = where;
        pending_.distance = distance;
        pending_.time = clock_ + static_cast<std::uint32_t>(delaySeconds * 1000.0f);
        if (pending_.time == 0) pending_.time = 1;
        return;
    }
    scareNow(where, distance);
}

int BirdManagerToy::tick(float seconds) {
    if (physicsPaused(nullptr)) return 1;
    clock_ += static_cast<std::uint32_t>(seconds * 1000.0f + 0.5f);
    if (pending_.time != 0 && clock_ >= pending_.time) {
        pending_.time = 0;
        scareNow(pending_.position, pending_.distance);
    }
    animatingCount /= 2;
    if (clock_ >= nextStartleTime) {
        const int n = splineCount();
        for (int k = 0; k < n; ++k) {
            const int i = (nextStartleSpline + k) % n;
            BirdSpline* s = splines[static_cast<std::size_t>(i)];
            if (s->loops() || (s->flags & BirdSpline::FlagWaitToBeTriggered) || s->frameCount() == 0)
                continue;
            scareNow(s->frames.back().position, StartleRange);
            nextStartleSpline = (i + 1) % n;
            break;
        }
        nextStartleTime = clock_ + StartlePeriod;
    }
    return ToyObject::tick(seconds);
}

void BirdManagerToy::reset() {
    animatingCount = 0;
    nextStartleSpline = 0;
    nextStartleTime = clock_ + StartlePeriod;
    for (BirdSpline* s : splines)
        s->flags &= static_cast<std::uint8_t>(~BirdSpline::FlagOccupied);
    for (BirdPerch& p : perches) {
        p.occupancy = 0;
        for (BirdPerch::Point& point : p.points)
            point.taken = 0;
    }
    for (Bird* bird : birds)
        bird->putAtStart();
    ToyObject::reset();
}

int loadBirdManagers(ParamFile* file) {
    if (!file || !ToyManager::current || !file->selectSection("BirdManagers")) return 0;
    const int count = boundedSectionCount(*file, readToyInt(*file, "NumberOfBirdManagers", 0), "BirdManager");
    const int offset = readToyInt(*file, "BirdFlockOffset", 1);
    float far = 200.0f;
    file->readFloat("FarDistanceToAnimate", 200.0f, &far);
    const int maxAnimating = readToyInt(*file, "MaxAnimatingBirdsPerTick", 10);
    int made = 0;
    for (int i = 1; i <= count; ++i) {
        char section[32];
        std::snprintf(section, sizeof section, "BirdManager%d", i);
        file->selectSection(section);
        auto* manager = new BirdManagerToy(true);
        if (!manager->load(file, offset, far, maxAnimating)) {
            manager->release();
            continue;
        }
        ToyManager::current->addChild(manager, BirdEvents);
        ++made;
    }
    return made;
}

int ScareBirdsTriggerAction::readParameters(ParamFile* file) {
    if (!file) return 0;
    const Vec3 origin{0, 0, 0, 1};
    file->readVector("ScarePosition", &origin, &scarePosition);
    file->readFloat("ScareDistance", 0.0f, &scareDistance);
    file->readFloat("ScareDelay", 0.0f, &scareDelay);
    return TriggerAction::readParameters(file);
}

void ScareBirdsTriggerAction::execute(CollisionObject*, TriggerObject*, std::int32_t) {
    if (BirdManagerToy::current) BirdManagerToy::current->scare(scarePosition, scareDistance, scareDelay);
}

void registerScareBirds(ToyManager& manager) {
    registerTriggerActionType<ScareBirdsTriggerAction>(manager, "ScareBirds");
}

} // namespace engine
