// The physics manager's stepping: the fixed step with the pose write-back,
// the zero-length step, the interpolation of drawn poses between steps, and
// the cloth scenes stepped as jobs once per frame.
#include "Runtime/Physics/PhysicsManager.h"

#include <algorithm>
#include <cmath>
#include "Platform/PhysicsKit/NxActor.h"
#include "Platform/PhysicsKit/NxPhysicsSDK.h"
#include "Platform/PhysicsKit/NxScene.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/PhysicsInterfaces.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Scene/Transform.h"

namespace
{
// Advances the rigid bodies by fixed steps, places them for drawing between steps, and steps the
// cloth scenes as jobs. FixedUpdate saves the pose each interpolated body has before the step,
// simulates, and copies the awake bodies' new poses to their transforms. InterpolateBodies later
// blends from the saved pose to the actor's current one, and ResetInterpolatedPoses puts the
// simulated pose back. The interpolation records, linked in by Rigidbody, are what these methods
// share. The dynamics scene is simulated under its mutex, which is released before the reports are
// processed.
Transform& TransformOf(Rigidbody& body) { return *static_cast<Transform*>(body.GetGameObject().QueryTransform()); }

// simulate, flushStream, fetchResults: every result is in place afterwards.
void StepScene(NxScene& scene, float elapsed)
{
    // The last argument of fetchResults makes it wait for the step to finish, so a caller may read
    // poses or drop its lock right after.
    scene.simulate(elapsed);
    scene.flushStream();
    scene.fetchResults(NX_RIGID_BODY_FINISHED, true);
}

// Turns by the angular velocity over the time, applied before the rotation.
Quaternionf ExtrapolateRotation(const Quaternionf& rotation, const Vector3f& angularVelocity, float elapsed)
{
    const float speed = Magnitude(angularVelocity);
    // A speed near zero gives no axis to divide out.
    if (speed <= 1e-5f)
        return rotation;
    // A quaternion holds half its angle: 2 rad/s over 0.02 s turns by 0.04 rad, so sine and cosine
    // take 0.02.
    const float half = elapsed * speed * 0.5f;
    const Vector3f axis = angularVelocity / speed * std::sin(half);
    Quaternionf delta(axis.x, axis.y, axis.z, std::cos(half));
    const float length = Magnitude(delta);
    if (length < 1e-5f)
        return rotation;
    delta = delta / length;
    return delta * rotation;
}
}

void PhysicsManager::FixedUpdate(float fixedDeltaTime)
{
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;

    // A body moved through its transform was suspended, as its saved pose no longer led to its
    // current one. The pose saved here makes blending valid again.
    m_InterpolationRecords.ForEach([](RigidbodyInterpolationRecord& record) {
        record.suspended = false;
        NxActor* actor = record.body->GetActor();
        if (actor != nullptr && record.body->GetInterpolation() == kRigidbodyInterpolate)
        {
            // Read before the simulation, this is the pose drawn at t = 0; the pose after the step
            // is the one at t = 1.
            record.previousPosition = actor->getGlobalPosition();
            record.previousRotation = actor->getGlobalOrientationQuat();
        }
    });

    {
        // Other threads' queries wait for the step.
        std::lock_guard<std::mutex> lock(GetDynamicsSceneMutex());
        if (NxScene* holding = GetHoldingScene())
            holding->flushCaches();
        StepScene(*scene, fixedDeltaTime);
    }

    // Colliders need not rebuild their shapes for poses the simulation made.
    SetColliderTransformMessages(false);
    // The lists are filled by transform depth, so a parent body is placed before the bodies
    // beneath it. Placed later, it would carry them off their own poses.
    for (PhysicsList<Rigidbody>& bodies : m_BodiesByDepth)
    {
        bodies.ForEach([](Rigidbody& body) {
            NxActor* actor = body.GetActor();
            // A sleeping body has not moved, and a kinematic one led by its transform must not be
            // written back over it.
            if (actor == nullptr || actor->isSleeping() || body.GetKinematicPoseFromTransform())
                return;
            // While collider messages are off, Rigidbody::TransformChanged returns early for an
            // awake dynamic body. Otherwise this write would go back into the actor and suspend
            // its interpolation.
            TransformOf(body).SetPositionAndRotation(actor->getGlobalPosition(), actor->getGlobalOrientationQuat());
            GameObject& gameObject = body.GetGameObject();
            if ((gameObject.GetSupportedMessages() & kWantsDidVelocityChange) != 0)
            {
                const Vector3f velocity = actor->getLinearVelocity();
                // The message points at this local, so a handler must copy the velocity to keep
                // it.
                MessageArgs args = MessageArgs::Pointer(kMessageParamVelocity, &velocity);
                gameObject.SendMessageAny(kOnDidVelocityChange, args);
            }
        });
    }
    SetColliderTransformMessages(true);
    ProcessPhysicsReports();
}

