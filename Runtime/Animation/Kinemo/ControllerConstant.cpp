// The field renames of the controller and avatar constants.
#include "Runtime/Animation/Kinemo/ControllerConstant.h"

#include "Runtime/Serialization/FieldNameConversion.h"

namespace kinemo
{
// Each call gives a record type, the older field name and then its current one, under the names
// GetTypeString and Transfer use.
void RegisterControllerConstantFieldConversions()
{
    RegisterFieldNameConversion("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterFieldNameConversion("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
}

void RegisterAvatarConstantFieldConversions()
{
    RegisterFieldNameConversion("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterFieldNameConversion("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
}

// Keyed by type, since TransitionConstant still transfers an m_ID of its own.
void RegisterStateConstantFieldConversions() { RegisterFieldNameConversion("StateConstant", "m_ID", "m_PathID"); }
}
