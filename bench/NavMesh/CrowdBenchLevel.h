// The level both crowd benchmarks walk: the "open" test level baked once, and
// 500 start points and two rounds of targets from a fixed pseudo-random walk.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>
#include "Runtime/Core/Math/Vector3.h"

class DetourNavMesh;

const int kCrowdBenchAgents = 500;
const float kCrowdBenchStep = 1.0f / 30.0f;
// Every this many updates the agents get their other targets, outside the timing.
const int kCrowdBenchUpdatesPerTarget = 150;

struct CrowdBenchLevel
{
    DetourNavMesh* mesh = nullptr;
    std::vector<Vector3f> starts;
    std::vector<Vector3f> targets[2];
};

CrowdBenchLevel& GetCrowdBenchLevel();
