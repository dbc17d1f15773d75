// Property sheets: the shader property values a draw reads (floats, vectors and
// colours, float arrays and matrices, textures with their environments, compute
// buffers) keyed by property ID; the global sheet; and the lookups that programs
// and pass states resolve values through: the sheet drawn with, then the global
// sheet, then the graphics device's builtin values.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Modules/HookSlot.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/ShaderProperties/TexEnv.h"

typedef int32_t ComputeBufferID;

namespace Tintscript
{
// Where a looked-up value came from.
enum PropertySource
{
    kSourceLocal = 0,
    kSourceGlobal = 1,
    kSourceBuiltin = 2,
    kSourceNone = 3,
    kSourceMissing = 4,
};

// The holder of a sheet (a material) learns when a texture changes values its
// cached device objects were built from.
class PropertySheetOwner
{
public:
    virtual void OnPropertySheetChanged() = 0;

protected:
    ~PropertySheetOwner() = default;
};

// Where a sheet's draws found the values of one parameter list: per value, the
// address in the sheet, the global sheet or the device's builtin block (null:
// found nowhere, zeros), so later draws read the values without looking the
// names up. Valid while the list, both sheets' sets of names and the builtin
// block are the ones it was made for.
struct ValueBinding
{
    enum Kind : int
    {
        kFloat = 0,
        kVector = 1,
        kUnbound = 2
    };
    struct Source
    {
        const float* from;
        Kind kind;
    };
    uint64_t parametersSerial = 0;
    uint64_t sheetLayout = 0;
    uint64_t sharedLayout = 0;
    std::vector<Source> sources;
    // Every source is a vector found in a sheet: values are plain copies.
    bool vectorsOnly = false;
};

class PropertySheet : public ThreadSharedObject
{
public:
    // A texture property: its environment (owned) and its companion vectors, the
    // name's "_ST" (scale and offset) and "_TexelSize" vectors.
    struct TextureEntry
    {
        TexEnv* texEnv = nullptr;
        Vector4f* scaleOffset = nullptr;
        Vector4f* texelSize = nullptr;
    };
    struct ArrayRun
    {
        int32_t offset = 0;
        int32_t count = 0;
    };
    typedef std::map<int, float> Floats;
    typedef std::map<int, Vector4f> Vectors;
    typedef std::map<int, ArrayRun> Arrays;
    typedef std::map<int, TextureEntry> Textures;
    typedef std::set<int> ColorIDs;
    typedef std::map<int, ComputeBufferID> Buffers;

    PropertySheet();
    // Deep copy: new environments copied from the source's with their vectors; no owner.
    explicit PropertySheet(const PropertySheet& source);
    ~PropertySheet() override;
    PropertySheet& operator=(const PropertySheet&) = delete;

    void SetFloat(int nameID, float value) { FloatEntry(nameID) = value; }
    float GetFloat(int nameID) const;
    const float* FindFloat(int nameID) const { return m_FloatIndex.Find(nameID); }

    void SetVector(int nameID, const Vector4f& value) { VectorEntry(nameID, value) = value; }
    void SetVectorComponents(int nameID, float x, float y, float z, float w) { SetVector(nameID, Vector4f(x, y, z, w)); }
    // Inserts (0, 0, 0, 0) with the one component when absent.
    void SetVectorComponent(int nameID, int component, float value);
    Vector4f GetVector(int nameID) const;
    const Vector4f* FindVector(int nameID) const { return m_VectorIndex.Find(nameID); }

    // A run of floats in the shared store: reused when the count is the same,
    // else moved to the end of the store. Matrices are arrays of 16.
    void SetArray(int nameID, int count, const float* values);
    // Points into the store (valid until the next SetArray); null and count
    // unchanged when absent.
    const float* GetArray(int nameID, int& count) const;

