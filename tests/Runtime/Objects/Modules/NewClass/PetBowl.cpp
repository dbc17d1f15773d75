// PetBowl's serialized form and registration.
#include "tests/Runtime/Objects/Modules/NewClass/PetBowl.h"

#include "Runtime/Serialization/TransferImplementation.h"

// Writes or reads the base class's data first and m_Portions after it, so both directions keep
// this order.
template<class TransferFunction>
void PetBowl::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Portions);
}

IMPLEMENT_OBJECT_SERIALIZE(PetBowl)
IMPLEMENT_ENGINE_CLASS(PetBowl)
