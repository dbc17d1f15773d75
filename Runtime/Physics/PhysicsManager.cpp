// PhysicsManager: settings, the layer matrix, the default material, the body
// lists; and the world: the kit SDK with its allocator and error sink, the
// scenes and the controller manager.
#include "Runtime/Physics/PhysicsManager.h"

#include <algorithm>
#include <cmath>
#include "Platform/PhysicsKit/NxController.h"
#include "Platform/PhysicsKit/NxPhysicsSDK.h"
#include "Platform/PhysicsKit/NxScene.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Serialization/FieldNameConversion.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Builds and tears down the one process-wide kit world and keeps the manager's settings in step
// with it. InitializePhysicsWorld makes the SDK first, then the scenes, then the controller
// manager, and CleanupPhysicsWorld undoes this in an order that keeps the allocator and error sink
// alive until the SDK is gone. Settings live in two places: gravity, layers and the default
// material are manager fields copied into the main scene by AwakeFromLoad or their setters, while
// thresholds and sleep limits are stored by the kit and read back from it. RecreateScenesIfEmpty
// swaps the main scene between levels and then runs AwakeFromLoad again, because a fresh scene
// knows none of these settings.
const Vector3f kDefaultGravity(0.0f, -9.81f, 0.0f);

// All kit memory under the physics label, 16-byte aligned.
class NovodexAllocator : public NxUserAllocator
{
public:
    void* malloc(size_t size) override { return NORVA_MALLOC_ALIGNED(kMemPhysics, size, 16); }
    void free(void* memory) override { NORVA_FREE(kMemPhysics, memory); }
};

// Kit errors go to the log reporter; the kit's database warnings are dropped.
class ErrorStream : public NxUserOutputStream
{
public:
    void reportError(NxErrorCode code, const char* message, const char* file, int line) override
    {
        if (code == NXE_DB_WARNING)
            return;
        // The one call with an error number: the kit's code is printed with the message.
        LogString(message, int(code), file, line, LogMode::Error, 0, 0);
    }
    bool reportAssertViolation(const char* message, const char* file, int line) override
    {
        LogReport(LogMode::Assert, message, {.file = file, .line = line});
        return true;
    }
    void print(const char* message) override { LogInfoString(message); }
};

// Plain pointers without a destructor: lifetime is handled by InitializePhysicsWorld and
// CleanupPhysicsWorld alone. A null sdk or mainScene is the sign for "no physics" that the rest of
// the code tests.
struct PhysicsWorld
{
    NovodexAllocator* allocator = nullptr;
    ErrorStream* errors = nullptr;
    NxPhysicsSDK* sdk = nullptr;
    NxScene* mainScene = nullptr;
    NxScene* holdingScene = nullptr;
    NxControllerManager* controllers = nullptr;
    std::vector<NxScene*> clothScenes;
};
PhysicsWorld s_World;

// Shared by the main, holding and cloth scenes, so a change here reaches all of them.
NxSceneDesc WorldSceneDesc()
{
    NxSceneDesc desc;
    desc.maxTimestep = 1.0f / 60.0f;
    desc.maxIter = 8;
    // With the kit's own scene lock off, threads have to exclude each other themselves, for the
    // main scene through GetDynamicsSceneMutex().
    desc.flags = NX_SF_DISABLE_SCENE_MUTEX;
    desc.subdivisionLevel = 5;
    desc.staticStructure = 4;
    desc.dynamicTreeRebuildRateHint = 100;
    return desc;
}

// Empties the slots but keeps their number, so the vector can still be indexed afterwards. The
// loop variable is a reference to the pointer; a copy would leave released scenes in the slots.
void ReleaseClothScenes()
{
    for (NxScene*& scene : s_World.clothScenes)
    {
        if (scene != nullptr && s_World.sdk != nullptr)
            s_World.sdk->releaseScene(*scene);
        scene = nullptr;
    }
}

