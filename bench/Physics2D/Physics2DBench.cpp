// 600 fixed steps of a pyramid of 1,000 dynamic boxes on a floor: through the
// engine (game objects, the manager's step, pose write-back into transforms and
// the contact report) against raw Box2D stepping the same bodies and fixtures.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>
#include <vector>
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Scene/AddComponent.h"
#include "Runtime/Scene/DestroyRules.h"
#include "Runtime/Scene/Transform.h"

namespace
{
const int kBoxes = 1000;
const int kSteps = 600;
const float kStep = 0.02f;

// Rows of the pyramid from the bottom (45 at the base), the top cut to make 1,000.
std::vector<b2Vec2> PyramidPositions()
{
    std::vector<b2Vec2> positions;
    const int base = 45;
    for (int row = 0; row < base && int(positions.size()) < kBoxes; ++row)
    {
        const int count = base - row;
        for (int i = 0; i < count && int(positions.size()) < kBoxes; ++i)
            positions.emplace_back(-0.525f * float(count - 1) + 1.05f * float(i), 0.5f + 1.0f * float(row));
    }
    return positions;
}

void BM_EnginePyramid(benchmark::State& state)
{
    static const bool started = InitializeEngine();
    if (!started)
    {
        state.SkipWithError("the engine did not start");
        return;
    }
    const std::vector<b2Vec2> positions = PyramidPositions();
    for (auto _ : state)
    {
        state.PauseTiming();
        std::vector<GameObject*> made;
        GameObject* floor = CreateGameObject("Floor", {"Transform", "BoxCollider2D"});
        static_cast<Transform*>(floor->QueryTransform())->SetPosition(Vector3f(0, -0.5f, 0));
        static_cast<BoxCollider2D*>(floor->QueryComponentImplementation(kClassBoxCollider2D))->SetSize(Vector2f(100, 1));
        made.push_back(floor);
        // Placed first, as a loaded scene is: the bodies start where they belong.
        for (const b2Vec2& p : positions)
        {
            GameObject* box = CreateGameObject("Box", {"Transform"});
            static_cast<Transform*>(box->QueryTransform())->SetPosition(Vector3f(p.x, p.y, 0));
            AddComponentsByNames(*box, {"Rigidbody2D", "BoxCollider2D"});
            made.push_back(box);
        }
        Physics2DManager& manager = *GetPhysics2DManager();
        state.ResumeTiming();

        for (int step = 0; step < kSteps; ++step)
            manager.FixedUpdate();

        state.PauseTiming();
        benchmark::DoNotOptimize(static_cast<Transform*>(made.back()->QueryTransform())->GetPosition());
        for (GameObject* gameObject : made)
            DestroyObjectHighLevel(gameObject, true);
        manager.FixedUpdate();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

// The anchor: the same bodies, shapes, skins, masses and iterations in a Box2D
// world that, like the engine's, lives on while scenes come and go in it.
void BM_RawBox2DPyramid(benchmark::State& state)
{
    const std::vector<b2Vec2> positions = PyramidPositions();
    static b2World world(b2Vec2(0.0f, -9.81f));
    static b2Body* ground = [] {
        b2BodyDef def;
        return world.CreateBody(&def);
    }();
    for (auto _ : state)
    {
        state.PauseTiming();
        b2PolygonShape floor;
        floor.SetAsBox(50.0f, 0.5f, b2Vec2(0.0f, -0.5f), 0.0f);
        floor.m_radius = 0.01f;
        b2FixtureDef fixture;
        fixture.shape = &floor;
        fixture.friction = 0.4f;
        b2Fixture* floorFixture = ground->CreateFixture(&fixture);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        box.m_radius = 0.01f;
        fixture.shape = &box;
        fixture.density = 1.0f;
        std::vector<b2Body*> bodies;
        for (const b2Vec2& p : positions)
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = p;
            def.angularDamping = 0.05f;
            bodies.push_back(world.CreateBody(&def));
            bodies.back()->CreateFixture(&fixture);
        }
        state.ResumeTiming();

        for (int step = 0; step < kSteps; ++step)
            world.Step(kStep, 8, 3);

        state.PauseTiming();
        benchmark::DoNotOptimize(bodies.back()->GetPosition());
        ground->DestroyFixture(floorFixture);
        for (b2Body* body : bodies)
            world.DestroyBody(body);
        world.Step(kStep, 8, 3);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

BENCHMARK(BM_EnginePyramid)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawBox2DPyramid)->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK_MAIN();
