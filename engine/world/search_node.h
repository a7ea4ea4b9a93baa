// A zone's search node: its static and dynamic search methods, the portal links to the
// neighbouring zones, the super nodes always searched with it and the zones never
// entered from its view.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/matrix4.h"
#include "engine/world/searchable_object.h"

#include <cstdint>
#include <vector>

namespace engine {

class Portal;
class SearchMethod;
struct ScreenQuad;
struct SearchCamera;

class SearchNode : public GameObject {
public:
    struct PortalLink {
        SearchNode* neighbour = nullptr;
        Portal* portal = nullptr;
    };

    explicit SearchNode(bool active);
    ~SearchNode() override;

    // Each takes one reference of the new method and releases the previous one.
    int setStaticSearchMethod(SearchMethod* method);
    int setDynamicSearchMethod(SearchMethod* method);
    // Bit 0 gives the static method, else bit 1 the dynamic one.
    SearchMethod* getSearchMethod(SearchMethodBits methods) const;
    SearchMethod* staticMethod() const { return staticMethod_; }
    SearchMethod* dynamicMethod() const { return dynamicMethod_; }

    void addPortalLink(SearchNode* neighbour, Portal* portal);
    void removePortalLink(SearchNode* neighbour, Portal* portal);
    // Links (or unlinks) the two nodes through the portal in both directions.
    static void linkBothWays(SearchNode* a, SearchNode* b, Portal* portal, bool link);
    // Newest first.
    const std::vector<PortalLink>& portalLinks() const { return portalLinks_; }

    void setExclusionList(const int* zones, int count);
    int isExcluded(int zone) const;
    // Entry i of the super nodes is nodes[zones[i]]; zones at or above nodeCount are skipped.
    void setSuperSearchNodes(const int* zones, int count, SearchNode* const* nodes, int nodeCount);
    const std::vector<SearchNode*>& superNodes() const { return superNodes_; }

    // The per-frame pair on the camera's zone: which zones are seen through which part of
    // the screen and what they hold to draw, then the drawing, farthest zones first.
    void computeVisibility(SearchNode* viewNode, const SearchCamera& camera);
    void renderVisible(SearchNode* viewNode);
    void buildClipMatrix(const SearchCamera& camera);

    // Search nodes draw nothing themselves.
    int prepareGeometry() override { return 0; }
    int render3D() override { return 0; }

    std::int32_t zoneIndex = 0;
    float screenRect[4] = {-1, 1, -1, 1}; // xMin, xMax, yMin, yMax
    Matrix4 clipMatrix;
    std::uint16_t visibleStamp = 0;
    std::uint16_t renderStamp = 0;

private:
    int visitThroughPortal(SearchNode* viewNode, const ScreenQuad& quad, const SearchCamera& camera);
    int collectVisible(const SearchCamera& camera);
    void collectMethods(const SearchCamera& camera);

    std::vector<PortalLink> portalLinks_;
    SearchMethod* staticMethod_ = nullptr;
    SearchMethod* dynamicMethod_ = nullptr;
    std::vector<int> exclusionList_;
    std::vector<SearchNode*> superNodes_;
};

} // namespace engine