// Needs a live SDK. The old main scene and the cloth scenes must be released beforehand, since
// their pointers are overwritten here.
void CreateScenes()
{
    const NxSceneDesc desc = WorldSceneDesc();
    // Made once only: when the main scene is remade, the holding scene stays along with the bodies
    // waiting in it.
    if (s_World.holdingScene == nullptr)
        s_World.holdingScene = s_World.sdk->createScene(desc);
    s_World.mainScene = s_World.sdk->createScene(desc);
    const int processors = GetProcessorCount();
    // One processor gives 1 slot, 4 give 16, and 8 or more give 32. The slots start null and are
    // filled on demand.
    s_World.clothScenes.assign(processors <= 1 ? 1 : size_t(std::min(4 * processors, 32)), nullptr);
    NxScene& scene = *s_World.mainScene;
    scene.setGravity(kDefaultGravity);
    // Overrides the descriptor's timing for the main scene only; the other scenes keep the 1/60
    // limit and 8 iterations.
    scene.setTiming(1.0f, 8, NX_TIMESTEP_VARIABLE);
    // Actor group 0 reports nothing, 1 the start and end of touch, 2 also persisting touch.
    const uint32_t reports[3] = {0, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH,
                                 NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH | NX_NOTIFY_ON_TOUCH};
    // A pair reports whatever either side asks for: groups 0 and 2 together get the flags of 2,
    // groups 0 and 0 get none.
    for (uint16_t i = 0; i < 3; ++i)
        for (uint16_t j = 0; j < 3; ++j)
            scene.setActorGroupPairFlags(i, j, reports[i] | reports[j]);
    // Holds until a manager applies its layer matrix, which writes every pair, this one included.
    scene.setGroupCollisionFlag(3, 3, false);
    // The order of creation fixes the indices: material 0 exists already, this one becomes 1 and
    // the next becomes 2, which must match kFrictionlessMaterialIndex.
    NxMaterialDesc defaults;
    scene.createMaterial(defaults);
    NxMaterialDesc frictionless;
    frictionless.flags = NX_MF_DISABLE_FRICTION;
    scene.createMaterial(frictionless);
    AttachPhysicsReports(scene);
}
}

// ---- World ----

NxPhysicsSDK* GetDynamicsSDK() { return s_World.sdk; }

// RecreateScenesIfEmpty can replace this scene, so fetch the pointer again after a level unload
// instead of keeping it.
NxScene* GetDynamicsScene() { return s_World.mainScene; }

NxScene* GetHoldingScene() { return s_World.holdingScene; }

NxControllerManager* GetControllerManager() { return s_World.controllers; }

std::vector<NxScene*>& GetClothScenes() { return s_World.clothScenes; }

// Nothing here records the new scene. The caller has to store it, for a cloth scene in a slot of
// GetClothScenes(), where ReleaseClothScenes finds it.
NxScene* CreateWorldScene() { return s_World.sdk != nullptr ? s_World.sdk->createScene(WorldSceneDesc()) : nullptr; }

