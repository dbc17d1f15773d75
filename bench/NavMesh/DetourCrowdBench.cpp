// The anchor: DetourCrowd updating the same 500 agents on the same mesh toward
// the same targets, with separation on and velocity sampling off, as in the
// engine's crowd.
#include <benchmark/benchmark.h>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <vector>
#include "Runtime/NavMesh/internal/DetourNavMesh.h"
#include "bench/NavMesh/CrowdBenchLevel.h"

namespace
{
void BM_DetourCrowdUpdate(benchmark::State& state)
{
    CrowdBenchLevel& level = GetCrowdBenchLevel();
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(kCrowdBenchAgents, 0.4f, level.mesh->GetDetourMesh());
    std::vector<int> agents(kCrowdBenchAgents, -1);
    dtCrowdAgentParams params = {};
    params.radius = 0.4f;
    params.height = 2.0f;
    params.maxAcceleration = 8.0f;
    params.maxSpeed = 3.5f;
    params.collisionQueryRange = 12.0f * 0.4f;
    params.pathOptimizationRange = 30.0f * 0.4f;
    params.updateFlags = DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    params.separationWeight = 0.7f;
    for (int i = 0; i < kCrowdBenchAgents; ++i)
        agents[size_t(i)] = crowd->addAgent(&level.starts[size_t(i)].x, &params);
    const dtQueryFilter* filter = crowd->getFilter(0);
    const float* extents = crowd->getQueryHalfExtents();
    int updates = 0, round = 0;
    for (auto _ : state)
    {
        if (updates++ % kCrowdBenchUpdatesPerTarget == 0)
        {
            state.PauseTiming();
            for (int i = 0; i < kCrowdBenchAgents; ++i)
            {
                dtPolyRef polygon = 0;
                float nearest[3];
                crowd->getNavMeshQuery()->findNearestPoly(&level.targets[round % 2][size_t(i)].x, extents, filter, &polygon,
                                                          nearest);
                crowd->requestMoveTarget(agents[size_t(i)], polygon, nearest);
            }
            ++round;
            state.ResumeTiming();
        }
        crowd->update(kCrowdBenchStep, nullptr);
    }
    dtFreeCrowd(crowd);
}
}

BENCHMARK(BM_DetourCrowdUpdate)->Unit(benchmark::kMicrosecond);
