// The progress and look-ahead queries of a track path.
#include "engine/race/track_type.h"

#include "engine/race/track_span.h"

#include <cmath>

namespace engine {

namespace {

using track_span::horizontalDistanceSquared;

bool listHasNode(const TrackListEntry* list, const TrackNode* node) {
    for (; list; list = list->next) {
        if (list->position.node == node) return true;
    }
    return false;
}

// The end of a segment: the last span at its end, or its only node.
TrackPosition segmentEnd(TrackSegment* s) {
    if (s->lastNode->prev) return TrackPosition{s, s->lastNode->prev, 1.0f};
    return TrackPosition{s, s->lastNode, 0.0f};
}

} // namespace

int TrackType::locate(const Vec3& point, const TrackPosition& start, float forwardWindow,
                      float backwardWindow, TrackPosition* out, float* outOffset) {
    if (out) *out = start;
    float offset = -backwardWindow;
    float best = 1.0e6f;
    if (!start.isSet()) return 0;

    TrackListEntry* candidates = nullptr;
    const auto add = [&](TrackSegment* s, TrackNode* n) {
        TrackListEntry* e = candidatePool_.take();
        if (!e) return false;
        e->position = TrackPosition{s, n, track_span::fraction(point, *n)};
        e->next = candidates;
        candidates = e;
        return true;
    };
    // No span of a box of nodes lying beyond every span's reach passes the span test: the
    // box's distance is at most any centre's and the reach at most the longer of the reaches
    // of its shortest and longest span, each rounded the same way as the test's own.
    const auto mayReach = [&](float minX, float maxX, float minZ, float maxZ, float shortest, float longest) {
        const float reachMost = maxFloat(std::fabs(forwardWindow + shortest + backwardWindow),
                                         std::fabs(forwardWindow + longest + backwardWindow));
        const float bx = maxFloat(maxFloat(minX - point.x, point.x - maxX), 0.0f);
        const float bz = maxFloat(maxFloat(minZ - point.z, point.z - maxZ), 0.0f);
        return bx * bx + bz * bz < reachMost * reachMost;
    };
    for (TrackSegment* s : segments_) {
        if (!s || (s->flags & (TrackSegment::FlagClosed | TrackSegment::FlagUnreachable))) continue;
        // No node of a segment whose box lies beyond every span's reach passes the test.
        if (!mayReach(s->minX, s->maxX, s->minZ, s->maxZ, s->shortestNode, s->longestNode)) continue;
        const auto spans = [&](TrackNode* a, std::int32_t count) {
            for (; a && a->next && count != 0; a = a->next, --count) {
                const float reach = forwardWindow + a->length + backwardWindow;
                if (!(horizontalDistanceSquared(point, a->centre) < reach * reach) || !isInsideSpan(point, a))
                    continue;
                bool ok = add(s, a);
                TrackNode* b = a->next;
                if (ok && b->next && !listHasNode(candidates, b)) ok = add(s, b);
                if (ok && a->prev && !listHasNode(candidates, a->prev)) ok = add(s, a->prev);
                if (!ok) return false;
            }
            return true;
        };
        bool ok = true;
        if (s->blockEnd > s->blockFirst) {
            for (std::int32_t i = s->blockFirst; ok && i < s->blockEnd; ++i) {
                const NodeBlock& b = nodeBlocks_[static_cast<std::size_t>(i)];
                if (mayReach(b.minX, b.maxX, b.minZ, b.maxZ, b.shortest, b.longest))
                    ok = spans(b.first, b.count);
            }
        } else {
            ok = spans(s->firstNode, -1);
        }
        if (!ok) {
            candidatePool_.giveList(candidates);
            return 0;
        }
    }
    if (!candidates) return 0;

    const bool preferAhead = (flags & FlagPreferFurthestAhead) != 0;
    bool taken = false;
    // A distance the way round the course (its two walks along whole segments) is asked for
    // only when a test cannot be told by the way between the segments alone, which it
    // reaches or passes; the answers are those of the distance itself.
    struct Distance {
        TrackType* track;
        const TrackPosition* from;
        const TrackPosition* to;
        float floor;
        float v;
        bool known;
        Distance(TrackType* t, const TrackPosition& a, const TrackPosition& b, bool lazy)
            : track(t), from(&a), to(&b), floor(lazy ? t->pathDistanceFloor(a, b) : std::nanf("")), v(0.0f),
              known(std::isnan(floor)) {
            if (known) v = track->pathDistance(a, b, 1);
        }
        float value() {
            if (!known) {
                v = track->pathDistance(*from, *to, 1);
                known = true;
            }
            return v;
        }
        bool atLeastZero() const { return !known || v >= 0.0f; }
        bool atMost(float w) { return !known && floor > w ? false : value() <= w; }
        bool below(Distance& o) {
            if (known && !o.known && v < o.floor) return true;
            if (!known && o.known && floor >= o.v) return false;
            return value() < o.value();
        }
    };
    const auto select = [&](TrackListEntry& c, Distance& fdLazy, Distance& bdLazy) {
        if (!preferAhead) {
            Vec3 p;
            if (!trackPositionToPoint(&c.position, &p)) p = c.position.node->centre;
            const float d = horizontalDistanceSquared(point, p);
            if (d < best) {
                *out = c.position;
                // -1 is no distance: a candidate without a way forward counts by its way back.
                offset = fdLazy.atLeastZero() ? fdLazy.value()
                                              : (bdLazy.atLeastZero() ? -bdLazy.value() : fdLazy.value());
                best = d;
                taken = true;
            }
            return;
        }
        const float fd = fdLazy.value(), bd = bdLazy.value();
        const float along = fd >= 0.0f ? fd : (bd >= 0.0f ? -bd : fd);
        {
            // The furthest ahead wins; the nearest rule only picks among candidates
            // without a distance either way.
            const bool further = (fd >= 0.0f && fd > offset) || (bd >= 0.0f && -bd > offset);
            if (further) {
                *out = c.position;
                offset = (fd >= 0.0f && fd > offset) ? fd : -bd;
                taken = true;
                return;
            }
            if (taken || fd >= 0.0f || bd >= 0.0f) return;
        }
        Vec3 p;
        if (!trackPositionToPoint(&c.position, &p)) p = c.position.node->centre;
        const float d = horizontalDistanceSquared(point, p);
        if (d < best) {
            *out = c.position;
            offset = along;
            best = d;
            taken = true;
        }
    };
    int result = 0;
    bool chosen = false;
    const bool anyWindow = forwardWindow < 0.0f || backwardWindow < 0.0f;
    for (TrackListEntry* c = candidates; c; c = c->next) {
        if (anyWindow) {
            if (out && !chosen) {
                *out = c->position;
                chosen = true;
            }
            result = 1;
            if (!out) continue;
        } else if (result != 0 && !out) {
            break;
        }
        // The start as the candidate found it (an output that is the start changes it).
        const TrackPosition from = start;
        Distance fd(this, from, c->position, !preferAhead);
        Distance bd(this, c->position, from, !preferAhead);
        // Another segment counts at any distance only when the windows allow any; within
        // windows it must lie inside them, so that a bridge over a later part of the
        // course or the other branch of a fork is not taken for a leap along the path.
        if ((anyWindow && c->position.segment != start.segment) ||
            (c->position.segment == start.segment && fd.atLeastZero() && fd.below(bd))) {
            result = 1;
            if (out) select(*c, fd, bd);
        }
        if ((fd.atLeastZero() && fd.atMost(forwardWindow)) ||
            (bd.atLeastZero() && bd.atMost(backwardWindow))) {
            result = 1;
            if (out) select(*c, fd, bd);
        }
    }

    if (result == 0 && !start.segment->isClosed()) {
        // Branch fallback: the segments that fork into the start's segment.
        TrackListEntry* forks = nullptr;
        for (TrackSegment* p : segments_) {
            if (!p) continue;
            for (TrackSegment* c : p->connections) {
                if (c != start.segment) continue;
                TrackListEntry* e = branchPool_.take();
                if (!e) break;
                e->position.segment = p;
                e->next = forks;
                forks = e;
            }
        }
        for (TrackListEntry* c = candidates; c && result == 0; c = c->next) {
            if (c->position.segment == start.segment) continue;
            for (TrackListEntry* f = forks; f && result == 0; f = f->next) {
                TrackSegment* p = f->position.segment;
                for (TrackSegment* link : p->connections) {
                    if (link != c->position.segment || link->isClosed()) continue;
                    const TrackPosition fork{p, p->lastNode, 0.0f};
                    const float toCandidate = pathDistance(fork, c->position, 1);
                    const float toStart = pathDistance(fork, start, 1);
                    if (toCandidate < 0.0f || toStart < 0.0f) continue;
                    const float v = toCandidate - toStart;
                    if (v <= finishWindow && v >= -jumpLimit) {
                        if (out) *out = c->position;
                        offset = v;
                        result = 2;
                        break;
                    }
                }
            }
        }
        branchPool_.giveList(forks);
    }
    candidatePool_.giveList(candidates);
    if (result != 0 && outOffset) *outOffset = offset;
    return result;
}

int TrackType::findAhead(const TrackPosition& from, TrackPosition* out, const Vec3* point,
                         TrackPosition* routeNearestOut, float distance, float speed,
                         const float* randomTable, int skipClosed, int insideTest, float maxWalk,
                         std::uint32_t vehicleMask) {
    if (!out || !from.isSet() || (skipClosed && from.segment->isClosed())) return 0;
    // Whether the segment's end lies short of the distance is told by the walk's floor when
    // that reaches the distance; the walk itself only counts when the search goes on past it.
    const float endFloor = segmentEndFloor(from);
    float covered = endFloor >= distance ? endFloor : distanceToSegmentEnd(from);
    TrackListEntry* route = searchPool_.take();
    if (!route) return 0;
    route->position.segment = from.segment;
    TrackListEntry* last = route;
    TrackSegment* current = from.segment;
    bool added = false;
    bool deadEnd = false;
    int randomPicks = 0;
    const auto qualifies = [&](const TrackSegment* c) {
        return (c->vehicleMask & vehicleMask) != 0 && !(skipClosed && c->isClosed());
    };
    while (covered < distance) {
        const auto& links = current->connections;
        if (links.empty()) {
            *out = segmentEnd(current);
            deadEnd = true;
            break;
        }
        TrackSegment* choice = nullptr;
        if (current->flags & TrackSegment::FlagBranchBySpeed) {
            float nearest = 0.0f;
            for (TrackSegment* c : links) {
                const float d = std::fabs(c->branchSpeed - speed);
                if (qualifies(c) && (!choice || d < nearest)) {
                    choice = c;
                    nearest = d;
                }
            }
        } else if (current->flags & TrackSegment::FlagBranchRandom) {
            if (randomTable) {
                const float r = randomTable[randomPicks++ % 10];
                const auto n = links.size();
                std::size_t first = static_cast<std::size_t>(static_cast<float>(n) * r);
                if (first >= n) first = n - 1;
                for (std::size_t k = 0; k < n && !choice; ++k) {
                    TrackSegment* c = links[(first + k) % n];
                    if (qualifies(c)) choice = c;
                }
            }
        } else {
            for (TrackSegment* c : links) {
                if (qualifies(c) && (!choice || c->length < choice->length)) choice = c;
            }
        }
        if (!choice) choice = links.front();
        TrackListEntry* e = searchPool_.take();
        if (!e) {
            searchPool_.giveList(route);
            return 0;
        }
        e->position.segment = choice;
        last->next = e;
        last = e;
        covered += choice->length;
        current = choice;
        added = true;
    }
    if (!deadEnd) {
        TrackNode* node;
        float fraction;
        float walked;
        if (added) {
            node = current->firstNode;
            fraction = 0.0f;
            walked = covered - current->length;
        } else {
            node = from.node;
            fraction = from.fraction;
            walked = 0.0f;
        }
        walked += (1.0f - fraction) * node->length;
        bool end = false;
        while (walked < distance) {
            if (!node->next || !node->next->next) {
                // The segment's sums ran a hair short of the distance: its end it is.
                end = true;
                break;
            }
            node = node->next;
            walked += node->length;
        }
        if (end) {
            *out = segmentEnd(current);
        } else if (node->length > 0.0f) {
            *out = TrackPosition{current, node, (distance - walked + node->length) / node->length};
        } else {
            *out = TrackPosition{current, node, 0.0f};
        }
    }
    if (routeNearestOut && (!point || !nearestOnRoute(route, &from, *point, routeNearestOut, nullptr,
                                                      skipClosed, insideTest, maxWalk))) {
        searchPool_.giveList(route);
        return 0;
    }
    searchPool_.giveList(route);
    return 1;
}

int TrackType::nearestOnSegment(const TrackPosition* from, const Vec3& point, TrackSegment* segment,
                                TrackPosition* out, float* outDistance, int skipClosed, int insideTest,
                                float maxWalk) {
    if (!segment || !out || !segment->firstNode || (skipClosed && segment->isClosed())) return 0;
    out->segment = segment;
    TrackNode* node = segment->firstNode;
    float walked = 0.0f;
    bool canWrap = false;
    if (from && from->isSet()) {
        if (from->segment == segment) {
            node = from->node;
            walked = -(node->length * from->fraction);
            for (const TrackSegment* c : segment->connections)
                canWrap = canWrap || c == segment;
        } else {
            walked = pathDistance(*from, TrackPosition{segment, segment->firstNode, 0.0f}, skipClosed);
        }
    }
    if (!node->next) {
        out->node = node;
        out->fraction = 0.0f;
        if (outDistance) *outDistance = std::sqrt(horizontalDistanceSquared(point, node->centre));
        return 1;
    }
    bool found = false;
    float best = 0.0f;
    // A wrapping walk passes the segment at most twice.
    while (node && node->next && (maxWalk < 0.0f || walked < maxWalk)) {
        if (!insideTest || isInsideSpan(point, node)) {
            const float t = track_span::fraction(point, *node);
            const Vec3& q = node->next->centre;
            const Vec3 p{node->centre.x + t * (q.x - node->centre.x), 0.0f,
                         node->centre.z + t * (q.z - node->centre.z), 1.0f};
            const float d = horizontalDistanceSquared(point, p);
            if (!found || d < best) {
                out->node = node;
                out->fraction = t;
                best = d;
                found = true;
            }
        }
        walked += node->length;
        node = node->next;
        if (!node->next && canWrap) {
            node = segment->firstNode;
            canWrap = false;
        }
    }
    if (outDistance) *outDistance = found ? std::sqrt(best) : -1.0f;
    return 1;
}

int TrackType::nearestOnRoute(const TrackListEntry* route, const TrackPosition* from, const Vec3& point,
                              TrackPosition* out, float* outDistance, int skipClosed, int insideTest,
                              float maxWalk) {
    if (!route) return 0;
    TrackPosition chosen;
    float chosenDistance = -1.0f;
    bool haveChosen = false;
    for (const TrackListEntry* e = route; e; e = e->next == route ? nullptr : e->next) {
        TrackSegment* s = e->position.segment;
        if (!s || (skipClosed && s->isClosed())) continue;
        TrackPosition p{s, nullptr, 0.0f};
        float d = -1.0f;
        if (!nearestOnSegment(from, point, s, &p, &d, skipClosed, insideTest, maxWalk)) return 0;
        if (!haveChosen || chosenDistance < 0.0f || (d >= 0.0f && d < chosenDistance)) {
            chosen = p;
            chosenDistance = d;
            haveChosen = true;
        }
    }
    if (out && chosen.node) *out = chosen;
    if (outDistance) *outDistance = chosenDistance;
    return 1;
}

} // namespace engine