// Steps by zero seconds and processes the reports, but neither saves previous poses nor writes
// transforms.
void PhysicsManager::SimulateZeroTime()
{
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(GetDynamicsSceneMutex());
        scene->simulate(0.0f);
        scene->flushCaches();
        scene->flushStream();
        scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    }
    ProcessPhysicsReports();
}

// Replaces the poses InterpolateBodies wrote for drawing with the simulated ones, in whichever
// mode the body is.
void PhysicsManager::ResetInterpolatedPoses()
{
    if (GetDynamicsScene() == nullptr)
        return;
    m_InterpolationRecords.ForEach([](RigidbodyInterpolationRecord& record) {
        Rigidbody& body = *record.body;
        NxActor* actor = body.GetActor();
        if (actor == nullptr || actor->isSleeping())
            return;
        TransformOf(body).SetPositionAndRotationSilently(actor->getGlobalPosition(), actor->getGlobalOrientationQuat());
    });
}

void PhysicsManager::InterpolateBodies(float elapsedSinceFixedStep, float fixedDeltaTime)
{
    if (GetDynamicsScene() == nullptr)
        return;
    // Switched back at the end, so no return may come between; the scene check stands before it
    // for that reason.
    SetTransformMessages(false, true);
    const float elapsed = elapsedSinceFixedStep;
    // With a 0.02 s step, t is 0.25 after 0.005 s, and a body that went from x = 1 to x = 2 is
    // drawn at 1.25. A step length of zero gives the current pose.
    const float t = fixedDeltaTime > 0.0f ? std::clamp(elapsed / fixedDeltaTime, 0.0f, 1.0f) : 1.0f;
    m_InterpolationRecords.ForEach([&](RigidbodyInterpolationRecord& record) {
        Rigidbody& body = *record.body;
        NxActor* actor = body.GetActor();
        // A suspended record holds no usable previous pose: a new one starts at the origin, and
        // blending from there would show the body sliding in.
        if (record.suspended || actor == nullptr || actor->isSleeping())
            return;
        const int mode = body.GetInterpolation();
        if (mode != kRigidbodyInterpolate && mode != kRigidbodyExtrapolate)
            return;
        // The kit works the pose out once per step for all of these.
        const Vector3f position = actor->getGlobalPosition();
        const Quaternionf rotation = actor->getGlobalOrientationQuat();
        if (mode == kRigidbodyInterpolate)
        {
            TransformOf(body).SetPositionAndRotation(t * position + (1.0f - t) * record.previousPosition,
                                                     Slerp(record.previousRotation, rotation, t));
        }
        else if (mode == kRigidbodyExtrapolate)
        {
            // The time is not clamped here: a velocity of 3 along X, 0.01 s after the step, draws
            // the body 0.03 ahead.
            TransformOf(body).SetPositionAndRotation(position + body.GetVelocity() * elapsed,
                                                     ExtrapolateRotation(rotation, body.GetAngularVelocity(), elapsed));
        }
    });
    SetTransformMessages(true, true);
}

// ---- Cloth scenes ----

