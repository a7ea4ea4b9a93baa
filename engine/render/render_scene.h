// What drawing reads of the level being drawn: whether materials measure their detail ranges
// in feet, and the level's distance fade. The scene implements it; the newest one is current
// until it goes.
#pragma once

namespace engine {

class DistanceFade;

class RenderScene {
public:
    RenderScene();
    virtual ~RenderScene();
    RenderScene(const RenderScene&) = delete;
    RenderScene& operator=(const RenderScene&) = delete;

    // Null while no scene is loaded.
    static RenderScene* current();

    // Nonzero: detail values are distances in feet ("MaterialLODUseFeet").
    virtual int materialLodUseFeet() const = 0;
    // Null when the level has no distance fade.
    virtual DistanceFade* distanceFade() const = 0;
};

} // namespace engine
