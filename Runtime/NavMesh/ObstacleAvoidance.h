// Sampled velocity avoidance: the circles (neighbouring agents and obstacles)
// and wall segments around one agent, and the adaptive sampler that picks the
// candidate velocity with the least penalty among them.
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Vector3.h"

// One quality level of the sampler.
struct ObstacleAvoidanceParams
{
    float velocityBias = 0.7f;
    float desiredVelocityWeight = 0.2f;
    float currentVelocityWeight = 0.1f;
    float sideWeight = 0.8f;
    float impactTimeWeight = 1.0f;
    float horizonTime = 2.0f; // seconds
    uint8_t divisions = 7;
    uint8_t rings = 3;
    uint8_t depth = 3;
};

// The crowd keeps one set per obstacle avoidance type 0 to 4.
const int kObstacleAvoidanceParamCount = 5;

struct ObstacleCircle
{
    Vector3f position;
    Vector3f velocity;
    float radius = 0.0f;
    float weight = 0.0f; // share of the avoidance the sampling agent takes on: 0.5 or 1
    Vector3f desiredVelocity;
    Vector3f sideDir;    // unit vector from the sampling agent to the circle
    Vector3f sideNormal; // x and z
};

struct ObstacleSegment
{
    Vector3f start;
    Vector3f end;
    uint8_t touch = 0; // the agent is within 0.01 of the segment
};

// Lives for one job's agents, on its stack: no allocation.
class ObstacleAvoidanceQuery
{
public:
    static const int kMaxCircles = 8;
    static const int kMaxSegments = 8;
    // Entries of the sampling pattern at most: the centre and 32 divisions of 4 rings.
    static const int kMaxPatternEntries = 1 + 32 * 4;

    void Reset()
    {
        m_CircleCount = 0;
        m_SegmentCount = 0;
    }
    // Beyond kMaxCircles circles or kMaxSegments segments the additions are ignored.
    void AddCircle(const Vector3f& position, float radius, float weight, const Vector3f& velocity,
                   const Vector3f& desiredVelocity);
    void AddSegment(const Vector3f& start, const Vector3f& end);
    int GetCircleCount() const { return m_CircleCount; }
    int GetSegmentCount() const { return m_SegmentCount; }

    // The least penalised candidate within maxSpeed into *newVelocity; the number
    // of candidates evaluated. Without circles and segments the desired velocity
    // itself; below a speed of 0.00001 zero.
    int SampleVelocityAdaptive(const Vector3f& position, float radius, float maxSpeed, const Vector3f& velocity,
                               const Vector3f& desiredVelocity, Vector3f* newVelocity, const ObstacleAvoidanceParams& params);

private:
    void Prepare(const Vector3f& position, const Vector3f& desiredVelocity, float maxSpeed,
                 const ObstacleAvoidanceParams& params);
    // The candidate's penalty; one that cannot be below best may stop early at a value not below it.
    float ProcessSample(const Vector3f& candidate, const Vector3f& position, float radius, const Vector3f& velocity,
                        const Vector3f& desiredVelocity, float best) const;

    ObstacleAvoidanceParams m_Params;
    float m_InvHorizonTime = 0.0f;
    float m_InvMaxSpeed = 0.0f;
    bool m_BoundsPenalty = false; // the weights allow the early stop
    ObstacleCircle m_Circles[kMaxCircles];
    ObstacleSegment m_Segments[kMaxSegments];
    int m_CircleCount = 0;
    int m_SegmentCount = 0;
};