namespace
{
// One cloth scene's step on a job worker.
struct ClothSceneJobData
{
    // Not owned; it must outlive the wait for the job group.
    NxScene* scene;
    Vector3f gravity;
    float frameTime;
    float fixedRatio; // fixed delta time over the smoothed frame time
};

int ClothSceneJob(void* userData)
{
    const ClothSceneJobData& job = *static_cast<const ClothSceneJobData*>(userData);
    NxScene& scene = *job.scene;
    // A fixed step of 0.02 and a smoothed frame of 0.01 give a ratio of 2, so gravity of -9.81
    // becomes -19.62 for this step.
    scene.setGravity(job.gravity * job.fixedRatio);
    NxCloth** cloths = scene.getCloths();
    const uint32_t count = scene.getNbCloths();
    for (uint32_t i = 0; i < count; ++i)
        cloths[i]->setExternalAcceleration(cloths[i]->getExternalAcceleration() * job.fixedRatio);
    StepScene(scene, job.frameTime);
    for (uint32_t i = 0; i < count; ++i)
        if (Cloth* owner = static_cast<Cloth*>(cloths[i]->userData))
            owner->AfterSimulation();
    return 0;
}
}

// Chooses a scene by walking the table: the first free slot gets a new scene, a scene without
// cloths is taken at once, and otherwise the one with the fewest particles wins. With 400, 250 and
// 250 particles the second is chosen, as a tie keeps the earlier. The result is null without an
// SDK or when creation fails.
NxScene* PhysicsManager::GetClothScene()
{
    if (GetDynamicsSDK() == nullptr)
        return nullptr;
    NxScene* best = nullptr;
    uint32_t bestParticles = 0;
    for (NxScene*& slot : GetClothScenes())
    {
        if (slot == nullptr)
        {
            slot = CreateWorldScene();
            if (slot != nullptr)
            {
                // Holds only until the first step, since ClothSceneJob sets the gravity anew.
                slot->setGravity(Vector3f(0.0f, -9.81f, 0.0f));
                slot->setTiming(1.0f, 8, NX_TIMESTEP_VARIABLE);
            }
            return slot;
        }
        const uint32_t count = slot->getNbCloths();
        if (count == 0)
            return slot;
        uint32_t particles = 0;
        for (uint32_t i = 0; i < count; ++i)
            particles += slot->getCloths()[i]->getNumberOfParticles();
        if (best == nullptr || particles < bestParticles)
        {
            best = slot;
            bestParticles = particles;
        }
    }
    return best;
}

void PhysicsManager::UpdateClothScenes(float deltaTime, float fixedDeltaTime)
{
    if (GetDynamicsSDK() == nullptr)
        return;
    // Zero means no frame has been counted yet. After that one long frame barely shows: 0.12 s
    // against a smoothed 0.02 s gives 0.021 s.
    m_SmoothedFrameTime = m_SmoothedFrameTime == 0.0f ? deltaTime : 0.01f * deltaTime + 0.99f * m_SmoothedFrameTime;
    m_SkinnedForCloth.clear();
    SkinnedMeshRenderer::SkinRenderersForCloth(m_SkinnedForCloth);

    std::vector<NxScene*>& table = GetClothScenes();
    std::vector<ClothSceneJobData> jobs;
    jobs.reserve(table.size());
    for (NxScene*& slot : table)
    {
        if (slot == nullptr)
            continue;
        if (slot->getNbCloths() == 0)
        {
            GetDynamicsSDK()->releaseScene(*slot);
            // The slot is a reference into the table, so clearing it lets GetClothScene fill it
            // again.
            slot = nullptr;
            continue;
        }
        // No time has passed yet: nothing to step by.
        if (!(m_SmoothedFrameTime > 0.0f))
            continue;
        jobs.push_back({slot, m_Gravity, m_SmoothedFrameTime, fixedDeltaTime / m_SmoothedFrameTime});
    }
    JobScheduler* scheduler = GetJobScheduler();
    m_ClothJobGroup = scheduler != nullptr && !jobs.empty() ? scheduler->BeginGroup(int(jobs.size())) : -1;
    // Workers get pointers into the vector, so it must not change before the wait below. A job
    // runs on this thread when there is no group or the scheduler refuses it.
    for (ClothSceneJobData& job : jobs)
        if (m_ClothJobGroup < 0 || !scheduler->SubmitJob(m_ClothJobGroup, &ClothSceneJob, &job, nullptr))
            ClothSceneJob(&job);
    if (m_ClothJobGroup >= 0)
        scheduler->WaitForGroup(m_ClothJobGroup);
    m_ClothJobGroup = -1;
    SkinnedMeshRenderer::FinishSkinningForCloth(m_SkinnedForCloth);
    m_SkinnedForCloth.clear();
}
