// Small classes that the data writer can place in serialized files while few
// engine classes exist; tests and benchmarks load them back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/ResourceImage.h"
#include "Runtime/Objects/EngineClass.h"

// The sample classes' own class table, on class IDs the engine leaves unused.
#define NORVA_SAMPLE_CLASSES(X)               \
    X(SampleAsset, 172, NamedObject, NoFlags) \
    X(SampleImage, 173, NamedObject, NoFlags) \
    X(SampleManager, 174, GlobalGameManager, NoFlags)
NORVA_DEFINE_CLASS_TABLE(SampleClassID, NORVA_SAMPLE_CLASSES)

// A named asset with one field of each common shape.
class SampleAsset : public NamedObject
{
    DECLARE_ENGINE_CLASS(SampleAsset, NamedObject)

public:
    SampleAsset(MemLabelId label, ObjectCreationMode mode)
        : NamedObject(label, mode)
    {
    }

    // Kept in the object, as a real asset's awake allocates nothing per object.
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        if (m_AwakeCount < kKeptAwakeModes)
            m_AwakeModes[m_AwakeCount] = static_cast<int8_t>(mode);
        ++m_AwakeCount;
    }
    // The modes of every awake so far, in order; -1 for one past the kept few.
    std::vector<int> AwakeModes() const
    {
        std::vector<int> modes;
        for (uint32_t i = 0; i < m_AwakeCount; ++i)
            modes.push_back(i < kKeptAwakeModes ? m_AwakeModes[i] : -1);
        return modes;
    }

    DECLARE_OBJECT_SERIALIZE()

    int32_t m_Value = 0;
    float m_Scale = 0.0f;
    bool m_Enabled = false;
    PPtr<Object> m_Reference; // followed when collecting dependencies
    std::vector<PPtr<Object>> m_References;
    std::string m_Text;

private:
    static constexpr uint32_t kKeptAwakeModes = 4;
    int8_t m_AwakeModes[kKeptAwakeModes] = {}; // not serialized
    uint32_t m_AwakeCount = 0;
};

// Bytes that live in one of the file's resource images: kind, size, offset.
class SampleImage : public NamedObject
{
    DECLARE_ENGINE_CLASS(SampleImage, NamedObject)

public:
    SampleImage(MemLabelId label, ObjectCreationMode mode)
        : NamedObject(label, mode)
    {
    }

    DECLARE_OBJECT_SERIALIZE()

    int32_t m_ImageKind = 0;
    uint32_t m_ByteSize = 0;
    uint32_t m_Offset = 0;
    const void* m_Data = nullptr; // into a loaded image (kinds 0 and 1), not owned
    StreamingInfo m_StreamInfo;   // the streamed image (kind 2)
};

// A global manager with one value, for the global-manager files.
class SampleManager : public GlobalGameManager
{
    DECLARE_ENGINE_CLASS(SampleManager, GlobalGameManager)

public:
    SampleManager(MemLabelId label, ObjectCreationMode mode)
        : GlobalGameManager(label, mode)
    {
    }

    DECLARE_OBJECT_SERIALIZE()

    int32_t m_Value = 0;
};

// Records the sample classes' callbacks with the class registry; call before
// InitializeClassRegistry (or call RegisterSampleClasses afterwards).
void RegisterSampleClassCallbacks();
// Registers the sample classes right away and rebuilds the derivation matrix.
void RegisterSampleClasses();
