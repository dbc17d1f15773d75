// The six primitive shapes.
#include "Runtime/Scene/Primitives.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/AddComponent.h"

namespace
{
// Builds a primitive from one row of a table. CreatePrimitive picks the row by kind, creates the
// game object with its three components, then sets the mesh, finishes the collider as the row's
// step says and sets the material. These calls go through hook slots, and a call that no module
// has filled is left out.
enum ColliderStep
{
    kKeepDefaults,
    kCapsuleHeight,
    kResetAndAwake,
};

struct PrimitiveKind
{
    const char* name;
    const char* collider;
    const char* mesh;
    ColliderStep step;
};

// The row's position is the kind number callers pass, so the rows must keep their order. Kind 2 is
// the cylinder, which shares the capsule's collider class and height step.
const PrimitiveKind kKinds[] = {
    {"Sphere", "SphereCollider", "New-Sphere.fbx", kKeepDefaults},
    {"Capsule", "CapsuleCollider", "New-Capsule.fbx", kCapsuleHeight},
    {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx", kCapsuleHeight},
    {"Cube", "BoxCollider", "Cube.fbx", kResetAndAwake},
    {"Plane", "MeshCollider", "New-Plane.fbx", kResetAndAwake},
    {"Quad", "MeshCollider", "Quad.fbx", kResetAndAwake},
};
}

NORVA_DEFINE_HOOK_SLOT(PrimitiveMeshHooksSlot, PrimitiveMeshHooks, "PrimitiveMeshHooks", "mesh")
NORVA_DEFINE_HOOK_SLOT(PrimitiveMaterialHooksSlot, PrimitiveMaterialHooks, "PrimitiveMaterialHooks", "camera")
NORVA_DEFINE_HOOK_SLOT(PrimitivePhysicsHooksSlot, PrimitivePhysicsHooks, "PrimitivePhysicsHooks", "physics")

GameObject* CreatePrimitive(int kind)
{
    // The limit comes from the table size: six rows allow 0 to 5, and the test runs before
    // anything is created.
    if (kind < 0 || kind >= static_cast<int>(sizeof(kKinds) / sizeof(kKinds[0])))
        return nullptr;
    const PrimitiveKind& primitive = kKinds[kind];
    GameObject* gameObject = CreateGameObject(primitive.name, {"MeshFilter", primitive.collider, "MeshRenderer"});
    if (gameObject == nullptr)
        return nullptr;
    const PrimitiveMeshHooks& meshes = PrimitiveMeshHooksSlot().Table();
    const PrimitiveMaterialHooks& materials = PrimitiveMaterialHooksSlot().Table();
    const PrimitivePhysicsHooks& physics = PrimitivePhysicsHooksSlot().Table();

    if (Component* meshFilter = gameObject->QueryComponentImplementation(kClassMeshFilter))
    {
        // A mesh that is missing is still assigned, as null.
        Object* mesh = meshes.getBuiltinMesh != nullptr ? meshes.getBuiltinMesh(primitive.mesh) : nullptr;
        if (meshes.setSharedMesh != nullptr)
            meshes.setSharedMesh(meshFilter, mesh);
    }

    if (primitive.step == kCapsuleHeight)
    {
        Component* capsule = gameObject->QueryComponentImplementation(kClassCapsuleCollider);
        if (capsule != nullptr && physics.setCapsuleColliderHeight != nullptr)
            physics.setCapsuleColliderHeight(capsule, 2.0f);
    }
    else if (primitive.step == kResetAndAwake)
    {
        // The query is for the base collider class, so one line serves both the box and the mesh
        // collider. It runs after the mesh filter has been given its mesh.
        if (Component* collider = gameObject->QueryComponentImplementation(kClassCollider))
            ResetAndAwakeNewObject(*collider);
    }

    // The base renderer class finds the mesh renderer created above.
    if (Component* renderer = gameObject->QueryComponentImplementation(kClassRenderer))
    {
        Object* material = materials.getDefaultDiffuseMaterial != nullptr ? materials.getDefaultDiffuseMaterial() : nullptr;
        if (materials.setMaterial != nullptr)
            materials.setMaterial(renderer, material, 0);
    }
    return gameObject;
}
