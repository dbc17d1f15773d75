// The anchor: DetourCrowd updating the same 500 agents on the same mesh toward
// the same targets, with wall boundaries, separation and adaptive velocity
// sampling on, its sampler set to the engine's best quality (7 divisions, 3
// rings, 3 levels and the same weights).
#include <benchmark/benchmark.h>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <vector>
#include "Runtime/NavMesh/internal/DetourNavMesh.h"
#include "bench/NavMesh/CrowdBenchLevel.h"

namespace
{
// Times one dtCrowd::update per iteration on the shared level. The crowd is configured and filled
// before the loop, and every 150th iteration gives the agents new targets with the timer paused.
// Agents keep their positions between iterations, so successive updates measure a moving crowd and
// not one repeated state.
void BM_DetourCrowdUpdate(benchmark::State& state)
{
    CrowdBenchLevel& level = GetCrowdBenchLevel();
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(kCrowdBenchAgents, 0.4f, level.mesh->GetDetourMesh());
    // Starts from a copy of slot 3, so fields not set below keep Detour's values. The agents use
    // this set only because their obstacleAvoidanceType is also 3.
    dtObstacleAvoidanceParams avoidance = *crowd->getObstacleAvoidanceParams(3);
    avoidance.velBias = 0.7f;
    avoidance.weightDesVel = 0.2f;
    avoidance.weightCurVel = 0.1f;
    avoidance.weightSide = 0.8f;
    avoidance.weightToi = 1.0f;
    avoidance.horizTime = 2.0f;
    avoidance.adaptiveDivs = 7;
    avoidance.adaptiveRings = 3;
    avoidance.adaptiveDepth = 3;
    crowd->setObstacleAvoidanceParams(3, &avoidance);
    std::vector<int> agents(kCrowdBenchAgents, -1);
    dtCrowdAgentParams params = {};
    params.radius = 0.4f;
    params.height = 2.0f;
    params.maxAcceleration = 8.0f;
    params.maxSpeed = 3.5f;
    // Both ranges are multiples of the 0.4 radius: 4.8 for neighbours and walls, 12 for path
    // shortcuts.
    params.collisionQueryRange = 12.0f * 0.4f;
    params.pathOptimizationRange = 30.0f * 0.4f;
    params.updateFlags = DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION | DT_CROWD_OBSTACLE_AVOIDANCE;
    params.obstacleAvoidanceType = 3;
    params.separationWeight = 0.7f;
    for (int i = 0; i < kCrowdBenchAgents; ++i)
        agents[size_t(i)] = crowd->addAgent(&level.starts[size_t(i)].x, &params);
    const dtQueryFilter* filter = crowd->getFilter(0);
    const float* extents = crowd->getQueryHalfExtents();
    int updates = 0, round = 0;
    for (auto _ : state)
    {
        // The test sees the count before the increment, so update 0 already sets targets. Updates
        // 0, 150 and 300 use target sets 0, 1 and 0.
        if (updates++ % kCrowdBenchUpdatesPerTarget == 0)
        {
            state.PauseTiming();
            for (int i = 0; i < kCrowdBenchAgents; ++i)
            {
                dtPolyRef polygon = 0;
                float nearest[3];
                // A move request needs a polygon and a point on it, so each raw target is first
                // snapped to the mesh.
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
