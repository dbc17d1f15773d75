// PhysicMaterial: its fields, its kit material, its checked setters and the
// per-collider instances.
#include "Runtime/Physics/PhysicMaterial.h"

#include <algorithm>
#include <cmath>
#include <string>
#include "Platform/PhysicsKit/NxScene.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Serialization/FieldNameConversion.h"
#include "Runtime/Serialization/TransferImplementation.h"

namespace
{
// Script combine value to the kit's code and back (the map is its own inverse).
const int kCombineMap[4] = {0, 2, 1, 3};

// Keeps two copies of a surface's friction and bounce in step: the serialized fields, and the kit
// material that the simulation reads. AwakeFromLoad builds the kit side from the fields through
// BuildDesc; after that a setter stores its field and patches the kit descriptor in place. Combine
// modes are held in the kit's code and translated only at the script getters and setters. When the
// scene is rebuilt, SaveAndReleaseKitMaterial must run before it goes and RecreateKitMaterial
// after the new one exists. RefreshSceneDefault carries values on to the scene's material 0 when
// this object is the cached default.
int CombineCode(int value) { return value >= 0 && value <= 3 ? kCombineMap[value] : 0; }
}

PhysicMaterial::PhysicMaterial(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
    , m_FrictionDirection2(0.0f, 0.0f, 0.0f)
{
}

PhysicMaterial::~PhysicMaterial()
{
    // The kit material belongs to this object, so it goes first; the manager is then told, because
    // it may hold this object as its cached default. At shutdown the manager can already be gone,
    // hence the test.
    ReleaseKitMaterial();
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->ForgetDefaultMaterial(this);
}

// Sets the fields only. An existing kit material keeps its old values until AwakeFromLoad runs.
void PhysicMaterial::Reset()
{
    Super::Reset();
    m_FrictionDirection2 = Vector3f(0.0f, 0.0f, 0.0f);
    m_FrictionCombine = 0;
    m_BounceCombine = 0;
    m_DynamicFriction = 0.4f;
    m_StaticFriction = 0.4f;
    m_Bounciness = 0.0f;
    m_DynamicFriction2 = 0.0f;
    m_StaticFriction2 = 0.0f;
}

// Without a scene there is nothing to hand the material back to, so only the pointer is dropped.
// Clearing it makes a second call harmless and sends the next AwakeFromLoad down its creation
// branch.
void PhysicMaterial::ReleaseKitMaterial()
{
    if (m_KitMaterial != nullptr && GetDynamicsScene() != nullptr)
        GetDynamicsScene()->releaseMaterial(*m_KitMaterial);
    m_KitMaterial = nullptr;
}

// The descriptor is filled before the release, since the kit material cannot be read afterwards.
// With no kit material the fields supply the values, so the caller gets a usable descriptor either
// way.
void PhysicMaterial::SaveAndReleaseKitMaterial(NxMaterialDesc& saved)
{
    saved = NxMaterialDesc();
    if (m_KitMaterial != nullptr)
        m_KitMaterial->saveToDesc(saved);
    else
        BuildDesc(saved);
    ReleaseKitMaterial();
}

// Expects the previous kit material to be released already: the pointer is overwritten, not freed.
// The new material may get a different index, so the stored one is read again.
void PhysicMaterial::RecreateKitMaterial(const NxMaterialDesc& saved)
{
    NxScene* scene = GetDynamicsScene();
    m_KitMaterial = scene != nullptr ? scene->createMaterial(saved) : nullptr;
    if (m_KitMaterial == nullptr)
    {
        ErrorString(std::string("Invalid physics material ") + GetName());
        m_MaterialIndex = 0;
        return;
    }
    m_MaterialIndex = m_KitMaterial->getMaterialIndex();
}

void PhysicMaterial::BuildDesc(NxMaterialDesc& desc) const
{
    desc = NxMaterialDesc();
    desc.dynamicFriction = m_DynamicFriction;
    desc.staticFriction = m_StaticFriction;
    // Loaded data has not passed through SetBounciness, so the range is enforced here: a stored
    // 1.5 reaches the kit as 1.0 while the field stays 1.5.
    desc.restitution = std::clamp(m_Bounciness, 0.0f, 1.0f);
    desc.dynamicFrictionV = m_DynamicFriction2;
    desc.staticFrictionV = m_StaticFriction2;
    desc.frictionCombineMode = NxCombineMode(m_FrictionCombine);
    desc.restitutionCombineMode = NxCombineMode(m_BounceCombine);
    desc.dirOfAnisotropy = Vector3f(1.0f, 0.0f, 0.0f);
    // A direction shorter than 0.1 counts as none, which leaves the material isotropic. For
    // example (0, 0, 2) becomes (0, 0, 1) with the flag set, while (0.05, 0, 0) becomes zero
    // without it. ApplyAnisotropy uses the same limit, and the two must agree.
    if (Magnitude(m_FrictionDirection2) >= 0.1f)
    {
        desc.dirOfAnisotropy = Normalize(m_FrictionDirection2);
        desc.flags |= NX_MF_ANISOTROPIC;
    }
    else
    {
        desc.dirOfAnisotropy = Vector3f(0.0f, 0.0f, 0.0f);
    }
}

void PhysicMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    NxScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    NxMaterialDesc desc;
    BuildDesc(desc);
    if (m_KitMaterial != nullptr)
    {
        // Reloading in place keeps the same kit material and index, so shapes that carry the index
        // need no update.
        m_KitMaterial->loadFromDesc(desc);
    }
    else
    {
        m_KitMaterial = scene->createMaterial(desc);
        // An index of -1 marks that the kit made no material.
        m_MaterialIndex = m_KitMaterial != nullptr ? m_KitMaterial->getMaterialIndex() : -1;
    }
    ApplyAnisotropy();
    RefreshSceneDefault();
}

