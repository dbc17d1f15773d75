// NamedObject: the asset name and its serialized form.
#include "Runtime/Objects/NamedObject.h"

#include <cstring>
#include <string>
#include <type_traits>
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialization/TransferImplementation.h"

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    if (std::strcmp(name, m_Name.c_str()) == 0)
        return;
    m_Name.Assign(name, GetMemoryLabel());
}

template<class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return;
    // The binary reader always fills the field: only the others need the current name.
    std::string name;
    if constexpr (!std::is_same_v<TransferFunction, BinaryReadTransfer>)
        name = m_Name.c_str();
    transfer.Transfer(name, "m_Name", 1);
    // Read names are assigned without the equality shortcut.
    if constexpr (TransferFunction::IsReading())
        m_Name.Assign(name.c_str(), GetMemoryLabel());
}

INSTANTIATE_OBJECT_TRANSFER(NamedObject)

IMPLEMENT_OBJECT_SERIALIZE(NamedObject)

IMPLEMENT_ENGINE_CLASS(NamedObject)
