/*
 * Gives each physics test its own SDK and scene, steps the simulation and makes the actors in it.
 * SetUp has to run first, because the helpers use the scene without checking it. TearDown releases
 * only the SDK, and only if SetUp got one. Run is a loop over Step, so both advance the scene in
 * the same way.
 */
#include "tests/Platform/PhysicsKit/KitTestScene.h"

void KitScene::SetUp()
{
    sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &output);
    ASSERT_NE(sdk, nullptr);
    NxSceneDesc desc;
    desc.gravity = Vector3f(0.0f, -9.81f, 0.0f);
    scene = sdk->createScene(desc);
    ASSERT_NE(scene, nullptr);
    scene->setTiming(1.0f, 8, NX_TIMESTEP_VARIABLE);
}

void KitScene::TearDown()
{
    if (sdk != nullptr)
        sdk->release();
}

void KitScene::Step(float dt)
{
    scene->simulate(dt);
    scene->flushStream();
    scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
}

void KitScene::Run(float seconds, float dt)
{
    // Adding 0.5 before the cast rounds to the nearest step instead of down: 1 second at 0.02
    // gives 50 steps even if the division lands just under 50.
    const int steps = int(seconds / dt + 0.5f);
    for (int i = 0; i < steps; ++i)
        Step(dt);
}

NxActor* KitScene::MakeStaticBox(const Vector3f& position, const Vector3f& halfExtents)
{
    NxBoxShapeDesc box;
    box.dimensions = halfExtents;
    NxActorDesc actor;
    actor.shapes.push_back(&box);
    actor.globalPose.t = position;
    return scene->createActor(actor);
}

NxActor* KitScene::MakeBox(const Vector3f& position, const Vector3f& halfExtents, float mass)
{
    NxBoxShapeDesc box;
    box.dimensions = halfExtents;
    NxBodyDesc body;
    NxActorDesc actor;
    actor.body = &body;
    actor.shapes.push_back(&box);
    actor.globalPose.t = position;
    actor.density = 1.0f;
    NxActor* result = scene->createActor(actor);
    if (result != nullptr)
        result->updateMassFromShapes(0.0f, mass);
    return result;
}

NxActor* KitScene::MakeSphere(const Vector3f& position, float radius, float mass)
{
    NxSphereShapeDesc sphere;
    sphere.radius = radius;
    NxBodyDesc body;
    NxActorDesc actor;
    actor.body = &body;
    actor.shapes.push_back(&sphere);
    actor.globalPose.t = position;
    actor.density = 1.0f;
    NxActor* result = scene->createActor(actor);
    if (result != nullptr)
        result->updateMassFromShapes(0.0f, mass);
    return result;
}
