// Primitive creation: a game object with a mesh filter showing a builtin mesh,
// a matching collider and a mesh renderer with the default material.
#pragma once

#include "Runtime/Core/Modules/HookSlot.h"

class Component;
class GameObject;
class Object;

// The mesh, material and physics calls primitives need, one slot per module
// that answers them. A slot whose module is not built leaves a null reference
// (or the collider's default height).
struct PrimitiveMeshHooks
{
    Object* (*getBuiltinMesh)(const char* name) = nullptr; // null when missing
    void (*setSharedMesh)(Component* meshFilter, Object* mesh) = nullptr;
};
HookSlot<PrimitiveMeshHooks>& PrimitiveMeshHooksSlot(); // "mesh"

struct PrimitiveMaterialHooks
{
    Object* (*getDefaultDiffuseMaterial)() = nullptr; // null when missing
    void (*setMaterial)(Component* renderer, Object* material, int index) = nullptr;
};
HookSlot<PrimitiveMaterialHooks>& PrimitiveMaterialHooksSlot(); // "camera"

struct PrimitivePhysicsHooks
{
    void (*setCapsuleColliderHeight)(Component* collider, float height) = nullptr;
};
HookSlot<PrimitivePhysicsHooks>& PrimitivePhysicsHooksSlot(); // "physics"

// Kinds 0-5: sphere, capsule, cylinder, cube, plane, quad. Any other kind: null, nothing made.
GameObject* CreatePrimitive(int kind);
