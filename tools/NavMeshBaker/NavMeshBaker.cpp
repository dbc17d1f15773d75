// The Recast pipeline per tile (rasterize, filter, regions, contours, polygons,
// detail), Detour tile data from it, and the tile-set blob around the tiles.
#include "tools/NavMeshBaker/NavMeshBaker.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
const uint32_t kTileSetMagic = 0x4D534554u;
// Written right after the magic. A change to the order or width of the values that
// BakeNavMeshTileSet appends needs a new number here, or a reader can not tell the layouts apart.
const int32_t kTileSetVersion = 1;
// Recast reads area 0 as "not walkable": layers travel one up through it.
const unsigned char kRecastAreaOffset = 1;

// Owns what the Recast steps of one tile allocate. BakeTile can return after any step: the
// destructor frees what exists by then, and Recast's free functions accept null for the rest. The
// pointers are raw, so a copy would free them twice.
struct RecastParts
{
    // False turns off Recast's logging and timers.
    rcContext context{false};
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* polyMesh = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    ~RecastParts()
    {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polyMesh);
        rcFreePolyMeshDetail(detail);
    }
};

void Append(std::vector<uint8_t>& out, const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

// Writes the value's own bytes in the machine's byte order and at the width of T, which is why
// callers cast counts to int32_t first.
template<class T>
void AppendValue(std::vector<uint8_t>& out, T value)
{
    Append(out, &value, sizeof(value));
}

// Returns false in every case, so a failing step can report and leave in one statement. A null
// error drops the message.
bool Fail(std::string* error, const std::string& message)
{
    if (error != nullptr)
        *error = message;
    return false;
}

// One tile's Detour data, or no data when the tile holds no polygon.
bool BakeTile(const NavMeshBakeInput& input, const rcConfig& baseConfig, const float* tileMin, const float* tileMax, int tileX,
              int tileY, std::vector<uint8_t>& tileData, std::string* error)
{
    // The caller reuses one buffer for all tiles. Emptied here, it tells a tile without polygons
    // (true, no data) from a baked one.
    tileData.clear();
    rcConfig config = baseConfig;
    rcVcopy(config.bmin, tileMin);
    rcVcopy(config.bmax, tileMax);
    // Widens the tile by the border in x and z, so that geometry just outside takes part in
    // erosion and region building and neighbouring tiles meet cleanly. The height range stays as
    // it is.
    config.bmin[0] -= config.borderSize * config.cs;
    config.bmin[2] -= config.borderSize * config.cs;
    config.bmax[0] += config.borderSize * config.cs;
    config.bmax[2] += config.borderSize * config.cs;
    // A single tile gets its grid from the bounds. Otherwise the size is fixed, even for a last
    // tile that reaches past the level: a tileSize of 50 with a border of 5 gives 60 cells a side.
    if (config.tileSize == 0)
        rcCalcGridSize(config.bmin, config.bmax, config.cs, &config.width, &config.height);
    else
        config.width = config.height = config.tileSize + 2 * config.borderSize;

    RecastParts parts;
    const int vertexCount = int(input.vertices.size() / 3);
    const int triangleCount = int(input.triangles.size() / 3);
    parts.solid = rcAllocHeightfield();
    if (parts.solid == nullptr || !rcCreateHeightfield(&parts.context, *parts.solid, config.width, config.height, config.bmin,
                                                       config.bmax, config.cs, config.ch))
        return Fail(error, "heightfield");
    // Recast marks only the triangles that are flat enough and leaves the others untouched, so the
    // zeros are what makes steep ones unwalkable.
    std::vector<unsigned char> walkable(size_t(triangleCount), 0);
    rcMarkWalkableTriangles(&parts.context, config.walkableSlopeAngle, input.vertices.data(), vertexCount, input.triangles.data(),
                            triangleCount, walkable.data());
    // Replaces Recast's mark with the triangle's own area: layer 0 becomes 1 and layer 2 becomes
    // 3, while steep triangles stay 0. Recast keeps a span's area in six bits, so the largest
    // layer that fits is 62.
    for (int i = 0; i < triangleCount; ++i)
        walkable[size_t(i)] = walkable[size_t(i)] != 0 ? (unsigned char)(input.layers[size_t(i)] + kRecastAreaOffset) : 0;
    // Where surfaces in one cell merge and their tops lie within the climb height, the higher area
    // number wins, and so the higher layer.
    if (!rcRasterizeTriangles(&parts.context, input.vertices.data(), vertexCount, input.triangles.data(), walkable.data(),
                              triangleCount, *parts.solid, config.walkableClimb))
        return Fail(error, "rasterize");
    // This filter makes low obstacles walkable and the next two take spans away. It has to run
    // first, or it would undo part of the ledge filter's work.
    rcFilterLowHangingWalkableObstacles(&parts.context, config.walkableClimb, *parts.solid);
    rcFilterLedgeSpans(&parts.context, config.walkableHeight, config.walkableClimb, *parts.solid);
    rcFilterWalkableLowHeightSpans(&parts.context, config.walkableHeight, *parts.solid);

    parts.compact = rcAllocCompactHeightfield();
    if (parts.compact == nullptr ||
        !rcBuildCompactHeightfield(&parts.context, config.walkableHeight, config.walkableClimb, *parts.solid, *parts.compact))
        return Fail(error, "compact heightfield");
    // Erosion comes first, so that the regions are built from the floor an agent's centre can
    // stand on. The regions in turn need the distance field.
    if (!rcErodeWalkableArea(&parts.context, config.walkableRadius, *parts.compact) ||
        !rcBuildDistanceField(&parts.context, *parts.compact) ||
        !rcBuildRegions(&parts.context, *parts.compact, config.borderSize, config.minRegionArea, config.mergeRegionArea))
        return Fail(error, "regions");
    parts.contours = rcAllocContourSet();
    if (parts.contours == nullptr ||
        !rcBuildContours(&parts.context, *parts.compact, config.maxSimplificationError, config.maxEdgeLen, *parts.contours))
        return Fail(error, "contours");
    parts.polyMesh = rcAllocPolyMesh();
    if (parts.polyMesh == nullptr || !rcBuildPolyMesh(&parts.context, *parts.contours, config.maxVertsPerPoly, *parts.polyMesh))
        return Fail(error, "polygon mesh");
    parts.detail = rcAllocPolyMeshDetail();
    // Takes its heights from the compact heightfield, which therefore has to live until this step.
    if (parts.detail == nullptr || !rcBuildPolyMeshDetail(&parts.context, *parts.polyMesh, *parts.compact,
                                                          config.detailSampleDist, config.detailSampleMaxError, *parts.detail))
        return Fail(error, "detail mesh");
    rcPolyMesh& mesh = *parts.polyMesh;
    // Has to leave before the Detour step, which fails on a mesh without polygons. An empty tile
    // is no error.
    if (mesh.npolys == 0)
        return true;
    // The same limit becomes maxPolys of the mesh, from which Detour works out how many bits of a
    // reference number the polygons.
    if (mesh.npolys > input.maxPolysPerTile)
        return Fail(error, "too many polygons in a tile");

    // Every polygon walkable for Detour's own flags; the layer is the area.
    std::vector<unsigned short> flags(size_t(mesh.npolys), 1);
    // Takes the offset off again, so that Detour's area is the input's layer: 3 goes back to 2.
    for (int i = 0; i < mesh.npolys; ++i)
        mesh.areas[i] = mesh.areas[i] >= kRecastAreaOffset ? (unsigned char)(mesh.areas[i] - kRecastAreaOffset) : 0;

    std::vector<float> linkVertices, linkRadii;
    std::vector<unsigned short> linkFlags;
    std::vector<unsigned char> linkAreas, linkDirections;
    std::vector<unsigned int> linkIDs;
    // Every tile is offered all links. Detour stores a link only in the tile that holds its start,
    // so none is stored twice.
    for (const NavMeshBakeOffMeshLink& link : input.links)
    {
        linkVertices.insert(linkVertices.end(), link.start, link.start + 3);
        linkVertices.insert(linkVertices.end(), link.end, link.end + 3);
        linkRadii.push_back(link.radius);
        // The same flag as the polygons have, so a query filter that admits the floor admits the
        // links too.
        linkFlags.push_back(1);
        linkAreas.push_back((unsigned char)link.layer);
        // Without the flag a link leads only from start to end.
        linkDirections.push_back(link.bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
        linkIDs.push_back(link.linkType);
    }

    dtNavMeshCreateParams params;
    // Fields not set below, such as userId, have to be zero.
    std::memset(&params, 0, sizeof(params));
    params.verts = mesh.verts;
    params.vertCount = mesh.nverts;
    params.polys = mesh.polys;
    params.polyAreas = mesh.areas;
    params.polyFlags = flags.data();
    params.polyCount = mesh.npolys;
    params.nvp = mesh.nvp;
    params.detailMeshes = parts.detail->meshes;
    params.detailVerts = parts.detail->verts;
    params.detailVertsCount = parts.detail->nverts;
    params.detailTris = parts.detail->tris;
    params.detailTriCount = parts.detail->ntris;
    params.offMeshConVerts = linkVertices.data();
    params.offMeshConRad = linkRadii.data();
    params.offMeshConFlags = linkFlags.data();
    params.offMeshConAreas = linkAreas.data();
    params.offMeshConDir = linkDirections.data();
    params.offMeshConUserID = linkIDs.data();
    params.offMeshConCount = int(input.links.size());
    // World units here, unlike the cell counts of the same names in config.
    params.walkableHeight = input.agentHeight;
    params.walkableRadius = input.agentRadius;
    params.walkableClimb = input.agentClimb;
    params.tileX = tileX;
    params.tileY = tileY;
    params.tileLayer = 0;
    // The mesh's bounds and not config's: the contour step has already taken the border off them.
    rcVcopy(params.bmin, mesh.bmin);
    rcVcopy(params.bmax, mesh.bmax);
    params.cs = config.cs;
    params.ch = config.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize))
        return Fail(error, "Detour tile data");
    // Copied because Detour allocated the block, which has to go back through dtFree.
    tileData.assign(data, data + dataSize);
    dtFree(data);
    return true;
}
}

