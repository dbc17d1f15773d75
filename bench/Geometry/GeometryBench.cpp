// TestPlanesAABB over 100,000 boxes against the same test written with GLM, and
// Stripify of a 64k-triangle grid against meshopt_stripify. Each iteration runs
// both sides in turn; the counters give their medians and the ratio.
#include <chrono>
#include <random>
#include <vector>
#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "bench/Support/TakingTurns.h"
#if NORVA_HAVE_MESHOPTIMIZER
#include <meshoptimizer.h>
#endif

namespace
{
using Clock = std::chrono::steady_clock;

// Uses the steady clock, which never jumps backwards, and keeps fractions of a microsecond.
double MicrosecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The six planes of a perspective camera at the origin looking down -z.
void CameraPlanes(Plane planes[6])
{
    Matrix4x4f m;
    m.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
    // A point is inside when its clip coordinates satisfy -w <= x, y, z <= w, so each plane is
    // matrix row 3 plus or minus row 0, 1 or 2. For i = 3, row is 1 and sign is -1, giving w - y
    // >= 0. The planes face inwards and are not normalised, which is enough for tests that look
    // only at the sign.
    for (int i = 0; i < 6; ++i)
    {
        const int row = i / 2;
        const float sign = i % 2 == 0 ? 1.0f : -1.0f;
        Plane& plane = planes[i];
        plane.m_Normal =
            Vector3f(m.Get(3, 0) + sign * m.Get(row, 0), m.Get(3, 1) + sign * m.Get(row, 1), m.Get(3, 2) + sign * m.Get(row, 2));
        plane.m_Distance = m.Get(3, 3) + sign * m.Get(row, 3);
    }
}

std::vector<AABB> RandomBoxes(int count)
{
    // The fixed seed gives the same boxes on every run of one build. The z values are shifted to
    // -110 to 10, so the set has boxes before, behind and beyond the camera's range.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> position(-60.0f, 60.0f), size(0.1f, 3.0f);
    std::vector<AABB> boxes(count);
    for (AABB& box : boxes)
        box = AABB(Vector3f(position(random), position(random), position(random) - 50.0f),
                   Vector3f(size(random), size(random), size(random)));
    return boxes;
}

struct GlmPlane
{
    glm::vec3 normal;
    float distance;
};

struct GlmBox
{
    glm::vec3 center;
    glm::vec3 extent;
};

// A box is rejected when it lies wholly behind one plane. With normal (1, 0, 0), distance 0 and
// extent 1, a centre at x = -2 gives s + r = -1 and is rejected; x = -0.5 gives 0.5 and is kept. A
// box that just touches a plane is kept.
bool GlmTestPlanesAABB(const GlmPlane* planes, int count, const GlmBox& box)
{
    for (int i = 0; i < count; ++i)
    {
        const float s = glm::dot(planes[i].normal, box.center) + planes[i].distance;
        // The reach of the box along the normal. It grows with the normal's length just as s does,
        // so unnormalised planes give the same answer.
        const float r = glm::dot(glm::abs(planes[i].normal), box.extent);
        if (s + r < 0.0f)
            return false;
    }
    return true;
}

void BM_TestPlanesAABBOverGlm(benchmark::State& state)
{
    Plane planes[6];
    CameraPlanes(planes);
    const std::vector<AABB> boxes = RandomBoxes(100000);
    GlmPlane glmPlanes[6];
    // Planes and boxes are converted ahead of the loop, so both sides test the same values and no
    // conversion is timed.
    for (int i = 0; i < 6; ++i)
        glmPlanes[i] = {glm::vec3(planes[i].m_Normal.x, planes[i].m_Normal.y, planes[i].m_Normal.z), planes[i].m_Distance};
    std::vector<GlmBox> glmBoxes;
    for (const AABB& box : boxes)
        glmBoxes.push_back({glm::vec3(box.m_Center.x, box.m_Center.y, box.m_Center.z),
                            glm::vec3(box.m_Extent.x, box.m_Extent.y, box.m_Extent.z)});

    std::vector<double> own, anchor;
    int visible = 0, glmVisible = 0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        // Reset in each iteration so that the count covers one pass and can be compared after the
        // loop.
        visible = 0;
        for (const AABB& box : boxes)
            visible += TestPlanesAABB(planes, 6, box);
        // Keeps the compiler from dropping a loop whose result is otherwise unused.
        benchmark::DoNotOptimize(visible);
        own.push_back(MicrosecondsSince(start));

        start = Clock::now();
        glmVisible = 0;
        for (const GlmBox& box : glmBoxes)
            glmVisible += GlmTestPlanesAABB(glmPlanes, 6, box);
        benchmark::DoNotOptimize(glmVisible);
        anchor.push_back(MicrosecondsSince(start));
    }
    // Equal totals are required, or the two times would not measure the same work. The values are
    // those of the last iteration.
    if (visible != glmVisible)
        state.SkipWithError("the two tests disagree");
    state.counters["visible"] = visible;
    SetTurnCounters(state, "norva_us", own, "glm_us", anchor);
}
// The time the library reports covers both sides together; the separate times are in the counters.
BENCHMARK(BM_TestPlanesAABBOverGlm)->Unit(benchmark::kMicrosecond);

