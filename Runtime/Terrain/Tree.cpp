// Tree: the wind of the zones at the tree's mesh renderer, into its property block.
#include "Runtime/Terrain/Tree.h"

#include "Runtime/Camera/WindZone.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

// Hands the wind to the tree's shader right before each draw. InitializeClass ties the will-render
// message to OnWillRenderObject, which samples the wind at the renderer's world bounds, turns it
// into the tree's space and writes it to the renderer's property block. The component keeps no
// wind between calls.
template<class TransferFunction>
void Tree::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(Tree)
IMPLEMENT_ENGINE_CLASS(Tree)

void Tree::InitializeClass()
{
    RegisterMessageCallback(
        kClassTree, kOnWillRenderObject,
        [](void* receiver, int, MessageArgs&) { static_cast<Tree*>(static_cast<Object*>(receiver))->OnWillRenderObject(); }, 0);
}

uint32_t Tree::CalculateSupportedMessages() { return kHasOnWillRenderObject; }

void Tree::OnWillRenderObject()
{
    static const int windID = GetFastPropertyNameID("_Wind");
    GameObject* gameObject = GetGameObjectPtr();
    auto* renderer =
        gameObject != nullptr ? static_cast<MeshRenderer*>(gameObject->QueryComponentExactType(kClassMeshRenderer)) : nullptr;
    if (renderer == nullptr)
        return;
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    Vector4f wind = ComputeWindForceAt(bounds, GetTimeManager().GetTimeSinceLevelLoad());
    Transform* transform = static_cast<Transform*>(gameObject->QueryTransform());
    // Only x, y and z form a direction and are rotated; w is carried over unchanged.
    const Vector3f local = transform->InverseTransformDirection(Vector3f(wind.x, wind.y, wind.z));
    wind = Vector4f(local.x, local.y, local.z, wind.w);
    MaterialPropertyBlock& block = renderer->GetPropertyBlockRef();
    // Emptied first, so "_Wind" is the only property left; values other code put here do not
    // outlast this call.
    block.Clear();
    block.SetVector(windID, wind);
    // Last, so that the hash is taken from the block's new contents.
    renderer->ComputeCustomPropertiesHash();
}
