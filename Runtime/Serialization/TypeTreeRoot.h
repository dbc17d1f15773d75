// The root node of an object's type tree: "Base" of the object's class name.
#pragma once

#include "Runtime/Serialization/TypeTreeTransfer.h"

// Runs the class's field visit inside the root node when no node is open yet
// (a base class visited from a derived one runs inside the derived root).
template<class T>
void TransferTypeTreeWithRoot(T& object, TypeTreeTransfer& transfer)
{
    if (transfer.GetActiveNode() != nullptr)
    {
        object.Transfer(transfer);
        return;
    }
    transfer.BeginField("Base", T::GetClassStringStatic(), &object, 0);
    object.Transfer(transfer);
    transfer.EndField();
}
