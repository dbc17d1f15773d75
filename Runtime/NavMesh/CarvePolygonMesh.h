// The polygon soup a carved tile is rebuilt from: welded vertices on a fixed grid,
// convex polygons of up to six corners, cutting convex hulls out of them and the
// compaction and neighbour linking that turn the result back into tile polygons.
// Coordinates are tile-local; convexity is judged in the horizontal XZ plane.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Math/Vector3.h"

#pragma pack(push, 1)
struct CarvePolygon
{
    // Edge e runs from corner e to corner e + 1; 0 = border, else neighbour index + 1.
    uint16_t neighbours[6];
    uint16_t vertices[6];
    uint8_t vertexCount;
    uint8_t carved; // 1 for a piece made by carving
};
#pragma pack(pop)
static_assert(sizeof(CarvePolygon) == 26, "CarvePolygon is packed");

// A point p is blocked when normal . p + d <= 0 for every plane.
struct CarvePlane
{
    Vector3f normal;
    float d;
};
typedef std::vector<CarvePlane> CarveHull;

class CarvePolygonMesh
{
public:
    static constexpr uint16_t kNoVertex = 0xFFFF;
    static constexpr int kMaxVertices = 65535;

    // step: the weld grid; it is rounded so that a whole number of steps make one unit.
    explicit CarvePolygonMesh(float step);

    void Reserve(int vertexCount, int polygonCount);
    // Tile vertices are distinct already: snapped and entered without a search.
    // kNoVertex (and the overflow flag) once the mesh holds the most it can.
    uint16_t AddVertex(const Vector3f& point);
    void AddPolygon(const uint16_t* corners, int cornerCount, int32_t userData);

    // Cuts every hull out of the polygons; true when any polygon was replaced.
    bool ClipByHulls(const std::vector<CarveHull>& hulls);
    // Drops unused vertices, numbers the rest by first use and links neighbours.
    void Finalize();

    // More vertices were asked for than 16-bit indices can name; the mesh is unusable.
    bool HasOverflowed() const { return m_Overflowed; }
    float GetStep() const { return m_Step; }
    int GetPolygonCount() const { return int(m_Polygons.size()); }
    const CarvePolygon& GetPolygon(int index) const { return m_Polygons[size_t(index)]; }
    int GetVertexCount() const { return int(m_Vertices.size()); }
    const Vector3f& GetVertex(int index) const { return m_Vertices[size_t(index)]; }
    int32_t GetUserData(int index) const { return m_UserData[size_t(index)]; }

    // Pieces are point lists of at most six corners, in the polygons' winding.
    typedef std::vector<Vector3f> Piece;
    // Joins two pieces over a shared edge when the result stays convex and within six corners.
    static bool TryMergePieces(const Piece& a, const Piece& b, Piece& merged);
    static void MergePieces(std::vector<Piece>& pieces);

    Vector3f Snap(const Vector3f& point) const;
    uint16_t AddWeldedVertex(const Vector3f& point);

private:
    struct PointList;
    bool CarvePolygonByHull(int polygonIndex, const CarveHull& hull, std::vector<Piece>& pieces);
    int ClassifyAndSplit(const PointList& input, const CarvePlane& plane, int planeIndex, PointList& output) const;
    void IntersectWithHull(PointList& polygon, const CarveHull& hull) const;
    void SubtractHull(const PointList& source, const PointList& clipped, const CarveHull& hull, std::vector<Piece>& pieces) const;
    uint16_t AppendVertex(const Vector3f& snapped, int ix, int iy, int iz);
    void CompactVertices();
    void ConnectPolygons();

    std::vector<CarvePolygon> m_Polygons;
    std::vector<Vector3f> m_Vertices;
    std::vector<int32_t> m_UserData;
    std::vector<uint16_t> m_Buckets; // 4096 chain heads
    std::vector<uint16_t> m_Chain;   // next vertex of the same bucket, by vertex index
    float m_Step;
    bool m_Overflowed = false;
};
