// Stripifier: adjacency from edge records grouped by reference pair, then from
// the triangles with the fewest neighbours first the longest of three strips
// through each, joined into one strip.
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
// A stamp no candidate takes: the triangle belongs to a finished strip.
constexpr uint32_t kUsedStamp = 0xFFFFFFFFu;

// Edges by vertex positions: 0 = {v0, v1}, 1 = {v0, v2}, 2 = {v1, v2}.
int EdgeOfPositions(int p, int q) { return p + q - 1; }

void PositionsOfEdge(int edge, int& p, int& q)
{
    p = edge == 2 ? 1 : 0;
    q = edge == 0 ? 1 : 2;
}

// The triangles' vertex references (the caller's list) and three links each.
struct Adjacency
{
    const uint32_t* indices;
    ScratchIndices links;

    const uint32_t* Vertices(uint32_t t) const { return indices + 3 * size_t(t); }
    uint32_t Link(uint32_t t, int edge) const { return links[3 * size_t(t) + edge]; }
    int Degree(uint32_t t) const
    {
        const uint32_t* l = &links[3 * size_t(t)];
        return (l[0] != kNoNeighbour) + (l[1] != kNoNeighbour) + (l[2] != kNoNeighbour);
    }

    // The edge holding the pair a, b in either order; -1 when none does.
    int FindEdge(uint32_t t, uint32_t a, uint32_t b) const
    {
        const uint32_t* v = Vertices(t);
        for (int edge = 0; edge < 3; ++edge)
        {
            int p, q;
            PositionsOfEdge(edge, p, q);
            if ((v[p] == a && v[q] == b) || (v[p] == b && v[q] == a))
                return edge;
        }
        return -1;
    }
};

// A flat array left uninitialised: every element is written before it is read.
template<class T>
class FlatArray
{
public:
    explicit FlatArray(size_t count)
        : m_Data(static_cast<T*>(NORVA_MALLOC_ALIGNED(kMemDefault, count * sizeof(T) + 1, alignof(T))))
    {
    }
    ~FlatArray() { NORVA_FREE(kMemDefault, m_Data); }
    FlatArray(const FlatArray&) = delete;
    FlatArray& operator=(const FlatArray&) = delete;

    T& operator[](size_t i) { return m_Data[i]; }
    T* data() { return m_Data; }

private:
    T* m_Data;
};

// One edge record inside the bucket of its smaller reference: the larger
// reference and the owning triangle with the edge's number in the low two bits
// (kFindEdge for a triangle with a repeated reference).
struct EdgeEntry
{
    uint32_t larger;
    uint32_t triangleAndEdge;
};

// Such a triangle holds a pair more than once: the first of its edges holding
// the pair takes the link.
constexpr uint32_t kFindEdge = 3;

// Calls visit(smaller, larger, triangle << 2 | edge) for the three edges of every
// triangle, in triangle order.
template<class Visit>
void ForEachEdge(const uint32_t* indices, uint32_t triangleCount, Visit visit)
{
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t a = indices[3 * size_t(t)], b = indices[3 * size_t(t) + 1], c = indices[3 * size_t(t) + 2];
        const bool degenerate = a == b || a == c || b == c;
        visit(a < b ? a : b, a < b ? b : a, (t << 2) | (degenerate ? kFindEdge : 0));
        visit(a < c ? a : c, a < c ? c : a, (t << 2) | (degenerate ? kFindEdge : 1));
        visit(b < c ? b : c, b < c ? c : b, (t << 2) | (degenerate ? kFindEdge : 2));
    }
}