    // Binds a texture (null: none) into the property's environment, made when
    // absent; the companion vectors follow the texture.
    void SetTexture(int nameID, BindableTexture* texture);
    // A device texture without a texture object, bound as 2D; a null handle is SetTexture(null).
    void SetTextureFromHandle(int nameID, TextureID handle, int width, int height, float texelSizeX, float texelSizeY,
                              float scaleX, float scaleY);
    void SetTextureWithPlacement(int nameID, BindableTexture* texture, float scaleX, float scaleY, float offsetX, float offsetY);
    void SetTextureOffset(int nameID, float x, float y);
    void SetTextureScale(int nameID, float x, float y);
    // Index 0 scale x, 1 scale y, 2 offset x, 3 offset y.
    void SetTexturePlacementComponent(int nameID, int index, float value);
    TexEnv* GetTexEnv(int nameID) const;
    const TextureEntry* FindTexture(int nameID) const;
    TextureEntry& GetOrCreateTexEnv(int nameID);
    // Stores an environment the caller made (a shader's declared default) with its
    // companion vectors; a present environment is replaced.
    TextureEntry& AddTexEnv(int nameID, TexEnv* texEnv);

    void SetBuffer(int nameID, ComputeBufferID buffer) { m_Buffers[nameID] = buffer; }
    ComputeBufferID GetBuffer(int nameID) const;
    const ComputeBufferID* FindBuffer(int nameID) const;

    void MarkColorProperty(int nameID) { m_ColorIDs.insert(nameID); }
    bool IsColorProperty(int nameID) const { return m_ColorIDs.count(nameID) != 0; }

    // Present among floats, vectors, arrays, textures or buffers.
    bool HasProperty(int nameID) const;
    // Every float, vector and array of the end sheet at t between start and end
    // (a value the start lacks starts at 0; one the end lacks ends at 0); the
    // start's texture placements likewise.
    void LerpFrom(const PropertySheet& start, const PropertySheet& end, float t);
    // An estimate in bytes for memory reports.
    int GetMemorySize() const;

    void SetOwner(PropertySheetOwner* owner) { m_Owner = owner; }
    PropertySheetOwner* GetOwner() const { return m_Owner; }

    // Whether the vector is the "_ST" or "_TexelSize" companion of one of the textures.
    bool IsTextureCompanion(const Vector4f* vector) const;

    const Floats& GetFloats() const { return m_Floats; }
    const Vectors& GetVectors() const { return m_Vectors; }
    const Arrays& GetArrays() const { return m_Arrays; }
    const Textures& GetTextures() const { return m_Textures; }
    const Buffers& GetBuffers() const { return m_Buffers; }
    const ColorIDs& GetColorIDs() const { return m_ColorIDs; }

    // Empties every map and the store (the global sheet between tests and worlds).
    void Clear();

    // Changes whenever a float or vector name is added or the maps are emptied;
    // no two sheets ever share a value.
    uint64_t GetLayout() const { return m_Layout; }
    // The binding kept for a parameter list's serial, made empty when there is
    // none (a few are kept, the oldest dropped). Main thread only: the pass
    // applying code is its one user.
    ValueBinding& GetValueBinding(uint64_t parametersSerial) const
    {
        // A sheet is mostly drawn with one program: its binding comes first.
        if (!m_Bindings.empty() && m_Bindings.front().parametersSerial == parametersSerial)
            return m_Bindings.front();
        return FindValueBinding(parametersSerial);
    }

private:
    ValueBinding& FindValueBinding(uint64_t parametersSerial) const;
    // A small open-addressed table from ID to the map's value (map nodes never
    // move), so the lookups every draw makes probe one array, mostly once.
    template<class T>
    struct LookupIndex
    {
        struct Slot
        {
            int nameID;
            T* value; // null: empty
        };
        std::vector<Slot> slots; // a power of two, at most half full
        size_t count = 0;

        static size_t Hash(int nameID) { return size_t(uint32_t(nameID) * 0x9E3779B1u); }
        T* Find(int nameID) const
        {
            if (count == 0)
                return nullptr;
            const size_t mask = slots.size() - 1;
            for (size_t i = Hash(nameID) & mask;; i = (i + 1) & mask)
            {
                const Slot& slot = slots[i];
                if (slot.value == nullptr)
                    return nullptr;
                if (slot.nameID == nameID)
                    return slot.value;
            }
        }
        void Add(int nameID, T* value)
        {
            if ((count + 1) * 2 > slots.size())
            {
                std::vector<Slot> old;
                old.swap(slots);
                slots.assign(old.empty() ? 16 : old.size() * 2, Slot{0, nullptr});
                count = 0;
                for (const Slot& slot : old)
                    if (slot.value != nullptr)
                        Add(slot.nameID, slot.value);
            }
            const size_t mask = slots.size() - 1;
            size_t i = Hash(nameID) & mask;
            while (slots[i].value != nullptr)
                i = (i + 1) & mask;
            slots[i] = Slot{nameID, value};
            ++count;
        }
        template<class Map>
        void Rebuild(Map& map)
        {
            slots.clear();
            count = 0;
            for (auto& entry : map)
                Add(entry.first, &entry.second);
        }
    };

