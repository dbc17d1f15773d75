// Stripifier: adjacency from sorted edge records, then from the triangles with
// the fewest neighbours first the longest of three strips through each, joined
// into one strip.
#include "Runtime/Geometry/TriangleStrips.h"

#include <algorithm>
#include <utility>

namespace
{
typedef std::vector<uint32_t, LabelAllocator<uint32_t, kMemDefault>> ScratchIndices;

// A neighbour link: the neighbour's index in bits 0-29, the number of the shared
// edge inside the neighbour in bits 30-31.
constexpr uint32_t kNoNeighbour = 0xFFFFFFFFu;
constexpr uint32_t kLinkIndexMask = 0x3FFFFFFFu;
constexpr int kLinkEdgeShift = 30;

// Edges by vertex positions: 0 = {v0, v1}, 1 = {v0, v2}, 2 = {v1, v2}.
struct StripTriangle
{
    uint32_t v[3];
    uint32_t link[3];
};

struct EdgeRecord
{
    uint32_t smaller;
    uint32_t larger;
    uint32_t triangle;
};

int EdgeOfPositions(int p, int q)
{
    return p + q - 1;
}

void PositionsOfEdge(int edge, int& p, int& q)
{
    p = edge == 2 ? 1 : 0;
    q = edge == 0 ? 1 : 2;
}

// The edge holding the pair a, b in either order; -1 when none does.
int FindEdge(const StripTriangle& t, uint32_t a, uint32_t b)
{
    for (int edge = 0; edge < 3; ++edge)
    {
        int p, q;
        PositionsOfEdge(edge, p, q);
        if ((t.v[p] == a && t.v[q] == b) || (t.v[p] == b && t.v[q] == a))
            return edge;
    }
    return -1;
}

bool BuildAdjacency(const uint32_t* indices, uint32_t triangleCount, std::vector<StripTriangle, LabelAllocator<StripTriangle, kMemDefault>>& triangles)
{
    triangles.resize(triangleCount);
    std::vector<EdgeRecord, LabelAllocator<EdgeRecord, kMemDefault>> edges(size_t(triangleCount) * 3);
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        StripTriangle& triangle = triangles[t];
        const uint32_t a = indices[3 * t];
        const uint32_t b = indices[3 * t + 1];
        const uint32_t c = indices[3 * t + 2];
        triangle.v[0] = a;
        triangle.v[1] = b;
        triangle.v[2] = c;
        triangle.link[0] = triangle.link[1] = triangle.link[2] = kNoNeighbour;
        edges[3 * t] = { std::min(a, b), std::max(a, b), t };
        edges[3 * t + 1] = { std::min(a, c), std::max(a, c), t };
        edges[3 * t + 2] = { std::min(b, c), std::max(b, c), t };
    }
    // Records arrive in triangle order, so a stable sort by the pair keeps
    // triangle order inside each run.
    std::stable_sort(edges.begin(), edges.end(), [](const EdgeRecord& x, const EdgeRecord& y) {
        return x.larger != y.larger ? x.larger < y.larger : x.smaller < y.smaller;
    });
    for (size_t i = 0; i < edges.size();)
    {
        size_t end = i + 1;
        while (end < edges.size() && edges[end].larger == edges[i].larger && edges[end].smaller == edges[i].smaller)
            ++end;
        if (end - i > 2)
            return false;
        if (end - i == 2)
        {
            const uint32_t t0 = edges[i].triangle;
            const uint32_t t1 = edges[i + 1].triangle;
            const int e0 = FindEdge(triangles[t0], edges[i].smaller, edges[i].larger);
            const int e1 = FindEdge(triangles[t1], edges[i].smaller, edges[i].larger);
            triangles[t0].link[e0] = t1 | (uint32_t(e1) << kLinkEdgeShift);
            triangles[t1].link[e1] = t0 | (uint32_t(e0) << kLinkEdgeShift);
        }
        i = end;
    }
    return true;
}

