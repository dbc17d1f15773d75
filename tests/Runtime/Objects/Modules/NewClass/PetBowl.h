// A class added the way every engine class is: one class table line, the class's
// own header and .cpp, and one row in its module's description (PetBowlModule.cpp).
#pragma once

#include <cstdint>
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/EngineClass.h"

// An engine class goes into NORVA_ENGINE_CLASSES in ClassIDs.h; this test keeps
// its line in a table of its own, on a class ID the engine leaves unused.
#define NORVA_PET_BOWL_CLASSES(X) X(PetBowl, 175, Component, NoFlags)
NORVA_DEFINE_CLASS_TABLE(PetBowlClassID, NORVA_PET_BOWL_CLASSES)

class PetBowl : public Component
{
    DECLARE_ENGINE_CLASS(PetBowl, Component)

public:
    PetBowl(MemLabelId label, ObjectCreationMode mode)
        : Component(label, mode)
    {
    }

    DECLARE_OBJECT_SERIALIZE()

    int32_t m_Portions = 0;
};
