// Level-of-detail selection and neighbour consistency on a 2049 x 2049 terrain
// (2,048 x 2,048 finest cells, seven levels of patches) from 100 cameras,
// taking turns with a plain recursive quad-tree walk over the same patch
// errors and world boxes (arrays copied from the renderer before timing).
// Both pick the same patches; the renderer also stitches (the consistency
// pass), which the walk does not. Thread CPU time, the load beside it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <vector>
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "bench/Support/TakingTurns.h"
#include "tests/Support/EngineOnce.h"

namespace
{
const int kResolution = 2049;
const int kCameras = 100;
const float kPixelError = 5.0f;
const Vector3f kSize(4096.0f, 600.0f, 4096.0f);

// CPU seconds of the calling thread; only differences between two calls mean anything. Time spent
// waiting for a core is not counted, nor is work done on other threads.
double ThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The walk's own copy of each patch: its world box and maximum error, by level
// and place, the coarsest level last as in the renderer.
struct Node
{
    Vector3f center, extent;
    float error;
};

// The nodes of all levels lie in one array, finest level first, each level row by row. The camera
// and distanceFactor must be set before each Walk, which only reads them.
struct PlainQuadTree
{
    // The index of the coarsest level, so there are levels + 1 of them.
    int levels = 0;
    std::vector<int> firstOfLevel;
    std::vector<Node> nodes;
    Vector3f camera;
    float distanceFactor = 0.0f;

    // A level has 2^(levels - level) patches a side. With levels = 6, level 5 is 2 x 2 and its
    // patch (1, 1) lies 3 past firstOfLevel[5].
    int Index(int x, int y, int level) const { return firstOfLevel[size_t(level)] + x + y * (1 << (levels - level)); }

