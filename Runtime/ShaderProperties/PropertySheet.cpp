// Property sheets, the global sheet, the default environments and the value
// lookups through the sheet drawn with, the global sheet and the device's values.
#include "Runtime/ShaderProperties/PropertySheet.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

namespace Tintscript
{
namespace
{
// Stores shader property values by ID in sheets and finds the value that applies when drawing. For
// floats, vectors, arrays and textures, a builtin ID is answered from the device's values; an
// ordinary one is sought in the given sheet, then the global sheet, with zeros, a matrix or a
// default environment as the last resort. Texture entries also point to a scale-offset and a
// texel-size vector, which the texture setters keep up to date. Layout serials change when float
// or vector entries appear or go, not when a value is overwritten. Apart from the atomic serial
// counter, the globals carry no locking.
PropertySheet* s_GlobalSheet = nullptr;
// Indexed by dimension, created on demand by GetDefaultTexEnv and freed by CleanupPropertyGlobals.
TexEnv* s_DefaultTexEnvs[kTexDimAny + 1] = {};
// Borrowed from whoever called SetBuiltinPropertyValues: the block is read and written in place
// and not freed here.
const BuiltinPropertyValues* s_BuiltinValues = nullptr;

const Vector4f kDefaultScaleOffset(1.0f, 1.0f, 0.0f, 0.0f);
const Vector4f kUnitTexelSize(1.0f, 1.0f, 1.0f, 1.0f);

bool IsBuiltinID(int nameID) { return nameID != -1 && uint32_t(nameID) > kShaderPropBuiltinIndexMask; }

uint32_t BuiltinKind(int nameID) { return uint32_t(nameID) & kShaderPropBuiltinMask; }

int BuiltinIndex(int nameID) { return int(uint32_t(nameID) & kShaderPropBuiltinIndexMask); }

template<class Map>
const typename Map::mapped_type* FindIn(const Map& map, int nameID)
{
    typename Map::const_iterator found = map.find(nameID);
    return found != map.end() ? &found->second : nullptr;
}

void Report(PropertySource* out, PropertySource source)
{
    if (out)
        *out = source;
}

void ReportWhere(const void** out, const void* where)
{
    if (out)
        *out = where;
}

// Without the class test, matrix 5 would read vector 5, since every class numbers from 0.
const Vector4f* BuiltinVector(int nameID)
{
    if (BuiltinKind(nameID) != kShaderPropBuiltinVector)
        return nullptr;
    return GetBuiltinVectorSlot(BuiltinIndex(nameID));
}

// The index comes out of a 30-bit mask and can't be negative, so the upper bound is the one to
// test.
const Matrix4x4f* BuiltinMatrix(int nameID)
{
    const int index = BuiltinIndex(nameID);
    if (BuiltinKind(nameID) != kShaderPropBuiltinMatrix || s_BuiltinValues == nullptr || index >= s_BuiltinValues->matrixCount)
        return nullptr;
    return &s_BuiltinValues->matrices[index];
}

TexEnv* BuiltinTexEnv(int nameID)
{
    const int index = BuiltinIndex(nameID);
    if (BuiltinKind(nameID) != kShaderPropBuiltinTexEnv || s_BuiltinValues == nullptr || index >= s_BuiltinValues->texEnvCount)
        return nullptr;
    return &s_BuiltinValues->texEnvs[index];
}

// An environment without a texture handle counts as absent, which sends the lookups on to their
// next candidate; kTexDimAny accepts every bound dimension.
bool IsUsable(const TexEnv* env, int requiredDimension)
{
    return env != nullptr && env->GetTextureHandle() != 0 &&
           (requiredDimension == kTexDimAny || env->GetBoundDimension() == requiredDimension);
}

}

namespace
{
// Layouts and builtin serials count up together, so none repeats.
std::atomic<uint64_t> s_Serials{0};
const size_t kMaxBindings = 8;
}

namespace detail
{
// Changes whenever the global sheet's layout or the builtin block does, so a reader can compare
// one number to notice either.
uint64_t g_SharedLayout = 0;
}

PropertySheet::PropertySheet() { TouchLayout(); }

// Gives the sheet a serial no other layout has had. It is called where float or vector entries are
// added or dropped; overwriting a value needs no new serial because the entry stays where it is.
void PropertySheet::TouchLayout()
{
    m_Layout = ++s_Serials;
    if (this == s_GlobalSheet)
        detail::g_SharedLayout = m_Layout;
}

// Returns the binding kept for this parameter serial, or a fresh one tagged with it. A sheet keeps
// at most 8, and a later call with another serial may overwrite a slot, so the reference should
// not be held across calls.
ValueBinding& PropertySheet::FindValueBinding(uint64_t parametersSerial) const
{
    for (ValueBinding& binding : m_Bindings)
        if (binding.parametersSerial == parametersSerial)
            return binding;
    ValueBinding* binding;
    if (m_Bindings.size() < kMaxBindings)
    {
        m_Bindings.emplace_back();
        binding = &m_Bindings.back();
    }
    else
    {
        // With all 8 taken, slots are reused in rotation, the index wrapping from 7 to 0, whether
        // or not the old binding was used recently.
        binding = &m_Bindings[m_NextBinding];
        m_NextBinding = (m_NextBinding + 1) % kMaxBindings;
        *binding = ValueBinding();
    }
    binding->parametersSerial = parametersSerial;
    return *binding;
}

// Makes an independent copy: values are copied and texture environments cloned, while the base
// part, the owner and the bindings start fresh.
PropertySheet::PropertySheet(const PropertySheet& source)
    : ThreadSharedObject()
    , m_Floats(source.m_Floats)
    , m_Vectors(source.m_Vectors)
    , m_Arrays(source.m_Arrays)
    , m_FloatStore(source.m_FloatStore)
    , m_ColorIDs(source.m_ColorIDs)
    , m_Buffers(source.m_Buffers)
    , m_Owner(nullptr)
{
    TouchLayout();
    // The indexes hold addresses of map values, so they are rebuilt over this sheet's maps; copied
    // ones would point into the source.
    m_FloatIndex.Rebuild(m_Floats);
    m_VectorIndex.Rebuild(m_Vectors);
    for (const auto& [nameID, sourceEntry] : source.m_Textures)
    {
        TexEnv* env = new TexEnv();
        env->CopyFrom(*sourceEntry.texEnv);
        env->SetOwner(this);
        TextureEntry& entry = m_Textures[nameID];
        entry.texEnv = env;
        // For an ordinary name the companions were already copied with m_Vectors, so this finds
        // them and points the entry at this sheet's own vectors.
        AttachTextureVectors(nameID, entry);
        // Equal pointers mean both sheets share a builtin slot, where there is nothing to copy.
        if (sourceEntry.scaleOffset != nullptr && sourceEntry.scaleOffset != entry.scaleOffset)
            *entry.scaleOffset = *sourceEntry.scaleOffset;
        if (sourceEntry.texelSize != nullptr && sourceEntry.texelSize != entry.texelSize)
            *entry.texelSize = *sourceEntry.texelSize;
        env->SetScaleOffsetVector(entry.scaleOffset);
    }
}

// The environments are raw pointers owned by the sheet; the companion vectors belong to m_Vectors
// or the device and are not freed here.
PropertySheet::~PropertySheet()
{
    for (auto& entry : m_Textures)
        delete entry.second.texEnv;
}

void PropertySheet::Clear()
{
    for (auto& entry : m_Textures)
        delete entry.second.texEnv;
    m_Floats.clear();
    m_Vectors.clear();
    // Clearing the maps destroyed the values the indexes pointed to, so both are rebuilt before
    // anything can look them up.
    m_FloatIndex.Rebuild(m_Floats);
    m_VectorIndex.Rebuild(m_Vectors);
    TouchLayout();
    m_Arrays.clear();
    m_FloatStore.clear();
    m_Textures.clear();
    m_ColorIDs.clear();
    m_Buffers.clear();
}

float PropertySheet::GetFloat(int nameID) const
{
    const float* value = FindFloat(nameID);
    return value ? *value : 0.0f;
}

// Returns the entry to write to, creating it as 0. Only a new entry goes into the index and
// changes the layout, so repeated sets on a known name leave the serial alone.
float& PropertySheet::FloatEntry(int nameID)
{
    const std::pair<Floats::iterator, bool> inserted = m_Floats.insert(std::make_pair(nameID, 0.0f));
    if (inserted.second)
    {
        m_FloatIndex.Add(nameID, &inserted.first->second);
        TouchLayout();
    }
    return inserted.first->second;
}

Vector4f& PropertySheet::VectorEntry(int nameID, const Vector4f& initial)
{
    const std::pair<Vectors::iterator, bool> inserted = m_Vectors.insert(std::make_pair(nameID, initial));
    if (inserted.second)
    {
        m_VectorIndex.Add(nameID, &inserted.first->second);
        TouchLayout();
    }
    return inserted.first->second;
}

// The companion vector of a texture property: a builtin slot when the name is a
// builtin vector (and the device has one), else the sheet's entry, inserted with
// the default when absent.
Vector4f* PropertySheet::CompanionVector(int nameID, const char* suffix, const Vector4f& initial)
{
    // "_MainTex" with "_ST" gives "_MainTex_ST", an entry in the sheet; "white" with "_TexelSize"
    // gives builtin vector 85, so with a device block present writes go straight to its slot.
    const std::string name = std::string(FastPropertyName::GetName(nameID)) + suffix;
    int builtinIndex = 0;
    if (IsBuiltinVectorParamName(name.c_str(), builtinIndex))
        if (Vector4f* slot = GetBuiltinVectorSlot(builtinIndex))
            return slot;
    return &VectorEntry(GetFastPropertyNameID(name.c_str()), initial);
}

const PropertySheet::TextureEntry* PropertySheet::FindTexture(int nameID) const { return FindIn(m_Textures, nameID); }
const ComputeBufferID* PropertySheet::FindBuffer(int nameID) const { return FindIn(m_Buffers, nameID); }

void PropertySheet::SetVectorComponent(int nameID, int component, float value)
{
    // Rejected before VectorEntry is called, so a bad component creates no entry. Components 0 to
    // 3 address x, y, z and w as consecutive floats.
    if (component < 0 || component > 3)
        return;
    (&VectorEntry(nameID, Vector4f(0, 0, 0, 0)).x)[component] = value;
}

Vector4f PropertySheet::GetVector(int nameID) const
{
    const Vector4f* value = FindVector(nameID);
    return value ? *value : Vector4f(0, 0, 0, 0);
}

// Reuses the name's run while the new count fits in the old one. The run remembers its latest
// count, not its first size: in an empty store, setting 4, 3 and 4 floats uses offsets 0, 0 and 4,
// because the last 4 is compared with 3. A negative count is ignored.
void PropertySheet::SetArray(int nameID, int count, const float* values)
{
    if (count < 0)
        return;
    Arrays::iterator found = m_Arrays.find(nameID);
    if (found == m_Arrays.end() || found->second.count < count)
    {
        // A run too small is abandoned; it stays in the store until the sheet goes.
        ArrayRun run;
        // An offset, not a pointer, because growing the store can move it.
        run.offset = int32_t(m_FloatStore.size());
        m_FloatStore.resize(m_FloatStore.size() + size_t(count));
        found = m_Arrays.insert_or_assign(nameID, run).first;
    }
    found->second.count = count;
    // An empty run's offset may equal the store's size, where indexing would be out of range.
    if (count > 0)
        std::memcpy(&m_FloatStore[size_t(found->second.offset)], values, sizeof(float) * size_t(count));
}

// count is set only when a run exists. The pointer goes into the shared store and is good until
// SetArray grows it or the sheet is cleared.
const float* PropertySheet::GetArray(int nameID, int& count) const
{
    const ArrayRun* run = FindIn(m_Arrays, nameID);
    if (run == nullptr)
        return nullptr;
    count = run->count;
    // An empty run has no element to point at, so the start of the store is given instead; a count
    // of 0 says not to read it.
    return run->count > 0 ? &m_FloatStore[size_t(run->offset)] : m_FloatStore.data();
}

// Fills in the pointers that are still null and leaves the rest. They point straight at vector
// values, so m_Vectors must keep its values at fixed addresses and may not drop them while the
// texture entry exists.
void PropertySheet::AttachTextureVectors(int nameID, TextureEntry& entry)
{
    if (entry.scaleOffset == nullptr)
        entry.scaleOffset = CompanionVector(nameID, "_ST", kDefaultScaleOffset);
    if (entry.texelSize == nullptr)
        entry.texelSize = CompanionVector(nameID, "_TexelSize", kUnitTexelSize);
}

// Pushes the environment's placement into the companion vector. The setters call it last, once
// texture, scale and offset are in place.
void PropertySheet::RecomputeScaleOffset(TextureEntry& entry)
{
    if (entry.scaleOffset != nullptr)
        *entry.scaleOffset = entry.texEnv->ComputeScaleOffset();
}

// The entry returned has an environment and both companion pointers set, which lets callers
// dereference them without a test.
PropertySheet::TextureEntry& PropertySheet::GetOrCreateTexEnv(int nameID)
{
    TextureEntry& entry = m_Textures[nameID];
    if (entry.texEnv == nullptr)
    {
        entry.texEnv = new TexEnv();
        entry.texEnv->SetOwner(this);
    }
    AttachTextureVectors(nameID, entry);
    entry.texEnv->SetScaleOffsetVector(entry.scaleOffset);
    return entry;
}

// Takes ownership of texEnv, which must not be null or the environment already stored under this
// name, as that one is deleted first.
PropertySheet::TextureEntry& PropertySheet::AddTexEnv(int nameID, TexEnv* texEnv)
{
    TextureEntry& entry = m_Textures[nameID];
    delete entry.texEnv;
    entry.texEnv = texEnv;
    texEnv->SetOwner(this);
    AttachTextureVectors(nameID, entry);
    texEnv->SetScaleOffsetVector(entry.scaleOffset);
    return entry;
}

TexEnv* PropertySheet::GetTexEnv(int nameID) const
{
    const TextureEntry* entry = FindTexture(nameID);
    return entry ? entry->texEnv : nullptr;
}

// Null detaches the texture but keeps the entry; with no handle, the lookups pass over it to their
// next candidate.
void PropertySheet::SetTexture(int nameID, BindableTexture* texture)
{
    TextureEntry& entry = GetOrCreateTexEnv(nameID);
    TexEnv& env = *entry.texEnv;
    if (texture != nullptr)
    {
        env.SetTexture(texture->GetTextureID(), texture->GetDimension(), texture, entry.scaleOffset);
        *entry.texelSize = Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetDataWidth()),
                                    float(texture->GetDataHeight()));
        // The texture is already bound here: a mismatch is reported, not refused. A property
        // declared kTexDimAny takes every dimension without a message.
        if (env.GetDeclaredDimension() != kTexDimAny && env.GetDeclaredDimension() != texture->GetDimension())
            ErrorString(FormatString("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                                     TextureDimensionName(texture->GetDimension()),
                                     TextureDimensionName(env.GetDeclaredDimension()), FastPropertyName::GetName(nameID)));
    }
    else
    {
        env.SetTexture(0, kTexDimNone, nullptr, entry.scaleOffset);
        *entry.texelSize = kUnitTexelSize;
    }
    RecomputeScaleOffset(entry);
}