    void TouchLayout();
    // The value stored under the ID, inserted as the initial value when absent.
    float& FloatEntry(int nameID);
    Vector4f& VectorEntry(int nameID, const Vector4f& initial);
    Vector4f* CompanionVector(int nameID, const char* suffix, const Vector4f& initial);
    void AttachTextureVectors(int nameID, TextureEntry& entry);
    void RecomputeScaleOffset(TextureEntry& entry);

    Floats m_Floats;
    Vectors m_Vectors;
    LookupIndex<float> m_FloatIndex;
    LookupIndex<Vector4f> m_VectorIndex;
    Arrays m_Arrays;
    std::vector<float> m_FloatStore;
    Textures m_Textures;
    ColorIDs m_ColorIDs;
    Buffers m_Buffers;
    PropertySheetOwner* m_Owner = nullptr;
    uint64_t m_Layout = 0;
    mutable std::vector<ValueBinding> m_Bindings;
    mutable size_t m_NextBinding = 0;
};

// The sheet of values set for all shaders (made on first use).
PropertySheet& GetGlobalPropertySheet();
// The environment resolution answers when a texture cannot be found: one per
// dimension 0-5, nothing bound.
TexEnv& GetDefaultTexEnv(int dimension);
// Frees the global sheet and the default environments (shader system clean-up).
void CleanupPropertyGlobals();

// The graphics device's builtin parameter values as resolution reads them. The
// device layer points this at the current device's values; without them builtin
// IDs resolve as missing.
struct BuiltinPropertyValues
{
    Vector4f* vectors = nullptr;
    int vectorCount = 0;
    Matrix4x4f* matrices = nullptr;
    int matrixCount = 0;
    TexEnv* texEnvs = nullptr;
    int texEnvCount = 0;
};
void SetBuiltinPropertyValues(const BuiltinPropertyValues* values);
const BuiltinPropertyValues* GetBuiltinPropertyValues();

namespace detail
{
extern uint64_t g_SharedLayout;
}
// Changes whenever the global sheet gains a name, is emptied, made or freed, or
// builtin values are set: bindings through the global sheet or the builtin
// block are stale then.
inline uint64_t GetSharedPropertyLayout() { return detail::g_SharedLayout; }
// The builtin vector of an index, null without device values or outside them.
Vector4f* GetBuiltinVectorSlot(int index);

// The native handle of the device's default texture of a dimension, from the
// textures module (0 without it).
typedef TextureID (*DefaultTextureHandleProvider)(int dimension);
HookSlot<DefaultTextureHandleProvider>& DefaultTextureHandleSlot();
TextureID GetDefaultTextureHandle(int dimension);

// Each lookup answers the value (defaults when missing) and stores its source;
// the address of the value found is stored too when asked (null when missing).
float ResolveFloatProperty(const PropertySheet* sheet, int nameID, PropertySource* source, const void** where = nullptr);
Vector4f ResolveVectorProperty(const PropertySheet* sheet, int nameID, PropertySource* source, const void** where = nullptr);
// Fills count floats, at most 16 read: the array found when it holds enough
// values (zeros past its end), else the identity matrix.
void ResolveArrayProperty(const PropertySheet* sheet, int nameID, float* out, int count, PropertySource* source,
                          const void** where = nullptr);
ComputeBufferID ResolveBufferProperty(const PropertySheet* sheet, int nameID, PropertySource* source,
                                      const void** where = nullptr);
// An environment with a texture of the required dimension (5: any), trying the
// property's default texture; else the default environment of that dimension.
TexEnv* ResolveTexEnvProperty(const PropertySheet* sheet, int nameID, int requiredDimension, PropertySource* source);
// Bound dimension and generation mode of the property's environment; false
// (both -1) when neither sheet has one.
bool ResolveTextureInfo(const PropertySheet* sheet, int nameID, int& boundDimension, int& texGen);
}