#if NORVA_HAVE_MESHOPTIMIZER
// A 256 x 128 grid of quads: 65,536 triangles.
std::vector<uint32_t> GridTriangles(uint32_t w, uint32_t h)
{
    std::vector<uint32_t> triangles;
    for (uint32_t y = 0; y < h; ++y)
    {
        for (uint32_t x = 0; x < w; ++x)
        {
            // Rows hold w + 1 vertices, so c lies directly below a. For w = 256, x = 1, y = 1: a =
            // 258, b = 259, c = 515, d = 516. The two triangles share the edge b-c and wind the
            // same way.
            const uint32_t a = y * (w + 1) + x, b = a + 1, c = a + w + 1, d = c + 1;
            triangles.insert(triangles.end(), {a, b, c, c, b, d});
        }
    }
    return triangles;
}

void BM_StripifyOverMeshopt(benchmark::State& state)
{
    const uint32_t w = 256, h = 128;
    const std::vector<uint32_t> triangles = GridTriangles(w, h);
    // 257 * 129 = 33,153, one more than the quads in each direction.
    const size_t vertexCount = size_t(w + 1) * (h + 1);
    // Sized for the longest strip that can result, since meshopt_stripify writes to the buffer
    // without growing it.
    std::vector<uint32_t> meshopt(meshopt_stripifyBound(triangles.size()));
    TriangleIndices32 strip;
    std::vector<double> own, anchor;
    size_t meshoptLength = 0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        Stripify(triangles.data(), int(triangles.size()), strip);
        benchmark::DoNotOptimize(strip.data());
        own.push_back(MicrosecondsSince(start));

        start = Clock::now();
        // Restart index 0 makes meshoptimizer join strips with degenerate triangles instead of
        // restart markers. The return value is the length used, which is usually below the
        // buffer's size.
        meshoptLength = meshopt_stripify(meshopt.data(), triangles.data(), triangles.size(), vertexCount, 0);
        benchmark::DoNotOptimize(meshopt.data());
        anchor.push_back(MicrosecondsSince(start));
    }
    // The two strip lengths stand beside the times, so that a faster run with a longer strip can
    // be seen.
    state.counters["strip"] = double(strip.size());
    state.counters["meshopt_strip"] = double(meshoptLength);
    SetTurnCounters(state, "norva_us", own, "meshopt_us", anchor);
}
BENCHMARK(BM_StripifyOverMeshopt)->Unit(benchmark::kMillisecond);
#endif
}

BENCHMARK_MAIN();