// Links the two triangles of every shared edge; false when an edge has three or
// more. The edge records are bucketed by the smaller reference with a counting
// sort (references spread far wider than the mesh are ranked first), then
// grouped by the larger one inside each bucket, in triangle order.
bool BuildAdjacency(const uint32_t* indices, uint32_t triangleCount, Adjacency& adjacency)
{
    const size_t edgeCount = 3 * size_t(triangleCount);
    adjacency.indices = indices;
    adjacency.links.assign(edgeCount, kNoNeighbour);

    uint32_t maxIndex = 0;
    for (size_t i = 0; i < edgeCount; ++i)
        maxIndex = indices[i] > maxIndex ? indices[i] : maxIndex;
    ScratchIndices ranked;
    const bool dense = size_t(maxIndex) < 4 * edgeCount + 65536;
    if (!dense)
    {
        ranked.assign(indices, indices + edgeCount);
        std::sort(ranked.begin(), ranked.end());
        ranked.erase(std::unique(ranked.begin(), ranked.end()), ranked.end());
    }
    const size_t bucketCount = dense ? size_t(maxIndex) + 1 : ranked.size();

    // bucketEnd[b] counts, then becomes the start of bucket b, then (after the
    // scatter) its end.
    ScratchIndices bucketEnd(bucketCount, 0);
    FlatArray<EdgeEntry> entries(edgeCount);
    auto scatter = [&](auto bucketOf) {
        ForEachEdge(indices, triangleCount, [&](uint32_t smaller, uint32_t, uint32_t) { ++bucketEnd[bucketOf(smaller)]; });
        uint32_t offset = 0;
        for (uint32_t& n : bucketEnd)
        {
            const uint32_t count = n;
            n = offset;
            offset += count;
        }
        ForEachEdge(indices, triangleCount, [&](uint32_t smaller, uint32_t larger, uint32_t triangleAndEdge) {
            entries[bucketEnd[bucketOf(smaller)]++] = {larger, triangleAndEdge};
        });
    };
    if (dense)
        scatter([](uint32_t smaller) { return smaller; });
    else
        scatter(
            [&](uint32_t smaller) { return uint32_t(std::lower_bound(ranked.begin(), ranked.end(), smaller) - ranked.begin()); });

    // Links the two records of one reference pair.
    auto link = [&](const EdgeEntry& a, const EdgeEntry& b, uint32_t smaller) {
        uint32_t t[2];
        int e[2];
        const EdgeEntry* pair[2] = {&a, &b};
        for (int k = 0; k < 2; ++k)
        {
            t[k] = pair[k]->triangleAndEdge >> 2;
            const uint32_t edge = pair[k]->triangleAndEdge & 3;
            e[k] = edge == kFindEdge ? adjacency.FindEdge(t[k], smaller, a.larger) : int(edge);
        }
        adjacency.links[3 * size_t(t[0]) + e[0]] = t[1] | (uint32_t(e[1]) << kLinkEdgeShift);
        adjacency.links[3 * size_t(t[1]) + e[1]] = t[0] | (uint32_t(e[0]) << kLinkEdgeShift);
    };

    uint32_t first = 0;
    for (size_t b = 0; b < bucketCount; ++b)
    {
        EdgeEntry* begin = entries.data() + first;
        EdgeEntry* end = entries.data() + bucketEnd[b];
        first = bucketEnd[b];
        const uint32_t smaller = dense ? uint32_t(b) : ranked[b];
        const ptrdiff_t count = end - begin;
        if (count <= 32)
        {
            // A vertex's few edges: each record against the later ones, the
            // ones already paired marked, in triangle order as a sort would give.
            uint32_t paired = 0;
            for (ptrdiff_t i = 0; i < count; ++i)
            {
                if ((paired >> i) & 1u)
                    continue;
                ptrdiff_t partner = -1;
                for (ptrdiff_t j = i + 1; j < count; ++j)
                {
                    if (begin[j].larger != begin[i].larger)
                        continue;
                    if (partner >= 0)
                        return false;
                    partner = j;
                }
                if (partner >= 0)
                {
                    paired |= 1u << partner;
                    link(begin[i], begin[partner], smaller);
                }
            }
            continue;
        }
        std::stable_sort(begin, end, [](const EdgeEntry& x, const EdgeEntry& y) { return x.larger < y.larger; });
        for (EdgeEntry* run = begin; run < end;)
        {
            EdgeEntry* runEnd = run + 1;
            while (runEnd < end && runEnd->larger == run->larger)
                ++runEnd;
            if (runEnd - run > 2)
                return false;
            if (runEnd - run == 2)
                link(run[0], run[1], smaller);
            run = runEnd;
        }
    }
    return true;
}

class StripBuilder
{
public:
    StripBuilder(const Adjacency& adjacency, uint32_t count)
        : m_Adjacency(adjacency)
        , m_Stamp(count, 0)
    {
    }

    bool IsUsed(uint32_t t) const { return m_Stamp[t] == kUsedStamp; }