void PropertySheet::SetTextureFromHandle(int nameID, TextureID handle, int width, int height, float texelSizeX, float texelSizeY,
                                         float scaleX, float scaleY)
{
    if (handle == 0)
    {
        SetTexture(nameID, nullptr);
        return;
    }
    TextureEntry& entry = GetOrCreateTexEnv(nameID);
    // There is no texture object to ask, so the dimension is fixed at 2D and the sizes come from
    // the caller.
    entry.texEnv->SetTexture(handle, kTexDim2D, nullptr, entry.scaleOffset);
    entry.texEnv->SetTexelScale(scaleX, scaleY);
    *entry.texelSize = Vector4f(texelSizeX, texelSizeY, float(width), float(height));
    RecomputeScaleOffset(entry);
}

void PropertySheet::SetTextureWithPlacement(int nameID, BindableTexture* texture, float scaleX, float scaleY, float offsetX,
                                            float offsetY)
{
    SetTexture(nameID, texture);
    TextureEntry& entry = m_Textures[nameID];
    entry.texEnv->SetOffset(offsetX, offsetY);
    entry.texEnv->SetScale(scaleX, scaleY);
    // SetTexture computed the vector from the old placement, so it is computed again with the new
    // one.
    RecomputeScaleOffset(entry);
}