class StripBuilder
{
public:
    StripBuilder(const StripTriangle* triangles, uint32_t count) : m_Triangles(triangles), m_Used(count, 0), m_Stamp(count, 0) {}

    bool IsUsed(uint32_t t) const { return m_Used[t] != 0; }

    // The longest of the three strips through start, its triangles marked used,
    // with its winding restored; appended to strip.
    void BestStrip(uint32_t start, ScratchIndices& strip)
    {
        static const int kStartEdges[3][2] = { { 0, 1 }, { 2, 0 }, { 1, 2 } };
        int best = -1;
        for (int candidate = 0; candidate < 3; ++candidate)
        {
            ++m_CurrentStamp;
            ScratchIndices& vertices = m_Vertices[candidate];
            ScratchIndices& triangles = m_TrianglesOf[candidate];
            vertices.clear();
            triangles.clear();
            const StripTriangle& first = m_Triangles[start];
            const int pa = kStartEdges[candidate][0];
            const int pb = kStartEdges[candidate][1];
            vertices.push_back(first.v[pa]);
            vertices.push_back(first.v[pb]);
            Track(start, pa, pb, 0, vertices, triangles);
            m_ForwardLength[candidate] = int(vertices.size());

            // Back over the start triangle: the reversed forward strip continues
            // across the start edge, its last vertex (the start edge's first) rewritten.
            std::reverse(vertices.begin(), vertices.end());
            std::reverse(triangles.begin(), triangles.end());
            vertices.pop_back();
            triangles.pop_back();
            Track(start, 3 - pa - pb, pb, 1, vertices, triangles);
            if (best < 0 || vertices.size() > m_Vertices[best].size())
                best = candidate;
        }

        ScratchIndices& winner = m_Vertices[best];
        for (uint32_t t : m_TrianglesOf[best])
            m_Used[t] = 1;
        if (m_ForwardLength[best] % 2 != 0)
        {
            if (winner.size() <= 4)
                std::swap(winner[1], winner[2]);
            else
            {
                std::reverse(winner.begin(), winner.end());
                if (winner.size() % 2 == 0)
                    winner.insert(winner.begin(), winner.front());
            }
        }
        strip.assign(winner.begin(), winner.end());
    }

private:
    // Walks from the current triangle whose edge (a, b) sits at positions pa, pb,
    // appending each next vertex and triangle while a neighbour continues the
    // strip with the winding the parity asks for.
    void Track(uint32_t current, int pa, int pb, int parity, ScratchIndices& vertices, ScratchIndices& triangles)
    {
        for (;;)
        {
            const StripTriangle& triangle = m_Triangles[current];
            const int pd = 3 - pa - pb;
            const uint32_t b = triangle.v[pb];
            const uint32_t d = triangle.v[pd];
            vertices.push_back(d);
            triangles.push_back(current);
            m_Stamp[current] = m_CurrentStamp;

            const uint32_t link = triangle.link[EdgeOfPositions(pb, pd)];
            if (link == kNoNeighbour)
                return;
            const uint32_t next = link & kLinkIndexMask;
            if (m_Used[next] != 0 || m_Stamp[next] == m_CurrentStamp)
                return;
            const StripTriangle& neighbour = m_Triangles[next];
            int p, q;
            PositionsOfEdge(int(link >> kLinkEdgeShift), p, q);
            const int nb = neighbour.v[p] == b ? p : q;
            const int nd = nb == p ? q : p;
            // Parity 0 needs d -> b in the neighbour's own winding, parity 1 b -> d.
            const bool continues = parity == 0 ? nb == (nd + 1) % 3 : nd == (nb + 1) % 3;
            if (!continues)
                return;
            pa = nb;
            pb = nd;
            current = next;
            parity ^= 1;
        }
    }

