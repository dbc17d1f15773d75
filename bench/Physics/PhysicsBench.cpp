// 1,000 boxes in ten-high columns on a ground box, made as game objects with
// Rigidbody and BoxCollider and stepped 600 times through the kit (poses
// written back to the transforms, as the fixed step does), taking turns with
// raw Bullet stepping the same stack. Then a 65,025-vertex grid mesh cooked
// into a kit triangle mesh, taking turns with a btBvhTriangleMeshShape built
// over the same triangles, and 100 mesh colliders sharing one cooking of it
// against Bullet's shape shared by 100 collision objects. Both sides timed in
// thread CPU time. The stack also goes through the manager's fixed step as the
// player loop runs it (reports and interpolation included).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>
#include <btBulletDynamicsCommon.h>
#include "Platform/PhysicsKit/NxActor.h"
#include "Platform/PhysicsKit/NxPhysicsSDK.h"
#include "Platform/PhysicsKit/NxScene.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CollisionMeshCooking.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Transform.h"
#include "bench/Support/TakingTurns.h"

namespace
{
const int kColumns = 10; // a 10 x 10 grid of columns
const int kHeight = 10;
const int kSteps = 600;
const float kDt = 0.02f;
const int kGrid = 255; // 255 x 255 = 65,025 vertices

double ThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void StartOnce()
{
    static const bool s_Started = InitializeEngine();
    if (!s_Started || GetDynamicsScene() == nullptr)
        std::abort();
}

Vector3f BoxPosition(int i)
{
    const int column = i / kHeight;
    return Vector3f(float(column % kColumns) * 1.5f, 0.5f + float(i % kHeight) * 1.0f, float(column / kColumns) * 1.5f);
}

// The stack as components; destroyed with the object.
struct ComponentStack
{
    ComponentStack()
    {
        ground = CreateGameObject("Ground", {"Transform", "BoxCollider"});
        static_cast<Transform*>(ground->QueryTransform())->SetPosition(Vector3f(7, -0.5f, 7));
        static_cast<BoxCollider*>(ground->QueryComponentImplementation(kClassBoxCollider))->SetSize(Vector3f(40, 1, 40));
        for (int i = 0; i < kColumns * kColumns * kHeight; ++i)
        {
            GameObject* box = CreateGameObject("Box", {"Transform"});
            static_cast<Transform*>(box->QueryTransform())->SetPosition(BoxPosition(i));
            AddComponentsByNames(*box, {"Rigidbody", "BoxCollider"});
            boxes.push_back(box);
        }
    }
    ~ComponentStack()
    {
        for (GameObject* box : boxes)
            DestroyObjectHighLevel(box, true);
        DestroyObjectHighLevel(ground, true);
    }
    void Step()
    {
        NxScene& scene = *GetDynamicsScene();
        scene.simulate(kDt);
        scene.flushStream();
        scene.fetchResults(NX_RIGID_BODY_FINISHED, true);
        PhysicsManager& manager = GetPhysicsManager();
        manager.SetColliderTransformMessages(false);
        for (int depth = 0; depth < PhysicsManager::kBodyDepthLists; ++depth)
            manager.GetBodiesAtDepth(depth).ForEach([](Rigidbody& body) {
                NxActor* actor = body.GetActor();
                if (actor == nullptr || actor->isSleeping())
                    return;
                const NxMat34 pose = actor->getGlobalPose();
                static_cast<Transform*>(body.GetGameObject().QueryTransform())->SetPositionAndRotation(pose.t, pose.GetQuat());
            });
        manager.SetColliderTransformMessages(true);
    }