// Adds four vertices of its own, two triangles and two layer entries, which keeps layers at one
// entry per triangle. Swapping the ends of just one axis turns the winding round, and the quad
// would face down and not be walkable.
void NavMeshBakeInput::AddQuad(float x0, float z0, float x1, float z1, float y, int layer)
{
    const int base = int(vertices.size() / 3);
    const float corners[] = {x0, y, z0, x0, y, z1, x1, y, z1, x1, y, z0};
    vertices.insert(vertices.end(), corners, corners + 12);
    // Counter-clockwise seen from above: Recast takes that winding as facing up.
    const int indices[] = {base, base + 1, base + 2, base, base + 2, base + 3};
    triangles.insert(triangles.end(), indices, indices + 6);
    layers.push_back(uint8_t(layer));
    layers.push_back(uint8_t(layer));
}

// A top and four walls, with no bottom. The walls are vertical, so the slope test leaves them
// unwalkable: they block the floor, and their layer entries only keep the count right.
void NavMeshBakeInput::AddBox(float x0, float z0, float x1, float z1, float y0, float y1, int layer)
{
    AddQuad(x0, z0, x1, z1, y1, layer);
    // Each row is the lower edge of one wall, from (x, z) to (x, z), going once round the outline.
    const float sides[4][4] = {{x0, z0, x1, z0}, {x1, z0, x1, z1}, {x1, z1, x0, z1}, {x0, z1, x0, z0}};
    for (const auto& side : sides)
    {
        const int base = int(vertices.size() / 3);
        const float corners[] = {side[0], y0, side[1], side[2], y0, side[3], side[2], y1, side[3], side[0], y1, side[1]};
        vertices.insert(vertices.end(), corners, corners + 12);
        const int indices[] = {base, base + 1, base + 2, base, base + 2, base + 3};
        triangles.insert(triangles.end(), indices, indices + 6);
        layers.push_back(uint8_t(layer));
        layers.push_back(uint8_t(layer));
    }
}

