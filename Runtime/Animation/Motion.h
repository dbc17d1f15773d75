// Motion (class 207): the base of what an animator plays, with the list of
// controllers told when it changes. Clips derive from it.
#pragma once

#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/UserList.h"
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

    // Controllers link one dependency node each into this list.
    ObjectUserList& GetUsers() { return m_MotionUsers; }
    // "OnDidModifyMotion" to the motion's users.
    void NotifyMotionUsers() { SendMessageToUsers(m_MotionUsers, kOnDidModifyMotion); }

private:
    ObjectUserList m_MotionUsers;
};
