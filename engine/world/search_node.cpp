#include "engine/world/search_node.h"

#include "engine/core/math/trig_tables.h"
#include "engine/world/portal.h"
#include "engine/world/search_globals.h"
#include "engine/world/search_method.h"

#include <algorithm>

namespace engine {

SearchNode::SearchNode(bool active) : GameObject(active) {
    setIdentityMatrix(clipMatrix);
}

SearchNode::~SearchNode() {
    if (staticMethod_ != nullptr) {
        staticMethod_->release();
    }
    if (dynamicMethod_ != nullptr) {
        dynamicMethod_->release();
    }
}

static void replaceMethod(SearchMethod*& slot, SearchMethod* method, SearchMethodBits flag) {
    if (method != nullptr) {
        method->addRef();
        method->searchFlag = flag;
    }
    if (slot != nullptr) {
        slot->release();
    }
    slot = method;
}

int SearchNode::setStaticSearchMethod(SearchMethod* method) {
    replaceMethod(staticMethod_, method, SearchStatic);
    return 0;
}

int SearchNode::setDynamicSearchMethod(SearchMethod* method) {
    replaceMethod(dynamicMethod_, method, SearchDynamic);
    return 0;
}

SearchMethod* SearchNode::getSearchMethod(SearchMethodBits methods) const {
    if ((methods & SearchStatic) != 0) {
        return staticMethod_;
    }
    if ((methods & SearchDynamic) != 0) {
        return dynamicMethod_;
    }
    return nullptr;
}

void SearchNode::addPortalLink(SearchNode* neighbour, Portal* portal) {
    portalLinks_.insert(portalLinks_.begin(), PortalLink{neighbour, portal});
}

void SearchNode::removePortalLink(SearchNode* neighbour, Portal* portal) {
    auto it = std::find_if(portalLinks_.begin(), portalLinks_.end(), [&](const PortalLink& link) {
        return link.neighbour == neighbour && link.portal == portal;
    });
    if (it != portalLinks_.end()) {
        portalLinks_.erase(it);
    }
}

void SearchNode::linkBothWays(SearchNode* a, SearchNode* b, Portal* portal, bool link) {
    if (a == nullptr || b == nullptr) {
        return;
    }
    if (link) {
        a->addPortalLink(b, portal);
        b->addPortalLink(a, portal);
    } else {
        a->removePortalLink(b, portal);
        b->removePortalLink(a, portal);
    }
}

void SearchNode::setExclusionList(const int* zones, int count) {
    exclusionList_.assign(zones, zones + (zones != nullptr && count > 0 ? count : 0));
}

int SearchNode::isExcluded(int zone) const {
    return std::find(exclusionList_.begin(), exclusionList_.end(), zone) != exclusionList_.end() ? 1 : 0;
}

void SearchNode::setSuperSearchNodes(const int* zones, int count, SearchNode* const* nodes, int nodeCount) {
    superNodes_.clear();
    for (int i = 0; zones != nullptr && nodes != nullptr && i < count; ++i) {
        if (zones[i] >= 0 && zones[i] < nodeCount) {
            superNodes_.push_back(nodes[zones[i]]);
        }
    }
}

void SearchNode::collectMethods(const SearchCamera& camera) {
    if (staticMethod_ != nullptr) {
        staticMethod_->collectForDraw(camera);
    }
    if (dynamicMethod_ != nullptr && dynamicMethod_ != staticMethod_) {
        dynamicMethod_->collectForDraw(camera);
    }
}

void SearchNode::buildClipMatrix(const SearchCamera& camera) {
    const float n = camera.nearPlane, d = camera.farPlane;
    const float w = tableTan(camera.fieldOfView * 0.008726645f) * n;
    const float h = w * camera.aspect;
    const float l = w * screenRect[0], r = w * screenRect[1], b = h * screenRect[2], t = h * screenRect[3];
    Matrix4 p{};
    if (r != l && t != b && d != n) {
        p.m[0][0] = 2 * n / (r - l);
        p.m[1][1] = 2 * n / (t - b);
        p.m[2][0] = -(r + l) / (r - l);
        p.m[2][1] = -(t + b) / (t - b);
        p.m[2][2] = (n + d) / (d - n);
        p.m[2][3] = 1;
        p.m[3][2] = -2 * n * d / (d - n);
    }
    multiplyMatrix4(clipMatrix, camera.view, p);
}

void SearchNode::computeVisibility(SearchNode* viewNode, const SearchCamera& camera) {
    SearchGlobals& globals = searchGlobals();
    globals.visibilitySearchStamp = advanceSearchStamp();
    visibleStamp = ++globals.visibleStamp;
    screenRect[0] = -1, screenRect[1] = 1, screenRect[2] = -1, screenRect[3] = 1;
    const ScreenQuad full = ScreenQuad::fullScreen();
    for (const PortalLink& link : portalLinks_) {
        ScreenQuad projected, clipped;
        if (link.portal != nullptr && link.portal->projectToScreen(projected, camera) &&
            intersectScreenQuads(full, projected, clipped) &&
            !viewNode->isExcluded(link.neighbour->zoneIndex)) {
            link.neighbour->visitThroughPortal(viewNode, clipped, camera);
        }
    }
    for (SearchNode* super : superNodes_) {
        super->visitThroughPortal(viewNode, full, camera);
    }
    buildClipMatrix(camera);
    renderStamp = ++globals.renderStamp;
    collectMethods(camera);
    for (const PortalLink& link : portalLinks_) {
        link.neighbour->collectVisible(camera);
    }
    for (SearchNode* super : superNodes_) {
        super->collectVisible(camera);
    }
}

int SearchNode::visitThroughPortal(SearchNode* viewNode, const ScreenQuad& quad, const SearchCamera& camera) {
    const SearchGlobals& globals = searchGlobals();
    float rect[4] = {screenRect[0], screenRect[1], screenRect[2], screenRect[3]};
    if (visibleStamp != globals.visibleStamp) {
        rect[0] = rect[2] = 3.4028235e38f;
        rect[1] = rect[3] = -3.4028235e38f;
    }
    const float before[4] = {rect[0], rect[1], rect[2], rect[3]};
    for (int i = 0; i < 4; ++i) {
        rect[0] = std::min(rect[0], quad.x[i]);
        rect[1] = std::max(rect[1], quad.x[i]);
        rect[2] = std::min(rect[2], quad.y[i]);
        rect[3] = std::max(rect[3], quad.y[i]);
    }
    // Only a portal that widens what the zone shows visits it again: the recursion ends.
    if (rect[0] == before[0] && rect[1] == before[1] && rect[2] == before[2] && rect[3] == before[3]) {
        return 0;
    }
    std::copy(rect, rect + 4, screenRect);
    visibleStamp = globals.visibleStamp;
    for (const PortalLink& link : portalLinks_) {
        if (link.portal == nullptr || viewNode->isExcluded(link.neighbour->zoneIndex)) {
            continue;
        }
        ScreenQuad projected, clipped;
        if (link.portal->projectToScreen(projected, camera) &&
            intersectScreenQuads(quad, projected, clipped)) {
            link.neighbour->visitThroughPortal(viewNode, clipped, camera);
        }
    }
    for (SearchNode* super : superNodes_) {
        super->visitThroughPortal(viewNode, quad, camera);
    }
    return 1;
}

int SearchNode::collectVisible(const SearchCamera& camera) {
    SearchGlobals& globals = searchGlobals();
    if (renderStamp == globals.renderStamp) {
        return 0;
    }
    renderStamp = globals.renderStamp;
    if (visibleStamp != globals.visibleStamp) {
        return 1;
    }
    buildClipMatrix(camera);
    collectMethods(camera);
    for (const PortalLink& link : portalLinks_) {
        link.neighbour->collectVisible(camera);
    }
    for (SearchNode* super : superNodes_) {
        super->collectVisible(camera);
    }
    return 1;
}

void SearchNode::renderVisible(SearchNode* viewNode) {
    SearchGlobals& globals = searchGlobals();
    if (++globals.renderDepth == 1) {
        ++globals.renderStamp;
    }
    renderStamp = globals.renderStamp;
    for (const PortalLink& link : portalLinks_) {
        SearchNode* n = link.neighbour;
        if (n->visibleStamp == globals.visibleStamp && n->renderStamp != globals.renderStamp &&
            !viewNode->isExcluded(n->zoneIndex)) {
            n->renderVisible(viewNode);
        }
    }
    for (SearchNode* super : superNodes_) {
        if (super->renderStamp != globals.renderStamp) {
            super->renderVisible(viewNode);
        }
    }
    if (staticMethod_ != nullptr) {
        staticMethod_->drawCollected();
    }
    if (dynamicMethod_ != nullptr && dynamicMethod_ != staticMethod_) {
        dynamicMethod_->drawCollected();
    }
    --globals.renderDepth;
}

} // namespace engine
