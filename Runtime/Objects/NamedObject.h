// NamedObject (class 130, abstract): the base of every asset that carries its own name.
#pragma once

#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/InternedString.h"
#include "Runtime/Serialization/TransferBase.h"
#include "Runtime/Objects/EngineClass.h"

class NamedObject : public EditorExtension
{
    DECLARE_ENGINE_CLASS(NamedObject, EditorExtension)

public:
    NamedObject(MemLabelId label, ObjectCreationMode mode)
        : EditorExtension(label, mode)
    {
    }

    const char* GetName() const override { return m_Name.c_str(); }
    // Nothing happens when the text equals the current name.
    void SetName(const char* name) override;

    DECLARE_OBJECT_SERIALIZE()

protected:
    InternedString m_Name;
};
