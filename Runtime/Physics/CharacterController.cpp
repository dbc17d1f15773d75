// CharacterController: its kit controller, moves with their hit messages,
// gravity for SimpleMove and root motion, and the dimensions pushed to the kit.
#include "Runtime/Physics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "Platform/PhysicsKit/NxController.h"
#include "Runtime/Camera/RendererMeshBounds.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsScripting.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/internal/PhysicsMath.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Moves a character capsule through the kit's controller and copies the result back to the
// transform. Create builds the controller from the component's fields, and m_Shape then points
// into its actor. During Move the kit reports touched shapes to the one shared s_HitReport, which
// queues records like this; Move sends them as messages once the kit call has returned, then
// updates speed, velocity and transform. SimpleMove and AnimatorMoveBuiltin add gravity to
// m_VerticalSpeed and end in Move. Without a controller, Move returns 0 and changes nothing.
struct ControllerHitRecord
{
    Collider* collider;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
};

// Collects the shapes a move touched, for controllers whose game object listens.
class ControllerHitReport : public NxUserControllerHitReport
{
public:
    // Queues a hit instead of sending its message, so no handler runs inside the kit's move.
    // Controllers whose game object has no handler for the message cost no record.
    NxControllerAction onShapeHit(const NxControllerShapeHit& hit) override
    {
        CharacterController* controller = static_cast<CharacterController*>(hit.controller->getUserData());
        GameObject* gameObject = controller != nullptr ? controller->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr || !gameObject->WillHandleMessage(kOnControllerColliderHit))
            return NX_ACTION_NONE;
        ControllerHitRecord record;
        record.collider = ColliderOfShape(hit.shape);
        // The kit reports world positions in extended precision; the rest of the engine side works
        // in floats.
        record.point = Vector3f(float(hit.worldPos.x), float(hit.worldPos.y), float(hit.worldPos.z));
        record.normal = hit.worldNormal;
        record.moveDirection = hit.dir;
        record.moveLength = hit.length;
        records.push_back(record);
        return NX_ACTION_NONE;
    }
    NxControllerAction onControllerHit(const NxControllersHit&) override { return NX_ACTION_NONE; }

    std::vector<ControllerHitRecord> records;
};

// Shared by all controllers and handed to each in Create, so Move has to empty it after every kit
// move.
ControllerHitReport* s_HitReport = nullptr;

Vector3f ToVector(const NxExtendedVec3& v) { return Vector3f(float(v.x), float(v.y), float(v.z)); }

// Switches delivery of the transform-changed message for a whole class, not for one object, so a
// caller that turns it off must turn it on again.
void SetTransformMessagesFor(int classID, bool enabled)
{
    MessageDispatchTable* table = GetMessageHandler();
    if (table != nullptr && table->IsBuilt())
        table->SetMessageEnabled(kOnTransformChanged.messageID, classID, enabled);
}
}

void CreateControllerHitReport()
{
    if (s_HitReport == nullptr)
        s_HitReport = new ControllerHitReport();
}

void DestroyControllerHitReport()
{
    // Clearing the pointer lets CreateControllerHitReport make a new one later and lets Move skip
    // the collection.
    delete s_HitReport;
    s_HitReport = nullptr;
}

CharacterController::CharacterController(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode)
    , m_Center(0.0f, 0.0f, 0.0f)
{
}

CharacterController::~CharacterController() { Cleanup(); }

// Its own layout (no trigger flag, material or enabled flag).
template<class TransferFunction>
void CharacterController::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Height, "m_Height", 0x800);
    transfer.Transfer(m_Radius, "m_Radius", 0x800);
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", 0x800);
    transfer.Transfer(m_StepOffset, "m_StepOffset", 0x800);
    transfer.Transfer(m_SkinWidth, "m_SkinWidth", 0x800);
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center");
}

IMPLEMENT_OBJECT_SERIALIZE(CharacterController)
IMPLEMENT_ENGINE_CLASS(CharacterController)