// Checks everything first and changes nothing until all checks pass. After that the order matters:
// materials are saved, the old scenes released, new ones made, then the materials and the
// manager's settings put back.
void RecreateScenesIfEmpty()
{
    NxScene* scene = s_World.mainScene;
    if (s_World.sdk == nullptr || scene == nullptr)
        return;
    if (scene->getNbActors() != 0 || scene->getNbStaticShapes() != 0 || scene->getNbJoints() != 0)
        return;
    // Cloths that outlived the level hold on to their scenes.
    if (scene->getNbCloths() != 0)
        return;
    for (NxScene* cloths : s_World.clothScenes)
        if (cloths != nullptr && cloths->getNbCloths() != 0)
            return;
    // Kit materials belong to the scene and would vanish with it, so each one's description is
    // saved while the scene still exists.
    std::vector<Object*> objects;
    FindAllDerivedObjects(kClassPhysicMaterial, &objects, false);
    std::vector<std::pair<PhysicMaterial*, NxMaterialDesc>> saved;
    for (Object* object : objects)
    {
        PhysicMaterial* material = static_cast<PhysicMaterial*>(object);
        NxMaterialDesc desc;
        material->SaveAndReleaseKitMaterial(desc);
        saved.push_back(std::make_pair(material, desc));
    }
    DetachPhysicsReports(*scene);
    ReleaseClothScenes();
    s_World.sdk->releaseScene(*scene);
    s_World.mainScene = nullptr;
    CreateScenes();
    // Runs after CreateScenes, so that the built-in materials have already taken indices 1 and 2.
    for (const auto& [material, desc] : saved)
    {
        material->RecreateKitMaterial(desc);
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    // The new scene has the default gravity, layer flags and material 0; this brings back the
    // manager's own values.
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
}

// A second call while the SDK exists does nothing.
void InitializePhysicsWorld()
{
    if (s_World.sdk != nullptr)
        return;
    // Transfer names the field m_BounceThreshold; the conversion lets data with the other spelling
    // reach it.
    RegisterFieldNameConversion("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    s_World.allocator = new NovodexAllocator();
    s_World.errors = new ErrorStream();
    NxPhysicsSDKDesc desc;
    desc.hwPageSize = 65536;
    desc.hwPageMax = 256;
    desc.hwConvexMax = 2048;
    desc.cookerThreadMask = 0;
    desc.flags = 0x80000000;
    desc.gpuHeapSize = 128;
    desc.meshCacheSize = 0xFFFFFFFF;
    s_World.sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, s_World.allocator, s_World.errors, desc);
    // Without an SDK no scene or controller manager is made, and the accessors keep returning
    // null.
    if (s_World.sdk == nullptr)
    {
        LogFailedCheck("Couldn't load physics", __LINE__);
        return;
    }
    // Not fatal: the failure is reported and the scenes are still made.
    if (!NxInitCooking(nullptr, s_World.errors))
        LogFailedCheck("Couldn't load physics ", __LINE__);
    s_World.sdk->setParameter(NX_IMPROVED_SPRING_SOLVER, 0.0f);
    CreateScenes();
    s_World.controllers = NxCreateControllerManager(nullptr);
}

// Each part is tested before use, so this also works after a failed start. Controllers and cloth
// scenes go before the SDK they depend on.
void CleanupPhysicsWorld()
{
    if (s_World.controllers != nullptr)
        NxReleaseControllerManager(s_World.controllers);
    s_World.controllers = nullptr;
    if (s_World.mainScene != nullptr)
        DetachPhysicsReports(*s_World.mainScene);
    ReleaseClothScenes();
    s_World.clothScenes.clear();
    if (s_World.sdk != nullptr)
    {
        NxCloseCooking();
        // The main and holding scenes are not released one by one; they go with the SDK.
        s_World.sdk->release();
    }
    s_World.sdk = nullptr;
    s_World.mainScene = nullptr;
    s_World.holdingScene = nullptr;
    // Only now, as the SDK may still free memory and report errors while it is being released.
    delete s_World.errors;
    delete s_World.allocator;
    s_World.errors = nullptr;
    s_World.allocator = nullptr;
}

// ---- Manager ----

PhysicsManager::PhysicsManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_Gravity(kDefaultGravity)
    , m_LayerCollisionMatrix(kLayerCount, 0xFFFFFFFFu)
{
    // These parameters belong to the SDK and not to a scene, so they survive a remade main scene
    // and need not be set again by AwakeFromLoad.
    if (NxPhysicsSDK* sdk = GetDynamicsSDK())
    {
        sdk->setParameter(NX_SKIN_WIDTH, 0.01f);
        sdk->setParameter(NX_CONTINUOUS_CD, 1.0f);
        sdk->setParameter(NX_CCD_EPSILON, 0.01f);
    }
    // Collected once for SetTransformMessages, which switches messages class by class.
    FindAllDerivedClasses(kClassCollider, m_ColliderClassIDs, true);
}

PhysicsManager::~PhysicsManager()
{
    // The nodes belong to the bodies, which may outlive the manager, so they are unlinked before
    // the list heads are destroyed.
    for (PhysicsList<Rigidbody>& list : m_BodiesByDepth)
        list.Clear();
    m_InterpolationRecords.Clear();
}

// Gravity and the matrix change only in the fields; the scene gets them with the next
// AwakeFromLoad. The skin width goes to the kit at once.
void PhysicsManager::Reset()
{
    Super::Reset();
    if (GetDynamicsSDK() == nullptr)
        return;
    m_Gravity = kDefaultGravity;
    m_LayerCollisionMatrix.assign(kLayerCount, 0xFFFFFFFFu);
    m_SolverIterationCount = 6;
    GetDynamicsSDK()->setParameter(NX_SKIN_WIDTH, 0.01f);
}

// Sets gravity without waking anything, unlike SetGravity.
void PhysicsManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    scene->setGravity(m_Gravity);
    ApplyLayerMatrix();
    // Material 0 is shared by the whole scene, so only the installed manager may write it.
    if (GetPhysicsManagerPtr() == this)
        ApplyDefaultMaterial();
}