void PropertySheet::SetTextureOffset(int nameID, float x, float y)
{
    TextureEntry& entry = GetOrCreateTexEnv(nameID);
    entry.texEnv->SetOffset(x, y);
    RecomputeScaleOffset(entry);
}

void PropertySheet::SetTextureScale(int nameID, float x, float y)
{
    TextureEntry& entry = GetOrCreateTexEnv(nameID);
    entry.texEnv->SetScale(x, y);
    RecomputeScaleOffset(entry);
}

void PropertySheet::SetTexturePlacementComponent(int nameID, int index, float value)
{
    TextureEntry& entry = GetOrCreateTexEnv(nameID);
    entry.texEnv->SetMatrixComponent(index, value);
    RecomputeScaleOffset(entry);
}

ComputeBufferID PropertySheet::GetBuffer(int nameID) const
{
    const ComputeBufferID* value = FindBuffer(nameID);
    return value ? *value : 0;
}

// Companions in the sheet count too: after "_MainTex" is set, "_MainTex_ST" is present as a
// vector.
bool PropertySheet::HasProperty(int nameID) const
{
    return m_Floats.count(nameID) || m_Vectors.count(nameID) || m_Arrays.count(nameID) || m_Textures.count(nameID) ||
           m_Buffers.count(nameID);
}

