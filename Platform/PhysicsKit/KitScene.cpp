// The kit's scenes: the Bullet world, collision filtering by shape groups and
// ignored pairs, material combination in Bullet's contact-added callback, the
// step with its sub-steps, and the trigger, contact and joint-break reports
// gathered over a step and delivered when its results are fetched.
#include <algorithm>
#include <cmath>
#include "Platform/PhysicsKit/internal/KitCloth.h"
#include "Platform/PhysicsKit/internal/KitObjects.h"
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

namespace kit
{
namespace
{
// Contact points closer than this count as touching for the reports.
constexpr float kTouchDistance = 0.01f;

// Collision objects carry an ObjectTag in their user pointer, whereas collision shapes carry a
// ShapeState there. The two must not be mixed up, as both are cast from void*.
const ObjectTag* TagOf(const btCollisionObject* object)
{
    return object != nullptr ? static_cast<const ObjectTag*>(object->getUserPointer()) : nullptr;
}

Scene* SceneOfShape(const btCollisionShape* shape)
{
    const ShapeState* state = shape != nullptr ? static_cast<const ShapeState*>(shape->getUserPointer()) : nullptr;
    return state != nullptr ? &state->actor->GetScene() : nullptr;
}

// Compound children meet only when their shapes may collide.
bool ChildPairCallback(const btCollisionShape* shape0, const btCollisionShape* shape1)
{
    // A child without a state isn't known to the filters and is let through. Otherwise the first
    // shape's scene decides, which presumes that both belong to the same scene.
    const ShapeState* a = shape0 != nullptr ? static_cast<const ShapeState*>(shape0->getUserPointer()) : nullptr;
    const ShapeState* b = shape1 != nullptr ? static_cast<const ShapeState*>(shape1->getUserPointer()) : nullptr;
    if (a == nullptr || b == nullptr)
        return true;
    return SceneOfShape(shape0)->ShapesCollide(*a, *b);
}

// For 0.2 and 0.6 the modes give 0.2 (min), 0.12 (multiply), 0.6 (max) and 0.4 (average). An
// unknown mode falls back to the average.
float Combine(NxCombineMode mode, float a, float b)
{
    switch (mode)
    {
    case NX_CM_MIN:
        return std::min(a, b);
    case NX_CM_MULTIPLY:
        return a * b;
    case NX_CM_MAX:
        return std::max(a, b);
    case NX_CM_AVERAGE:
    default:
        return (a + b) * 0.5f;
    }
}

// Friction and bounce of a contact from the two shapes' materials: the higher
// combine mode of the two decides; a material without friction gives none.
bool ContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int part0, int index0,
                  const btCollisionObjectWrapper* wrapper1, int part1, int index1)
{
    // Bullet calls this for new contact points of objects flagged for custom material callbacks.
    // The callback is global to the process, so the scene is reached through the shape and not
    // through a parameter.
    const ShapeState* a = StateOfWrapper(wrapper0);
    const ShapeState* b = StateOfWrapper(wrapper1);
    if (a == nullptr || b == nullptr)
        return true;
    const Scene& scene = a->actor->GetScene();
    // The material is asked for by part and triangle index, so that one shape can have different
    // materials across its surface.
    const NxMaterialDesc& ma = scene.MaterialOf(a->ContactMaterial(wrapper0, part0, index0));
    const NxMaterialDesc& mb = scene.MaterialOf(b->ContactMaterial(wrapper1, part1, index1));
    // The modes are compared by their enum values, so the order of NxCombineMode decides which of
    // two materials wins. Friction and restitution are settled separately.
    const NxCombineMode frictionMode = std::max(ma.frictionCombineMode, mb.frictionCombineMode);
    const NxCombineMode bounceMode = std::max(ma.restitutionCombineMode, mb.restitutionCombineMode);
    if (((ma.flags | mb.flags) & NX_MF_DISABLE_FRICTION) != 0)
        point.m_combinedFriction = 0.0f;
    else
        point.m_combinedFriction = Combine(frictionMode, ma.dynamicFriction, mb.dynamicFriction);
    point.m_combinedRestitution = Combine(bounceMode, ma.restitution, mb.restitution);
    return true;
}

// Pairs are filtered again on every dispatch, so that group, pair and flag
// changes take effect at once; a pair filtered out loses its contacts.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    const btCollisionObject* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const btCollisionObject* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // Pairs Bullet would pass over anyway (both asleep) skip the filters.
    if (!dispatcher.needsCollision(a, b))
        return;
    // Cloths are handled ahead of the tags, as their soft body leads to its Cloth through m_tag. A
    // pair turned down here gets no narrow phase in this pass.
    const btSoftBody* softA = btSoftBody::upcast(a);
    const btSoftBody* softB = btSoftBody::upcast(b);
    if (softA != nullptr || softB != nullptr)
    {
        const btSoftBody& soft = softA != nullptr ? *softA : *softB;
        const Cloth* cloth = static_cast<const Cloth*>(soft.m_tag);
        if (cloth == nullptr || !static_cast<Scene&>(cloth->getScene()).ClothMayMeet(soft, softA != nullptr ? *b : *a))
            return;
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        return;
    }
    const ObjectTag* tag = TagOf(a);
    if (tag != nullptr && TagOf(b) != nullptr && !tag->actor->GetScene().ObjectsMayMeet(*a, *b))
    {
        // The algorithm and its manifolds outlive a dispatch. Merely returning would leave the old
        // contact points in place, and the solver and GatherContacts would go on using them.
        if (pair.m_algorithm != nullptr)
        {
            btManifoldArray manifolds;
            pair.m_algorithm->getAllContactManifolds(manifolds);
            for (int i = 0; i < manifolds.size(); ++i)
                manifolds[i]->clearManifold();
        }
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}
}

