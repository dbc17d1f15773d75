// One update of 500 walking agents through the engine's crowd, its phases on a
// scheduler of 0 and of 4 workers, with neighbours, wall boundaries, separation,
// the best of the sampled avoidance qualities and collision resolution on.
#include <benchmark/benchmark.h>

#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/NavMesh/CrowdSimulation.h"
#include "Runtime/NavMesh/internal/DetourNavMesh.h"
#include "Runtime/NavMesh/internal/DetourNavMeshQuery.h"
#include "bench/NavMesh/CrowdBenchLevel.h"

namespace
{
// Times one CrowdSimulation::Update per iteration, with the worker count taken from the benchmark
// argument. Mesh, scheduler and agents are set up before the loop; every 150th iteration then
// snaps new targets to the mesh and requests them with the timer paused. Agents walk on from where
// the previous update left them.
void BM_EngineCrowdUpdate(benchmark::State& state)
{
    CrowdBenchLevel& level = GetCrowdBenchLevel();
    CrowdSimulation crowd;
    crowd.Init(4, 100);
    crowd.SetNavMesh(level.mesh, 10.0f * 0.4f);
    JobScheduler scheduler(int(state.range(0)), 16, -1);
    crowd.SetJobScheduler(&scheduler);
    // AddAgent writes each agent's handle through the pointer; the later filter lookups and move
    // requests go by these handles.
    std::vector<CrowdAgentHandle> handles(kCrowdBenchAgents, -1);
    CrowdAgentParams params;
    params.radius = 0.4f;
    params.maxSpeed = 3.5f;
    params.maxAcceleration = 8.0f;
    params.updateFlags = 1 | 2 | 4;
    params.obstacleAvoidanceType = 4;
    for (int i = 0; i < kCrowdBenchAgents; ++i)
        crowd.AddAgent(&handles[size_t(i)], level.starts[size_t(i)], params);
    int updates = 0, round = 0;
    for (auto _ : state)
    {
        // True on the first update too, so the agents have targets before any timed step. The
        // round's parity then swaps the two target sets.
        if (updates++ % kCrowdBenchUpdatesPerTarget == 0)
        {
            state.PauseTiming();
            for (int i = 0; i < kCrowdBenchAgents; ++i)
            {
                NavMeshPolyRef polygon = 0;
                Vector3f nearest;
                crowd.GetNavMeshQuery()->FindNearestPoly(level.targets[round % 2][size_t(i)], crowd.GetSearchExtents(),
                                                         crowd.GetAgentFilter(handles[size_t(i)]), &polygon, &nearest);
                crowd.RequestMoveTarget(handles[size_t(i)], polygon, nearest);
            }
            ++round;
            state.ResumeTiming();
        }
        crowd.Update(kCrowdBenchStep);
    }
    // Read once after the loop, so it describes the last update and is not a sum over the run.
    state.counters["jobs"] = crowd.GetLastJobCount();
}

}

// Each Arg becomes state.range(0), giving one run with 0 workers and one with 4.
BENCHMARK(BM_EngineCrowdUpdate)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