    // The longest of the three strips through start, its triangles marked used,
    // with its winding restored; written to strip.
    void BestStrip(uint32_t start, ScratchIndices& strip)
    {
        static const int kStartEdges[3][2] = {{0, 1}, {2, 0}, {1, 2}};
        int best = -1;
        const uint32_t* first = m_Adjacency.Vertices(start);
        for (int candidate = 0; candidate < 3; ++candidate)
        {
            ++m_CurrentStamp;
            ScratchIndices& vertices = m_Vertices[candidate];
            ScratchIndices& triangles = m_TrianglesOf[candidate];
            vertices.clear();
            triangles.clear();
            const int pa = kStartEdges[candidate][0];
            const int pb = kStartEdges[candidate][1];
            vertices.push_back(first[pa]);
            vertices.push_back(first[pb]);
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
            m_Stamp[t] = kUsedStamp;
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
        strip.swap(winner);
    }

private:
    // Walks from the current triangle whose edge (a, b) sits at positions pa, pb,
    // appending each next vertex and triangle while a neighbour continues the
    // strip with the winding the parity asks for.
    void Track(uint32_t current, int pa, int pb, int parity, ScratchIndices& vertices, ScratchIndices& triangles)
    {
        for (;;)
        {
            const uint32_t* v = m_Adjacency.Vertices(current);
            const int pd = 3 - pa - pb;
            const uint32_t b = v[pb];
            vertices.push_back(v[pd]);
            triangles.push_back(current);
            m_Stamp[current] = m_CurrentStamp;

            const uint32_t link = m_Adjacency.Link(current, EdgeOfPositions(pb, pd));
            if (link == kNoNeighbour)
                return;
            const uint32_t next = link & kLinkIndexMask;
            if (m_Stamp[next] == kUsedStamp || m_Stamp[next] == m_CurrentStamp)
                return;
            const uint32_t* n = m_Adjacency.Vertices(next);
            int p, q;
            PositionsOfEdge(int(link >> kLinkEdgeShift), p, q);
            const int nb = n[p] == b ? p : q;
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

    const Adjacency& m_Adjacency;
    // kUsedStamp for triangles of finished strips; the current stamp for those
    // the candidate being tracked has taken (a scratch copy of the used flags).
    ScratchIndices m_Stamp;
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

    Adjacency adjacency;
    if (!BuildAdjacency(indices, triangleCount, adjacency))
        return false;

    FlatArray<uint8_t> degrees(triangleCount);
    for (uint32_t t = 0; t < triangleCount; ++t)
        degrees[t] = uint8_t(adjacency.Degree(t));

    StripBuilder builder(adjacency, triangleCount);
    ScratchIndices joined;
    joined.reserve(size_t(triangleCount) + triangleCount / 8 + 16);
    ScratchIndices one;
    // Fewest neighbours first, index order among equals.
    for (uint8_t degree = 0; degree <= 3; ++degree)
    {
        for (uint32_t t = 0; t < triangleCount; ++t)
        {
            if (degrees[t] != degree || builder.IsUsed(t))
                continue;
            builder.BestStrip(t, one);
            size_t from = 0;
            if (!joined.empty())
            {
                // Two degenerate triangles join the strips; an odd length so far
                // needs one more vertex to keep the windings.
                const bool oddBefore = joined.size() % 2 != 0;
                const uint32_t a = one.front();
                joined.push_back(joined.back());
                joined.push_back(a);
                if (oddBefore)
                {
                    if (one[1] == a)
                        from = 1;
                    else
                        joined.push_back(a);
                }
            }
            joined.insert(joined.end(), one.begin() + from, one.end());
        }
    }
    strip.assign(joined.begin(), joined.end());
    return true;
}

int CountStripTriangles(const uint16_t* strip, int count) { return CountStripTrianglesT(strip, count); }

int CountStripTriangles(const uint32_t* strip, int count) { return CountStripTrianglesT(strip, count); }

void StripToTriangles(const uint16_t* strip, int count, TriangleIndices32& triangles)
{
    AppendStripTriangles(strip, count, triangles);
}

void StripToTriangles(const uint32_t* strip, int count, TriangleIndices32& triangles)
{
    AppendStripTriangles(strip, count, triangles);
}

void StripToTriangles16(const uint16_t* strip, int count, uint16_t* triangles) { WriteStripTriangles(strip, count, triangles); }