// Asked by the broadphase before it adds a pair to its cache. It uses the same ObjectsMayMeet test
// as NearCallback, which repeats it for pairs already in the cache.
struct Scene::OverlapFilter : public btOverlapFilterCallback
{
    const Scene* scene = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        const btCollisionObject* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
        const btCollisionObject* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
        // For cloths the looser ClothMayPair is used, which leaves out flags and groups. The pair
        // must exist for ClothMayMeet to judge it on each dispatch and to wake a sleeping cloth.
        if (const btSoftBody* soft = btSoftBody::upcast(a))
            return scene->ClothMayPair(*soft, *b);
        if (const btSoftBody* soft = btSoftBody::upcast(b))
            return scene->ClothMayPair(*soft, *a);
        // Objects without a tag are outside the kit's rules and may pair freely.
        if (TagOf(a) == nullptr || TagOf(b) == nullptr)
            return true;
        return scene->ObjectsMayMeet(*a, *b);
    }
};

Scene::Scene(SDK& sdk, const NxSceneDesc& desc)
    : m_SDK(sdk)
    , m_Placeholder(0.001f)
    , m_Gravity(ToBt(desc.gravity))
    , m_MaxTimestep(desc.maxTimestep)
    , m_MaxIter(desc.maxIter)
    , m_TimeStepMethod(desc.timeStepMethod)
{
    userData = desc.userData;
    // Built from the inside out: the dispatcher keeps a pointer to the configuration, and the
    // world keeps pointers to all four parts, so they have to outlive it.
    m_Configuration = std::make_unique<btSoftBodyRigidBodyCollisionConfiguration>();
    m_Dispatcher = std::make_unique<btCollisionDispatcher>(m_Configuration.get());
    m_Dispatcher->setNearCallback(&NearCallback);
    m_Broadphase = std::make_unique<btDbvtBroadphase>();
    m_Solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    auto world =
        std::make_unique<btSoftRigidDynamicsWorld>(m_Dispatcher.get(), m_Broadphase.get(), m_Solver.get(), m_Configuration.get());
    // The soft-body view is taken before the pointer moves into m_World, which holds the same
    // object by its base type. m_World owns it; m_SoftWorld is just a second pointer.
    m_SoftWorld = world.get();
    m_World = std::move(world);
    // Cloths take gravity by their own flag.
    m_SoftWorld->getWorldInfo().m_gravity.setZero();
    // Gravity is the kit's own (half kicks around the step).
    m_World->setGravity(btVector3(0, 0, 0));
    m_Filter = std::make_unique<OverlapFilter>();
    m_Filter->scene = this;
    m_World->getPairCache()->setOverlapFilterCallback(m_Filter.get());
    // A body of mass 0 that nothing can move, without a motion state or a shape.
    m_WorldBody = std::make_unique<btRigidBody>(0.0f, nullptr, nullptr);
    m_WorldBody->setMassProps(0.0f, btVector3(0, 0, 0));
    // These three hooks are Bullet globals shared by all scenes. Setting them again for each scene
    // does no harm, because they find their scene through the shapes.
    gContactAddedCallback = &ContactAdded;
    gCompoundChildShapePairCallback = &ChildPairCallback;
    gCompoundCompoundChildShapePairCallback = &ChildPairCallback;
    // One bit per partner group; with all bits set, all 32 groups collide with each other until a
    // flag is cleared.
    for (uint32_t& row : m_GroupCollision)
        row = 0xFFFFFFFFu;
    // Material 0 is the default. Lookups fall back to it and releaseMaterial refuses it, so
    // m_Materials[0] can be used without a check.
    m_Materials.push_back(std::make_unique<Material>(0, NxMaterialDesc()));
}

Scene::~Scene()
{
    // Joints and cloths refer to actors, so they are destroyed while the actors still exist.
    m_Cloths.clear();
    m_Joints.clear();
    m_Actors.clear();
}

NxPhysicsSDK& Scene::getPhysicsSDK() const { return m_SDK; }

void Scene::setTiming(float maxTimestep, uint32_t maxIter, NxTimeStepMethod method)
{
    // Written as a negation so that NaN is refused along with 0 and negative values. Both numbers
    // are divisors or limits in fetchResults, and a bad one leaves all three settings as they
    // were.
    if (!(maxTimestep > 0.0f) || maxIter == 0)
        return;
    m_MaxTimestep = maxTimestep;
    m_MaxIter = maxIter;
    m_TimeStepMethod = method;
}

float Scene::GetSkinWidth() const { return m_SDK.getParameter(NX_SKIN_WIDTH); }

// ---- Objects ----

NxActor* Scene::createActor(const NxActorDesc& desc)
{
    if (!desc.isValid())
    {
        KIT_ERROR(NXE_INVALID_PARAMETER, "NxScene::createActor: actor descriptor invalid");
        return nullptr;
    }
    // The slot is raw memory from the pool. If the constructor throws, no Actor exists to be
    // deleted, so the slot is handed back by hand before the exception goes on.
    void* slot = m_ActorPool.Take();
    Actor* made = nullptr;
    try
    {
        made = new (slot) Actor(*this, desc);
    }
    catch (...)
    {
        m_ActorPool.Give(slot);
        throw;
    }
    // From here on the deleter looks after both the destructor and the slot's return to the pool.
    // m_ActorList mirrors m_Actors with plain pointers and must be changed together with it.
    m_Actors.push_back(std::unique_ptr<Actor, PooledDelete<Actor>>(made, PooledDelete<Actor>{&m_ActorPool}));
    m_ActorList.push_back(m_Actors.back().get());
    return m_Actors.back().get();
}

// Clears each reference to the actor before destroying it: shapes first, then joints, pair records
// and lists. An actor that isn't in this scene is ignored.
void Scene::releaseActor(NxActor& nxActor)
{
    Actor* actor = ActorOf(&nxActor);
    auto it = std::find_if(m_Actors.begin(), m_Actors.end(), [&](const auto& a) { return a.get() == actor; });
    if (it == m_Actors.end())
        return;
    for (ShapeState* shape : actor->GetShapeStates())
        ForgetShape(shape);
    // Loops over a copy, since ForgetActor may change the actor's own joint list.
    for (Joint* joint : std::vector<Joint*>(actor->joints.begin(), actor->joints.end()))
        joint->ForgetActor(actor);
    // The queue must be cleaned before the records are erased: it finds its entries by their keys,
    // and ErasePairRecord resets those.
    m_Reported.erase(
        std::remove_if(m_Reported.begin(), m_Reported.end(),
                       [&](const PairRecord* record) { return record->key.first == actor || record->key.second == actor; }),
        m_Reported.end());
    for (PairRecord& record : m_PairSlots)
        if (record.key.first == actor || record.key.second == actor)
            ErasePairRecord(record);
    m_ActorList.erase(std::find(m_ActorList.begin(), m_ActorList.end(), &nxActor));
    m_Actors.erase(it);
    // Set here as well because an actor without shapes never reaches ForgetShape.
    m_DistanceFieldsStale = true;
}