// Clearing bit 5 of row 2 stops layers 2 and 5 from colliding, whereas bit 2 of row 5 has no
// effect here. That is why IgnoreLayerCollision keeps both rows equal.
void PhysicsManager::ApplyLayerMatrix()
{
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    // Rows missing from short data become zero, and surplus rows are cut, so the loops can index
    // all 32.
    m_LayerCollisionMatrix.resize(kLayerCount, 0u);
    // Only the upper triangle is read: row i, bits j >= i.
    for (int i = 0; i < kLayerCount; ++i)
        for (int j = i; j < kLayerCount; ++j)
            scene->setGroupCollisionFlag(uint16_t(i), uint16_t(j), ((m_LayerCollisionMatrix[i] >> j) & 1u) != 0);
}

namespace
{
bool CheckLayers(int layerA, int layerB)
{
    if (layerA >= 0 && layerA < PhysicsManager::kLayerCount && layerB >= 0 && layerB < PhysicsManager::kLayerCount)
        return true;
    ErrorString(FormatString("layer numbers must be between 0 and %d", PhysicsManager::kLayerCount - 1));
    return false;
}
}

// Updates the matrix and the one kit flag directly, which spares rewriting all 528 pairs through
// ApplyLayerMatrix.
void PhysicsManager::IgnoreLayerCollision(int layerA, int layerB, bool ignore)
{
    if (!CheckLayers(layerA, layerB))
        return;
    m_LayerCollisionMatrix.resize(kLayerCount, 0xFFFFFFFFu);
    if (ignore)
    {
        // Both rows change because GetLayerCollisionMask reads just one: ignoring 2 and 5 clears
        // 0x20 in row 2 and 0x04 in row 5.
        m_LayerCollisionMatrix[layerA] &= ~(1u << layerB);
        m_LayerCollisionMatrix[layerB] &= ~(1u << layerA);
    }
    else
    {
        m_LayerCollisionMatrix[layerA] |= 1u << layerB;
        m_LayerCollisionMatrix[layerB] |= 1u << layerA;
    }
    if (NxScene* scene = GetDynamicsScene())
        scene->setGroupCollisionFlag(uint16_t(layerA), uint16_t(layerB), !ignore);
}

// Answers from the scene and not from the matrix, so without a scene the result is false whatever
// the matrix says.
bool PhysicsManager::GetIgnoreLayerCollision(int layerA, int layerB) const
{
    if (!CheckLayers(layerA, layerB))
        return false;
    NxScene* scene = GetDynamicsScene();
    return scene != nullptr && !scene->getGroupCollisionFlag(uint16_t(layerA), uint16_t(layerB));
}

void PhysicsManager::IgnoreCollision(Collider& a, Collider& b, bool ignore)
{
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr || a.GetShape() == nullptr || b.GetShape() == nullptr)
    {
        ErrorString("Ignore collision failed. Both colliders need to be activated when calling this IgnoreCollision");
        return;
    }
    // Replaces the pair's whole flag word: passing false clears any other pair flag as well.
    scene->setShapePairFlags(*a.GetShape(), *b.GetShape(), ignore ? uint32_t(NX_IGNORE_PAIR) : 0u);
}

// An unknown layer, or a row not yet present, counts as colliding with everything.
uint32_t PhysicsManager::GetLayerCollisionMask(int layer) const
{
    if (layer < 0 || layer >= kLayerCount || size_t(layer) >= m_LayerCollisionMatrix.size())
        return 0xFFFFFFFFu;
    return m_LayerCollisionMatrix[layer];
}

