// Behaviour: the enabled flag, registration with the managers and the
// serialized form.
#include "Runtime/Scene/Behaviour.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Serialization/TransferImplementation.h"

void Behaviour::RefreshRegistration(bool active)
{
    // The flag changes before the subclass is told, so a subclass that asks sees the new state.
    if (active && m_Enabled != 0 && m_IsAdded == 0)
    {
        m_IsAdded = 1;
        AddToManager();
    }
    else if (m_IsAdded != 0 && (!active || m_Enabled == 0))
    {
        m_IsAdded = 0;
        RemoveFromManager();
    }
}

void Behaviour::SetEnabled(bool enabled)
{
    if ((m_Enabled != 0) == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    RefreshRegistration(IsGameObjectActive());
}

void Behaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    RefreshRegistration(IsGameObjectActive());
}

void Behaviour::Deactivate(int operation)
{
    if (m_IsAdded != 0)
    {
        m_IsAdded = 0;
        RemoveFromManager();
    }
}

template<class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    // A flag byte: any non-zero value from a file is true, and kept as 1.
    if constexpr (TransferFunction::IsReading())
        m_Enabled = m_Enabled != 0 ? 1 : 0;
    transfer.Align();
}

INSTANTIATE_OBJECT_TRANSFER(Behaviour)

void Behaviour::TransferWrite(BinaryWriteTransfer& transfer) { Transfer(transfer); }
void Behaviour::TransferRead(BinaryReadTransfer& transfer) { Transfer(transfer); }
void Behaviour::TransferRemapPPtrs(PPtrRemapTransfer& transfer) { Super::Transfer(transfer); }
void Behaviour::TransferTypeTree(TypeTreeTransfer& transfer) { TransferTypeTreeWithRoot(*this, transfer); }

IMPLEMENT_ENGINE_CLASS(Behaviour)
