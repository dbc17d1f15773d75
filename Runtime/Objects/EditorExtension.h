// EditorExtension (class 18): the common base of game objects, components and named assets.
#pragma once

#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/EngineClass.h"

class EditorExtension : public Object
{
    DECLARE_ENGINE_CLASS(EditorExtension, Object)

public:
    EditorExtension(MemLabelId label, ObjectCreationMode mode)
        : Object(label, mode)
    {
    }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};
