// Primitive creation: a game object with a mesh filter showing a builtin mesh,
// a matching collider and a mesh renderer with the default material.
#pragma once

class Component;
class GameObject;
class Object;

// The mesh, material and physics calls primitives need. Their modules fill the
// entries they own as they start; an empty entry leaves a null reference (or
// the collider's default height).
struct PrimitiveServices
{
    Object* (*getBuiltinMesh)(const char* name); // null when missing
    void (*setSharedMesh)(Component* meshFilter, Object* mesh);
    Object* (*getDefaultDiffuseMaterial)(); // null when missing
    void (*setMaterial)(Component* renderer, Object* material, int index);
    void (*setCapsuleColliderHeight)(Component* collider, float height);
};
PrimitiveServices& GetPrimitiveServices();

// Kinds 0-5: sphere, capsule, cylinder, cube, plane, quad. Any other kind: null, nothing made.
GameObject* CreatePrimitive(int kind);