// Blends the floats and vectors named in start; names found in end alone are left as they are in
// this sheet, and a name missing from end counts as 0. With t 0.25, 2 and 6 give 0.75 * 2 + 0.25 *
// 6 = 3, while 2 and a missing value give 1.5. t is not clamped.
void PropertySheet::LerpFrom(const PropertySheet& start, const PropertySheet& end, float t)
{
    for (const auto& [nameID, from] : start.m_Floats)
        FloatEntry(nameID) = (1.0f - t) * from + t * end.GetFloat(nameID);
    for (const auto& [nameID, from] : start.m_Vectors)
    {
        const Vector4f to = end.GetVector(nameID);
        VectorEntry(nameID, Vector4f(0, 0, 0, 0)) = Vector4f((1.0f - t) * from.x + t * to.x, (1.0f - t) * from.y + t * to.y,
                                                             (1.0f - t) * from.z + t * to.z, (1.0f - t) * from.w + t * to.w);
    }
}

// An estimate from entry counts, without cached bindings: 2 floats and 1 vector in an otherwise
// empty sheet give 172 + 16 + 20 = 208.
int PropertySheet::GetMemorySize() const
{
    return int(172 + 8 * m_Floats.size() + 20 * m_Vectors.size() + 12 * m_Arrays.size() + 4 * m_FloatStore.size() +
               16 * m_Textures.size() + 8 * m_ColorIDs.size() + 8 * m_Buffers.size());
}