void CharacterController::InitializeClass()
{
    RegisterMessageCallback(
        kClassCharacterController, kOnAnimatorMoveBuiltin,
        [](void* receiver, int, MessageArgs& args) {
            // The message carries its payload as a raw pointer, so a sender of this message must
            // pass a RootMotionData.
            static_cast<CharacterController*>(static_cast<Object*>(receiver))
                ->AnimatorMoveBuiltin(*reinterpret_cast<RootMotionData*>(args.data));
        },
        kMessageParamRootMotion);
}

void CharacterController::Reset()
{
    Super::Reset();
    m_MinMoveDistance = 0.0f;
    m_SkinWidth = 0.08f;
    m_SlopeLimit = 45.0f;
    m_StepOffset = 0.3f;
    m_Height = 2.0f;
    m_Radius = 0.3f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void CharacterController::ResetAndNotify()
{
    Super::ResetAndNotify();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && GetRendererMeshBounds(GetGameObject(), bounds))
    {
        // Measured from the local origin to the far positive side of the bounds, not from the
        // bounds' centre, as m_Center is not fitted here. A centre of 0.1 with an extent of 0.4
        // reaches 0.5.
        SetRadius(std::max(bounds.m_Center.x + bounds.m_Extent.x, bounds.m_Center.z + bounds.m_Extent.z));
        SetHeight(2.0f * (bounds.m_Center.y + bounds.m_Extent.y));
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(2.0f);
    }
}

void CharacterController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    GameObject* gameObject = GetGameObjectPtr();
    // Create replaces any existing controller, so loaded values take effect through a rebuild. An
    // inactive object gets none here.
    if (gameObject != nullptr && gameObject->IsActive())
        Create(nullptr);
    Super::AwakeFromLoad(mode);
}

Vector3f CharacterController::CentreInWorld() { return GetTransform().TransformPoint(m_Center); }

float CharacterController::GetGlobalRadius()
{
    const Vector3f s = GetTransform().GetLossyScale();
    return std::max(1e-5f, m_Radius * std::max(std::fabs(s.x), std::fabs(s.z)));
}

// The distance between the end-sphere centres, which is what the kit calls height: height 2 and
// radius 0.3 at unit scale give 1.4. The floor covers a capsule shorter than its own two radii.
float CharacterController::GetGlobalHeight()
{
    const Vector3f s = GetTransform().GetLossyScale();
    const float tall = std::max(1e-5f, std::fabs(m_Height * s.y));
    return std::max(1e-5f, tall - 2.0f * m_Radius * std::max(std::fabs(s.x), std::fabs(s.z)));
}

// Also serves as the rebuild for settings that are passed through the descriptor. If the manager
// or the scene is missing it returns before touching the current controller.
void CharacterController::Create(const Rigidbody*)
{
    NxControllerManager* manager = GetControllerManager();
    NxScene* scene = GetDynamicsScene();
    if (manager == nullptr || scene == nullptr)
        return;
    const Vector3f centre = CentreInWorld();
    NxCapsuleControllerDesc desc;
    desc.position = NxExtendedVec3(centre.x, centre.y, centre.z);
    desc.upDirection = NX_Y;
    // The kit takes the limit as a cosine: 45 degrees becomes about 0.707. Angles between 90 and
    // 180 degrees would give a negative cosine and are held at 0.
    desc.slopeLimit = std::max(0.0f, std::cos(physics::DegreesToRadians(m_SlopeLimit)));
    desc.skinWidth = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.callback = s_HitReport;
    desc.interactionFlag = NXIF_INTERACTION_USE_FILTER;
    desc.userData = this;
    desc.radius = GetGlobalRadius();
    desc.height = GetGlobalHeight();
    desc.climbingMode = CLIMB_CONSTRAINED;
    if (m_Controller != nullptr)
        manager->releaseController(*m_Controller);
    // Both pointers are cleared before the attempt because the old shape went with the old
    // controller, and m_Shape would otherwise dangle if creation fails.
    m_Controller = nullptr;
    m_Shape = nullptr;
    // A controller the kit refuses leaves the component without one; its operations then do nothing.
    m_Controller = manager->createController(scene, desc);
    if (m_Controller == nullptr)
        return;
    m_Shape = m_Controller->getActor()->getShapes()[0];
    m_Shape->userData = this;
    // The mask keeps the layer within the 32 collision groups, 0 to 31.
    m_Shape->setGroup(uint16_t(GetGameObject().GetLayer() & 31));
    // A new controller knows nothing of an earlier SetDetectCollisions, so the stored choice is
    // applied again.
    m_Controller->setCollision(m_DetectCollisions);
}

