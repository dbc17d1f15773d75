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

// Class IDs the engine leaves unused.
enum SampleClassIDs
{
    kSampleAssetClassID = 172,
    kSampleImageClassID = 173,
    kSampleManagerClassID = 174,
};

// A named asset with one field of each common shape.
class SampleAsset : public NamedObject
{
public:
    typedef NamedObject Super;
    SampleAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    int QueryClassID() const override { return kSampleAssetClassID; }
    static int GetClassIDStatic() { return kSampleAssetClassID; }
    static const char* GetClassStringStatic() { return "SampleAsset"; }
    void AwakeFromLoad(AwakeFromLoadMode mode) override { m_AwakeModes.push_back(mode); }

    DECLARE_OBJECT_SERIALIZE()

    int32_t m_Value = 0;
    float m_Scale = 0.0f;
    bool m_Enabled = false;
    PPtr<Object> m_Reference;                 // followed when collecting dependencies
    std::vector<PPtr<Object>> m_References;
    std::string m_Text;
    std::vector<int> m_AwakeModes;            // not serialized
};

// Bytes that live in one of the file's resource images: kind, size, offset.
class SampleImage : public NamedObject
{
public:
    typedef NamedObject Super;
    SampleImage(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    int QueryClassID() const override { return kSampleImageClassID; }
    static int GetClassIDStatic() { return kSampleImageClassID; }
    static const char* GetClassStringStatic() { return "SampleImage"; }

    DECLARE_OBJECT_SERIALIZE()

    int32_t m_ImageKind = 0;
    uint32_t m_ByteSize = 0;
    uint32_t m_Offset = 0;
    const void* m_Data = nullptr;             // into a loaded image (kinds 0 and 1), not owned
    StreamingInfo m_StreamInfo;               // the streamed image (kind 2)
};

// A global manager with one value, for the global-manager files.
class SampleManager : public GlobalGameManager
{
public:
    typedef GlobalGameManager Super;
    SampleManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

    int QueryClassID() const override { return kSampleManagerClassID; }
    static int GetClassIDStatic() { return kSampleManagerClassID; }
    static const char* GetClassStringStatic() { return "SampleManager"; }

    DECLARE_OBJECT_SERIALIZE()

    int32_t m_Value = 0;
};

// Records the sample classes' callbacks with the class registry; call before
// InitializeClassRegistry (or call RegisterSampleClasses afterwards).
void RegisterSampleClassCallbacks();
// Registers the sample classes right away and rebuilds the derivation matrix.
void RegisterSampleClasses();
