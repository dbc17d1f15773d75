// A list of 2D points as the colliders store it: a "vector" whose "data"
// elements are "Vector2f" nodes flagged for flow mapping, like every other
// Vector2f field; the binary forms are the plain list.
#pragma once

#include <vector>
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Serialization/TransferImplementation.h"

template<class TransferFunction>
void TransferPointList(TransferFunction& transfer, std::vector<Vector2f>& points, const char* name)
{
    if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
    {
        int32_t count = 0;
        Vector2f element;
        transfer.BeginField(name, "vector", &points, kNoTransferMetaFlags);
        transfer.BeginArrayField("Array", "Array", &count, kNoTransferMetaFlags);
        TransferFlowMapping(transfer, element, "data");
        transfer.EndArrayField();
        transfer.EndField();
    }
    else
    {
        transfer.Transfer(points, name);
    }
}