    const StripTriangle* m_Triangles;
    std::vector<uint8_t, LabelAllocator<uint8_t, kMemDefault>> m_Used;
    // A triangle is used by the candidate being tracked when its stamp is current.
    std::vector<uint32_t, LabelAllocator<uint32_t, kMemDefault>> m_Stamp;
    uint32_t m_CurrentStamp = 0;
    ScratchIndices m_Vertices[3];
    ScratchIndices m_TrianglesOf[3];
    int m_ForwardLength[3] = {};
};

template<class Index>
int CountStripTrianglesT(const Index* strip, int count)
{
    int triangles = 0;
    for (int i = 0; i + 2 < count; ++i)
    {
        const Index a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a != b && a != c && b != c)
            ++triangles;
    }
    return triangles;
}

template<class Index, class Out>
void WriteStripTriangles(const Index* strip, int count, Out* out)
{
    for (int i = 0; i + 2 < count; ++i)
    {
        const Index a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (a == b || a == c || b == c)
            continue;
        if (i % 2 == 0)
        {
            *out++ = a;
            *out++ = b;
        }
        else
        {
            *out++ = b;
            *out++ = a;
        }
        *out++ = c;
    }
}

template<class Index>
void AppendStripTriangles(const Index* strip, int count, TriangleIndices32& triangles)
{
    const size_t first = triangles.size();
    triangles.resize(first + 3 * size_t(CountStripTrianglesT(strip, count)));
    WriteStripTriangles(strip, count, triangles.data() + first);
}
}

bool Stripify(const uint32_t* indices, int indexCount, TriangleIndices32& strip)
{
    strip.clear();
    const uint32_t triangleCount = indexCount > 0 ? uint32_t(indexCount / 3) : 0;
    if (triangleCount == 0 || triangleCount > kLinkIndexMask)
        return false;

    std::vector<StripTriangle, LabelAllocator<StripTriangle, kMemDefault>> triangles;
    if (!BuildAdjacency(indices, triangleCount, triangles))
        return false;

    // Fewest neighbours first, index order among equals.
    ScratchIndices order;
    order.reserve(triangleCount);
    for (int degree = 0; degree <= 3; ++degree)
    {
        for (uint32_t t = 0; t < triangleCount; ++t)
        {
            const StripTriangle& triangle = triangles[t];
            const int links = (triangle.link[0] != kNoNeighbour) + (triangle.link[1] != kNoNeighbour) + (triangle.link[2] != kNoNeighbour);
            if (links == degree)
                order.push_back(t);
        }
    }

    StripBuilder builder(triangles.data(), triangleCount);
    ScratchIndices joined;
    ScratchIndices one;
    bool first = true;
    for (uint32_t t : order)
    {
        if (builder.IsUsed(t))
            continue;
        builder.BestStrip(t, one);
        if (!first)
        {
            const bool oddBefore = joined.size() % 2 != 0;
            const uint32_t a = one.front();
            joined.push_back(joined.back());
            joined.push_back(a);
            if (oddBefore)
            {
                if (one[1] == a)
                    one.erase(one.begin());
                else
                    joined.push_back(a);
            }
        }
        joined.insert(joined.end(), one.begin(), one.end());
        first = false;
    }
    strip.assign(joined.begin(), joined.end());
    return true;
}

int CountStripTriangles(const uint16_t* strip, int count)
{
    return CountStripTrianglesT(strip, count);
}

int CountStripTriangles(const uint32_t* strip, int count)
{
    return CountStripTrianglesT(strip, count);
}

void StripToTriangles(const uint16_t* strip, int count, TriangleIndices32& triangles)
{
    AppendStripTriangles(strip, count, triangles);
}

void StripToTriangles(const uint32_t* strip, int count, TriangleIndices32& triangles)
{
    AppendStripTriangles(strip, count, triangles);
}

void StripToTriangles16(const uint16_t* strip, int count, uint16_t* triangles)
{
    WriteStripTriangles(strip, count, triangles);
}
