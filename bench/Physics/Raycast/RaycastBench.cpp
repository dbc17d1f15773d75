// 100,000 ray casts against a grid of 400 unit boxes, taking turns with raw
// Bullet's rayTest over the same boxes: the engine's closest-hit query called
// natively, and Physics.Raycast called from a C# loop. The rays run along +z
// from a 40 x 40 lattice of origins, so about a quarter of them hit. Both
// sides are timed in thread CPU time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <string>
#include <vector>
#include <btBulletDynamicsCommon.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/Transform.h"
#include "bench/Support/TakingTurns.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"

namespace
{
const int kRays = 100000;
const int kGrid = 20; // 20 x 20 boxes, one unit apart with one-unit gaps

double ThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

Vector3f BoxPosition(int i) { return Vector3f(float(i % kGrid) * 2.0f, float(i / kGrid) * 2.0f, 5.0f); }

Vector3f RayOrigin(int i) { return Vector3f(float(i % 40) * 0.5f, float((i / 40) % 40) * 0.5f, -10.0f); }

// The engine started with the script runtime, and the grid as static colliders.
struct Scene
{
    Scene()
    {
        std::string error;
        if (!StartObjectModelHost(NORVA_RAYCAST_BENCH_DIR, "RaycastBenchScripts", error) || GetDynamicsScene() == nullptr)
            std::abort();
        for (int i = 0; i < kGrid * kGrid; ++i)
        {
            GameObject* box = CreateGameObject("Box", {"Transform"});
            static_cast<Transform*>(box->QueryTransform())->SetPosition(BoxPosition(i));
            AddComponentsByNames(*box, {"BoxCollider"});
        }
        GetPhysicsManager().FixedUpdate(0.02f);
        castRays = mono_class_get_method_from_name(ScenarioClass("RaycastBench"), "CastRays", 1);
        if (castRays == nullptr)
            std::abort();
    }
    MonoMethod* castRays;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// The same boxes in a collision world of Bullet's own.
struct RawGrid
{
    RawGrid()
        : dispatcher(&configuration)
        , world(&dispatcher, &broadphase, &configuration)
        , shape(btVector3(0.5f, 0.5f, 0.5f))
    {
        for (int i = 0; i < kGrid * kGrid; ++i)
        {
            const Vector3f p = BoxPosition(i);
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(&shape);
            object->getWorldTransform().setOrigin(btVector3(p.x, p.y, p.z));
            world.addCollisionObject(object.get());
            objects.push_back(std::move(object));
        }
        world.updateAabbs();
    }
    ~RawGrid()
    {
        for (auto& object : objects)
            world.removeCollisionObject(object.get());
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btCollisionWorld world;
    btBoxShape shape;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
};

int RawCasts(RawGrid& grid)
{
    int hits = 0;
    for (int i = 0; i < kRays; ++i)
    {
        const Vector3f o = RayOrigin(i);
        const btVector3 from(o.x, o.y, o.z);
        // The engine's endless ray reaches the kit's largest distance; Bullet's needs an end.
        const btVector3 to = from + btVector3(0, 0, 1e6f);
        btCollisionWorld::ClosestRayResultCallback callback(from, to);
        grid.world.rayTest(from, to, callback);
        hits += callback.hasHit() ? 1 : 0;
    }
    return hits;
}

int NativeCasts()
{
    int hits = 0;
    RaycastHit hit;
    Ray ray;
    ray.m_Direction = Vector3f(0, 0, 1);
    for (int i = 0; i < kRays; ++i)
    {
        ray.m_Origin = RayOrigin(i);
        hits += Raycast(ray, std::numeric_limits<float>::infinity(), hit, ~(1u << 2)) ? 1 : 0;
    }
    return hits;
}

int ManagedCasts(MonoMethod* method)
{
    int count = kRays;
    void* arguments[1] = {&count};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    if (exception != nullptr || result == nullptr)
        std::abort();
    return *static_cast<int*>(mono_object_unbox(result));
}

// Turns of raw Bullet and the engine's casts, which must agree on the hits.
template<class Casts>
void TakeTurns(benchmark::State& state, const char* ownName, Casts casts)
{
    TheScene();
    RawGrid grid;
    std::vector<double> own, raw;
    for (auto _ : state)
    {
        double start = ThreadSeconds();
        const int rawHits = RawCasts(grid);
        raw.push_back(ThreadSeconds() - start);
        start = ThreadSeconds();
        const int hits = casts();
        own.push_back(ThreadSeconds() - start);
        if (hits != rawHits)
            state.SkipWithError("the engine and Bullet disagree on the hits");
    }
    SetTurnCounters(state, ownName, own, "bullet_s", raw);
}

void BM_RaycastNativeVsRawBullet(benchmark::State& state) { TakeTurns(state, "engine_s", &NativeCasts); }
BENCHMARK(BM_RaycastNativeVsRawBullet)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_RaycastFromScriptsVsRawBullet(benchmark::State& state)
{
    TakeTurns(state, "script_s", [] { return ManagedCasts(TheScene().castRays); });
}
BENCHMARK(BM_RaycastFromScriptsVsRawBullet)->Iterations(5)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
