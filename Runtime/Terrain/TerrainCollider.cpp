// TerrainCollider: the stored form, the height-field shape built through the
// terrain manager, the tree capsules, and the releases the collider's life
// cycle and the asset's end call for.
#include "Runtime/Terrain/TerrainCollider.h"

#include <algorithm>
#include <cmath>
#include "Platform/PhysicsKit/NxHeightField.h"
#include "Platform/PhysicsKit/NxScene.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ModuleInterfaces.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Shape flags of the terrain and tree shapes (visualization among them).
constexpr uint32_t kTerrainShapeFlags = 0x120008;
// Triangles whose material is this are holes.
constexpr NxMaterialIndex kHoleMaterial = 1;
}

// The base is built inactive as far as physics goes: no shape, no capsules and an unlinked
// heightmap link. Those come only with Create.
TerrainCollider::TerrainCollider(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode)
{
    // The back pointer is set once, here. Create and Cleanup link and unlink m_UserLink but do not
    // set it again.
    m_UserLink.collider = this;
}

TerrainCollider::~TerrainCollider()
{
    // Must run here and not be left to the base destructor: by then virtual calls no longer reach
    // this class, and the tree capsules would stay in the scene.
    Cleanup();
    m_UserLink.Unlink();
}

template<class TransferFunction>
void TerrainCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_TerrainData, "m_TerrainData");
    transfer.Transfer(m_CreateTreeColliders, "m_CreateTreeColliders");
    // The flag before this is a single byte; the padding lets what follows in the stream start
    // aligned. The order of these lines is the stored order.
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(TerrainCollider)
IMPLEMENT_ENGINE_CLASS(TerrainCollider)

void TerrainCollider::InitializeClass()
{
    // The message's integer is the TerrainChangedFlags word. The receiver comes as a void pointer
    // to an Object, so it is cast back to Object before the step down to this class.
    RegisterMessageCallback(
        kClassTerrainCollider, kOnTerrainChanged,
        [](void* receiver, int, MessageArgs& args) {
            static_cast<TerrainCollider*>(static_cast<Object*>(receiver))->OnTerrainChanged(int(args.data));
        },
        kMessageParamInt);
}

TerrainData* TerrainCollider::GetTerrainData() const { return m_TerrainData.Resolve(); }

void TerrainCollider::SetTerrainData(PPtr<TerrainData> data)
{
    // Compared by instance ID, so the asset is not resolved, and setting the same asset again
    // costs no rebuild.
    if (data.GetInstanceID() == m_TerrainData.GetInstanceID())
        return;
    m_TerrainData = data;
    Cleanup();
    // An inactive or disabled collider only stores the asset. With no asset Create returns early,
    // which leaves the collider without a shape.
    if (IsActiveAndEnabled())
        Create(nullptr);
}

void TerrainCollider::OnTerrainChanged(int flags)
{
    // An equality and not a bit test: 256 matches, while 256 | 8 = 264 would not.
    if (flags == kTerrainDataDestroyed)
        Cleanup();
}

void TerrainCollider::Create(const Rigidbody* ignoreRigidbody)
{
    // Coming first, this makes each early return below leave a collider with no shape, capsules or
    // heightmap link.
    Cleanup();
    TerrainData* data = GetTerrainData();
    ITerrainManager* terrains = GetITerrainManager();
    if (data == nullptr || terrains == nullptr)
        return;
    Heightmap& heightmap = data->GetHeightmap();
    NxHeightField* field = terrains->GetHeightField(heightmap);
    if (field == nullptr)
        return;
    const Vector3f size = terrains->GetTerrainSize(heightmap);
    // Kept for CalculateHitTextureCoordinate, which then multiplies: a terrain 500 wide gives
    // 0.002.
    m_InverseTerrainSize = Vector3f(1.0f / size.x, 1.0f / size.y, 1.0f / size.z);
    NxHeightFieldShapeDesc desc;
    desc.shapeFlags = kTerrainShapeFlags;
    desc.heightField = field;
    // Turns a stored sample into a height: a sample of kMaxHeight comes out as exactly
    // GetScale().y. Rows run along x and columns along z.
    desc.heightScale = heightmap.GetScale().y / float(Heightmap::kMaxHeight);
    desc.rowScale = heightmap.GetScale().x;
    desc.columnScale = heightmap.GetScale().z;
    desc.holeMaterial = kHoleMaterial;
    desc.meshFlags = NX_MESH_SMOOTH_SPHERE_COLLISIONS;
    // The bits above the low seven, since a PhysX height-field sample has room for only seven:
    // index 300 gives 2 here and leaves 44.
    desc.materialIndexHighBits = NxMaterialIndex(terrains->GetMaterialIndex(heightmap) >> 7);
    CreateShape(desc, true, ignoreRigidbody);
    // Without a shape the collider is registered with neither the heightmap nor the asset.
    if (m_Shape == nullptr)
        return;
    heightmap.AddUser(m_UserLink);
    // A user of the asset hears of its end, when the shape must go first.
    data->AddUser(GetGameObjectPtr());
    if (m_CreateTreeColliders && IsWorldPlaying())
        CreateTrees();
}

