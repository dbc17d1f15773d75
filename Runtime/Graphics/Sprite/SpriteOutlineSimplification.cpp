// Outline simplification: the cheapest vertex by added area goes first, either
// by joining its neighbours (a vertex bending into the shape) or by pushing both
// neighbours outward until it lies between them (one bending around it), never
// letting a new edge cross the path; outer outlines end clipped to their bounds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include "Runtime/Graphics/Sprite/SpriteOutline.h"

namespace
{
// The raw IEEE 754 pattern, copied with memcpy because reading a float through an integer pointer
// is undefined behaviour.
uint32_t Bits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

// A bit pattern from 0 to 10, or negative zero.
bool IsZeroWithin10Ulps(float f)
{
    // Tiny negative values fail, since their patterns start at 0x80000001.
    const uint32_t bits = Bits(f);
    return bits <= 10u || bits == 0x80000000u;
}

// Neighbouring floats have neighbouring patterns, so the difference counts representable steps
// from 1. It is taken in 64 bits because the unsigned patterns would wrap for values below 1.
bool IsOneWithin10Ulps(float f)
{
    const int64_t difference = int64_t(Bits(f)) - int64_t(Bits(1.0f));
    return difference >= -10 && difference <= 10;
}

// Twice the signed area of the triangle on edges a and b, positive when b lies counter-clockwise
// of a. Removal costs are sums of these, so they are doubled areas.
float Cross(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

struct Point
{
    float x, y;
};

Point At(const OutlineVertex& v) { return {v.x, v.y}; }

// Index i + step on the cyclic path.
size_t Wrap(const std::vector<OutlineVertex>& v, size_t i, int step)
{
    // C++ % keeps the sign of the dividend, hence the second + n: n = 5, i = 0, step = -2 leaves
    // -2, then 3.
    const int64_t n = int64_t(v.size());
    return size_t(((int64_t(i) + step) % n + n) % n);
}

// Tests v against the chord p-q. On a counter-clockwise path the inside is on the left, so a
// vertex left of the chord dents the shape: p (0, 0), v (1, 1), q (2, 0) gives s = 2 and +1, while
// v (1, -1) gives -2 and -1.
int TurnSign(const Point& p, const Point& v, const Point& q)
{
    const float s = Cross(q.x - p.x, q.y - p.y, v.x - p.x, v.y - p.y);
    if (s > 0.0f)
        return 1;
    // A vertex in line with its neighbours gets +1, and so a cost of 0, only where the chord runs
    // up, or left when level; other directions, and p equal to q, give -1.
    if (s == 0.0f)
    {
        const float value = p.y - q.y != 0.0f ? p.y - q.y : q.x - p.x;
        if (value < 0.0f)
            return 1;
    }
    return -1;
}

// The neighbours of a -1 vertex pushed out along their normals by its offset.
void PushedNeighbours(const OutlineVertex& p, const OutlineVertex& q, float offset, Point& pushedP, Point& pushedQ)
{
    pushedP = {p.x + offset * p.normalX, p.y + offset * p.normalY};
    pushedQ = {q.x + offset * q.normalX, q.y + offset * q.normalY};
}

// Reads the vertex's turnSign and its neighbours' normals, so those must be current first. The
// early returns of the push case leave -1, which keeps the vertex from being chosen.
void ComputeRemovalCost(std::vector<OutlineVertex>& vertices, size_t i)
{
    OutlineVertex& vertex = vertices[i];
    const OutlineVertex& P = vertices[Wrap(vertices, i, -1)];
    const OutlineVertex& Q = vertices[Wrap(vertices, i, 1)];
    vertex.removalCost = -1.0f;
    vertex.offset = 0.0f;
    if (vertex.turnSign == 1)
    {
        // Joining P and Q adds the triangle P, V, Q.
        const float c = Cross(Q.x - P.x, Q.y - P.y, vertex.x - P.x, vertex.y - P.y);
        if (c > 0.0f || IsZeroWithin10Ulps(c))
            vertex.removalCost = c;
        return;
    }

    // The cosine between the neighbours' normals: a push is tried only for angles between 0 and 90
    // degrees, both ends excluded. A cancelled (0, 0) normal gives 0 and is refused too.
    const float m = P.normalX * Q.normalX + P.normalY * Q.normalY;
    if (m < 0.0f || IsZeroWithin10Ulps(m) || IsOneWithin10Ulps(m))
        return;
    // The offset E along both normals that puts V on the line through P' and Q':
    // A E^2 - B E + C = 0.
    const float A = P.normalY * Q.normalX - P.normalX * Q.normalY;
    const float B = (Q.normalX - P.normalX) * (vertex.y - P.y) - (Q.normalY - P.normalY) * (vertex.x - P.x) +
                    P.normalY * (P.x - Q.x) - P.normalX * (P.y - Q.y);
    const float C = (vertex.y - P.y) * (P.x - Q.x) - (vertex.x - P.x) * (P.y - Q.y);
    float E;
    // Nearly parallel normals make the squared term vanish, leaving E = C / B.
    if (std::fabs(A) < 1e-5f)
    {
        if (std::fabs(B) <= 1e-5f)
            return;
        E = std::max(C / B, -1.0f);
    }
    else
    {
        const float discriminant = B * B - 4.0f * A * C;
        if (discriminant < 0.0f)
            return;
        const float root = std::sqrt(discriminant);
        const float r1 = (B + root) / (2.0f * A);
        const float r2 = (B - root) / (2.0f * A);
        // The smaller push when both roots are positive, otherwise the larger root, which the test
        // below refuses if negative. P (0, 0), V (1, -1), Q (2, 0) with normals (-0.6, -0.8) and
        // (0.6, -0.8) give A = -0.96, B = 0.4, C = 2 and roots -1.67 and 1.25; at E = 1.25 both
        // neighbours reach y = -1, level with V.
        E = r1 > 0.0f && r2 > 0.0f ? std::min(r1, r2) : std::max(r1, r2);
    }
    if (!(E > 0.0f || IsZeroWithin10Ulps(E)))
        return;
    const OutlineVertex& P2 = vertices[Wrap(vertices, i, -2)];
    const OutlineVertex& N2 = vertices[Wrap(vertices, i, 2)];
    Point p, q;
    PushedNeighbours(P, Q, E, p, q);
    // Four triangles between the old edges and the new line P2, P', V, Q', N2. The terms are
    // signed, so the sum can be negative, and the vertex is then passed over like a -1.
    vertex.removalCost = Cross(p.x - P2.x, p.y - P2.y, P.x - P2.x, P.y - P2.y) +
                         Cross(vertex.x - p.x, vertex.y - p.y, P.x - p.x, P.y - p.y) +
                         Cross(q.x - vertex.x, q.y - vertex.y, Q.x - vertex.x, Q.y - vertex.y) +
                         Cross(N2.x - q.x, N2.y - q.y, Q.x - q.x, Q.y - q.y);
    vertex.offset = E;
}

bool Crosses(const OutlinePath& path, const Point& a, const Point& b)
{
    return SegmentCrossesPath(path, Vector2f(a.x, a.y), Vector2f(b.x, b.y));
}

// Removes the cheapest removable vertex, queueing the neighbours it changed;
// false when none can go.
bool RemoveCheapestVertex(OutlinePath& path)
{
    std::vector<OutlineVertex>& vertices = path.vertices;
    const size_t n = vertices.size();
    // The vertex and two neighbours on either side must be five distinct ones.
    if (n < 5)
        return false;
    // A refused candidate is marked -1 and the search runs again, so n tries exhaust the path.
    for (size_t attempt = 0; attempt < n; ++attempt)
    {
        size_t chosen = n;
        float cheapest = 0.0f;
        for (size_t i = 0; i < n; ++i)
        {
            const OutlineVertex& v = vertices[i];
            if (v.removalCost < 0.0f)
                continue;
            // Area already added around a vertex counts against it, which spreads the removals
            // along the path. Ties go to the lowest index.
            const float total = v.removalCost + v.accumulatedCost;
            if (chosen == n || total < cheapest)
            {
                chosen = i;
                cheapest = total;
            }
        }
        if (chosen == n)
            return false;

        OutlineVertex& vertex = vertices[chosen];
        const size_t ip2 = Wrap(vertices, chosen, -2), ip = Wrap(vertices, chosen, -1);
        const size_t iq = Wrap(vertices, chosen, 1), in2 = Wrap(vertices, chosen, 2);
        OutlineVertex& P = vertices[ip];
        OutlineVertex& Q = vertices[iq];
        if (vertex.turnSign == -1)
        {
            Point p, q;
            PushedNeighbours(P, Q, vertex.offset, p, q);
            // Tested while the path is still unchanged, so a refusal has nothing to undo.
            if (Crosses(path, At(vertices[ip2]), p) || Crosses(path, p, q) || Crosses(path, q, At(vertices[in2])))
            {
                vertex.removalCost = -1.0f;
                continue;
            }
            P.x = p.x;
            P.y = p.y;
            Q.x = q.x;
            Q.y = q.y;
            // Moving P and Q also turns the edges at the vertices beyond them, so all four are
            // queued; joining changes only the edges at P and Q.
            path.workList.insert(path.workList.end(), {int(ip2), int(ip), int(iq), int(in2)});
        }
        else
        {
            if (Crosses(path, At(P), At(Q)))
            {
                vertex.removalCost = -1.0f;
                continue;
            }
            path.workList.insert(path.workList.end(), {int(ip), int(iq)});
        }
        // Both neighbours carry the full cost. This has to precede the erase, which shifts the
        // elements these references point at.
        P.accumulatedCost += vertex.removalCost;
        Q.accumulatedCost += vertex.removalCost;
        vertices.erase(vertices.begin() + chosen);
        // Indices past the gap move down: removing 3 turns a queue of 1, 2, 4, 5 into 1, 2, 3, 4.
        for (int& index : path.workList)
        {
            if (index > int(chosen))
                --index;
        }
        return true;
    }
    return false;
}
}

// Starts again from the straightened points, so calls with different amounts don't build on each
// other.
void SimplifyOutlinePath(OutlinePath& path, float amount)
{
    path.vertices = path.straightened;
    path.workList.clear();
    const size_t n = path.vertices.size();
    amount = amount > 0.0f ? std::min(amount, 1.0f) : 0.0f;
    // 40 vertices and an amount of 0.25 give a target of 30.
    const size_t target = std::max<size_t>(5, size_t(float(n) * (1.0f - amount)));
    if (n >= 5)
    {
        for (size_t i = 0; i < n; ++i)
            path.workList.push_back(int(i));
        for (;;)
        {
            std::vector<OutlineVertex>& vertices = path.vertices;
            // Normals and signs of the whole queue come before any cost, because a cost reads the
            // normals of the neighbours.
            for (int i : path.workList)
            {
                ComputeOutlineNormal(vertices, size_t(i));
                vertices[i].turnSign =
                    TurnSign(At(vertices[Wrap(vertices, i, -1)]), At(vertices[i]), At(vertices[Wrap(vertices, i, 1)]));
            }
            for (int i : path.workList)
                ComputeRemovalCost(vertices, size_t(i));
            path.workList.clear();
            const size_t before = vertices.size();
            if (!RemoveCheapestVertex(path) || before <= target)
                break;
        }
    }
    // Pushed vertices can lie past the bounds, which were measured before simplification.
    if (path.sign == kOutlineOuter)
        ClipPathToBounds(path);
}

bool SegmentCrossesPath(const OutlinePath& path, const Vector2f& a, const Vector2f& b)
{
    const std::vector<OutlineVertex>& vertices = path.vertices;
    const size_t n = vertices.size();
    for (size_t i = 0; i < n; ++i)
    {
        const OutlineVertex& e0 = vertices[i];
        const OutlineVertex& e1 = vertices[(i + 1) % n];
        auto same = [](const OutlineVertex& e, const Vector2f& p) { return e.x == p.x && e.y == p.y; };
        if (same(e0, a) || same(e0, b) || same(e1, a) || same(e1, b))
            continue;
        const double ax = a.x, ay = a.y, bx = b.x, by = b.y;
        const double x0 = e0.x, y0 = e0.y, x1 = e1.x, y1 = e1.y;
        const double d = (bx - ax) * (y1 - y0) - (by - ay) * (x1 - x0);
        // Parallel segments count as not crossing, even where they overlap.
        if (std::fabs(d) < 1e-5)
            continue;
        // Positions along a-b and along the edge; touching at an end counts. (0, 0)-(2, 2) against
        // (0, 2)-(2, 0) gives d = -8 and u = v = 0.5.
        const double u = ((ay - y0) * (x1 - x0) - (ax - x0) * (y1 - y0)) / d;
        const double v = ((bx - ax) * (ay - y0) - (by - ay) * (ax - x0)) / d;
        if (u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0)
            return true;
    }
    return false;
}

// Cuts by one half-plane after another, each pass working on the previous one's output. A path
// wholly outside a bound ends empty.
void ClipPathToBounds(OutlinePath& path)
{
    struct Bound
    {
        bool vertical;  // x = value, else y = value
        bool keepAbove; // inside is >= value, else <= value
        float value;
    };
    const Bound bounds[4] = {
        {true, true, path.minX},
        {true, false, path.maxX},
        {false, true, path.minY},
        {false, false, path.maxY},
    };
    for (const Bound& bound : bounds)
    {
        const std::vector<OutlineVertex> input = path.vertices;
        std::vector<OutlineVertex>& output = path.vertices;
        output.clear();
        auto inside = [&](const OutlineVertex& v) {
            const float c = bound.vertical ? v.x : v.y;
            return bound.keepAbove ? c >= bound.value : c <= bound.value;
        };
        auto crossing = [&](const OutlineVertex& u, const OutlineVertex& w) {
            // Not finite for a vertical edge, whose x is then used directly. From (0, 0) to (4, 2)
            // against x = 2, k is 0.5 and the cut falls at (2, 1).
            const double k = (double(w.y) - u.y) / (double(w.x) - u.x);
            const double g = u.y - u.x * k;
            OutlineVertex v = {};
            if (bound.vertical)
            {
                v.x = bound.value;
                v.y = float(std::isfinite(k) ? g + k * bound.value : u.y);
            }
            else
            {
                v.x = float(std::isfinite(k) ? (bound.value - g) / k : u.x);
                v.y = bound.value;
            }
            return v;
        };
        const size_t n = input.size();
        for (size_t i = 0; i < n; ++i)
        {
            const OutlineVertex& u = input[i];
            const OutlineVertex& w = input[(i + 1) % n];
            const bool uIn = inside(u), wIn = inside(w);
            // An edge emits its end point, not its start, so nothing is doubled; one leaving adds
            // only the cut, one entering adds the cut and then its end.
            if (uIn && wIn)
                output.push_back(w);
            else if (uIn)
                output.push_back(crossing(u, w));
            else if (wIn)
            {
                output.push_back(crossing(u, w));
                output.push_back(w);
            }
        }
    }
}
