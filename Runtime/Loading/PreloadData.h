// PreloadData (class 150): object 1 of every shared-assets file, the list of
// assets a level needs read before its own objects.
#pragma once

#include <vector>
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/EngineClass.h"

class PreloadData : public NamedObject
{
    DECLARE_ENGINE_CLASS(PreloadData, NamedObject)

public:
    PreloadData(MemLabelId label, ObjectCreationMode mode)
        : NamedObject(label, mode)
    {
    }

    DECLARE_OBJECT_SERIALIZE()

    std::vector<PPtr<Object>> m_Assets;
};