void TerrainCollider::CreateTrees()
{
    // Called again (the trees changed) it replaces the capsules rather than doubling them.
    ReleaseTrees();
    TerrainData* data = GetTerrainData();
    NxScene* scene = GetDynamicsScene();
    ITerrainManager* terrains = GetITerrainManager();
    if (data == nullptr || scene == nullptr || terrains == nullptr)
        return;
    TreeDatabase& trees = data->GetTreeDatabase();
    const std::vector<TreePrototype>& prototypes = trees.GetTreePrototypes();
    const Vector3f p = GetTransform().GetPosition();
    const Vector3f s = terrains->GetTerrainSize(data->GetHeightmap());
    NxCapsuleShapeDesc capsule;
    capsule.shapeFlags = kTerrainShapeFlags;
    capsule.materialIndex = GetMaterialIndex();
    capsule.userData = this;
    NxActorDesc actor;
    // The description holds the capsule's address, so what the loop writes into capsule reaches
    // each createActor call.
    actor.shapes.push_back(&capsule);
    const uint32_t messages = GetGameObject().GetSupportedMessages();
    // Stay messages win over enter and exit when the object handles both: group 2, then 1, then 0.
    actor.group = (messages & kHasCollisionStay) != 0 ? 2 : (messages & kHasCollisionEnterExit) != 0 ? 1 : 0;
    for (const TreeInstance& tree : trees.GetInstances())
    {
        // A tree whose prototype is not in the list gets no capsule; the others are still made.
        if (tree.index < 0 || size_t(tree.index) >= prototypes.size())
            continue;
        GameObject* prefab = prototypes[size_t(tree.index)].prefab.Resolve();
        const CapsuleCollider* source =
            prefab != nullptr ? static_cast<CapsuleCollider*>(prefab->QueryComponentImplementation(kClassCapsuleCollider))
                              : nullptr;
        if (source == nullptr)
            continue;
        const float w = tree.widthScale, h = tree.heightScale;
        const float radius = std::fabs(w * source->GetRadius());
        capsule.radius = std::max(1e-5f, radius);
        // A PhysX capsule's height is the distance between its end spheres' centres, so two radii
        // come off: height 10 and radius 0.5 give 9. A squat one, height 1 and radius 1, would
        // give -1 and is held at 1e-5.
        capsule.height = std::max(1e-5f, std::max(1e-5f, std::fabs(h * source->GetHeight())) - 2.0f * radius);
        capsule.group = uint16_t(prefab->GetLayer() & 31);
        const Vector3f& centre = source->GetCenter();
        // Tree positions are fractions of the terrain's size: 0.5 on a terrain 500 wide is 250
        // from the collider. The capsule's centre is scaled by width in x and z and by height in
        // y.
        actor.globalPose.t = p + Vector3f(s.x * tree.position.x, s.y * tree.position.y, s.z * tree.position.z) +
                             Vector3f(centre.x * w, centre.y * h, centre.z * w);
        NxActor* made = scene->createActor(actor);
        if (made == nullptr)
        {
            ErrorString("Could not create tree colliders. Maybe there are more Trees then PhysX can handle?");
            // All or nothing: the capsules made so far go too, while the terrain shape stays.
            ReleaseTrees();
            return;
        }
        m_TreeShapes.push_back(made->getShapes()[0]);
    }
}

void TerrainCollider::ReleaseTrees()
{
    // Each capsule has an actor of its own, so releasing the actor takes the shape with it. The
    // pointers are dead until the list is cleared below.
    for (NxShape* shape : m_TreeShapes)
        shape->getActor().getScene().releaseActor(shape->getActor());
    m_TreeShapes.clear();
}

void TerrainCollider::Cleanup()
{
    Collider::Cleanup();
    ReleaseTrees();
    // m_TerrainData is kept, so Create can build again from the same asset.
    m_UserLink.Unlink();
}

bool TerrainCollider::ComputeLocalPose(Transform& colliderTransform, Transform& bodyTransform, NxMat34& pose)
{
    const NxMat34 world(Matrix3x3f(), colliderTransform.GetPosition());
    const NxMat34 body = NxMat34::FromQuat(bodyTransform.GetRotation(), bodyTransform.GetPosition());
    // The terrain's unrotated world pose as seen from the body: with an unrotated body at x = 10
    // and the terrain at x = 15 the local x is 5. A body's rotation is cancelled by the inverse.
    pose = body.GetInverseRT() * world;
    return CheckPose(pose);
}

void TerrainCollider::ApplyWorldPose()
{
    if (m_Shape == nullptr)
        return;
    const NxMat34 pose(Matrix3x3f(), GetTransform().GetPosition());
    // A pose that fails the check is dropped and the shape stays where it was.
    if (CheckPose(pose))
        m_Shape->setGlobalPose(pose);
}

bool TerrainCollider::CalculateHitTextureCoordinate(const Vector3f& point, Vector2f& coordinate) const
{
    const Vector3f position = GetTransform().GetPosition();
    // A hit 250 along x on a terrain 500 wide gives 250 * 0.002 = 0.5. Until Create has set the
    // inverse size it is 1, and the plain offsets come out. Height plays no part.
    coordinate = Vector2f((point.x - position.x) * m_InverseTerrainSize.x, (point.z - position.z) * m_InverseTerrainSize.z);
    return true;
}