// Compares addresses, not values, so a copy of a companion vector does not match.
bool PropertySheet::IsTextureCompanion(const Vector4f* vector) const
{
    for (const auto& entry : m_Textures)
        if (entry.second.scaleOffset == vector || entry.second.texelSize == vector)
            return true;
    return false;
}

// Created on first use, and again on the first use after CleanupPropertyGlobals, so references to
// it must not be kept across a clean-up.
PropertySheet& GetGlobalPropertySheet()
{
    if (s_GlobalSheet == nullptr)
    {
        s_GlobalSheet = new PropertySheet();
        // While the constructor ran, s_GlobalSheet was still null and TouchLayout did not publish
        // the new layout, so the shared serial is moved here.
        detail::g_SharedLayout = ++s_Serials;
    }
    return *s_GlobalSheet;
}

// A dimension out of range shares the kTexDimAny slot, which keeps the array access within bounds.
TexEnv& GetDefaultTexEnv(int dimension)
{
    if (dimension < kTexDimNone || dimension > kTexDimAny)
        dimension = kTexDimAny;
    if (s_DefaultTexEnvs[dimension] == nullptr)
        s_DefaultTexEnvs[dimension] = new TexEnv(dimension);
    return *s_DefaultTexEnvs[dimension];
}

void CleanupPropertyGlobals()
{
    if (s_GlobalSheet != nullptr)
        s_GlobalSheet->Release();
    s_GlobalSheet = nullptr;
    detail::g_SharedLayout = ++s_Serials;
    for (TexEnv*& env : s_DefaultTexEnvs)
    {
        delete env;
        env = nullptr;
    }
}