void PhysicMaterial::ApplyAnisotropy()
{
    if (m_KitMaterial == nullptr)
        return;
    NxMaterialDesc desc;
    // Starts from the kit's current values so that only the direction and its flag change.
    m_KitMaterial->saveToDesc(desc);
    if (Magnitude(m_FrictionDirection2) < 0.1f)
    {
        desc.dirOfAnisotropy = Vector3f(0.0f, 0.0f, 0.0f);
        // The flag has to be cleared explicitly, because the descriptor just read still has it
        // when the previous direction was long enough.
        desc.flags &= ~uint32_t(NX_MF_ANISOTROPIC);
    }
    else
    {
        desc.dirOfAnisotropy = Normalize(m_FrictionDirection2);
        desc.flags |= NX_MF_ANISOTROPIC;
    }
    m_KitMaterial->loadFromDesc(desc);
}

void PhysicMaterial::CopyIntoKitMaterial(NxMaterial& target) const
{
    NxMaterialDesc desc;
    // The live kit values win over the fields when both exist. Only values are copied; the target
    // keeps its own identity and index.
    if (m_KitMaterial != nullptr)
        m_KitMaterial->saveToDesc(desc);
    else
        BuildDesc(desc);
    target.loadFromDesc(desc);
}

// Scene material 0 is a separate kit material holding a copy of the default's values, so a change
// here does not reach it by itself. For a material that is not the cached default this does
// nothing.
void PhysicMaterial::RefreshSceneDefault()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    NxScene* scene = GetDynamicsScene();
    if (manager != nullptr && scene != nullptr && manager->GetCachedDefaultMaterial() == this)
        CopyIntoKitMaterial(*scene->getMaterialFromIndex(0));
}

// Only logs. The setters call it before replacing the value, so the message shows what the script
// passed.
void PhysicMaterial::ReportBad(const char* field, float value)
{
    ErrorString(FormatString("Physics material %s cannot have %s = %f", GetName(), field, double(value)));
}

// The same map serves both directions because it only swaps 1 and 2. Script value 1 is stored as 2
// by the setter, and 2 reads back as 1 here.
int PhysicMaterial::GetFrictionCombine() const { return CombineCode(m_FrictionCombine); }

int PhysicMaterial::GetBounceCombine() const { return CombineCode(m_BounceCombine); }

namespace
{
// Loads a changed descriptor into the kit material.
template<class Change>
void UpdateKit(NxMaterial* material, Change change)
{
    // Before the kit material exists the setter's field write is enough, since AwakeFromLoad
    // builds the descriptor from the fields.
    if (material == nullptr)
        return;
    NxMaterialDesc desc;
    material->saveToDesc(desc);
    change(desc);
    material->loadFromDesc(desc);
}
}

void PhysicMaterial::SetDynamicFriction(float value)
{
    if (value < 0.0f)
    {
        ReportBad("dynamicFriction", value);
        value = 0.0f;
    }
    m_DynamicFriction = value;
    UpdateKit(m_KitMaterial, [&](NxMaterialDesc& d) { d.dynamicFriction = value; });
}

void PhysicMaterial::SetStaticFriction(float value)
{
    if (value < 0.0f)
    {
        ReportBad("staticFriction", value);
        value = 0.0f;
    }
    m_StaticFriction = value;
    UpdateKit(m_KitMaterial, [&](NxMaterialDesc& d) { d.staticFriction = value; });
}