// ---- Cloth ----

NxCloth* Scene::createCloth(const NxClothDesc& desc)
{
    if (!desc.isValid())
    {
        KIT_ERROR(NXE_INVALID_PARAMETER, "NxScene::createCloth: cloth descriptor invalid");
        return nullptr;
    }
    // Rebuilds waiting actors and joints first, so that the cloth is constructed against bodies in
    // their current form.
    Prepare();
    m_Cloths.push_back(std::make_unique<Cloth>(*this, *m_SoftWorld, desc));
    m_ClothList.push_back(m_Cloths.back().get());
    return m_Cloths.back().get();
}

void Scene::releaseCloth(NxCloth& cloth)
{
    auto it = std::find_if(m_Cloths.begin(), m_Cloths.end(), [&](const std::unique_ptr<Cloth>& c) { return c.get() == &cloth; });
    if (it == m_Cloths.end())
        return;
    // The plain pointer goes before the owner, as erasing from m_Cloths destroys the cloth.
    m_ClothList.erase(std::find(m_ClothList.begin(), m_ClothList.end(), &cloth));
    m_Cloths.erase(it);
}

// Covers just what the broadphase needs: no cloth against cloth, no triggers and no untagged
// objects. Flags and groups are left to ClothMayMeet.
bool Scene::ClothMayPair(const btSoftBody& soft, const btCollisionObject& other) const
{
    if (btSoftBody::upcast(&other) != nullptr)
        return false;
    const ObjectTag* tag = TagOf(&other);
    return tag != nullptr && tag->trigger == nullptr && soft.m_tag != nullptr;
}

bool Scene::ClothMayMeet(const btSoftBody& soft, const btCollisionObject& other) const
{
    // Relies on m_tag being set, which NearCallback checks before it calls.
    Cloth& cloth = *static_cast<Cloth*>(soft.m_tag);
    const ObjectTag* tag = TagOf(&other);
    if (tag == nullptr || tag->trigger != nullptr || (cloth.getFlags() & NX_CLF_DISABLE_COLLISION) != 0)
        return false;
    const Actor& actor = *tag->actor;
    if (actor.CollisionDisabled())
        return false;
    if (!cloth.CollidesWithScene())
    {
        // A moving body wakes a sleeping cloth it comes near, for the next step.
        if (cloth.isSleeping() && actor.IsSimulated() && other.isActive())
            cloth.RequestWake();
        return false;
    }
    auto allows = [&](const ShapeState& shape) {
        return (shape.flags & NX_SF_DISABLE_COLLISION) == 0 && shape.IsSolid() &&
               getGroupCollisionFlag(cloth.getGroup(), shape.group);
    };
    // An actor with a direct shape is judged by that one alone. For a compound, one allowed shape
    // is enough to let the pair through.
    if (const ShapeState* direct = actor.GetDirectShape())
        return allows(*direct);
    for (const ShapeState* shape : actor.GetShapeStates())
        if (allows(*shape))
            return true;
    return false;
}

// Runs through ClothTick at the end of Bullet's rigid step, before the soft bodies are solved. It
// makes bodies temporarily heavier towards the cloths, and RestoreClothResponses undoes that after
// the step.
void Scene::GatherClothResponses()
{
    for (const auto& cloth : m_Cloths)
        cloth->GatherResponse(m_ClothResponses);
    for (const ClothResponse& response : m_ClothResponses)
    {
        btRigidBody& body = *response.body;
        const btVector3& inertia = response.inverseInertia;
        // The share of its response to cloth that a body keeps. 1 leaves the body alone, and 0
        // makes it immovable for the cloth solve.
        const float keep = std::clamp(response.keep, 0.0f, 1.0f);
        if (keep >= 1.0f)
            continue;
        // Turns an inverse mass into a mass enlarged by 1 / keep. With an inverse of 0.5 (mass 2)
        // and keep 0.25, the result is 1 / 0.125 = 8, so cloth moves the body a quarter as much. 0
        // means infinite mass to Bullet, both for keep 0 and for an axis that was already locked.
        auto scaled = [&](float inverse) { return keep > 0.0f && inverse > 0.0f ? 1.0f / (inverse * keep) : 0.0f; };
        body.setMassProps(scaled(response.inverseMass), btVector3(scaled(inertia.x()), scaled(inertia.y()), scaled(inertia.z())));
        // setMassProps changes the local inverse inertia only; the world-space tensor the solver
        // reads has to be derived again.
        body.updateInertiaTensor();
        if (keep > 0.0f)
            body.activate();
    }
    // Comes after the mass changes, because the contacts were weighed with the bodies' old masses.
    for (const auto& cloth : m_Cloths)
        cloth->ReweighContacts(m_ClothResponses);
}

void Scene::RestoreClothResponses()
{
    for (const ClothResponse& response : m_ClothResponses)
    {
        // Same condition as in GatherClothResponses, so exactly the bodies changed there are put
        // back.
        if (response.keep >= 1.0f)
            continue;
        btRigidBody& body = *response.body;
        const btVector3& inertia = response.inverseInertia;
        auto own = [](float inverse) { return inverse > 0.0f ? 1.0f / inverse : 0.0f; };
        body.setMassProps(own(response.inverseMass), btVector3(own(inertia.x()), own(inertia.y()), own(inertia.z())));
        // Must follow setMassProps, which sets or clears the static flag depending on whether the
        // mass is 0. The saved flags then have the last word.
        body.setCollisionFlags(response.collisionFlags);
        body.updateInertiaTensor();
    }
    // The entries point at bodies, so they aren't kept beyond the step.
    m_ClothResponses.clear();
}

namespace
{
// The world's user info is the Scene that Substep passed along with the callback.
void ClothTick(btDynamicsWorld* world, btScalar) { static_cast<Scene*>(world->getWorldUserInfo())->GatherClothResponses(); }
}

