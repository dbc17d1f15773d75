// ObstacleAvoidanceQuery: penalties of candidate velocities against velocity
// obstacles and walls, sampled on rings around a centre that moves to the best
// candidate of each level.
#include "Runtime/NavMesh/ObstacleAvoidance.h"

#include <DetourCommon.h>
#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Picks a velocity close to the desired one that avoids moving circles and wall segments, working
// in the xz plane. Callers first add the obstacles, then call SampleVelocityAdaptive. It runs
// Prepare, which derives the side directions, touch flags and inverse factors that ProcessSample
// reads, and then scores candidates level by level on a shrinking pattern. The lowest penalty
// wins.
float Dot2D(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.z * b.z; }
float Distance2D(const Vector3f& a, const Vector3f& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}
}

void ObstacleAvoidanceQuery::AddCircle(const Vector3f& position, float radius, float weight, const Vector3f& velocity,
                                       const Vector3f& desiredVelocity)
{
    // Once the array is full further circles are dropped without notice, so those added first are
    // the ones that count.
    if (m_CircleCount >= kMaxCircles)
        return;
    ObstacleCircle& circle = m_Circles[m_CircleCount++];
    circle.position = position;
    circle.radius = radius;
    circle.weight = weight;
    circle.velocity = velocity;
    circle.desiredVelocity = desiredVelocity;
}

// The order of the end points matters for a wall the agent touches: with a direction of (1, 0, 0),
// candidates with negative z count as moving away from it.
void ObstacleAvoidanceQuery::AddSegment(const Vector3f& start, const Vector3f& end)
{
    if (m_SegmentCount >= kMaxSegments)
        return;
    ObstacleSegment& segment = m_Segments[m_SegmentCount++];
    segment.start = start;
    segment.end = end;
    segment.touch = 0;
}

void ObstacleAvoidanceQuery::Prepare(const Vector3f& position, const Vector3f& desiredVelocity, float maxSpeed,
                                     const ObstacleAvoidanceParams& params)
{
    for (int i = 0; i < m_CircleCount; ++i)
    {
        ObstacleCircle& circle = m_Circles[i];
        Vector3f side = circle.position - position;
        // Nearly coincident centres have no usable direction, and normalising a zero vector would
        // divide by zero, so x is set to 1.
        if (SqrMagnitude(side) < 0.00001f)
            side.x = 1.0f;
        side *= 1.0f / Magnitude(side);
        circle.sideDir = side;
        const Vector3f dv = circle.desiredVelocity - desiredVelocity;
        // Chooses which perpendicular is penalised, from the relative desired velocity. Meeting
        // head-on gives 0 and takes the first branch: an agent heading for +x gets normal +z and
        // one heading for -x gets -z, so the two are steered to opposite sides.
        if (dv.x * side.z - dv.z * side.x < 0.01f)
        {
            circle.sideNormal.x = -side.z;
            circle.sideNormal.z = side.x;
        }
        else
        {
            circle.sideNormal.x = side.z;
            circle.sideNormal.z = -side.x;
        }
    }
    for (int i = 0; i < m_SegmentCount; ++i)
    {
        ObstacleSegment& segment = m_Segments[i];
        float along = 0.0f;
        // The limit is a squared distance, so touching means closer than 0.01.
        segment.touch = dtDistancePtSegSqr2D(position.GetPtr(), segment.start.GetPtr(), segment.end.GetPtr(), along) < 0.0001f;
    }
    m_Params = params;
    m_InvHorizonTime = 1.0f / params.horizonTime;
    m_InvMaxSpeed = 1.0f / maxSpeed;
    // With a negative weight the partial penalty is no lower bound, so the early exits in
    // ProcessSample are switched off.
    m_BoundsPenalty = params.sideWeight >= 0.0f && params.impactTimeWeight >= 0.0f;
}

