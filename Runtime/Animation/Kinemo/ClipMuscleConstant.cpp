// A new muscle constant: no clip yet, every human slot unused (-1).
#include "Runtime/Animation/Kinemo/ClipMuscleConstant.h"

namespace kinemo
{
ClipMuscleConstant::ClipMuscleConstant()
{
    for (uint32_t i = 0; i < kClipMuscleSlotCount; ++i)
        m_IndexArray.data[i] = -1;
}
}