// Removes a shape from everything that holds its address, and must run while the shape still
// exists. Overlaps are dropped silently, so a trigger sends no leave event for a shape that goes
// away.
void Scene::ForgetShape(ShapeState* shape)
{
    for (const auto& cloth : m_Cloths)
        cloth->ForgetShape(shape);
    m_DistanceFieldsStale = true;
    for (auto it = m_IgnoredPairs.begin(); it != m_IgnoredPairs.end();)
        it = (it->first == shape || it->second == shape) ? m_IgnoredPairs.erase(it) : std::next(it);
    // remove_if keeps the remaining entries in order, which matters because GatherContacts
    // searches this list with binary_search.
    m_TriggerOverlaps.erase(std::remove_if(m_TriggerOverlaps.begin(), m_TriggerOverlaps.end(),
                                           [&](const auto& o) { return o.first == shape || o.second == shape; }),
                            m_TriggerOverlaps.end());
    m_TriggerRecords.erase(std::remove_if(m_TriggerRecords.begin(), m_TriggerRecords.end(),
                                          [&](const TriggerRecord& r) { return r.trigger == shape || r.other == shape; }),
                           m_TriggerRecords.end());
    // Contact points stay in their records and just lose the shape, so a report may show a null
    // shape while its points and forces still belong together.
    for (PairRecord& record : m_PairSlots)
        for (NxContactPoint& point : record.points)
            for (NxShape*& s : point.shapes)
                if (s == shape->self)
                    s = nullptr;
}

uint32_t Scene::getNbStaticShapes() const
{
    uint32_t count = 0;
    for (const auto& actor : m_Actors)
        if (actor->IsStatic())
            count += actor->getNbShapes();
    return count;
}

uint32_t Scene::getNbDynamicShapes() const
{
    uint32_t count = 0;
    for (const auto& actor : m_Actors)
        if (!actor->IsStatic())
            count += actor->getNbShapes();
    return count;
}

void Scene::ForgetJoint(Joint* joint)
{
    // Takes back a break that was recorded but not delivered, so that DeliverReports doesn't touch
    // a joint that is gone.
    m_Broken.erase(std::remove_if(m_Broken.begin(), m_Broken.end(), [&](const auto& b) { return b.first == joint; }),
                   m_Broken.end());
}

NxMaterial* Scene::createMaterial(const NxMaterialDesc& desc)
{
    if (!desc.isValid())
    {
        KIT_ERROR(NXE_INVALID_PARAMETER, "NxScene::createMaterial: material descriptor invalid");
        return nullptr;
    }
    // Fills the first gap left by releaseMaterial and skips the default at 0. A shape that still
    // carries the index of a released material takes on the new one.
    for (size_t i = 1; i < m_Materials.size(); ++i)
    {
        if (m_Materials[i] == nullptr)
        {
            m_Materials[i] = std::make_unique<Material>(NxMaterialIndex(i), desc);
            return m_Materials[i].get();
        }
    }
    // Limits the table to 65535 entries, so the highest index is 65534. A full table returns null
    // without an error report.
    if (m_Materials.size() >= 0xFFFF)
        return nullptr;
    m_Materials.push_back(std::make_unique<Material>(NxMaterialIndex(m_Materials.size()), desc));
    return m_Materials.back().get();
}

void Scene::releaseMaterial(NxMaterial& material)
{
    const NxMaterialIndex index = material.getMaterialIndex();
    // The address is compared too, so a material of another scene with the same index can't empty
    // this slot.
    if (index == 0 || index >= m_Materials.size() || m_Materials[index].get() != &material)
        return;
    // The slot is emptied but not erased, since erasing would shift the indices of all later
    // materials.
    m_Materials[index].reset();
}

NxMaterial* Scene::getMaterialFromIndex(NxMaterialIndex index)
{
    if (index < m_Materials.size() && m_Materials[index] != nullptr)
        return m_Materials[index].get();
    // Unknown and released indices give the default material, so the result isn't null.
    return m_Materials[0].get();
}

uint32_t Scene::getNbMaterials() const
{
    uint32_t count = 0;
    for (const auto& material : m_Materials)
        count += material != nullptr ? 1 : 0;
    return count;
}

// The lookup ContactAdded uses for each contact. It has the same fallback to material 0 as
// getMaterialFromIndex.
const NxMaterialDesc& Scene::MaterialOf(NxMaterialIndex index) const
{
    if (index < m_Materials.size() && m_Materials[index] != nullptr)
        return static_cast<const Material&>(*m_Materials[index]).GetDesc();
    return static_cast<const Material&>(*m_Materials[0]).GetDesc();
}

// ---- Filtering ----

void Scene::setGroupCollisionFlag(uint16_t group1, uint16_t group2, bool enable)
{
    // Each row is a 32-bit mask, so groups from 32 up have no bit and the call is ignored.
    if (group1 >= 32 || group2 >= 32)
        return;
    if (enable)
    {
        // Both directions are written to keep the table symmetric: enabling 3 and 5 sets bit 5 of
        // row 3 and bit 3 of row 5. The getter can then read a single row.
        m_GroupCollision[group1] |= 1u << group2;
        m_GroupCollision[group2] |= 1u << group1;
    }
    else
    {
        m_GroupCollision[group1] &= ~(1u << group2);
        m_GroupCollision[group2] &= ~(1u << group1);
    }
}

bool Scene::getGroupCollisionFlag(uint16_t group1, uint16_t group2) const
{
    // A group of 32 or more collides with nothing, since ShapesCollide relies on this answer.
    if (group1 >= 32 || group2 >= 32)
        return false;
    return (m_GroupCollision[group1] >> group2) & 1u;
}

void Scene::setShapePairFlags(NxShape& shapeA, NxShape& shapeB, uint32_t flags)
{
    const ShapeState* a = StateOf(&shapeA);
    const ShapeState* b = StateOf(&shapeB);
    // The lower address goes first, so that (A, B) and (B, A) are the same entry. The getter and
    // ShapesCollide must order their keys in the same way.
    const auto key = a < b ? std::make_pair(a, b) : std::make_pair(b, a);
    // Only the ignore bit is looked at. Flags without it remove the entry, and removing one that
    // isn't there does nothing.
    if ((flags & NX_IGNORE_PAIR) != 0)
        m_IgnoredPairs.insert(key);
    else
        m_IgnoredPairs.erase(key);
}