float ObstacleAvoidanceQuery::ProcessSample(const Vector3f& candidate, const Vector3f& position, float radius,
                                            const Vector3f& velocity, const Vector3f& desiredVelocity, float best) const
{
    // The velocity terms and the impact term of the earliest hit so far bound the
    // penalty from below (the side term is not negative, and the impact term only
    // grows as hits come earlier; rounding keeps both orders): a candidate whose
    // bound already reaches the best is left, with the bound as its penalty, which
    // the sampler does not take.
    const float velocityPenalty = m_Params.desiredVelocityWeight * Distance2D(candidate, desiredVelocity) * m_InvMaxSpeed +
                                  m_Params.currentVelocityWeight * Distance2D(candidate, velocity) * m_InvMaxSpeed;
    // The 0.1 keeps the impact term finite. It multiplies the weight by 10 for a hit now, by about
    // 1.67 at half the horizon and by 0.91 at the full horizon.
    auto bound = [&](float t) { return velocityPenalty + m_Params.impactTimeWeight / (0.1f + t * m_InvHorizonTime); };
    float tmin = m_Params.horizonTime;
    if (m_BoundsPenalty)
    {
        const float least = bound(tmin);
        if (least >= best)
            return least;
    }
    float side = 0.0f;
    for (int i = 0; i < m_CircleCount; ++i)
    {
        const ObstacleCircle& circle = m_Circles[i];
        // Weight 0.5 halves the reciprocal obstacle, 1 is the plain velocity obstacle.
        Vector3f vab;
        vab.x = candidate.x - (velocity.x + circle.weight * (circle.velocity.x - velocity.x));
        vab.z = candidate.z - (velocity.z + circle.weight * (circle.velocity.z - velocity.z));
        // Grows when heading towards the circle on the penalised side. With sideDir (1, 0, 0) and
        // sideNormal (0, 0, 1), vab (1, 0, 0.25) adds 0.5, while (1, 0, -0.25) adds nothing.
        side += std::clamp(std::min(Dot2D(circle.sideDir, vab) * 0.5f + 0.5f, 2.0f * Dot2D(circle.sideNormal, vab)), 0.0f, 1.0f);

        const Vector3f s(circle.position.x - position.x, 0.0f, circle.position.z - position.z);
        const float reach = circle.radius + radius;
        const float a = Dot2D(vab, vab);
        // Almost no relative movement means no hit, and dividing by a would fail.
        if (a < 0.0001f)
            continue;
        // Solves for the times at which the gap equals the two radii together. With s = (5, 0, 0),
        // vab = (1, 0, 0) and reach 1, b is 5, c is 24 and disc is 1, so contact lasts from t0 = 4
        // to t1 = 6.
        const float b = Dot2D(vab, s);
        const float c = Dot2D(s, s) - reach * reach;
        const float disc = b * b - a * c;
        if (disc < 0.0f)
            continue;
        const float root = std::sqrt(disc);
        float t0 = (b - root) / a;
        const float t1 = (b + root) / a;
        // Already overlapping: leave it the faster the better.
        if (t0 < 0.0f && t1 > 0.0f)
            t0 = -0.5f * t0;
        // A circle left behind has both times negative and fails here. For an overlap with s =
        // (0.5, 0, 0) and reach 1, vab (1, 0, 0) yields 0.25 and (-1, 0, 0) yields 0.75, so moving
        // apart costs less.
        if (t0 >= 0.0f && t0 < tmin)
        {
            tmin = t0;
            if (m_BoundsPenalty)
            {
                const float least = bound(tmin);
                if (least >= best)
                    return least;
            }
        }
    }
    // The mean keeps the side term between 0 and 1 however many circles there are.
    if (m_CircleCount > 0)
        side /= float(m_CircleCount);

    float segmentTmin = m_Params.horizonTime;
    for (int i = 0; i < m_SegmentCount; ++i)
    {
        const ObstacleSegment& segment = m_Segments[i];
        const Vector3f dir = segment.end - segment.start;
        if (segment.touch)
        {
            // Moving away from a wall the agent touches is free.
            if (dir.z * candidate.x - dir.x * candidate.z > 0.0f)
                continue;
            segmentTmin = 0.0f;
            break;
        }
        const Vector3f w = position - segment.start;
        const float den = dir.x * candidate.z - dir.z * candidate.x;
        // The candidate runs parallel to the wall or is nearly zero, so there is no single
        // crossing to divide for.
        if (std::fabs(den) < 0.000001f)
            continue;
        // t is the time until the wall's line is reached and u the place along the wall, 0 at its
        // start and 1 at its end. From the origin with candidate (0, 0, 2), a wall from (-1, 0, 4)
        // to (1, 0, 4) gives t = 2 and u = 0.5.
        const float t = (dir.z * w.x - dir.x * w.z) / den;
        const float u = (candidate.z * w.x - candidate.x * w.z) / den;
        if (t >= 0.0f && u >= 0.0f && u <= 1.0f)
            segmentTmin = std::min(segmentTmin, t);
    }
    // Doubling makes walls weigh less than circles: a wall reached after 2 counts like a circle
    // hit after 4. A touched wall stays at 0.
    tmin = std::min(tmin, 2.0f * segmentTmin);

    return velocityPenalty + m_Params.sideWeight * side + m_Params.impactTimeWeight / (0.1f + tmin * m_InvHorizonTime);
}