// Bakes the level tile by tile, then writes a 40-byte header and, for each tile, its reference,
// size and data. A failure gives an empty blob and sets error. A level without walkable floor is
// no failure: it gives a header with a tile count of 0.
std::vector<uint8_t> BakeNavMeshTileSet(const NavMeshBakeInput& input, std::string* error)
{
    std::vector<uint8_t> blob;
    // Needs at least three vertices, one triangle and exactly one layer per triangle. The indices
    // are not compared with the vertex count, so the caller has to keep them in range.
    if (input.vertices.size() < 9 || input.triangles.size() < 3 || input.layers.size() * 3 != input.triangles.size())
    {
        Fail(error, "no triangles");
        return blob;
    }
    rcConfig config;
    std::memset(&config, 0, sizeof(config));
    config.cs = input.cellSize;
    config.ch = input.cellHeight;
    config.walkableSlopeAngle = input.maxSlope;
    // Height and radius round up and climb rounds down, so the grid does not promise more room
    // than the agent needs. With cells 0.25 high, a height of 1.9 gives 8 cells and a climb of 0.4
    // gives 1.
    config.walkableHeight = int(std::ceil(input.agentHeight / config.ch));
    config.walkableClimb = int(std::floor(input.agentClimb / config.ch));
    config.walkableRadius = int(std::ceil(input.agentRadius / config.cs));
    // 12 world units in cells: 48 at a cell size of 0.25.
    config.maxEdgeLen = int(12.0f / config.cs);
    config.maxSimplificationError = 1.3f;
    // Counted in cells, so what is dropped as too small depends on cellSize: at 0.25 the 64 cells
    // are 4 square units.
    config.minRegionArea = 8 * 8;
    config.mergeRegionArea = 20 * 20;
    // Also the most that Detour's tile format takes for one polygon.
    config.maxVertsPerPoly = 6;
    config.detailSampleDist = 6.0f * config.cs;
    config.detailSampleMaxError = config.ch;
    config.tileSize = input.tileSize;
    // Wider than the radius, because erosion eats that far in from the edge of the grid and must
    // not reach the tile itself. A single tile has no neighbours and needs no border.
    config.borderSize = input.tileSize > 0 ? config.walkableRadius + 3 : 0;

    float boundsMin[3], boundsMax[3];
    rcCalcBounds(input.vertices.data(), int(input.vertices.size() / 3), boundsMin, boundsMax);
    int tilesX = 1, tilesZ = 1;
    float tileEdge = 0.0f;
    if (input.tileSize > 0)
    {
        tileEdge = float(input.tileSize) * config.cs;
        // Rounds up so that the last tile covers the rest: a level 30 wide with an edge of 12.5
        // takes 3 tiles.
        tilesX = int(std::ceil((boundsMax[0] - boundsMin[0]) / tileEdge));
        tilesZ = int(std::ceil((boundsMax[2] - boundsMin[2]) / tileEdge));
    }

    std::vector<std::vector<uint8_t>> tiles;
    std::vector<uint8_t> tileData;
    for (int z = 0; z < tilesZ; ++z)
    {
        for (int x = 0; x < tilesX; ++x)
        {
            float tileMin[3] = {boundsMin[0], boundsMin[1], boundsMin[2]};
            float tileMax[3] = {boundsMax[0], boundsMax[1], boundsMax[2]};
            if (input.tileSize > 0)
            {
                // Worked out from the index and not by adding up edges, so rounding does not grow
                // across the level. The height range stays that of the whole level.
                tileMin[0] = boundsMin[0] + float(x) * tileEdge;
                tileMin[2] = boundsMin[2] + float(z) * tileEdge;
                tileMax[0] = tileMin[0] + tileEdge;
                tileMax[2] = tileMin[2] + tileEdge;
            }
            if (!BakeTile(input, config, tileMin, tileMax, x, z, tileData, error))
                return {};
            // Empty tiles are left out, so there can be fewer than tilesX * tilesZ. Each tile
            // carries its own grid position.
            if (!tileData.empty())
                tiles.push_back(tileData);
        }
    }

    dtNavMeshParams params;
    rcVcopy(params.orig, boundsMin);
    params.tileWidth = input.tileSize > 0 ? tileEdge : boundsMax[0] - boundsMin[0];
    params.tileHeight = input.tileSize > 0 ? tileEdge : boundsMax[2] - boundsMin[2];
    // Detour divides a reference's bits by maxTiles and maxPolys. The stored references therefore
    // hold only in a mesh set up with these same values.
    params.maxTiles = int(tiles.size());
    params.maxPolys = input.maxPolysPerTile;

    // The references are those a mesh of these parameters gives the tiles in order.
    std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> scratch(dtAllocNavMesh(), &dtFreeNavMesh);
    // With no tiles the mesh is neither set up nor used.
    if (!tiles.empty() && (scratch == nullptr || dtStatusFailed(scratch->init(&params))))
    {
        Fail(error, "mesh parameters");
        return {};
    }
    AppendValue(blob, kTileSetMagic);
    AppendValue(blob, kTileSetVersion);
    AppendValue(blob, int32_t(tiles.size()));
    Append(blob, params.orig, sizeof(params.orig));
    AppendValue(blob, params.tileWidth);
    AppendValue(blob, params.tileHeight);
    AppendValue(blob, int32_t(params.maxTiles));
    AppendValue(blob, int32_t(params.maxPolys));
    for (std::vector<uint8_t>& tile : tiles)
    {
        dtTileRef reference = 0;
        // The flags are 0, so Detour does not take over the buffer. It works on the bytes in
        // place, and scratch is destroyed before tiles.
        if (dtStatusFailed(scratch->addTile(tile.data(), int(tile.size()), 0, 0, &reference)))
        {
            Fail(error, "tile rejected");
            return {};
        }
        AppendValue(blob, uint32_t(reference));
        AppendValue(blob, int32_t(tile.size()));
        Append(blob, tile.data(), tile.size());
    }
    return blob;
}