uint32_t Scene::getShapePairFlags(NxShape& shapeA, NxShape& shapeB) const
{
    const ShapeState* a = StateOf(&shapeA);
    const ShapeState* b = StateOf(&shapeB);
    const auto key = a < b ? std::make_pair(a, b) : std::make_pair(b, a);
    return m_IgnoredPairs.count(key) != 0 ? uint32_t(NX_IGNORE_PAIR) : 0u;
}

void Scene::setActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags)
{
    // Pairs of groups below 32 sit in a table, written both ways round, because GatherContacts
    // asks for them on every manifold it reads. Others go into a map under (smaller, larger), so
    // 40 and 3 are stored as (3, 40).
    if (group1 < 32 && group2 < 32)
    {
        m_SmallGroupPairFlags[group1][group2] = flags;
        m_SmallGroupPairFlags[group2][group1] = flags;
        return;
    }
    m_ActorGroupPairFlags[std::make_pair(std::min(group1, group2), std::max(group1, group2))] = flags;
}

uint32_t Scene::getActorGroupPairFlags(uint16_t group1, uint16_t group2) const
{
    if (group1 < 32 && group2 < 32)
        return m_SmallGroupPairFlags[group1][group2];
    auto it = m_ActorGroupPairFlags.find(std::make_pair(std::min(group1, group2), std::max(group1, group2)));
    // Groups that were never set have no flags and therefore send no contact reports.
    return it != m_ActorGroupPairFlags.end() ? it->second : 0;
}

bool Scene::ShapesCollide(const ShapeState& a, const ShapeState& b) const
{
    if (((a.flags | b.flags) & NX_SF_DISABLE_COLLISION) != 0)
        return false;
    if (!getGroupCollisionFlag(a.group, b.group))
        return false;
    // The lookup runs for many pairs, so it is skipped as long as nothing is ignored.
    if (!m_IgnoredPairs.empty())
    {
        const auto key = &a < &b ? std::make_pair(&a, &b) : std::make_pair(&b, &a);
        if (m_IgnoredPairs.count(key) != 0)
            return false;
    }
    return true;
}

bool Scene::ObjectsMayMeet(const btCollisionObject& objectA, const btCollisionObject& objectB) const
{
    // Both tags are used without a check; the callers make sure that neither is null.
    const ObjectTag* ta = TagOf(&objectA);
    const ObjectTag* tb = TagOf(&objectB);
    const Actor& a = *ta->actor;
    const Actor& b = *tb->actor;
    if (&a == &b || a.CollisionDisabled() || b.CollisionDisabled())
        return false;
    if (ta->trigger != nullptr || tb->trigger != nullptr)
    {
        // Triggers see anything but other triggers and need one body among the two.
        if (ta->trigger != nullptr && tb->trigger != nullptr)
            return false;
        if (a.IsStatic() && b.IsStatic())
            return false;
    }
    else if (!a.IsSimulated() && !b.IsSimulated())
    {
        return false;
    }
    // A trigger object stands for its one shape, another object for its direct shape. Null means a
    // compound, whose children are sorted out later by ChildPairCallback.
    const ShapeState* sa = ta->trigger != nullptr ? ta->trigger : a.GetDirectShape();
    const ShapeState* sb = tb->trigger != nullptr ? tb->trigger : b.GetDirectShape();
    if (sa != nullptr && sb != nullptr)
        return ShapesCollide(*sa, *sb);
    // With a compound involved, all that can be asked here is whether it has anything solid at
    // all.
    if (ta->trigger == nullptr && !a.HasSolidShapes())
        return false;
    if (tb->trigger == nullptr && !b.HasSolidShapes())
        return false;
    return true;
}

// ---- Stepping ----

void Scene::Prepare() const
{
    if (!m_AnyDirty)
        return;
    // Cleared first: what a rebuild marks (an actor's joints) is found next time.
    m_AnyDirty = false;
    // Rebuilt actors may have new geometry: Bullet's distance fields of the old go.
    m_DistanceFieldsStale = true;
    // Rebuilding changes actors and joints but not what the scene means to its caller, so const
    // methods may call Prepare too.
    Scene& self = const_cast<Scene&>(*this);
    // Actors come before joints, because a joint is built upon the bodies of its actors.
    for (const auto& actor : self.m_Actors)
        if (actor->IsDirty())
            actor->Rebuild();
    for (const auto& joint : self.m_Joints)
        if (joint->IsDirty())
            joint->Rebuild();
}

void Scene::simulate(float elapsedTime)
{
    if (!std::isfinite(elapsedTime) || elapsedTime < 0.0f)
    {
        KIT_ERROR(NXE_INVALID_PARAMETER, "NxScene::simulate: elapsed time must be finite and not negative");
        return;
    }
    // Nothing moves yet: the time is only noted, and fetchResults does the work. A second call
    // before that replaces the first one's time rather than adding to it.
    m_PendingDt = elapsedTime;
    m_HasPendingStep = true;
}