// Releasing the controller takes its actor and shape along, so m_Shape is merely cleared.
void CharacterController::Cleanup()
{
    if (m_Controller != nullptr)
    {
        if (NxControllerManager* manager = GetControllerManager())
            manager->releaseController(*m_Controller);
    }
    m_Controller = nullptr;
    m_Shape = nullptr;
}

// Sweeps the capsule by the displacement, sends the queued hit messages, and then publishes the
// outcome. The return value holds the kit's collision flags for this move.
int CharacterController::Move(const Vector3f& displacement)
{
    if (m_Controller == nullptr)
        return 0;
    const Vector3f before = ToVector(m_Controller->getDebugPosition());
    // The kit caches nearby geometry between moves; this makes it look again, so that shapes
    // changed since the last move are seen.
    m_Controller->reportSceneChanged();
    uint32_t flags = 0;
    const uint32_t groups = GetPhysicsManager().GetLayerCollisionMask(int(GetGameObject().GetLayer()));
    m_Controller->move(displacement, groups, m_MinMoveDistance, flags, 1.0f, nullptr);

    // Handlers run while this method still uses its members. The previous setting is restored on
    // both ways out rather than set to false, so a Move called from within another handler does
    // not lift the outer guard.
    const bool previousDisable = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);
    std::vector<ControllerHitRecord> records;
    // Swapping leaves the shared list empty before any handler runs. A handler that calls Move
    // then fills and drains its own batch, and the loop below does not iterate over a vector that
    // is growing.
    if (s_HitReport != nullptr)
        records.swap(s_HitReport->records);
    for (const ControllerHitRecord& record : records)
    {
        MessageArgs args;
        args.parameterType = kMessageParamScriptObject;
        args.scriptObject = reinterpret_cast<intptr_t>(CreateControllerColliderHit(
            *this, record.collider, record.point, record.normal, record.moveDirection, record.moveLength));
        SendMessageAny(kOnControllerColliderHit, args);
        // A handler that disabled or destroyed the controller ends the move here.
        if (m_Controller == nullptr)
        {
            SetDisableImmediateDestruction(previousDisable);
            return int(flags);
        }
    }
    SetDisableImmediateDestruction(previousDisable);

    m_CollisionFlags = int(flags);
    // Landing ends the fall, so gravity starts again from zero. An upward speed is kept, even if
    // the move touched the ground.
    if ((flags & kCollisionFlagsBelow) != 0 && m_VerticalSpeed < 0.0f)
        m_VerticalSpeed = 0.0f;
    const Vector3f after = ToVector(m_Controller->getFilteredPosition());
    // Velocity comes from the distance covered, not the one asked for: a move of 1 stopped after
    // 0.25 in a 0.02 second frame gives 12.5.
    m_Velocity = (after - before) * physics::FrameInverseDeltaTime();

    // The controller places the transform; its own transform message must not move it back.
    SetTransformMessagesFor(kClassCharacterController, false);
    Transform& transform = GetTransform();
    // The kit position is that of the capsule's centre, so the transform's position has to be
    // worked back from it with m_Center.
    transform.SetPosition(transform.CalculateAlignedPosition(after, m_Center));
    // Left off, later changes to the transform from elsewhere would no longer reach controllers of
    // this class.
    SetTransformMessagesFor(kClassCharacterController, true);
    return int(flags);
}

