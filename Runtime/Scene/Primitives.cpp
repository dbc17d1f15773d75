// The six primitive shapes.
#include "Runtime/Scene/Primitives.h"

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scene/AddComponent.h"

namespace
{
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

const PrimitiveKind kKinds[] = {
    {"Sphere", "SphereCollider", "New-Sphere.fbx", kKeepDefaults},
    {"Capsule", "CapsuleCollider", "New-Capsule.fbx", kCapsuleHeight},
    {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx", kCapsuleHeight},
    {"Cube", "BoxCollider", "Cube.fbx", kResetAndAwake},
    {"Plane", "MeshCollider", "New-Plane.fbx", kResetAndAwake},
    {"Quad", "MeshCollider", "Quad.fbx", kResetAndAwake},
};

PrimitiveServices gPrimitiveServices = {};
}

PrimitiveServices& GetPrimitiveServices() { return gPrimitiveServices; }

GameObject* CreatePrimitive(int kind)
{
    if (kind < 0 || kind >= static_cast<int>(sizeof(kKinds) / sizeof(kKinds[0])))
        return nullptr;
    const PrimitiveKind& primitive = kKinds[kind];
    GameObject* gameObject = CreateGameObject(primitive.name, {"MeshFilter", primitive.collider, "MeshRenderer"});
    if (gameObject == nullptr)
        return nullptr;
    PrimitiveServices& services = GetPrimitiveServices();

    if (Component* meshFilter = gameObject->QueryComponentImplementation(kClassMeshFilter))
    {
        Object* mesh = services.getBuiltinMesh != nullptr ? services.getBuiltinMesh(primitive.mesh) : nullptr;
        if (services.setSharedMesh != nullptr)
            services.setSharedMesh(meshFilter, mesh);
    }

    if (primitive.step == kCapsuleHeight)
    {
        Component* capsule = gameObject->QueryComponentImplementation(kClassCapsuleCollider);
        if (capsule != nullptr && services.setCapsuleColliderHeight != nullptr)
            services.setCapsuleColliderHeight(capsule, 2.0f);
    }
    else if (primitive.step == kResetAndAwake)
    {
        if (Component* collider = gameObject->QueryComponentImplementation(kClassCollider))
            ResetAndAwakeNewObject(*collider);
    }

    if (Component* renderer = gameObject->QueryComponentImplementation(kClassRenderer))
    {
        Object* material = services.getDefaultDiffuseMaterial != nullptr ? services.getDefaultDiffuseMaterial() : nullptr;
        if (services.setMaterial != nullptr)
            services.setMaterial(renderer, material, 0);
    }
    return gameObject;
}