void SetBuiltinPropertyValues(const BuiltinPropertyValues* values)
{
    s_BuiltinValues = values;
    // The block may be another one or null now, so addresses taken from the old one must not be
    // reused.
    detail::g_SharedLayout = ++s_Serials;
}
const BuiltinPropertyValues* GetBuiltinPropertyValues() { return s_BuiltinValues; }

// Returns null without a device block or for an index outside it. The slot is writable, and
// texture companions are written through it.
Vector4f* GetBuiltinVectorSlot(int index)
{
    if (s_BuiltinValues == nullptr || index < 0 || index >= s_BuiltinValues->vectorCount)
        return nullptr;
    return &s_BuiltinValues->vectors[index];
}

NORVA_DEFINE_HOOK_SLOT(DefaultTextureHandleSlot, DefaultTextureHandleProvider, "DefaultTextureHandle", "textures")

TextureID GetDefaultTextureHandle(int dimension)
{
    const DefaultTextureHandleProvider provider = DefaultTextureHandleSlot().Table();
    return provider != nullptr ? provider(dimension) : 0;
}

// source and where are optional and tell which store answered and at which address. Builtin IDs
// have no float class, so one yields the x of its vector and does not fall through to the sheets.
float ResolveFloatProperty(const PropertySheet* sheet, int nameID, PropertySource* source, const void** where)
{
    if (nameID == -1)
    {
        Report(source, kSourceNone);
        ReportWhere(where, nullptr);
        return 0.0f;
    }
    if (IsBuiltinID(nameID))
    {
        const Vector4f* builtin = BuiltinVector(nameID);
        Report(source, builtin ? kSourceBuiltin : kSourceMissing);
        ReportWhere(where, builtin);
        return builtin ? builtin->x : 0.0f;
    }
    const float* value = sheet ? sheet->FindFloat(nameID) : nullptr;
    PropertySource found = kSourceLocal;
    if (value == nullptr)
    {
        value = GetGlobalPropertySheet().FindFloat(nameID);
        found = kSourceGlobal;
    }
    Report(source, value ? found : kSourceMissing);
    ReportWhere(where, value);
    return value ? *value : 0.0f;
}

Vector4f ResolveVectorProperty(const PropertySheet* sheet, int nameID, PropertySource* source, const void** where)
{
    const Vector4f* value = nullptr;
    PropertySource found = kSourceMissing;
    if (nameID == -1)
        found = kSourceNone;
    else if (IsBuiltinID(nameID))
    {
        value = BuiltinVector(nameID);
        found = kSourceBuiltin;
    }
    else if (sheet != nullptr && (value = sheet->FindVector(nameID)) != nullptr)
        found = kSourceLocal;
    else
    {
        value = GetGlobalPropertySheet().FindVector(nameID);
        found = kSourceGlobal;
    }
    // found was set to the last store tried, so a miss in the builtin block or the global sheet is
    // corrected here.
    if (value == nullptr && found != kSourceNone)
        found = kSourceMissing;
    Report(source, found);
    ReportWhere(where, value);
    return value ? *value : Vector4f(0, 0, 0, 0);
}

// Fills all count elements of out whatever is found: zeros first, then the stored values, or the
// leading elements of a default-constructed matrix when there are none. For a count of 20 and no
// value, 16 come from the matrix and 4 stay 0.
void ResolveArrayProperty(const PropertySheet* sheet, int nameID, float* out, int count, PropertySource* source,
                          const void** where)
{
    std::fill(out, out + count, 0.0f);
    const int capped = std::min(count, 16);
    const Matrix4x4f identity;
    const float* values = nullptr;
    int stored = 0;
    PropertySource found = kSourceMissing;
    if (nameID == -1)
        found = kSourceNone;
    else if (IsBuiltinID(nameID))
    {
        if (const Matrix4x4f* builtin = BuiltinMatrix(nameID))
        {
            values = builtin->GetPtr();
            stored = 16;
            found = kSourceBuiltin;
        }
    }
    else
    {
        // A run shorter than asked for does not count; more than 16 is taken as it is.
        const auto enough = [count](int have) { return count > 16 || have >= count; };
        // A local run of 12 for a count of 16 is passed over and the global sheet is tried; a run
        // of 16 for a count of 32 is accepted and the last 16 elements stay 0.
        int have = 0;
        const float* local = sheet ? sheet->GetArray(nameID, have) : nullptr;
        if (local != nullptr && enough(have))
        {
            values = local;
            stored = have;
            found = kSourceLocal;
        }
        else if ((local = GetGlobalPropertySheet().GetArray(nameID, have)) != nullptr && enough(have))
        {
            values = local;
            stored = have;
            found = kSourceGlobal;
        }
    }
    Report(source, found);
    ReportWhere(where, values);
    if (values != nullptr)
        std::copy_n(values, std::min(stored, count), out);
    else
        std::copy_n(identity.GetPtr(), capped, out);
}