    GameObject* ground;
    std::vector<GameObject*> boxes;
};

// The same stack in a world of Bullet's own.
struct RawStack
{
    RawStack()
        : dispatcher(&configuration)
        , world(&dispatcher, &broadphase, &solver, &configuration)
        , groundShape(btVector3(20, 0.5f, 20))
        , boxShape(btVector3(0.5f, 0.5f, 0.5f))
    {
        world.setGravity(btVector3(0, -9.81f, 0));
        Add(groundShape, 0.0f, btVector3(7, -0.5f, 7));
        for (int i = 0; i < kColumns * kColumns * kHeight; ++i)
        {
            const Vector3f p = BoxPosition(i);
            Add(boxShape, 1.0f, btVector3(p.x, p.y, p.z));
        }
    }
    ~RawStack()
    {
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
    }
    void Add(btCollisionShape& shape, float mass, const btVector3& at)
    {
        btVector3 inertia(0, 0, 0);
        if (mass > 0.0f)
            shape.calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
        info.m_startWorldTransform.setOrigin(at);
        info.m_angularDamping = 0.05f;
        // Bullet multiplies the two frictions: 0.6 for each pair, as the kit's
        // average of the default material's 0.6 gives.
        info.m_friction = 0.7745967f;
        // The kit's default sleep thresholds, so both stacks settle alike.
        info.m_linearSleepingThreshold = 0.15f;
        info.m_angularSleepingThreshold = 0.14f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
    }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btBoxShape groundShape;
    btBoxShape boxShape;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

// Seconds of raw Bullet stepping its stack kSteps times.
double RawStackSeconds()
{
    RawStack stack;
    const double start = ThreadSeconds();
    for (int i = 0; i < kSteps; ++i)
        stack.world.stepSimulation(kDt, 0, kDt);
    return ThreadSeconds() - start;
}

void BM_BoxStackComponentsVsRawBullet(benchmark::State& state)
{
    StartOnce();
    std::vector<double> kit, raw;
    for (auto _ : state)
    {
        raw.push_back(RawStackSeconds());
        ComponentStack stack;
        const double start = ThreadSeconds();
        for (int i = 0; i < kSteps; ++i)
            stack.Step();
        kit.push_back(ThreadSeconds() - start);
    }
    SetTurnCounters(state, "kit_s", kit, "bullet_s", raw);
}
BENCHMARK(BM_BoxStackComponentsVsRawBullet)->Iterations(5)->Unit(benchmark::kMillisecond);

// The stack through the player loop's physics hooks: the fixed step with its
// write-back and report delivery (every box in the contact-report group), and
// the interpolation of every box's drawn pose after each step.
void BM_BoxStackFixedStepHookVsRawBullet(benchmark::State& state)
{
    StartOnce();
    std::vector<double> kit, raw;
    for (auto _ : state)
    {
        raw.push_back(RawStackSeconds());
        ComponentStack stack;
        for (GameObject* box : stack.boxes)
        {
            Rigidbody& body = *static_cast<Rigidbody*>(box->QueryComponentImplementation(kClassRigidbody));
            body.SetInterpolation(kRigidbodyInterpolate);
            body.GetActor()->setGroup(1);
        }
        PhysicsManager& manager = GetPhysicsManager();
        const double start = ThreadSeconds();
        for (int i = 0; i < kSteps; ++i)
        {
            manager.ResetInterpolatedPoses();
            manager.FixedUpdate(kDt);
            manager.InterpolateBodies(kDt * 0.5f, kDt);
        }
        kit.push_back(ThreadSeconds() - start);
    }
    SetTurnCounters(state, "hook_s", kit, "bullet_s", raw);
}
BENCHMARK(BM_BoxStackFixedStepHookVsRawBullet)->Iterations(5)->Unit(benchmark::kMillisecond);

struct Grid
{
    Grid()
    {
        for (int z = 0; z < kGrid; ++z)
            for (int x = 0; x < kGrid; ++x)
                points.push_back(Vector3f(float(x), float((x * 7 + z * 13) % 5) * 0.1f, float(z)));
        for (int z = 0; z + 1 < kGrid; ++z)
            for (int x = 0; x + 1 < kGrid; ++x)
            {
                const int i = z * kGrid + x;
                triangles.insert(triangles.end(), {i, i + kGrid, i + 1, i + 1, i + kGrid, i + kGrid + 1});
            }
    }
    std::vector<Vector3f> points;
    std::vector<int> triangles;
};

void BM_CookGridMeshVsBulletShape(benchmark::State& state)
{
    StartOnce();
    Grid grid;
    Mesh* mesh = static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->SetVertices(grid.points.data(), uint32_t(grid.points.size()));
    mesh->SetSubMeshCount(1, false);
    mesh->SetIndices(grid.triangles.data(), uint32_t(grid.triangles.size()), 0, kPrimitiveTriangles, 0);
    Matrix4x4f identity;
    identity.SetIdentity();
    std::vector<double> kit, raw;
    for (auto _ : state)
    {
        double start = ThreadSeconds();
        {
            btTriangleIndexVertexArray array(int(grid.triangles.size() / 3), grid.triangles.data(), 3 * sizeof(int),
                                             int(grid.points.size()), &grid.points[0].x, sizeof(Vector3f));
            btBvhTriangleMeshShape shape(&array, true, true);
            benchmark::DoNotOptimize(&shape);
        }
        raw.push_back(ThreadSeconds() - start);

        start = ThreadSeconds();
        NxTriangleMesh* cooked = static_cast<NxTriangleMesh*>(CreateNxMesh(*mesh, false, identity, 0));
        if (cooked == nullptr)
            std::abort();
        GetDynamicsSDK()->releaseTriangleMesh(*cooked);
        kit.push_back(ThreadSeconds() - start);
    }
    DestroyObjectHighLevel(mesh, true);
    SetTurnCounters(state, "kit_s", kit, "bullet_s", raw);
}
BENCHMARK(BM_CookGridMeshVsBulletShape)->Iterations(5)->Unit(benchmark::kMillisecond);

// A street of props on one grid mesh: 100 unit-scale mesh colliders added to
// prepared game objects (a fresh mesh each time, so its kit mesh is cooked once
// by the first), taking turns with Bullet building one btBvhTriangleMeshShape of
// the grid and adding 100 btCollisionObjects sharing it to a btCollisionWorld.
void BM_HundredMeshCollidersOnOneMeshVsBulletSharedShape(benchmark::State& state)
{
    const int kProps = 100;
    StartOnce();
    Grid grid;
    std::vector<GameObject*> props;
    for (int i = 0; i < kProps; ++i)
    {
        GameObject* prop = CreateGameObject("Prop", {"Transform"});
        static_cast<Transform*>(prop->QueryTransform())->SetPosition(Vector3f(float(i % 10) * 300.0f, 0, float(i / 10) * 300.0f));
        props.push_back(prop);
    }
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    const uint32_t kitMeshesBefore = GetDynamicsSDK()->getNbTriangleMeshes();
    std::vector<double> kit, raw;
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<btCollisionObject>> objects;
        double start = ThreadSeconds();
        {
            btTriangleIndexVertexArray array(int(grid.triangles.size() / 3), grid.triangles.data(), 3 * sizeof(int),
                                             int(grid.points.size()), &grid.points[0].x, sizeof(Vector3f));
            btBvhTriangleMeshShape shape(&array, true, true);
            for (int i = 0; i < kProps; ++i)
            {
                objects.push_back(std::make_unique<btCollisionObject>());
                objects.back()->setCollisionShape(&shape);
                objects.back()->getWorldTransform().setOrigin(btVector3(float(i % 10) * 300.0f, 0, float(i / 10) * 300.0f));
                world.addCollisionObject(objects.back().get());
            }
            raw.push_back(ThreadSeconds() - start);
            for (auto& object : objects)
                world.removeCollisionObject(object.get());
        }

        Mesh* mesh = static_cast<Mesh*>(ProduceObject(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->SetVertices(grid.points.data(), uint32_t(grid.points.size()));
        mesh->SetSubMeshCount(1, false);
        mesh->SetIndices(grid.triangles.data(), uint32_t(grid.triangles.size()), 0, kPrimitiveTriangles, 0);
        start = ThreadSeconds();
        for (GameObject* prop : props)
        {
            AddComponentsByNames(*prop, {"MeshCollider"});
            static_cast<MeshCollider*>(prop->QueryComponentImplementation(kClassMeshCollider))->SetSharedMesh(PPtr<Mesh>(mesh));
        }
        kit.push_back(ThreadSeconds() - start);
        // One cooking for the hundred, or the figure measures something else.
        if (GetDynamicsSDK()->getNbTriangleMeshes() != kitMeshesBefore + 1)
            std::abort();
        for (GameObject* prop : props)
            DestroyObjectHighLevel(prop->QueryComponentImplementation(kClassMeshCollider), true);
        DestroyObjectHighLevel(mesh, true);
    }
    for (GameObject* prop : props)
        DestroyObjectHighLevel(prop, true);
    SetTurnCounters(state, "kit_s", kit, "bullet_s", raw);
    LabelLoad(state);
}
BENCHMARK(BM_HundredMeshCollidersOnOneMeshVsBulletSharedShape)->Iterations(5)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
