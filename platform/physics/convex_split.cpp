/*
 * Cuts an outline into convex pieces in stages that build on each other. splitConvex() first drops
 * needless corners, makes the winding counter-clockwise and turns away outlines that cross
 * themselves; the later turn tests depend on that winding. A convex outline is kept whole or cut
 * into a fan. Any other is cut into triangles, which are joined again while the result stays
 * convex and within the corner limit.
 */
#include "platform/physics/convex_split.h"

#include <algorithm>
#include <cmath>

namespace cr::physics {
namespace {

constexpr float kWeld = 1e-4f;  // corners closer than this are one corner

float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
// Positive for a left turn: (0,0), (1,0), (1,1) gives 1.
float turn(Vec2 a, Vec2 b, Vec2 c) { return cross(b - a, c - b); }

Outline cleaned(const Outline& in) {
    Outline out;
    for (Vec2 p : in) {
        // One infinite or NaN coordinate empties the whole outline, which splitConvex() then
        // refuses for having too few corners.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};
        // Measured from the last corner kept, not the last one read, so a run of tiny steps still
        // adds up to a new corner.
        if (out.empty() || (p - out.back()).length() > kWeld) out.push_back(p);
    }
    while (out.size() > 1 && (out.front() - out.back()).length() <= kWeld) out.pop_back();
    // Drop corners that lie on the line through their neighbours.
    bool changed = true;
    // Dropping a corner changes the angles at its neighbours, so the passes repeat until one drops
    // nothing.
    while (changed && out.size() >= 3) {
        changed = false;
        for (size_t i = 0; i < out.size() && out.size() >= 3; ++i) {
            const Vec2 a = out[(i + out.size() - 1) % out.size()], b = out[i], c = out[(i + 1) % out.size()];
            // Dividing by both side lengths leaves the sine of the turn, so the tolerance is the
            // same for large and small outlines. The lower bound prevents a division by zero.
            const float scale = std::max((b - a).length() * (c - b).length(), 1e-12f);
            if (std::fabs(turn(a, b, c)) / scale < 1e-5f) {
                out.erase(out.begin() + static_cast<long>(i));
                changed = true;
            }
        }
    }
    return out;
}

// Needs counter-clockwise corners and rejects straight ones too. A five-pointed star drawn in one
// line turns left at every corner and would pass, so splitConvex() looks for crossings first.
bool isConvex(const Outline& p) {
    for (size_t i = 0; i < p.size(); ++i)
        if (turn(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]) <= 0) return false;
    return true;
}

bool inTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    // Points on the border count as inside, so a corner that merely touches a candidate ear blocks
    // it.
    return turn(a, b, p) >= 0 && turn(b, c, p) >= 0 && turn(c, a, p) >= 0;
}

bool segmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    const float d1 = turn(a, b, c), d2 = turn(a, b, d), d3 = turn(c, d, a), d4 = turn(c, d, b);
    // Only a true crossing counts; segments that touch at an end or lie on one line do not.
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

bool selfIntersects(const Outline& p) {
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;  // neighbours share a corner
            if (segmentsCross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return true;
        }
    return false;
}

// Ear clipping of a counter-clockwise simple polygon.
std::vector<Outline> triangulate(Outline p) {
    std::vector<Outline> tris;
    // Each pass removes a corner or gives up, so 10 corners need 7 passes, well within the bound
    // of 108.
    int guard = static_cast<int>(p.size() * p.size()) + 8;
    while (p.size() > 3 && guard-- > 0) {
        bool clipped = false;
        for (size_t i = 0; i < p.size(); ++i) {
            const size_t ia = (i + p.size() - 1) % p.size(), ic = (i + 1) % p.size();
            const Vec2 a = p[ia], b = p[i], c = p[ic];
            if (turn(a, b, c) <= 0) continue;  // reflex corner
            bool empty = true;
            for (size_t k = 0; k < p.size() && empty; ++k)
                if (k != ia && k != i && k != ic && inTriangle(p[k], a, b, c)) empty = false;
            if (!empty) continue;
            tris.push_back({a, b, c});
            p.erase(p.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        // With no ear left to cut, the triangles found so far are discarded rather than returned
        // as part of a shape.
        if (!clipped) return {};
    }
    if (p.size() == 3) tris.push_back(p);
    return tris;
}

// Joins two convex pieces that share the edge (u, v) if the result is convex and small enough.
std::optional<Outline> merged(const Outline& a, const Outline& b, int maxVertices) {
    for (size_t i = 0; i < a.size(); ++i) {
        const Vec2 u = a[i], v = a[(i + 1) % a.size()];
        for (size_t j = 0; j < b.size(); ++j) {
            // Both pieces run counter-clockwise, so the shared edge appears in opposite
            // directions. Exact comparison works because corners are copied and never recomputed.
            if (!(b[j] == v && b[(j + 1) % b.size()] == u)) continue;
            Outline out;
            for (size_t k = 0; k < a.size(); ++k) out.push_back(a[(i + 1 + k) % a.size()]);  // v ... u
            // Starts at 2 to skip v and u, which a already supplied: two triangles give 3 + 1 = 4
            // corners.
            for (size_t k = 2; k < b.size(); ++k) out.push_back(b[(j + k) % b.size()]);        // after u in b
            if (static_cast<int>(out.size()) > maxVertices || !isConvex(out)) return std::nullopt;
            return out;
        }
    }
    return std::nullopt;
}

}  // namespace

float signedArea(const Outline& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) a += cross(p[i], p[(i + 1) % p.size()]);
    return a * 0.5f;
}

std::vector<Outline> splitConvex(const Outline& polygon, int maxVertices) {
    // Below 3 the fan's step of maxVertices - 2 would no longer move forward.
    maxVertices = std::max(maxVertices, 3);
    Outline p = cleaned(polygon);
    if (p.size() < 3) return {};
    const float area = signedArea(p);
    if (std::fabs(area) < 1e-6f) return {};
    if (area < 0) std::reverse(p.begin(), p.end());
    if (selfIntersects(p)) return {};

    std::vector<Outline> pieces;
    if (isConvex(p)) {
        if (static_cast<int>(p.size()) <= maxVertices) return {p};
        // A fan of convex pieces sharing the first corner.
        for (size_t start = 1; start + 1 < p.size(); start += static_cast<size_t>(maxVertices - 2)) {
            // With 10 corners and a limit of 8, the first piece takes corners 0 to 7 and the
            // second 0, 7, 8 and 9; they share the edge from 0 to 7.
            Outline piece{p[0]};
            for (size_t k = start; k < p.size() && piece.size() < static_cast<size_t>(maxVertices); ++k)
                piece.push_back(p[k]);
            if (piece.size() >= 3) pieces.push_back(piece);
        }
        return pieces;
    }
    pieces = triangulate(p);
    if (pieces.empty()) return {};
    // Greedy merging of neighbouring pieces keeps the number of shapes down.
    bool changed = true;
    while (changed) {
        changed = false;
        for (size_t i = 0; i < pieces.size() && !changed; ++i)
            for (size_t j = i + 1; j < pieces.size() && !changed; ++j)
                if (auto m = merged(pieces[i], pieces[j], maxVertices)) {
                    pieces[i] = std::move(*m);
                    pieces.erase(pieces.begin() + static_cast<long>(j));
                    // The search starts over, as the joined piece may now fit one it was tested
                    // against before. Each join removes a piece, so this ends.
                    changed = true;
                }
    }
    return pieces;
}

}  // namespace cr::physics