// Takes a speed per second and ignores its Y, since the vertical part comes from accumulated
// gravity. With gravity -9.81 and a 0.02 second frame, a rest start gives a vertical speed of
// -0.1962 and a drop of about 0.0039.
bool CharacterController::SimpleMove(const Vector3f& speed)
{
    const float dt = physics::FrameDeltaTime();
    m_VerticalSpeed += GetPhysicsManager().GetGravity().y * dt;
    // Steering is accepted on the ground alone; in the air the last grounded speed carries on. The
    // test uses the state from before this move.
    if (IsGrounded())
        m_GroundedHorizontalSpeed = Vector2f(speed.x, speed.z);
    const Vector2f horizontal = m_GroundedHorizontalSpeed;
    // The second component of the 2D speed holds Z, hence horizontal.y in the Z place.
    const int flags = Move(Vector3f(horizontal.x, m_VerticalSpeed, horizontal.y) * dt);
    return (flags & kCollisionFlagsBelow) != 0;
}

void CharacterController::AnimatorMoveBuiltin(RootMotionData& motion)
{
    if (!m_Enabled)
        return;
    const float dt = physics::FrameDeltaTime();
    m_VerticalSpeed += GetPhysicsManager().GetGravity().y * dt;
    const float weight = std::clamp(motion.gravityWeight, 0.0f, 1.0f);
    Vector3f delta = motion.deltaPosition;
    // Blends falling with the animation's own vertical motion. With weight 0.25, vertical speed
    // -2, a 0.02 second frame and an animated rise of 0.01, the result is -0.01 + 0.0075 =
    // -0.0025.
    delta.y = dt * m_VerticalSpeed * weight + motion.deltaPosition.y * (1.0f - weight);
    Move(delta);
    GetTransform().SetRotation(motion.targetRotation);
    // Tells the sender that the motion was consumed; a disabled controller returns earlier and
    // leaves the flag as it was.
    motion.didApply = true;
}

void CharacterController::TransformChanged(int mask)
{
    if (m_Controller == nullptr)
        return;
    if ((mask & kColliderScaleChanged) != 0)
    {
        m_Controller->setRadius(GetGlobalRadius());
        m_Controller->setHeight(GetGlobalHeight());
    }
    if ((mask & kColliderPositionChanged) != 0)
    {
        const Vector3f centre = CentreInWorld();
        m_Controller->setPosition(NxExtendedVec3(centre.x, centre.y, centre.z));
        // An outside change of position is a teleport without a sweep, so speed gathered in an
        // earlier fall must not carry over.
        m_VerticalSpeed = 0.0f;
    }
}

void CharacterController::ScaleChanged()
{
    if (m_Controller == nullptr)
        return;
    m_Controller->setRadius(GetGlobalRadius());
    m_Controller->setHeight(GetGlobalHeight());
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    // Pushes the height as well as the radius, because the kit height is the total height less two
    // radii.
    ScaleChanged();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    ScaleChanged();
}

void CharacterController::SetSlopeLimit(float degrees)
{
    m_SlopeLimit = degrees;
    if (m_Controller != nullptr)
        Create(nullptr);
}

void CharacterController::SetCenter(const Vector3f& center)
{
    m_Center = center;
    // The centre enters through the controller's start position, so an existing controller is
    // rebuilt around the new point.
    if (m_Controller != nullptr)
        Create(nullptr);
}

void CharacterController::SetStepOffset(float offset)
{
    m_StepOffset = offset;
    if (m_Controller != nullptr)
        m_Controller->setStepOffset(m_StepOffset);
}

void CharacterController::SetDetectCollisions(bool detect)
{
    // Stored even without a controller, so that Create can apply it.
    m_DetectCollisions = detect;
    if (m_Controller != nullptr)
        m_Controller->setCollision(detect);
}

void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
        ErrorStringObject("A Character Controller cannot be a trigger.", GetInstanceID());
    // Cleared whatever was asked for, so a refused request leaves no trace.
    m_IsTrigger = false;
}

AABB CharacterController::GetBounds()
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    const Vector3f centre = CentreInWorld();
    const float h = GetGlobalHeight();
    const float r = GetGlobalRadius();
    // The controller stays upright, so no rotation enters. Half the kit height plus one radius
    // reaches the top: 1.4 and 0.3 give 1.
    return AABB(centre, Vector3f(r, h * 0.5f + r, r));
}
