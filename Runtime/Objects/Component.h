// Component (class 2): the base of everything attached to a game object.
#pragma once

#include <cstdint>
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/LazyObjectRef.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Serialization/TransferBase.h"
#include "Runtime/Objects/EngineClass.h"

class GameObject;

class Component : public EditorExtension
{
    DECLARE_ENGINE_CLASS(Component, EditorExtension)

public:
    Component(MemLabelId label, ObjectCreationMode mode)
        : EditorExtension(label, mode)
    {
    }

    // The game object's name when attached, else the class name.
    const char* GetName() const override;
    // Renames the game object when attached.
    void SetName(const char* name) override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    DECLARE_OBJECT_SERIALIZE()

    // Bits this component adds to its game object's supported-messages mask.
    virtual uint32_t CalculateSupportedMessages() { return 0; }
    virtual void SupportedMessagesDidChange(uint32_t mask) {}
    // Destruction of the game object has begun.
    virtual void WillDestroyComponent() {}
    // The game object stopped being active in the hierarchy: operation 0 normal, 3 destroying.
    virtual void Deactivate(int operation) {}

    // The owner, resolved; null while unattached.
    GameObject* GetGameObjectPtr() const;
    GameObject& GetGameObject() const { return *GetGameObjectPtr(); }
    InstanceID GetGameObjectInstanceID() const { return m_GameObject.GetInstanceID(); }
    void SetGameObjectInternal(GameObject* gameObject);
    const LazyObjectRef& GetGameObjectRefConst() const { return m_GameObject; }

    // Forwards to the owning game object when there is one.
    void SendMessageAny(const MessageDescriptor& message, MessageArgs& args);

private:
    mutable LazyObjectRef m_GameObject;
};
