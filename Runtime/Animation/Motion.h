// Motion (class 207): the base of what an animator plays. Clips derive from it.
#pragma once

#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Serialization/TransferBase.h"

class Motion : public NamedObject
{
    DECLARE_ENGINE_CLASS(Motion, NamedObject)

public:
    Motion(MemLabelId label, ObjectCreationMode mode)
        : NamedObject(label, mode)
    {
    }

    DECLARE_OBJECT_SERIALIZE()

    // "OnDidModifyMotion" to the motion's users. No user list exists until the
    // animator's controllers register with it, so this is the one place they join.
    void NotifyMotionUsers() {}
};
