// EditorExtension (class 18): the common base of game objects, components and named assets.
#pragma once

#include "Runtime/Objects/Object.h"

class EditorExtension : public Object
{
public:
    typedef Object Super;
    EditorExtension(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

    int QueryClassID() const override { return 18; }
    static int GetClassIDStatic() { return 18; }
    static const char* GetClassStringStatic() { return "EditorExtension"; }

    template<class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
};

void RegisterClass_EditorExtension();