// The value is kept even without a scene; AwakeFromLoad hands it over later.
void PhysicsManager::SetGravity(const Vector3f& gravity)
{
    if (gravity == m_Gravity)
        return;
    m_Gravity = gravity;
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    scene->setGravity(gravity);
    NxActor** actors = scene->getActors();
    // Sleeping bodies would otherwise hang where they are under the new gravity. Kinematic ones
    // are skipped, since gravity does not move them.
    for (uint32_t i = 0; i < scene->getNbActors(); ++i)
        if (actors[i]->isDynamic() && !actors[i]->readBodyFlag(NX_BF_KINEMATIC))
            actors[i]->wakeUp(0.4f);
}

// Ignored without an SDK; otherwise 0 becomes 1 and 250 becomes 100.
void PhysicsManager::SetSolverIterationCount(int count)
{
    if (GetDynamicsSDK() != nullptr)
        m_SolverIterationCount = std::clamp(count, 1, 100);
}

// The kit holds the threshold as a negative velocity: setting 2 stores -2, and reading negates it
// back to 2.
float PhysicsManager::GetBounceThreshold() const
{
    return GetDynamicsSDK() != nullptr ? -GetDynamicsSDK()->getParameter(NX_BOUNCE_THRESHOLD) : 2.0f;
}

void PhysicsManager::SetBounceThreshold(float threshold)
{
    if (NxPhysicsSDK* sdk = GetDynamicsSDK())
        sdk->setParameter(NX_BOUNCE_THRESHOLD, -threshold);
}

// The kit stores the square, so 0.15 is kept as 0.0225 and the root is taken on reading. The
// angular pair below works the same way.
float PhysicsManager::GetSleepVelocity() const
{
    return GetDynamicsSDK() != nullptr ? std::sqrt(GetDynamicsSDK()->getParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED)) : 0.15f;
}

void PhysicsManager::SetSleepVelocity(float velocity)
{
    if (NxPhysicsSDK* sdk = GetDynamicsSDK())
        sdk->setParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED, velocity * velocity);
}

float PhysicsManager::GetSleepAngularVelocity() const
{
    return GetDynamicsSDK() != nullptr ? std::sqrt(GetDynamicsSDK()->getParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED)) : 0.14f;
}

void PhysicsManager::SetSleepAngularVelocity(float velocity)
{
    if (NxPhysicsSDK* sdk = GetDynamicsSDK())
        sdk->setParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED, velocity * velocity);
}

float PhysicsManager::GetMaxAngularVelocity() const
{
    return GetDynamicsSDK() != nullptr ? GetDynamicsSDK()->getParameter(NX_MAX_ANGULAR_VELOCITY) : 7.0f;
}

void PhysicsManager::SetMaxAngularVelocity(float velocity)
{
    if (NxPhysicsSDK* sdk = GetDynamicsSDK())
        sdk->setParameter(NX_MAX_ANGULAR_VELOCITY, velocity);
}

float PhysicsManager::GetMinPenetrationForPenalty() const
{
    return GetDynamicsSDK() != nullptr ? GetDynamicsSDK()->getParameter(NX_SKIN_WIDTH) : 1.0f;
}

void PhysicsManager::SetMinPenetrationForPenalty(float penetration)
{
    if (NxPhysicsSDK* sdk = GetDynamicsSDK())
        sdk->setParameter(NX_SKIN_WIDTH, penetration);
}

void PhysicsManager::SetDefaultMaterial(PPtr<PhysicMaterial> material)
{
    m_DefaultMaterial = material;
    ApplyDefaultMaterial();
}

// Overwrites kit material 0 in place, so shapes that use index 0 pick up the new values without
// being touched.
void PhysicsManager::ApplyDefaultMaterial()
{
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    // The cache is refreshed on each application and is null when the reference resolves to
    // nothing, which leads to the 0.6 fallback.
    m_DefaultMaterialCache = m_DefaultMaterial.Resolve();
    NxMaterial* kitDefault = scene->getMaterialFromIndex(0);
    if (m_DefaultMaterialCache != nullptr)
    {
        m_DefaultMaterialCache->CopyIntoKitMaterial(*kitDefault);
        return;
    }
    NxMaterialDesc desc;
    desc.dynamicFriction = 0.6f;
    desc.staticFriction = 0.6f;
    kitDefault->loadFromDesc(desc);
}