// Runs the pending step right here on the calling thread, then delivers the reports. Both
// arguments are ignored, and without a pending step it returns false.
bool Scene::fetchResults(NxSimulationStatus, bool)
{
    if (!m_HasPendingStep)
        return false;
    m_HasPendingStep = false;
    const float elapsed = m_PendingDt;
    m_PendingDt = 0.0f;

    uint32_t steps = 0;
    float h = 0.0f;
    if (m_TimeStepMethod == NX_TIMESTEP_VARIABLE)
    {
        if (elapsed > 0.0f)
        {
            // Uses as few equal sub-steps as the maximum allows: 0.05 s with a maximum of 0.02
            // gives ceil(2.4999) = 3 steps of 0.0167. The 0.0001 keeps a ratio of 2.00001 from
            // costing a third step. When m_MaxIter caps the count, the steps get longer than the
            // maximum so that the whole time still passes.
            steps = std::min<uint32_t>(m_MaxIter, std::max<uint32_t>(1, uint32_t(std::ceil(elapsed / m_MaxTimestep - 1e-4f))));
            h = elapsed / float(steps);
        }
    }
    else
    {
        // Fixed steps with the remainder carried over: 0.05 s at 0.02 makes 2 steps and leaves
        // 0.01 for the next call.
        m_Accumulator += elapsed;
        steps = std::min<uint32_t>(m_MaxIter, uint32_t(m_Accumulator / m_MaxTimestep));
        m_Accumulator -= float(steps) * m_MaxTimestep;
        // At the limit the remainder is thrown away. Otherwise a slow frame would build up a
        // backlog that later calls could never work off.
        if (steps == m_MaxIter)
            m_Accumulator = 0.0f;
        h = m_MaxTimestep;
    }

    if (steps == 0)
    {
        // No time passes: contacts and triggers are found and reported, nothing moves.
        Prepare();
        m_StepDt = 0.0f;
        m_World->performDiscreteCollisionDetection();
        // A dt of 0 makes the reported forces 0, and passing false makes every pair be looked at,
        // as no resting state was worked out.
        GatherContacts(0.0f, false);
        // Nothing solves what the cloths found.
        for (const auto& cloth : m_Cloths)
            cloth->ClearContacts();
    }
    for (uint32_t i = 0; i < steps; ++i)
        Substep(h);
    // Once per fetch, after all sub-steps, so the reports sum up what happened over the whole
    // step.
    DeliverReports();
    return true;
}

// One step of the world: rebuild, prepare bodies, joints and cloths, let Bullet step, then finish
// bodies and cloths and gather events. The order matters, as each part reads what the one before
// it wrote.
void Scene::Substep(float dt)
{
    Prepare();
    m_StepDt = dt;

    // Bullet's sequential impulses need more passes than the bodies ask for to keep joints tight.
    uint32_t iterations = 10;
    for (const auto& actor : m_Actors)
    {
        if (actor->IsStatic())
            continue;
        // The most demanding simulated actor sets the pass count for the whole world, with 10 as
        // the floor.
        if (actor->IsSimulated())
            iterations = std::max(iterations, actor->getSolverIterationCount());
        actor->PreStep(dt, m_Gravity);
        actor->SimulateWheels(dt);
        actor->SyncTriggers();
    }
    btContactSolverInfo& solverInfo = m_World->getSolverInfo();
    solverInfo.m_numIterations = int(iterations);
    // The parameter is a negative speed: -2 gives a threshold of 2. A positive value would give a
    // negative one and is cut to 0.
    solverInfo.m_restitutionVelocityThreshold = std::max(0.0f, -m_SDK.getParameter(NX_BOUNCE_THRESHOLD));
    for (const auto& joint : m_Joints)
        joint->PreStep(dt);

    if (!m_Cloths.empty())
    {
        btSoftBodyWorldInfo& info = m_SoftWorld->getWorldInfo();
        // The cached distance fields belong to collision shapes that may have changed or gone
        // since, so they are dropped before a cloth can ask for them. The flag stays set while
        // there are no cloths.
        if (m_DistanceFieldsStale)
            info.m_sparsesdf.Reset();
        m_DistanceFieldsStale = false;
        info.m_gravity.setZero();
        for (const auto& cloth : m_Cloths)
            cloth->PreStep(dt);
        m_ClothResponses.clear();
        // Installed just for this step, and only when there are cloths; false asks for the call
        // after the rigid step rather than before it.
        m_World->setInternalTickCallback(&ClothTick, this, false);
    }
    // With 0 as the maximum of sub-steps Bullet takes exactly one step of dt and doesn't
    // interpolate. Splitting the time is already done in fetchResults.
    m_World->stepSimulation(dt, 0, dt);
    if (!m_Cloths.empty())
    {
        m_World->setInternalTickCallback(nullptr, nullptr, false);
        // The true masses must be back before anything else reads the bodies, PostStep of the
        // actors included.
        RestoreClothResponses();
        for (const auto& cloth : m_Cloths)
            cloth->PostStep(dt);
        m_SoftWorld->getWorldInfo().m_sparsesdf.GarbageCollect();
    }

    bool allResting = true;
    for (const auto& actor : m_Actors)
    {
        if (actor->IsStatic())
            continue;
        actor->PostStep(dt, m_Gravity);
        // A second time, because the bodies have moved since the sync ahead of the step.
        actor->SyncTriggers();
        // Static actors were skipped above, so a scene of nothing but static actors counts as
        // resting.
        allResting = allResting && actor->IsResting();
    }
    GatherContacts(dt, allResting);
    CheckJointBreaks(dt);
}

// Finds the pair's record or makes one, reusing a freed slot first. m_Pairs, m_Reported and
// m_ManifoldRecords hold addresses of slots, so m_PairSlots must not move its elements when it
// grows.
PairRecord& Scene::PairRecordOf(const ActorPair& key)
{
    const auto found = m_Pairs.find(key);
    if (found != m_Pairs.end())
        return *found->second;
    PairRecord* slot = nullptr;
    if (!m_FreePairSlots.empty())
        slot = m_FreePairSlots.back();
    else
        slot = &m_PairSlots.emplace_back();
    m_Pairs.emplace(key, slot);
    // Taken off the free list only after the map entry exists, so that a failed insertion leaves
    // the slot on the list.
    if (!m_FreePairSlots.empty() && m_FreePairSlots.back() == slot)
        m_FreePairSlots.pop_back();
    slot->key = key;
    return *slot;
}

void Scene::ErasePairRecord(PairRecord& record)
{
    // The map entry goes first, since resetting the record clears the key it is found by. A null
    // first actor then marks the slot as free for GatherContacts.
    m_Pairs.erase(record.key);
    record = PairRecord();
    m_FreePairSlots.push_back(&record);
    PairRecordsErased();
}

