// PhysicMaterial (class 134): friction and bounce that colliders reference.
// Each material owns one kit material in the main scene, whose index the
// colliders put on their shapes.
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/NamedObject.h"

class Collider;
class NxMaterial;
struct NxMaterialDesc;

class PhysicMaterial : public NamedObject
{
    DECLARE_ENGINE_CLASS(PhysicMaterial, NamedObject)

public:
    PhysicMaterial(MemLabelId label, ObjectCreationMode mode);
    // Releases the kit material.
    ~PhysicMaterial() override;

    DECLARE_OBJECT_SERIALIZE()
    // Registers the rename of the old "bouncyness" field.
    static void InitializeClass();
    void Reset() override;
    // Makes (or reloads) the kit material from the fields.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    float GetDynamicFriction() const { return m_DynamicFriction; }
    float GetStaticFriction() const { return m_StaticFriction; }
    float GetBounciness() const { return m_Bounciness; }
    float GetDynamicFriction2() const { return m_DynamicFriction2; }
    float GetStaticFriction2() const { return m_StaticFriction2; }
    const Vector3f& GetFrictionDirection2() const { return m_FrictionDirection2; }
    // The script values 0..3 (average, multiply, minimum, maximum).
    int GetFrictionCombine() const;
    int GetBounceCombine() const;

    // Each checks its value (logging and replacing a bad one) and updates the kit material.
    void SetDynamicFriction(float value);
    void SetStaticFriction(float value);
    void SetBounciness(float value);
    void SetFrictionDirection2(const Vector3f& value);
    void SetDynamicFriction2(float value);
    void SetStaticFriction2(float value);
    void SetFrictionCombine(int value);
    void SetBounceCombine(int value);

    // The kit material index, -1 before the kit material exists.
    int GetMaterialIndex() const { return m_MaterialIndex; }
    InstanceID GetOwner() const { return m_Owner; }
    void SetOwner(InstanceID owner) { m_Owner = owner; }
    // Loads this material's values into another kit material (the scene default).
    void CopyIntoKitMaterial(NxMaterial& target) const;
    // Kit material saved and released before the scenes are rebuilt.
    void ReleaseKitMaterial();
    // The kit material's values, then the kit material gone (before the main
    // scene is made again); after, a new one from those values (index 0, with
    // "Invalid physics material <name>", when the kit refuses them).
    void SaveAndReleaseKitMaterial(NxMaterialDesc& saved);
    void RecreateKitMaterial(const NxMaterialDesc& saved);

    // A collider's own copy: the material when the collider already owns it;
    // else a new material copied from it ("<name> (Instance)") or made with
    // the defaults ("Default (Instance)"), owned by the collider and awake.
    static PhysicMaterial* GetInstantiatedMaterial(PhysicMaterial* material, const Collider& collider);

private:
    void BuildDesc(NxMaterialDesc& desc) const;
    void ApplyAnisotropy();
    void RefreshSceneDefault();
    void ReportBad(const char* field, float value);

    Vector3f m_FrictionDirection2;
    int m_FrictionCombine = 0; // the kit's combine code
    int m_BounceCombine = 0;
    float m_DynamicFriction = 0.4f;
    float m_StaticFriction = 0.4f;
    float m_Bounciness = 0.0f;
    float m_DynamicFriction2 = 0.0f;
    float m_StaticFriction2 = 0.0f;
    int m_MaterialIndex = -1;
    NxMaterial* m_KitMaterial = nullptr;
    InstanceID m_Owner = 0;
};
