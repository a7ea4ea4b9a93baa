#include "engine/scene/search_node.h"

#include "engine/scene/search_method.h"

#include <algorithm>

namespace engine {

SearchNode::SearchNode(bool active) : GameObject(active) { setIdentityMatrix(clipMatrix); }

SearchNode::~SearchNode()
{
    if (staticMethod_ != nullptr) {
        staticMethod_->release();
    }
    if (dynamicMethod_ != nullptr) {
        dynamicMethod_->release();
    }
}

static void replaceMethod(SearchMethod*& slot, SearchMethod* method, std::uint32_t flag)
{
    if (method != nullptr) {
        method->addRef();
        method->searchFlag = flag;
    }
    if (slot != nullptr) {
        slot->release();
    }
    slot = method;
}

int SearchNode::setStaticSearchMethod(SearchMethod* method)
{
    replaceMethod(staticMethod_, method, 1);
    return 0;
}

int SearchNode::setDynamicSearchMethod(SearchMethod* method)
{
    replaceMethod(dynamicMethod_, method, 2);
    return 0;
}

SearchMethod* SearchNode::getSearchMethod(int searchFlag) const
{
    if ((searchFlag & 1) != 0) {
        return staticMethod_;
    }
    if ((searchFlag & 2) != 0) {
        return dynamicMethod_;
    }
    return nullptr;
}

void SearchNode::addPortalLink(SearchNode* neighbour, Portal* portal)
{
    portalLinks_.insert(portalLinks_.begin(), PortalLink{neighbour, portal});
}

void SearchNode::removePortalLink(SearchNode* neighbour, Portal* portal)
{
    auto it = std::find_if(portalLinks_.begin(), portalLinks_.end(),
                           [&](const PortalLink& link) { return link.neighbour == neighbour && link.portal == portal; });
    if (it != portalLinks_.end()) {
        portalLinks_.erase(it);
    }
}

void SearchNode::setExclusionList(const int* zones, int count)
{
    exclusionList_.assign(zones, zones + (zones != nullptr && count > 0 ? count : 0));
}

int SearchNode::isExcluded(int zone) const
{
    return std::find(exclusionList_.begin(), exclusionList_.end(), zone) != exclusionList_.end() ? 1 : 0;
}

void SearchNode::setSuperSearchNodes(const int* zones, int count, SearchNode* const* nodes, int nodeCount)
{
    superNodes_.clear();
    for (int i = 0; zones != nullptr && nodes != nullptr && i < count; ++i) {
        if (zones[i] >= 0 && zones[i] < nodeCount) {
            superNodes_.push_back(nodes[zones[i]]);
        }
    }
}

} // namespace engine
