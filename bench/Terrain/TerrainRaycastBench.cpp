// 100,000 rays down onto a 513 x 513 terrain collider, taking turns with raw
// Bullet's rayTest on a btHeightfieldTerrainShape over the same stored samples
// (rows along x, the same diagonal). The rays fall from a lattice of places
// over the terrain, so every one hits; both sides must agree on the hits and,
// within a millimetre, on their heights. Both sides are timed in thread CPU
// time, with the machine's load beside the figures.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <vector>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "bench/Support/TakingTurns.h"
#include "tests/Support/EngineOnce.h"

namespace
{
const int kRays = 100000;
const int kResolution = 513;
const Vector3f kSize(512.0f, 60.0f, 512.0f);
const Vector3f kPosition(-100.0f, 2.0f, 40.0f);

double ThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Ray i falls from 200 m above a place of a 316 x 316 lattice inside the terrain.
Vector3f RayOrigin(int i)
{
    const float u = (float(i % 316) + 0.5f) / 316.0f, v = (float(i / 316 % 316) + 0.5f) / 316.0f;
    return kPosition + Vector3f(u * kSize.x, 200.0f, v * kSize.z);
}

// The terrain as an engine object with its collider in the dynamics scene.
struct Scene
{
    Scene()
    {
        if (!InitializeEngineOnce(EngineOptions()) || GetDynamicsScene() == nullptr)
            std::abort();
        data = static_cast<TerrainData*>(ProduceObject(kClassTerrainData, 0, kMemBaseObject, kCreateObjectDefault));
        Heightmap& map = data->GetHeightmap();
        map.SetResolution(kResolution);
        map.SetSize(kSize);
        // Rolling hills with some roughness, as a level would have.
        std::mt19937 random(109);
        std::uniform_real_distribution<float> noise(0.0f, 0.02f);
        std::vector<float> heights(size_t(kResolution) * kResolution);
        for (int z = 0; z < kResolution; ++z)
            for (int x = 0; x < kResolution; ++x)
                heights[size_t(x) + size_t(z) * kResolution] =
                    0.5f + 0.3f * std::sin(float(x) / 40.0f) * std::cos(float(z) / 55.0f) + noise(random);
        if (!map.SetHeights(0, 0, kResolution, kResolution, heights.data(), false))
            std::abort();
        GameObject* terrain = CreateGameObject("Terrain", {"Transform", "TerrainCollider"});
        static_cast<Transform*>(terrain->QueryComponentImplementation(kClassTransform))->SetPosition(kPosition);
        static_cast<TerrainCollider*>(terrain->QueryComponentImplementation(kClassTerrainCollider))
            ->SetTerrainData(PPtr<TerrainData>(data));
        GetPhysicsManager().FixedUpdate(0.02f);
    }
    TerrainData* data = nullptr;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// The same samples in a height field of Bullet's own: rows along x, Bullet's
// box centred on the origin moved back to the terrain's corner.
struct RawTerrain
{
    explicit RawTerrain(const Heightmap& map)
        : dispatcher(&configuration)
        , world(&dispatcher, &broadphase, &configuration)
    {
        samples.resize(size_t(kResolution) * kResolution);
        short lowest = 32767, highest = 0;
        for (int z = 0; z < kResolution; ++z)
            for (int x = 0; x < kResolution; ++x)
            {
                const short h = map.GetRawHeight(x, z);
                samples[size_t(x) + size_t(z) * kResolution] = h;
                lowest = std::min(lowest, h);
                highest = std::max(highest, h);
            }
        const float scale = kSize.y / float(Heightmap::kMaxHeight);
        shape = std::make_unique<btHeightfieldTerrainShape>(kResolution, kResolution, samples.data(), scale,
                                                            float(lowest) * scale, float(highest) * scale, 1, PHY_SHORT, false);
        shape->setLocalScaling(btVector3(kSize.x / float(kResolution - 1), 1.0f, kSize.z / float(kResolution - 1)));
        object.setCollisionShape(shape.get());
        const float middle = 0.5f * (float(lowest) + float(highest)) * scale;
        object.getWorldTransform().setOrigin(
            btVector3(kPosition.x + 0.5f * kSize.x, kPosition.y + middle, kPosition.z + 0.5f * kSize.z));
        world.addCollisionObject(&object);
        world.updateAabbs();
    }
    ~RawTerrain() { world.removeCollisionObject(&object); }

    std::vector<short> samples;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btCollisionWorld world;
    std::unique_ptr<btHeightfieldTerrainShape> shape;
    btCollisionObject object;
};

// Hits and the sum of their heights.
struct Hits
{
    int count = 0;
    double heights = 0.0;
};

Hits RawCasts(RawTerrain& terrain)
{
    Hits hits;
    for (int i = 0; i < kRays; ++i)
    {
        const Vector3f o = RayOrigin(i);
        const btVector3 from(o.x, o.y, o.z), to(o.x, o.y - 1000.0f, o.z);
        btCollisionWorld::ClosestRayResultCallback callback(from, to);
        terrain.world.rayTest(from, to, callback);
        if (callback.hasHit())
        {
            ++hits.count;
            hits.heights += callback.m_hitPointWorld.y();
        }
    }
    return hits;
}

Hits EngineCasts()
{
    Hits hits;
    RaycastHit hit;
    Ray ray;
    ray.m_Direction = Vector3f(0, -1, 0);
    for (int i = 0; i < kRays; ++i)
    {
        ray.m_Origin = RayOrigin(i);
        if (Raycast(ray, 1000.0f, hit, 0xFFFFFFFFu))
        {
            ++hits.count;
            hits.heights += hit.point.y;
        }
    }
    return hits;
}

void BM_TerrainRaycastVsRawBulletHeightfield(benchmark::State& state)
{
    Scene& scene = TheScene();
    RawTerrain raw(scene.data->GetHeightmap());
    std::vector<double> own, anchor;
    for (auto _ : state)
    {
        double start = ThreadSeconds();
        const Hits rawHits = RawCasts(raw);
        anchor.push_back(ThreadSeconds() - start);
        start = ThreadSeconds();
        const Hits hits = EngineCasts();
        own.push_back(ThreadSeconds() - start);
        if (hits.count != kRays || rawHits.count != kRays || std::fabs(hits.heights - rawHits.heights) > 1e-3 * kRays)
            state.SkipWithError("the terrain collider and Bullet disagree on the hits");
    }
    SetTurnCounters(state, "engine_s", own, "bullet_s", anchor);
    LabelLoad(state);
}
BENCHMARK(BM_TerrainRaycastVsRawBulletHeightfield)->Iterations(5)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