int ObstacleAvoidanceQuery::SampleVelocityAdaptive(const Vector3f& position, float radius, float maxSpeed,
                                                   const Vector3f& velocity, const Vector3f& desiredVelocity,
                                                   Vector3f* newVelocity, const ObstacleAvoidanceParams& params)
{
    if (m_CircleCount == 0 && m_SegmentCount == 0)
    {
        *newVelocity = desiredVelocity;
        return 0;
    }
    *newVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    // Leaves the zero velocity set above and keeps Prepare from dividing by a speed of zero.
    if (maxSpeed < 0.00001f)
        return 0;
    Prepare(position, desiredVelocity, maxSpeed, params);

    // Zero is raised to 1 because both counts are divisors below. The upper limits keep the
    // pattern to at most 4 * 32 + 1 = 129 entries.
    const int divisions = params.divisions == 0 ? 1 : std::min<int>(params.divisions, 32);
    const int rings = params.rings == 0 ? 1 : std::min<int>(params.rings, 4);
    // The pattern turns with the desired direction; odd rings sit half a division over.
    float pattern[kMaxPatternEntries * 2];
    int entries = 0;
    pattern[entries * 2 + 0] = 0.0f;
    pattern[entries * 2 + 1] = 0.0f;
    ++entries;
    const float base = std::atan2(desiredVelocity.z, desiredVelocity.x);
    const float step = 6.2831855f / float(divisions);
    for (int j = 0; j < rings; ++j)
    {
        // Rings run from the outside in: three of them have radii 1, 0.67 and 0.33.
        const float r = float(rings - j) / float(rings);
        float angle = base + ((j & 1) != 0 ? step * 0.5f : 0.0f);
        for (int i = 0; i < divisions; ++i)
        {
            pattern[entries * 2 + 0] = std::cos(angle) * r;
            pattern[entries * 2 + 1] = std::sin(angle) * r;
            ++entries;
            angle += step;
        }
    }

    // The bias moves the first centre towards the desired velocity and narrows the search to
    // match. Speed 2, bias 0.5 and desired (2, 0, 0) give centre (1, 0, 0) and radius 1.
    float cr = maxSpeed * (1.0f - params.velocityBias);
    Vector3f centre(desiredVelocity.x * params.velocityBias, 0.0f, desiredVelocity.z * params.velocityBias);
    // The small margin keeps rounding from rejecting candidates at exactly full speed.
    const float limit = (maxSpeed + 0.001f) * (maxSpeed + 0.001f);
    int evaluated = 0;
    for (int level = 0; level < params.depth; ++level)
    {
        // Starting afresh loses nothing: the pattern's first entry is the centre, so the previous
        // level's winner is scored again.
        float best = FLT_MAX;
        Vector3f bestVelocity(0.0f, 0.0f, 0.0f);
        for (int i = 0; i < entries; ++i)
        {
            const Vector3f candidate(centre.x + pattern[i * 2 + 0] * cr, 0.0f, centre.z + pattern[i * 2 + 1] * cr);
            if (candidate.x * candidate.x + candidate.z * candidate.z > limit)
                continue;
            const float penalty = ProcessSample(candidate, position, radius, velocity, desiredVelocity, best);
            ++evaluated;
            // Strictly less, so the earlier candidate wins a tie and a bound returned early by
            // ProcessSample is not taken.
            if (penalty < best)
            {
                best = penalty;
                bestVelocity = candidate;
            }
        }
        centre = bestVelocity;
        // Each level searches half as wide around the winner, for example 1, then 0.5, then 0.25.
        cr *= 0.5f;
    }
    *newVelocity = centre;
    return evaluated;
}
