// ProceduralMaterial (class 185): a material whose textures the procedural-
// texture kit generates from a package. It keeps the package inputs with their
// current values, the loading behaviour and flags; scripts read and change
// inputs by name.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/TransferBase.h"
#include "Runtime/Shaders/Material.h"

class Image;
class ProceduralTexture;
class SubstanceArchive;
struct LinkedSubstanceData;
struct ProceduralKitTextureInput;

// Integer, boolean and enumeration values are stored as floats.
struct SubstanceValue
{
    float scalar[4] = {0, 0, 0, 0};
    PPtr<Texture2D> texture;

    static const char* GetTypeString() { return "SubstanceValue"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SubstanceEnumItem
{
    int32_t value = 0;
    std::string text;

    static const char* GetTypeString() { return "SubstanceEnumItem"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The stable IDs of the outputs an input affects, kept sorted and unique.
struct SubstanceUIDSet
{
    std::vector<uint32_t> ids;

    void Insert(uint32_t id);
    bool Contains(uint32_t id) const;
    static const char* GetTypeString() { return "set"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(ids);
    }
};

enum SubstanceInputFlags : uint32_t
{
    kSubstanceInputNeverHint = 0x1,
    kSubstanceInputChanged = 0x2,
    kSubstanceInputCached = 0x4,
    kSubstanceInputPushNext = 0x8,
    kSubstanceInputClamp = 0x10,
};

// Script-facing property types the material itself tells apart.
constexpr int kSubstancePropertyEnum = 7;
constexpr int kSubstancePropertyTexture = 8;
// Kit input type of image inputs.
constexpr int kSubstanceKitImage = 5;

struct SubstanceInput
{
    std::string name;
    std::string label;
    std::string group;
    int32_t type = 1;
    SubstanceValue value;
    int32_t internalType = 0;
    uint32_t internalIndex = 0;
    uint32_t internalIdentifier = 0;
    uint32_t linkedIdentifier = 0;
    std::vector<std::string> componentLabels;
    float minimum = -3.4028235e38f;
    float maximum = 3.4028235e38f;
    float step = 0;
    uint32_t flags = kSubstanceInputPushNext;
    SubstanceUIDSet alteredTexturesUID;
    std::vector<SubstanceEnumItem> enumValues;

    static const char* GetTypeString() { return "SubstanceInput"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Component count of a kit input type: 1-4 floats or integers, -1 for none.
int GetSubstanceComponentCount(int internalType);
bool IsSubstanceIntegerType(int internalType);

// What the main thread copied of an image input's texture for the worker.
enum SubstanceTextureInputState
{
    kTextureInputNone = 0,        // no texture: transparent black
    kTextureInputPixels = 1,      // snapshot holds its RGBA32 pixels, bottom row first
    kTextureInputCompressed = 2,  // its pixels could not be read back
    kTextureInputNotInMemory = 3, // it holds no pixels in memory
};

// One image input of a material. The worker never reads the live texture: it
// works from the copy the main thread took when the input was set or rebuilt.
struct SubstanceTextureInputSlot
{
    PPtr<Texture2D> texture;
    std::vector<uint8_t> snapshot;
    int snapshotWidth = 0;
    int snapshotHeight = 0;
    int snapshotState = kTextureInputNone;
    InstanceID snapshotTextureID = 0;
    // The worker's: the pixels handed to the kit, its description, the 16-bit copy.
    Image* image = nullptr;
    ProceduralKitTextureInput* description = nullptr;
    uint16_t* wideBuffer = nullptr;
};

enum ProceduralMaterialFlags : uint32_t
{
    kProceduralClearedOnRead = 0x1,
    kProceduralAnimated = 0x4,
    kProceduralRecreateTextures = 0x8,
    kProceduralConstSizeAndSeed = 0x20,
    kProceduralRebuildAfterLink = 0x40,
    kProceduralKeepLinkedData = 0x80,
    kProceduralBroken = 0x800,
    kProceduralReadable = 0x1000,
    kProceduralResetBudget = 0x2000,
    kProceduralDestroyNoticeRan = 0x4000,
    kProceduralCacheWritten = 0x8000,
    kProceduralInputChangedSinceLoad = 0x10000,
};

class ProceduralMaterial : public Material
{
    DECLARE_ENGINE_CLASS(ProceduralMaterial, Material)
    DECLARE_OBJECT_SERIALIZE()

public:
    ProceduralMaterial(MemLabelId label, ObjectCreationMode mode);
    ~ProceduralMaterial() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Right after reading, maybe on the loading thread: queues the link.
    void AwakeFromLoadOffMainThread() override;

    // Resolves the package and the textures; a texture that resolves to nothing
    // marks the material broken.
    void SyncTextureReferences(bool threaded = false);
    // Main thread: copies every image input's texture pixels for the worker.
    void CaptureTextureInputs();
    void RebuildTextures();
    void RebuildTexturesImmediately();
    void RecreateTextures();
    void ClearCache();
    bool IsProcessing();
    // A copy for a renderer's own material; its first rebuild makes its own textures.
    ProceduralMaterial* Clone();
    // Gives each texture with an alpha source the stable ID of the sibling it names.
    void ResolveAlphaSources();

    // Script operations; unknown names are ignored by setters and read defaults.
    bool HasProceduralProperty(const std::string& name) const;
    bool GetProceduralBoolean(const std::string& name) const;
    void SetProceduralBoolean(const std::string& name, bool value);
    float GetProceduralFloat(const std::string& name) const;
    void SetProceduralFloat(const std::string& name, float value);
    void GetProceduralVector(const std::string& name, float out[4]) const;
    void SetProceduralVector(const std::string& name, const float value[4]);
    int GetProceduralEnum(const std::string& name) const;
    void SetProceduralEnum(const std::string& name, int index);
    Texture2D* GetProceduralTexture(const std::string& name) const;
    void SetProceduralTexture(const std::string& name, Texture2D* texture);
    bool IsProceduralPropertyCached(const std::string& name) const;
    void CacheProceduralProperty(const std::string& name, bool cached);
    int GetCacheSize() const { return m_ComputeBudgetIndex; }
    void SetCacheSize(int size);
    int GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(int rate) { m_AnimationUpdateRate = rate; }
    bool IsLoadTimeGenerated() const;
    void SetLoadTimeGenerated(bool generated) { m_LoadingBehavior = generated ? 1 : 0; }
    int GetLoadingBehavior() const { return m_LoadingBehavior; }
    void SetLoadingBehavior(int behavior) { m_LoadingBehavior = behavior; }
    bool IsReadable() const { return (m_Flags & kProceduralReadable) != 0; }
    void SetReadable(bool readable);
    ProceduralTexture* GetGeneratedTexture(const std::string& name);

    // Every setter's way: the value reaches the input when it is applied.
    void SetInputValue(const std::string& name, const SubstanceValue& value);
    // Normalises (enumerations, clamping, integer rounding) and stores the value.
    void ApplyInputValue(const std::string& name, const SubstanceValue& value);

    SubstanceInput* FindInput(const std::string& name);
    const SubstanceInput* FindInput(const std::string& name) const;
    std::vector<SubstanceInput>& GetInputs() { return m_Inputs; }
    const std::vector<SubstanceInput>& GetInputs() const { return m_Inputs; }
    std::vector<PPtr<ProceduralTexture>>& GetTextureReferences() { return m_Textures; }
    const std::vector<ProceduralTexture*>& GetTextures() const { return m_TexturePointers; }
    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    bool IsBroken() const { return (m_Flags & kProceduralBroken) != 0; }
    int GetComputeBudgetIndex() const { return m_ComputeBudgetIndex; }
    int GetIdleCacheSize() const { return m_CacheSize; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    void SetSize(int width, int height)
    {
        m_Width = width;
        m_Height = height;
    }
    SubstanceArchive* GetArchive() const { return m_Archive; }
    void SetArchive(SubstanceArchive* archive);
    LinkedSubstanceData* GetLinkedData() const { return m_LinkedData; }
    void SetLinkedData(LinkedSubstanceData* data) { m_LinkedData = data; }
    std::vector<SubstanceTextureInputSlot>& GetTextureInputs() { return m_TextureInputs; }
    void RaiseComputeBudgetIndex() { ++m_ComputeBudgetIndex; }
    void SetLastAnimationTime(float time) { m_LastAnimationTime = time; }
    const std::string& GetPrototypeName() const { return m_PrototypeName; }
    void SetPrototypeName(const std::string& name) { m_PrototypeName = name; }
    uint32_t GetLoadGeneration() const { return m_LoadGeneration; }
    const uint8_t (&GetHash() const)[16] { return m_Hash; }
    void SetHash(const uint8_t hash[16]) { std::copy(hash, hash + 16, m_Hash); }
    float GetLastAnimationTime() const { return m_LastAnimationTime; }

    // Points every texture property bound to the device texture `sourceID` at `texture`.
    void ReplaceTextureByID(TextureID sourceID, ProceduralTexture* texture);

    // Held by every script read and write of input values.
    static Mutex& InputLock();

private:
    int m_ComputeBudgetIndex = 0;
    int m_CacheSize = 4;
    PPtr<SubstanceArchive> m_SubstancePackage;
    SubstanceArchive* m_Archive = nullptr;
    LinkedSubstanceData* m_LinkedData = nullptr;
    std::string m_PrototypeName;
    int32_t m_Width = 9;
    int32_t m_Height = 9;
    bool m_GenerateMipmaps = true;
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    std::vector<ProceduralTexture*> m_TexturePointers;
    std::vector<SubstanceInput> m_Inputs;
    uint8_t m_Hash[16] = {};
    std::vector<SubstanceTextureInputSlot> m_TextureInputs;
    int32_t m_AnimationUpdateRate = 42;
    float m_LastAnimationTime = 0;
    uint32_t m_Flags = 0;
    int32_t m_LoadingBehavior = 1;
    uint32_t m_LoadGeneration = 0;
};