    // Returns how many patches are selected within this one: 1 if it is taken whole, otherwise the
    // sum over its four children.
    int Walk(int x, int y, int level) const
    {
        const Node& node = nodes[size_t(Index(x, y, level))];
        float distance = 0.0f;
        for (int axis = 0; axis < 3; ++axis)
        {
            // Sums the squared distance from the camera to the box. A camera 50 from the centre on
            // an axis with extent 30 adds 20 * 20 = 400; within the extent the axis adds nothing.
            const float excess = std::fabs(camera[axis] - node.center[axis]) - node.extent[axis];
            if (excess > 0.0f)
                distance += excess * excess;
        }
        const float error = node.error * distanceFactor;
        // Both sides are squared, which saves a square root. Level 0 has no children, so the
        // recursion must end there however near the camera is.
        if (distance > error * error || level == 0)
            return 1;
        return Walk(2 * x, 2 * y, level - 1) + Walk(2 * x + 1, 2 * y, level - 1) + Walk(2 * x, 2 * y + 1, level - 1) +
               Walk(2 * x + 1, 2 * y + 1, level - 1);
    }
};

// Set up once, outside the timing. Engine or height failures abort, so the benchmark can use every
// member unchecked.
struct Scene
{
    Scene()
    {
        if (!InitializeEngineOnce(EngineOptions()))
            std::abort();
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->SetWindowRect(Rectf(0.0f, 0.0f, 1280.0f, 720.0f));
        data = static_cast<TerrainData*>(ProduceObject(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
        Heightmap& map = data->GetHeightmap();
        map.SetResolution(kResolution);
        map.SetSize(kSize);
        // The fixed seed repeats the terrain from run to run. The same generator places the
        // cameras afterwards, so changing the number of height samples moves them too.
        std::mt19937 random(2049);
        std::uniform_real_distribution<float> noise(0.0f, 0.01f);
        std::vector<float> heights(size_t(kResolution) * kResolution);
        for (int z = 0; z < kResolution; ++z)
            for (int x = 0; x < kResolution; ++x)
                heights[size_t(x) + size_t(z) * kResolution] =
                    0.4f + 0.25f * std::sin(float(x) / 90.0f) * std::cos(float(z) / 130.0f) + noise(random);
        if (!map.SetHeights(0, 0, kResolution, kResolution, heights.data(), false))
            std::abort();
        renderer = std::make_unique<TerrainRenderer>(PPtr<TerrainData>(data), Vector3f(0.0f, 0.0f, 0.0f), -1);
        cameraObject = CreateGameObject("Camera", {"Transform", "Camera"});
        std::uniform_real_distribution<float> across(0.0f, kSize.x), up(20.0f, 400.0f);
        for (int i = 0; i < kCameras; ++i)
            cameras.push_back(Vector3f(across(random), up(random), across(random)));
        // The walk's arrays: the renderer's own boxes and errors.
        tree.levels = renderer->GetLevels();
        // This order must match Index: levels upwards including the coarsest, then y, then x. Each
        // level's start is noted before its nodes are added.
        for (int level = 0; level <= tree.levels; ++level)
        {
            tree.firstOfLevel.push_back(int(tree.nodes.size()));
            const int side = 1 << (tree.levels - level);
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                {
                    const TerrainPatch& patch = renderer->GetPatch(x, y, level);
                    tree.nodes.push_back(Node{patch.worldBounds.m_Center, patch.worldBounds.m_Extent, patch.maximumError});
                }
        }
    }
    // Moves the one shared camera and returns it, so an earlier reference sees the new position as
    // well.
    Camera& CameraAt(const Vector3f& position)
    {
        static_cast<Transform*>(cameraObject->QueryComponentImplementation(kClassTransform))->SetPosition(position);
        return *static_cast<Camera*>(cameraObject->QueryComponentImplementation(kClassCamera));
    }
    int DrawnPatches() const
    {
        int drawn = 0;
        for (const TerrainPatch& patch : renderer->GetPatches())
            drawn += patch.state == kPatchDrawn ? 1 : 0;
        return drawn;
    }
    // The near distance cancels out, leaving 1 / tan(fov / 2) over 2 * kPixelError / height. For
    // 60 degrees and 720 pixels that is 1.732 / 0.01389, about 124.7, so a patch with error 2 is
    // split up to a distance of about 249.
    float DistanceFactor(const Camera& camera) const
    {
        const float nearClip = camera.GetNear();
        const float tangent = std::tan(camera.GetFov() * 0.5f / 360.0f * 2.0f * 3.14159265f);
        return (nearClip / std::fabs(nearClip * tangent)) / (2.0f * kPixelError / camera.GetPixelRect().height);
    }

    TerrainData* data = nullptr;
    std::unique_ptr<TerrainRenderer> renderer;
    GameObject* cameraObject = nullptr;
    std::vector<Vector3f> cameras;
    PlainQuadTree tree;
};

void BM_TerrainLodAndStitchingVsPlainQuadTreeWalk(benchmark::State& state)
{
    static Scene scene;
    // Cameras are placed before timing; both sides then select for each.
    std::vector<Camera*> cameras;
    std::vector<float> factors;
    for (const Vector3f& position : scene.cameras)
    {
        Camera& camera = scene.CameraAt(position);
        factors.push_back(scene.DistanceFactor(camera));
        scene.renderer->CalculateLod(camera, 0, kPixelError, 1000.0f);
        scene.tree.camera = position;
        scene.tree.distanceFactor = factors.back();
        // Compares the number of patches, before any stitching and outside the timed loop.
        if (scene.DrawnPatches() != scene.tree.Walk(0, 0, scene.tree.levels))
        {
            state.SkipWithError("the renderer and the plain walk select different patches");
            return;
        }
    }
    Camera& camera = scene.CameraAt(scene.cameras[0]);
    std::vector<double> own, anchor;
    long long drawn = 0;
    for (auto _ : state)
    {
        double start = ThreadSeconds();
        for (size_t i = 0; i < scene.cameras.size(); ++i)
        {
            scene.tree.camera = scene.cameras[i];
            scene.tree.distanceFactor = factors[i];
            // Summing the counts, with DoNotOptimize after the loop, keeps the compiler from
            // dropping the walks.
            drawn += scene.tree.Walk(0, 0, scene.tree.levels);
        }
        // One entry covers all the cameras, not a single one.
        anchor.push_back(ThreadSeconds() - start);
        start = ThreadSeconds();
        for (const Vector3f& position : scene.cameras)
        {
            // Moving the camera is part of the renderer's timed turn; the walk just has its
            // position assigned.
            static_cast<Transform*>(scene.cameraObject->QueryComponentImplementation(kClassTransform))->SetPosition(position);
            scene.renderer->CalculateLod(camera, 0, kPixelError, 1000.0f);
            // Has to follow CalculateLod for the same camera, as it works on that selection.
            scene.renderer->EnforceNeighbourConsistency();
        }
        own.push_back(ThreadSeconds() - start);
    }
    benchmark::DoNotOptimize(drawn);
    // A ratio above 1 means the renderer took longer than the walk: 0.004 s against 0.002 s gives
    // 2.
    SetTurnCounters(state, "terrain_s", own, "plain_walk_s", anchor);
    LabelLoad(state);
}
// Five iterations give five timings a side, so the median is the third smallest.
BENCHMARK(BM_TerrainLodAndStitchingVsPlainQuadTreeWalk)->Iterations(5)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
