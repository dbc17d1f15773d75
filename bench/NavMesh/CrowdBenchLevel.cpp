// The crowd benchmarks' level.
#include "bench/NavMesh/CrowdBenchLevel.h"

#include "Runtime/NavMesh/internal/DetourNavMesh.h"
#include "tools/NavMeshBaker/NavMeshBaker.h"

namespace
{
// Over the level's 1..59 m square.
float Next(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves a 24-bit number, which a float holds exactly; divided by 2^24
    // it is a fraction below 1, scaled to 58 m and shifted by 1 m.
    return 1.0f + 58.0f * float(state >> 8) / float(1u << 24);
}
}

CrowdBenchLevel& GetCrowdBenchLevel()
{
    // The lambda runs on the first call only; later callers get the same mesh and points by
    // reference, without another bake.
    static CrowdBenchLevel level = [] {
        CrowdBenchLevel made;
        NavMeshBakeInput input;
        MakeNavMeshTestLevel("open", input);
        const std::vector<uint8_t> blob = BakeNavMeshTileSet(input);
        made.mesh = DetourNavMesh::Create();
        made.mesh->LoadTileSet(blob.data(), blob.size());
        uint32_t state = 12345u;
        for (int i = 0; i < kCrowdBenchAgents; ++i)
        {
            made.starts.emplace_back(Next(state), 0.0f, Next(state));
            made.targets[0].emplace_back(Next(state), 0.0f, Next(state));
            made.targets[1].emplace_back(Next(state), 0.0f, Next(state));
        }
        return made;
    }();
    return level;
}