// A stored 0 counts as no buffer, so a zero in the local sheet lets the global one show through.
// Builtin IDs have no path of their own here.
ComputeBufferID ResolveBufferProperty(const PropertySheet* sheet, int nameID, PropertySource* source, const void** where)
{
    const ComputeBufferID* value = nullptr;
    PropertySource found = kSourceMissing;
    if (nameID == -1)
        found = kSourceNone;
    else if (sheet != nullptr && (value = sheet->FindBuffer(nameID)) != nullptr && *value != 0)
        found = kSourceLocal;
    else if ((value = GetGlobalPropertySheet().FindBuffer(nameID)) != nullptr && *value != 0)
        found = kSourceGlobal;
    else
        value = nullptr;
    Report(source, found);
    ReportWhere(where, value);
    return value ? *value : 0;
}

// Goes on to the next candidate until one has a texture of the required dimension: the sheet's own
// environment, the property named as its default, the global environment of the same name, then
// the shared default. The result is therefore never null.
TexEnv* ResolveTexEnvProperty(const PropertySheet* sheet, int nameID, int requiredDimension, PropertySource* source)
{
    // An unusable builtin goes straight to the shared default; the sheets are not searched for its
    // ID.
    if (nameID != -1 && IsBuiltinID(nameID))
    {
        TexEnv* builtin = BuiltinTexEnv(nameID);
        if (IsUsable(builtin, requiredDimension))
        {
            Report(source, kSourceBuiltin);
            return builtin;
        }
    }
    else if (nameID != -1)
    {
        TexEnv* local = sheet ? sheet->GetTexEnv(nameID) : nullptr;
        if (IsUsable(local, requiredDimension))
        {
            Report(source, kSourceLocal);
            return local;
        }
        // The fallback is one step deep: a default named by the fallback's own environment is not
        // followed, and ordinary fallbacks are read from the global sheet, not the local one.
        if (local != nullptr && local->GetDefaultTextureProperty() != -1)
        {
            const int fallback = local->GetDefaultTextureProperty();
            if (IsBuiltinID(fallback))
            {
                TexEnv* builtin = BuiltinTexEnv(fallback);
                if (IsUsable(builtin, requiredDimension))
                {
                    Report(source, kSourceBuiltin);
                    return builtin;
                }
            }
            else
            {
                TexEnv* global = GetGlobalPropertySheet().GetTexEnv(fallback);
                if (IsUsable(global, requiredDimension))
                {
                    Report(source, kSourceGlobal);
                    return global;
                }
            }
        }
        TexEnv* global = GetGlobalPropertySheet().GetTexEnv(nameID);
        if (IsUsable(global, requiredDimension))
        {
            Report(source, kSourceGlobal);
            return global;
        }
    }
    Report(source, nameID == -1 ? kSourceNone : kSourceMissing);
    return &GetDefaultTexEnv(requiredDimension);
}

// Reports on the first environment found, usable or not: a local entry without a texture still
// hides the global one, unlike in ResolveTexEnvProperty. Without an environment both outputs are
// -1.
bool ResolveTextureInfo(const PropertySheet* sheet, int nameID, int& boundDimension, int& texGen)
{
    const TexEnv* env = nullptr;
    if (nameID != -1 && IsBuiltinID(nameID))
        env = BuiltinTexEnv(nameID);
    else if (nameID != -1)
    {
        env = sheet ? sheet->GetTexEnv(nameID) : nullptr;
        if (env == nullptr)
            env = GetGlobalPropertySheet().GetTexEnv(nameID);
    }
    boundDimension = env ? env->GetBoundDimension() : -1;
    texGen = env ? env->GetTexGen() : -1;
    return env != nullptr;
}
}
