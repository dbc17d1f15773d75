// Component: owner reference, names, message forwarding, serialized form and
// the check that the owner lists this component.
#include "Runtime/Objects/Component.h"

#include <string>
#include <type_traits>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/ChangeEpochs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/TransferImplementation.h"

GameObject* Component::GetGameObjectPtr() const { return m_GameObject.ResolveAs<GameObject>(); }

void Component::SetGameObjectInternal(GameObject* gameObject)
{
    m_GameObject.SetObject(gameObject);
    gComponentListEpoch.Bump();
}

const char* Component::GetName() const
{
    if (GameObject* gameObject = GetGameObjectPtr())
        return gameObject->GetName();
    return GetClassName();
}

void Component::SetName(const char* name)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetName(name);
}

void Component::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    // A loaded component whose game object does not list it is listed: the game object's
    // destruction then takes it along instead of leaving it a dangling owner.
    if ((mode & kDidLoadFromDisk) != 0 && gameObject != nullptr && !gameObject->ListsComponent(*this))
    {
        ErrorStringObject(FormatString("CheckConsistency: GameObject does not reference component %s. Fixing.", GetClassName()),
                          gameObject->GetInstanceID());
        gameObject->AppendComponentEntry(*this);
    }
}

void Component::SendMessageAny(const MessageDescriptor& message, MessageArgs& args)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessageAny(message, args);
}

void Component::CheckConsistency()
{
    Super::CheckConsistency();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->ListsComponent(*this))
        return;
    ErrorStringObject(FormatString("CheckConsistency: GameObject does not reference component %s. Fixing.", GetClassName()),
                      gameObject->GetInstanceID());
    gameObject->AttachComponent(*this);
}

template<class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if ((transfer.GetFlags() & kCopyObjectStateInMemory) != 0)
        return;
    const uint32_t kOwnerFlags = 0x10041;
    // A rewritten owner link moves the component-list epoch: walks that recorded the links
    // read them again.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        transfer.TransferOnDemandReference(m_GameObject.GetStorage(), "m_GameObject", kOwnerFlags);
        gComponentListEpoch.Bump();
    }
    else
    {
        PPtr<GameObject> owner(m_GameObject.GetInstanceID());
        transfer.Transfer(owner, "m_GameObject", kOwnerFlags);
        if constexpr (TransferFunction::IsReading())
        {
            m_GameObject.SetInstanceID(owner.GetInstanceID());
            gComponentListEpoch.Bump();
        }
    }
}

INSTANTIATE_OBJECT_TRANSFER(Component)

IMPLEMENT_OBJECT_SERIALIZE(Component)

IMPLEMENT_ENGINE_CLASS(Component)