// Reads Bullet's manifolds after a sub-step and turns them into events by comparing with the
// sub-step before. Events pile up in the records until DeliverReports sends them.
void Scene::GatherContacts(float dt, bool allResting)
{
    const float inverseDt = dt > 0.0f ? 1.0f / dt : 0.0f;
    m_GatheredOverlaps.clear();
    // The stamp marks records seen in this sub-step without having to reset the others. When the
    // counter wraps it skips 0.
    if (++m_ContactStamp == 0)
        m_ContactStamp = 1;
    const uint32_t stamp = m_ContactStamp;

    int readPairs = 0;
    const int manifoldCount = m_Dispatcher->getNumManifolds();
    if (m_ManifoldRecords.size() < size_t(manifoldCount))
        m_ManifoldRecords.resize(size_t(manifoldCount));
    for (int m = 0; m < manifoldCount; ++m)
    {
        btPersistentManifold* manifold = m_Dispatcher->getManifoldByIndexInternal(m);
        // Bodies at rest keep their contacts as they were: the pair is read
        // again only when one of them moves (triggers are always read).
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        // At rest means that each of the two objects is static or asleep.
        const bool resting = (o0->isStaticObject() || !o0->isActive()) && (o1->isStaticObject() || !o1->isActive());
        // Trigger objects have no contact response: a resting pair of two
        // objects with it is no trigger pair, and its actors stay unread.
        if (resting && o0->hasContactResponse() && o1->hasContactResponse())
            continue;
        const ObjectTag* t0 = TagOf(o0);
        const ObjectTag* t1 = TagOf(o1);
        if (t0 == nullptr || t1 == nullptr || manifold->getNumContacts() == 0)
            continue;
        const bool trigger = t0->trigger != nullptr || t1->trigger != nullptr;
        if (resting && !trigger)
            continue;
        if (trigger)
        {
            bool overlapping = false;
            int otherIndex = 0;
            for (int p = 0; p < manifold->getNumContacts() && !overlapping; ++p)
            {
                const btManifoldPoint& point = manifold->getContactPoint(p);
                // A trigger needs real contact or penetration; the 0.01 margin of solid pairs
                // doesn't apply.
                if (point.getDistance() <= 0.0f)
                {
                    overlapping = true;
                    // The index belonging to the object that isn't the trigger. ShapeOfChild needs
                    // it to find out which shape of a compound was touched.
                    otherIndex = t0->trigger != nullptr ? point.m_index1 : point.m_index0;
                }
            }
            if (!overlapping)
                continue;
            ShapeState* trigger = t0->trigger != nullptr ? t0->trigger : t1->trigger;
            const ObjectTag* other = t0->trigger != nullptr ? t1 : t0;
            ShapeState* otherShape = other->trigger != nullptr ? other->trigger : other->actor->ShapeOfChild(otherIndex);
            if (otherShape != nullptr)
                m_GatheredOverlaps.push_back(std::make_pair(trigger, otherShape));
            continue;
        }

        // Counted before the flags are looked at, so pairs without reports also tell the loop
        // below that something was read.
        ++readPairs;
        Actor* a0 = t0->actor;
        Actor* a1 = t1->actor;
        const uint32_t flags = getActorGroupPairFlags(a0->getGroup(), a1->getGroup());
        if ((flags & (NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH | NX_NOTIFY_ON_TOUCH)) == 0)
            continue;
        // Actors are ordered by address, so a pair has one record whichever body Bullet puts
        // first. Shapes, normal and friction are turned round to match.
        const bool swapped = a1 < a0;
        const ActorPair key = swapped ? std::make_pair(a1, a0) : std::make_pair(a0, a1);
        PairRecord* record = nullptr;
        bool collect = false;
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            if (point.getDistance() > kTouchDistance)
                continue;
            if (record == nullptr)
            {
                // Remembers the record last used at this manifold position, which saves the map
                // lookup. Manifold and key must still match, and so must the generation, since an
                // erased record's slot can be given to another pair.
                ManifoldRecord& known = m_ManifoldRecords[size_t(m)];
                if (known.manifold == manifold && known.key == key && known.generation == m_PairGeneration)
                    record = known.record;
                else
                {
                    record = &PairRecordOf(key);
                    known = {manifold, key, record, m_PairGeneration};
                }
                // A pair's manifolds of one sub-step add up; an earlier sub-step's are replaced.
                if (record->seenStamp != stamp)
                {
                    record->points.clear();
                    record->normalForce.setZero();
                    record->frictionForce.setZero();
                }
                record->seenStamp = stamp;
                record->flags = flags;
                // Points and forces go only with a start or a touch; a pair that
                // just goes on touching without touch reports needs neither.
                collect = (flags & NX_NOTIFY_ON_TOUCH) != 0 || !record->wasTouching || record->events != 0;
                // The record is stamped as touching by now, which is all that such a pair needs.
                if (!collect)
                    break;
            }
            ShapeState* s0 = a0->ShapeOfChild(point.m_index0);
            ShapeState* s1 = a1->ShapeOfChild(point.m_index1);
            NxContactPoint contact;
            btVector3 normal = point.m_normalWorldOnB; // from body 1 towards body 0
            if (swapped)
            {
                std::swap(s0, s1);
                normal = -normal;
            }
            contact.shapes[0] = s0 != nullptr ? s0->self : nullptr;
            contact.shapes[1] = s1 != nullptr ? s1->self : nullptr;
            // Bullet gives one point on each body; the report gets the middle between them.
            contact.point = FromBt((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
            contact.normal = FromBt(normal);
            contact.separation = point.getDistance();
            record->points.push_back(contact);
            // The solver leaves an impulse, and dividing by dt makes it a force: 0.5 over a step
            // of 0.02 is 25. Without elapsed time inverseDt is 0 and so is the force.
            record->normalForce += normal * (point.m_appliedImpulse * inverseDt);
            btVector3 friction = point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                                 point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2;
            record->frictionForce += (swapped ? -friction : friction) * inverseDt;
        }
    }

    // Pair events of this sub-step: start, touch, end. A pair not read
    // touches as before when both its actors rest. With every actor at rest
    // and no pair read, only touching pairs with touch reports have news.
    const bool pairsChanged = !allResting || readPairs != 0 || m_TouchReportPairs != 0;
    if (pairsChanged)
        m_TouchReportPairs = 0;
    for (PairRecord& record : m_PairSlots)
    {
        if (!pairsChanged)
            break;
        // Free slots stay in the container and are passed over.
        if (record.key.first == nullptr)
            continue;
        const ActorPair& key = record.key;
        if (record.seenStamp == stamp)
            record.touchingNow = true;
        else if (!(key.first->IsResting() && key.second->IsResting()))
            record.touchingNow = false;
        const uint32_t flags = record.flags;
        // Touching on without touch reports, or apart: nothing to report.
        if (record.touchingNow == record.wasTouching && (!record.touchingNow || (flags & NX_NOTIFY_ON_TOUCH) == 0))
            continue;
        if (record.touchingNow)
        {
            // A first touch can set both the start and the touch event. Events are or-ed together,
            // so a start and an end within one fetch both reach the report.
            if (!record.wasTouching)
                record.events |= flags & NX_NOTIFY_ON_START_TOUCH;
            record.events |= flags & NX_NOTIFY_ON_TOUCH;
        }
        else
        {
            record.events |= flags & NX_NOTIFY_ON_END_TOUCH;
        }
        record.wasTouching = record.touchingNow;
        // Counted anew in each full pass. It keeps touch reports coming while everything is at
        // rest and no manifold is read.
        if (record.touchingNow && (flags & NX_NOTIFY_ON_TOUCH) != 0)
            ++m_TouchReportPairs;
        // Reported at the delivery, or forgotten there when apart.
        if (!record.queued)
        {
            record.queued = true;
            m_Reported.push_back(&record);
        }
    }

    // Trigger events of this sub-step.
    std::sort(m_GatheredOverlaps.begin(), m_GatheredOverlaps.end());
    // One pair can show up through several manifolds. Duplicates would send the same event more
    // than once, and unique finds them only because the list is sorted.
    m_GatheredOverlaps.erase(std::unique(m_GatheredOverlaps.begin(), m_GatheredOverlaps.end()), m_GatheredOverlaps.end());
    // In this sub-step's list but not in the last one's means entered; the loop after it finds the
    // opposite, left. Both lists must be sorted for the search.
    for (const auto& overlap : m_GatheredOverlaps)
        if (!std::binary_search(m_TriggerOverlaps.begin(), m_TriggerOverlaps.end(), overlap) &&
            (overlap.first->flags & NX_TRIGGER_ON_ENTER) != 0)
            m_TriggerRecords.push_back({overlap.first, overlap.second, NX_TRIGGER_ON_ENTER});
    for (const auto& overlap : m_TriggerOverlaps)
        if (!std::binary_search(m_GatheredOverlaps.begin(), m_GatheredOverlaps.end(), overlap) &&
            (overlap.first->flags & NX_TRIGGER_ON_LEAVE) != 0)
            m_TriggerRecords.push_back({overlap.first, overlap.second, NX_TRIGGER_ON_LEAVE});
    // This sub-step's overlaps become the old ones for the next, and the other vector's memory is
    // reused there.
    m_TriggerOverlaps.swap(m_GatheredOverlaps);
}

void Scene::CheckJointBreaks(float)
{
    for (const auto& joint : m_Joints)
    {
        float force = 0.0f;
        // Only joints that are still simulating are asked, and force is filled in for the report.
        if (joint->GetState() == NX_JS_SIMULATING && joint->CheckBreak(force))
        {
            joint->Break();
            // Just noted here; the listener hears of it in DeliverReports, after all sub-steps.
            m_Broken.push_back(std::make_pair(joint.get(), force));
        }
    }
}

void Scene::DeliverReports()
{
    // Triggers still overlapping that did not just start stay.
    const size_t recorded = m_TriggerRecords.size();
    for (const auto& overlap : m_TriggerOverlaps)
    {
        if ((overlap.first->flags & NX_TRIGGER_ON_STAY) == 0)
            continue;
        bool entered = false;
        // Looks only at the records made before this loop, as the stay records added here can't be
        // enter events. A pair that entered during this fetch thus gets no stay until the next
        // one.
        for (size_t i = 0; i < recorded && !entered; ++i)
            entered = m_TriggerRecords[i].status == NX_TRIGGER_ON_ENTER && m_TriggerRecords[i].trigger == overlap.first &&
                      m_TriggerRecords[i].other == overlap.second;
        if (!entered)
            m_TriggerRecords.push_back({overlap.first, overlap.second, NX_TRIGGER_ON_STAY});
    }

    std::vector<TriggerRecord> triggers;
    // Emptied even when no report object is set, so that old events don't wait for one that is set
    // later.
    triggers.swap(m_TriggerRecords);
    if (m_TriggerReport != nullptr)
        for (const TriggerRecord& record : triggers)
            m_TriggerReport->onTrigger(*record.trigger->self, *record.other->self, NxShapeFlag(record.status));

    // Pairs with events, in the order of their actors (as the previous step's
    // lists had them); the records stay while their pairs touch.
    std::sort(m_Reported.begin(), m_Reported.end(), [](const PairRecord* a, const PairRecord* b) { return a->key < b->key; });
    for (PairRecord* entry : m_Reported)
    {
        PairRecord& record = *entry;
        const uint32_t events = record.events;
        // Cleared whether or not anyone listens, so that each event is sent at most once.
        record.events = 0;
        if (events == 0 || m_ContactReport == nullptr)
            continue;
        NxContactPair pair;
        pair.actors[0] = record.key.first;
        pair.actors[1] = record.key.second;
        pair.sumNormalForce = FromBt(record.normalForce);
        pair.sumFrictionForce = FromBt(record.frictionForce);
        // The pointer leads into the record and is good only during the callback, because the
        // points are cleared in the loop below.
        pair.points = record.points.empty() ? nullptr : record.points.data();
        pair.pointCount = uint32_t(record.points.size());
        m_ContactReport->onContactNotify(pair, events);
    }
    for (PairRecord* entry : m_Reported)
    {
        PairRecord& record = *entry;
        // The record may be queued again from the next sub-step on.
        record.queued = false;
        // Points are those of the step they were reported with.
        record.points.clear();
        // Pairs that are apart have been reported by now, so their slots can be reused. This waits
        // until all callbacks are done.
        if (!record.touchingNow)
            ErasePairRecord(record);
    }
    m_Reported.clear();

    std::vector<std::pair<Joint*, float>> broken;
    broken.swap(m_Broken);
    for (const auto& [joint, force] : broken)
    {
        // The listener's answer decides: true releases the joint, false leaves the broken joint in
        // the scene. Without a listener it stays as well.
        if (m_Notify != nullptr && m_Notify->onJointBreak(force, joint->Self()))
            releaseJoint(joint->Self());
    }
}
}