// Replaces the whole input before looking at the name. A level keeps the defaults for what it does
// not set, and an unknown name returns false with a default input.
bool MakeNavMeshTestLevel(const std::string& name, NavMeshBakeInput& input)
{
    input = NavMeshBakeInput();
    if (name == "plane")
    {
        input.AddQuad(0.0f, 0.0f, 20.0f, 20.0f, 0.0f);
        input.tileSize = 50;
        return true;
    }
    if (name == "street")
    {
        // The wall is a gap in the floor from x 14 to 16, open from z 16 to 20.
        input.AddQuad(0.0f, 0.0f, 14.0f, 20.0f, 0.0f);
        input.AddQuad(14.0f, 16.0f, 16.0f, 20.0f, 0.0f);
        input.AddQuad(16.0f, 0.0f, 20.0f, 20.0f, 0.0f);
        // A strip of layer 2 across the full depth, so a walk from one side to the other has to
        // cross it.
        input.AddQuad(20.0f, 0.0f, 22.0f, 20.0f, 0.0f, 2);
        input.AddQuad(22.0f, 0.0f, 30.0f, 20.0f, 0.0f);
        // An island 4 m beyond the floor's edge at x 30, with no link to it.
        input.AddQuad(34.0f, 0.0f, 38.0f, 4.0f, 0.0f);
        // A platform 1.5 m up, reached by one link from the floor.
        input.AddBox(24.0f, 14.0f, 28.0f, 18.0f, -0.01f, 1.5f);
        NavMeshBakeOffMeshLink link;
        // Starts on the floor 2 m before the box and ends on its top, 1 m in from the edge.
        const float start[3] = {26.0f, 0.0f, 12.0f};
        const float end[3] = {26.0f, 1.5f, 15.0f};
        std::memcpy(link.start, start, sizeof(start));
        std::memcpy(link.end, end, sizeof(end));
        link.layer = 2;
        link.linkType = 1;
        input.links.push_back(link);
        input.tileSize = 50;
        return true;
    }
    if (name == "grid")
    {
        // 16 x 16 tiles of 4 m, one polygon each, and an island out of reach.
        input.AddQuad(0.0f, 0.0f, 64.0f, 64.0f, 0.0f);
        input.AddQuad(68.0f, 0.0f, 72.0f, 4.0f, 0.0f);
        // 20 cells are 4 m at a cell size of 0.2. The island stretches the bounds to x 72, so the
        // grid is then 18 tiles wide, and those over the gap come out empty.
        input.tileSize = 20;
        return true;
    }
    if (name == "links")
    {
        // Two floors 8 m apart joined by one link of length 10.
        input.AddQuad(0.0f, 0.0f, 10.0f, 10.0f, 0.0f);
        input.AddQuad(18.0f, 0.0f, 28.0f, 10.0f, 0.0f);
        NavMeshBakeOffMeshLink link;
        // The ends lie 0.8 and 1.2 inside their floors, so they stay on the mesh when erosion
        // takes less than 0.8.
        const float start[3] = {9.2f, 0.0f, 5.0f};
        const float end[3] = {19.2f, 0.0f, 5.0f};
        std::memcpy(link.start, start, sizeof(start));
        std::memcpy(link.end, end, sizeof(end));
        link.linkType = 2;
        input.links.push_back(link);
        return true;
    }
    if (name == "open")
    {
        input.AddQuad(0.0f, 0.0f, 60.0f, 60.0f, 0.0f);
        input.tileSize = 50;
        return true;
    }
    return false;
}
