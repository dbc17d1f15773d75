// The engine set-up of the object-rule tests: the real scene module with
// recording stand-ins for component and asset classes of modules not built
// here, each carrying a value and one object reference that serialize.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Scene/Behaviour.h"
#include "Runtime/Scene/Transform.h"
#include "Runtime/Serialization/BinaryReadTransfer.h"
#include "Runtime/Serialization/BinaryWriteTransfer.h"
#include "Runtime/Serialization/RemapPPtrTransfer.h"
#include "tests/Support/LogCapture.h"

// What happened, in order: "<game object>:<class>:<event>".
std::vector<std::string>& RuleLog();

// The fields every stand-in serializes after its base class's fields.
struct RuleFields
{
    int32_t value = 0;
    PPtr<Object> reference;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "m_Value");
        transfer.Transfer(reference, "m_Reference");
    }
};

std::string OwnerName(const Component& component);
// Run by every stand-in component's AwakeFromLoad after it recorded the event; may be empty.
std::function<void(Component&, AwakeFromLoadMode)>& RuleAwakeHook();
void RecordRuleEvent(const Component& component, const char* event);

#define NORVA_RULE_STANDIN_BODY(ClassName, Base)           \
public:                                                    \
    ClassName(MemLabelId label, ObjectCreationMode mode)   \
        : Base(label, mode)                                \
    {                                                      \
    }                                                      \
    int QueryClassID() const override { return kClassID; } \
    static int GetClassIDStatic() { return kClassID; }     \
    void TransferWrite(BinaryWriteTransfer& t) override    \
    {                                                      \
        Base::Transfer(t);                                 \
        fields.Transfer(t);                                \
    }                                                      \
    void TransferRead(BinaryReadTransfer& t) override      \
    {                                                      \
        Base::Transfer(t);                                 \
        fields.Transfer(t);                                \
    }                                                      \
    void TransferRemapPPtrs(PPtrRemapTransfer& t) override \
    {                                                      \
        Base::Transfer(t);                                 \
        fields.Transfer(t);                                \
    }                                                      \
    RuleFields fields;

template<int kClassID>
class RuleComponent : public Component
{
    NORVA_RULE_STANDIN_BODY(RuleComponent, Component)
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Component::AwakeFromLoad(mode);
        RecordRuleEvent(*this, ("awake" + std::to_string((int)mode)).c_str());
        if (RuleAwakeHook())
            RuleAwakeHook()(*this, mode);
    }
    void Deactivate(int operation) override { RecordRuleEvent(*this, ("deactivate" + std::to_string(operation)).c_str()); }
    void WillDestroyComponent() override { RecordRuleEvent(*this, "willDestroy"); }
};

template<int kClassID>
class RuleBehaviour : public Behaviour
{
    NORVA_RULE_STANDIN_BODY(RuleBehaviour, Behaviour)
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Behaviour::AwakeFromLoad(mode);
        RecordRuleEvent(*this, ("awake" + std::to_string((int)mode)).c_str());
        if (RuleAwakeHook())
            RuleAwakeHook()(*this, mode);
    }
    void Deactivate(int operation) override
    {
        Behaviour::Deactivate(operation);
        RecordRuleEvent(*this, ("deactivate" + std::to_string(operation)).c_str());
        if (onDeactivate)
            onDeactivate(*this);
    }
    void WillDestroyComponent() override
    {
        RecordRuleEvent(*this, "willDestroy");
        if (onWillDestroy)
            onWillDestroy(*this);
    }
    void AddToManager() override { inManager = true; }
    void RemoveFromManager() override { inManager = false; }

    bool inManager = false;
    void (*onWillDestroy)(RuleBehaviour&) = nullptr;
    void (*onDeactivate)(RuleBehaviour&) = nullptr;
};

template<int kClassID>
class RuleAsset : public NamedObject
{
    NORVA_RULE_STANDIN_BODY(RuleAsset, NamedObject)
};

typedef RuleAsset<kClassMaterial> TestMaterial;
typedef RuleAsset<kClassTexture2D> TestTexture;
typedef RuleBehaviour<kClassCamera> TestCamera;
typedef RuleComponent<kClassMeshRenderer> TestMeshRenderer;

// Receives "OnApplicationPause" on every MeshFilter stand-in; may be empty.
std::function<void(Component&, MessageArgs&)>& PauseMessageHook();

void InitializeObjectRulesTestEnvironment();

class ObjectRulesTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An active (unless told otherwise) game object with a transform and the classes given,
    // produced directly (no rules), below parent when one is given. Destroyed after the test.
    GameObject& Make(const char* name, const std::vector<int>& classes = {}, GameObject* parent = nullptr, bool active = true);
    // An asset destroyed after the test unless the test destroyed it.
    template<class T>
    T& MakeAsset(const char* name)
    {
        T* asset = static_cast<T*>(ProduceObject(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        asset->SetName(name);
        m_Objects.push_back(asset->GetInstanceID());
        return *asset;
    }
    template<class T>
    T& Get(GameObject& gameObject)
    {
        return *static_cast<T*>(gameObject.QueryComponentExactType(T::GetClassIDStatic()));
    }
    // The class names of the game object's components, in order.
    std::vector<std::string> ComponentNames(GameObject& gameObject);
    // Keeps an object made by the code under test for the clean-up.
    void Track(Object* object);
    std::vector<std::string> TakeLog();

    LogCapture m_Log;
    std::vector<InstanceID> m_Objects;
};

Transform& TransformOf(GameObject& gameObject);
