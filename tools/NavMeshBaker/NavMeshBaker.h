// Bakes triangle soups into navigation tile sets with Recast: the blob the NavMesh
// asset stores (magic "TESM", version 1, Detour's mesh parameters, then one record
// per tile), and the few test levels that the navigation tests and benchmarks walk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct NavMeshBakeOffMeshLink
{
    float start[3];
    float end[3];
    float radius = 0.5f;
    bool bidirectional = true;
    int layer = 0;
    // The kind of link (1 drop down, 2 jump across; 0 as made by hand), kept as
    // the connection's Detour user id.
    uint32_t linkType = 0;
};

struct NavMeshBakeInput
{
    std::vector<float> vertices; // x, y, z per vertex
    std::vector<int> triangles;  // three vertex indices per triangle
    std::vector<uint8_t> layers; // navigation layer per triangle (0..31)
    std::vector<NavMeshBakeOffMeshLink> links;

    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    float agentHeight = 2.0f;
    float agentRadius = 0.4f;
    float agentClimb = 0.5f;
    float maxSlope = 45.0f;
    // Tile edge in cells; 0 bakes a single tile over the whole input.
    int tileSize = 0;
    // Polygons a tile may hold, as written into the mesh parameters.
    int maxPolysPerTile = 4096;

    // An axis-aligned quad at height y from (x0, z0) to (x1, z1), facing up.
    void AddQuad(float x0, float z0, float x1, float z1, float y, int layer = 0);
    // A closed box: its top face and four sides (walls taller than the climb cut the mesh).
    void AddBox(float x0, float z0, float x1, float z1, float y0, float y1, int layer = 0);
};

// The tile set; empty with a message in *error when Recast or Detour refused.
std::vector<uint8_t> BakeNavMeshTileSet(const NavMeshBakeInput& input, std::string* error = nullptr);

// Test levels by name: "plane" (20 x 20 m, four tiles), "street" (30 x 20 m with a
// wall across the middle that leaves a gap at z 16..20, a "Jump" strip at x 20..22,
// an island out of reach at x 34..38, z 0..4, and one baked link, a drop down, from
// (26, 0, 12) onto a platform 1.5 m up at x 24..28, z 14..18), "grid" (64 x 64 m in
// tiles of 4 m, one polygon each, and an island at x 68..72, z 0..4), "links" (floors
// at x 0..10 and 18..28 joined by a jump across from (9.2, 0, 5) to (19.2, 0, 5), one
// tile), "open" (60 x 60 m in tiles of 10 m, for crowds). False for an unknown name.
bool MakeNavMeshTestLevel(const std::string& name, NavMeshBakeInput& input);