void PhysicMaterial::SetBounciness(float value)
{
    // Unlike friction, this has an upper limit too: 1.5 is logged and stored as 1.0, and -0.2 as
    // 0.0.
    if (value < 0.0f || value > 1.0f)
    {
        ReportBad("bounciness", value);
        value = std::clamp(value, 0.0f, 1.0f);
    }
    m_Bounciness = value;
    UpdateKit(m_KitMaterial, [&](NxMaterialDesc& d) { d.restitution = value; });
    RefreshSceneDefault();
}

void PhysicMaterial::SetFrictionDirection2(const Vector3f& value)
{
    m_FrictionDirection2 = value;
    ApplyAnisotropy();
    RefreshSceneDefault();
}

void PhysicMaterial::SetDynamicFriction2(float value)
{
    if (value < 0.0f)
    {
        ReportBad("dynamicFriction2", value);
        value = 0.0f;
    }
    m_DynamicFriction2 = value;
    UpdateKit(m_KitMaterial, [&](NxMaterialDesc& d) { d.dynamicFrictionV = value; });
    RefreshSceneDefault();
}

void PhysicMaterial::SetStaticFriction2(float value)
{
    if (value < 0.0f)
    {
        ReportBad("staticFriction2", value);
        value = 0.0f;
    }
    m_StaticFriction2 = value;
    UpdateKit(m_KitMaterial, [&](NxMaterialDesc& d) { d.staticFrictionV = value; });
    RefreshSceneDefault();
}

void PhysicMaterial::SetFrictionCombine(int value)
{
    // A value outside 0..3 becomes code 0 without a message.
    m_FrictionCombine = CombineCode(value);
    UpdateKit(m_KitMaterial, [&](NxMaterialDesc& d) { d.frictionCombineMode = NxCombineMode(m_FrictionCombine); });
    RefreshSceneDefault();
}

void PhysicMaterial::SetBounceCombine(int value)
{
    m_BounceCombine = CombineCode(value);
    UpdateKit(m_KitMaterial, [&](NxMaterialDesc& d) { d.restitutionCombineMode = NxCombineMode(m_BounceCombine); });
    RefreshSceneDefault();
}

PhysicMaterial* PhysicMaterial::GetInstantiatedMaterial(PhysicMaterial* material, const Collider& collider)
{
    // A material this collider already owns is returned as it is, so repeated calls do not pile up
    // copies.
    if (material != nullptr && material->m_Owner == collider.GetInstanceID())
        return material;
    PhysicMaterial* instance =
        static_cast<PhysicMaterial*>(ProduceObject(kClassPhysicMaterial, 0, kMemBaseObject, kCreateObjectDefault));
    // Gives both branches known starting values; the unnamed default below relies on them
    // entirely.
    instance->Reset();
    if (material != nullptr)
    {
        instance->SetName((std::string(material->GetName()) + " (Instance)").c_str());
        instance->m_FrictionDirection2 = material->m_FrictionDirection2;
        // The combine fields are copied directly because they already hold kit codes.
        // SetFrictionCombine would translate them again and turn a stored 2 into 1.
        instance->m_FrictionCombine = material->m_FrictionCombine;
        instance->m_BounceCombine = material->m_BounceCombine;
        instance->m_DynamicFriction = material->m_DynamicFriction;
        instance->m_StaticFriction = material->m_StaticFriction;
        instance->m_Bounciness = material->m_Bounciness;
        instance->m_DynamicFriction2 = material->m_DynamicFriction2;
        instance->m_StaticFriction2 = material->m_StaticFriction2;
    }
    else
    {
        instance->SetName("Default (Instance)");
    }
    instance->m_Owner = collider.GetInstanceID();
    // Must come after the fields are filled, as it builds the kit material from them.
    instance->AwakeFromLoad(kDefaultAwakeFromLoad);
    return instance;
}

// These names are the keys of stored data, so renaming one needs a conversion like that for
// "bounciness". Combine modes are stored as kit codes, not script values. Owner, index and kit
// material are runtime state and are left out.
template<class TransferFunction>
void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DynamicFriction, "dynamicFriction", 0x800);
    transfer.Transfer(m_StaticFriction, "staticFriction", 0x800);
    transfer.Transfer(m_Bounciness, "bounciness", 0x800);
    transfer.Transfer(m_FrictionCombine, "frictionCombine");
    transfer.Transfer(m_BounceCombine, "bounceCombine");
    transfer.Transfer(m_FrictionDirection2, "frictionDirection2");
    transfer.Transfer(m_DynamicFriction2, "dynamicFriction2");
    transfer.Transfer(m_StaticFriction2, "staticFriction2");
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicMaterial)
IMPLEMENT_ENGINE_CLASS(PhysicMaterial)

void PhysicMaterial::InitializeClass() { RegisterFieldNameConversion("PhysicMaterial", "bouncyness", "bounciness"); }