// The cached pointer does not own the material, so it has to be dropped before the material dies.
// Any other material leaves it alone; kit material 0 keeps its values.
void PhysicsManager::ForgetDefaultMaterial(PhysicMaterial* material)
{
    if (m_DefaultMaterialCache == material)
        m_DefaultMaterialCache = nullptr;
}

// The flag is stored even if the message table is not built yet. Messages to bodies are left as
// they are.
void PhysicsManager::SetColliderTransformMessages(bool enabled)
{
    m_ColliderTransformMessages = enabled;
    SetTransformMessages(enabled, false);
}

void PhysicsManager::SetTransformMessages(bool enabled, bool bodiesToo)
{
    MessageDispatchTable* table = GetMessageHandler();
    if (table == nullptr || !table->IsBuilt())
        return;
    for (int classID : m_ColliderClassIDs)
        table->SetMessageEnabled(kOnTransformChanged.messageID, classID, enabled);
    if (bodiesToo)
        table->SetMessageEnabled(kOnTransformChanged.messageID, kClassRigidbody, enabled);
}

// Depth 62 still has its own list, 63 and beyond log and share list 63, and negative depths go to
// list 0. Without the limit a deep hierarchy would index past the array.
void PhysicsManager::AddBodyAtDepth(int depth, PhysicsListNode<Rigidbody>& node)
{
    if (depth > kBodyDepthLists - 2)
    {
        ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
        depth = kBodyDepthLists - 1;
    }
    m_BodiesByDepth[std::max(depth, 0)].PushBack(node);
}

template<class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity", 0x800);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", 0x800);
    // The kit keeps these; written from it and read into it.
    float bounceThreshold = GetBounceThreshold();
    // The locals start from the current values, so a field that a transfer leaves untouched is set
    // back to what it was.
    float sleepVelocity = GetSleepVelocity();
    float sleepAngularVelocity = GetSleepAngularVelocity();
    float maxAngularVelocity = GetMaxAngularVelocity();
    float minPenetration = GetMinPenetrationForPenalty();
    int solverIterations = m_SolverIterationCount;
    transfer.Transfer(bounceThreshold, "m_BounceThreshold");
    transfer.Transfer(sleepVelocity, "m_SleepVelocity");
    transfer.Transfer(sleepAngularVelocity, "m_SleepAngularVelocity");
    transfer.Transfer(maxAngularVelocity, "m_MaxAngularVelocity");
    transfer.Transfer(minPenetration, "m_MinPenetrationForPenalty");
    transfer.Transfer(solverIterations, "m_SolverIterationCount");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    // The bool can leave the stream unaligned, so padding comes before the matrix; moving this
    // call changes the stored layout.
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", 1);
    // Reading goes through the setters to reach the kit and to clamp the iteration count. Without
    // an SDK these setters do nothing.
    if constexpr (TransferFunction::IsReading())
    {
        SetBounceThreshold(bounceThreshold);
        SetSleepVelocity(sleepVelocity);
        SetSleepAngularVelocity(sleepAngularVelocity);
        SetMaxAngularVelocity(maxAngularVelocity);
        SetMinPenetrationForPenalty(minPenetration);
        SetSolverIterationCount(solverIterations);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)
IMPLEMENT_ENGINE_CLASS(PhysicsManager)

PhysicsManager* GetPhysicsManagerPtr() { return static_cast<PhysicsManager*>(GetManagerFromContext(kPhysicsManager)); }

// Creates the manager on first use if none is installed.
PhysicsManager& GetPhysicsManager()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr)
        return *manager;
    manager = static_cast<PhysicsManager*>(ProduceObject(kClassPhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
    // Must come before AwakeFromLoad, which applies the default material only for the manager
    // found in the context.
    SetManagerInContext(kPhysicsManager, manager);
    manager->Reset();
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *manager;
}
