// Parameter lists of a GPU program and their sorted name index.
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"

namespace
{
// Gathers the parameters a GPU program reads and packs their current values into one byte buffer
// per draw. The Add methods append to the lists and raise the byte total; MakeReady then sorts
// each value list by name ID, rebuilds the name index and takes a new serial. Both prepare paths
// run it first when the list has changed, then write loose values, constant buffer values, texture
// records and buffer handles in that order. No names or offsets are stored in the output, so this
// order is itself the layout. The bound path also relies on it, pairing cached value pointers with
// parameters purely by position.
bool ByNameID(const GpuProgramParameters::ValueParameter& a, const GpuProgramParameters::ValueParameter& b)
{
    return a.nameID < b.nameID;
}

// Accepts -1 as well as IDs from 0 up to, but not including, kShaderPropBuiltinVector. IDs from
// there on are left out of the used-name set.
bool IsOrdinaryName(int nameID) { return nameID == -1 || (nameID >= 0 && nameID < int(kShaderPropBuiltinVector)); }
}

namespace
{
// Shared by all lists. The atomic increment gives distinct serials even when lists are made on
// several threads, and since it is incremented before use the first serial is 1.
std::atomic<uint64_t> s_ParameterSerials{0};
}

GpuProgramParameters::GpuProgramParameters()
    : m_ValuesSize(0)
    , m_State(kNew)
    , m_Serial(++s_ParameterSerials)
{
}

// Keeps the IDs sorted and unique. With ids {3, 9}, adding 5 inserts it before 9, while adding 9
// again changes nothing. The bytes of a name are counted only on its first use, so a name first
// seen as a vector stays at 16 bytes even if a matrix uses it later.
void GpuProgramParameters::AddUsedName(UsedPropertyNames* usedNames, int nameID, int bytes)
{
    if (usedNames == nullptr || !IsOrdinaryName(nameID))
        return;
    std::vector<int32_t>& ids = usedNames->ids;
    std::vector<int32_t>::iterator at = std::lower_bound(ids.begin(), ids.end(), nameID);
    if (at != ids.end() && *at == nameID)
        return;
    ids.insert(at, nameID);
    usedNames->byteTotal += bytes;
}

// A negative constantBuffer selects the loose list. Both checks come before the push, so on
// failure the lists are unchanged and the callers return before touching the byte total, state or
// used names.
bool GpuProgramParameters::AddValueParam(int nameID, const ValueParameter& param, int constantBuffer)
{
    std::vector<ValueParameter>* list = &m_ValueParams;
    if (constantBuffer >= 0)
    {
        if (constantBuffer >= int(m_ConstantBuffers.size()))
        {
            ErrorString("Shader parameter in unknown constant buffer " + std::to_string(constantBuffer));
            return false;
        }
        list = &m_ConstantBuffers[constantBuffer].values;
    }
    // A full list holds 32767 entries, positions 0 to 32766, which all fit the signed 16-bit
    // listIndex of the name index.
    if (list->size() >= kMaxParamsPerList)
    {
        ErrorString("Too many shader parameters in one list");
        return false;
    }
    ValueParameter p = param;
    p.nameID = nameID;
    list->push_back(p);
    return true;
}

bool GpuProgramParameters::AddVectorParam(const char* name, int type, int index, int columns, int constantBuffer,
                                          UsedPropertyNames* usedNames)
{
    const int nameID = GetFastPropertyNameID(name);
    // A name taken by the instance parameters is stored there alone: it gets no slot in the value
    // buffer, adds no bytes and leaves the state as it was, yet still counts as success.
    if (SetInstanceVectorParam(m_InstanceParams, name, index, columns, constantBuffer))
        return true;
    ValueParameter p{nameID, index, 1, type, 1, static_cast<uint8_t>(columns)};
    if (!AddValueParam(nameID, p, constantBuffer))
        return false;
    // One-column parameters take the full 16 bytes too, because WriteValue pads a float to four
    // components.
    m_ValuesSize += kVectorBytes;
    m_State = kChanged;
    AddUsedName(usedNames, nameID, kVectorBytes);
    return true;
}

bool GpuProgramParameters::AddMatrixParam(const char* name, int type, int index, int rows, int columns, int constantBuffer,
                                          UsedPropertyNames* usedNames)
{
    const int nameID = GetFastPropertyNameID(name);
    if (SetInstanceMatrixParam(m_InstanceParams, name, index, rows, columns, constantBuffer))
        return true;
    ValueParameter p{nameID, index, 1, type, static_cast<uint8_t>(rows), static_cast<uint8_t>(columns)};
    if (!AddValueParam(nameID, p, constantBuffer))
        return false;
    // 68 bytes are a 4-byte element count followed by 16 floats, the form WriteValue gives a
    // single matrix of up to 4x4.
    m_ValuesSize += kMatrixBytes;
    m_State = kChanged;
    AddUsedName(usedNames, nameID, kMatrixBytes);
    return true;
}

bool GpuProgramParameters::AddTextureParam(int index, int samplerIndex, const char* name, int dimension,
                                           UsedPropertyNames* usedNames)
{
    if (m_TextureParams.size() >= kMaxParamsPerList)
    {
        ErrorString("Too many texture parameters in one program");
        return false;
    }
    const int nameID = GetFastPropertyNameID(name);
    // Textures stay in the order they were added. MakeReady does not sort them, and
    // FindTextureParam searches this list directly.
    m_TextureParams.push_back(TextureParameter{nameID, index, samplerIndex, dimension});
    m_ValuesSize += kTextureBytes;
    m_State = kChanged;
    AddUsedName(usedNames, nameID, kTextureBytes);
    return true;
}

bool GpuProgramParameters::AddBufferParam(int index, const char* name, UsedPropertyNames* usedNames)
{
    if (m_BufferParams.size() >= kMaxParamsPerList)
    {
        ErrorString("Too many buffer parameters in one program");
        return false;
    }
    const int nameID = GetFastPropertyNameID(name);
    m_BufferParams.push_back(BufferParameter{nameID, index});
    m_ValuesSize += kBufferBytes;
    AddUsedName(usedNames, nameID, kBufferBytes);
    return true;
}

int GpuProgramParameters::AddConstantBuffer(int id, int size, int bindIndex)
{
    ConstantBuffer cb;
    cb.id = id;
    cb.size = size;
    cb.bindIndex = bindIndex;
    m_ConstantBuffers.push_back(cb);
    // The returned position is what the Add methods expect as constantBuffer. It stays valid until
    // ClearConstantBuffers empties the list.
    return int(m_ConstantBuffers.size()) - 1;
}

void GpuProgramParameters::ClearConstantBuffers()
{
    m_ConstantBuffers.clear();
    // Index entries may still point into the dropped buffers, so the index has to be rebuilt
    // before it is used again.
    m_State = kChanged;
}

// Acts only on a changed list, so repeated calls are cheap and keep the serial. A list still in
// kNew is left alone.
void GpuProgramParameters::MakeReady()
{
    if (m_State != kChanged)
        return;
    m_NameIndex.clear();
    // Sorting must come before the index is filled, because entries record positions. Loose IDs 7
    // and 3 become 3 and 7, giving entries (3, -1, 0) and (7, -1, 1).
    std::sort(m_ValueParams.begin(), m_ValueParams.end(), ByNameID);
    for (size_t i = 0; i < m_ValueParams.size(); ++i)
        m_NameIndex.push_back(NameIndexEntry{m_ValueParams[i].nameID, -1, static_cast<int16_t>(i)});
    for (size_t j = 0; j < m_ConstantBuffers.size(); ++j)
    {
        std::vector<ValueParameter>& values = m_ConstantBuffers[j].values;
        std::sort(values.begin(), values.end(), ByNameID);
        for (size_t i = 0; i < values.size(); ++i)
            m_NameIndex.push_back(NameIndexEntry{values[i].nameID, static_cast<int16_t>(j), static_cast<int16_t>(i)});
    }
    std::sort(m_NameIndex.begin(), m_NameIndex.end(),
              [](const NameIndexEntry& a, const NameIndexEntry& b) { return a.nameID < b.nameID; });
    m_State = kReady;
    // Sorting may have moved parameters, and bindings match them by position. A new serial makes
    // the sheet look up a different binding instead of one laid out for the old order.
    m_Serial = ++s_ParameterSerials;
}

// Searches the index as MakeReady last built it, so parameters added since then are not found. The
// returned pointer leads into a list and does not survive its next growth or sort. When nothing
// matches, outConstantBuffer is left untouched.
const GpuProgramParameters::ValueParameter* GpuProgramParameters::FindValueParam(int nameID, int* outConstantBuffer) const
{
    for (const NameIndexEntry& entry : m_NameIndex)
    {
        if (entry.nameID != nameID)
            continue;
        if (outConstantBuffer)
            *outConstantBuffer = entry.constantBuffer;
        if (entry.constantBuffer < 0)
            return &m_ValueParams[entry.listIndex];
        return &m_ConstantBuffers[entry.constantBuffer].values[entry.listIndex];
    }
    return nullptr;
}

// Both name and dimension must match, so one name can be declared for several texture dimensions.
// The first match in order of addition wins.
const GpuProgramParameters::TextureParameter* GpuProgramParameters::FindTextureParam(int nameID, int dimension) const
{
    for (const TextureParameter& t : m_TextureParams)
        if (t.nameID == nameID && t.dimension == dimension)
            return &t;
    return nullptr;
}

namespace
{
// Picks the values the tracker records: those that came from global or built-in properties, or
// were missing. Values from any other source are not recorded.
bool TrackedSource(Tintscript::PropertySource source)
{
    return source == Tintscript::kSourceGlobal || source == Tintscript::kSourceBuiltin || source == Tintscript::kSourceMissing;
}

// Writes one parameter at out and returns the position after it. A single row that is not an array
// takes 16 bytes; anything else is a count word followed by that many floats. Tracker offsets are
// measured from base, not from the start of this parameter.
uint8_t* WriteValue(const GpuProgramParameters::ValueParameter& p, const Tintscript::PropertySheet* sheet, uint8_t* out,
                    const uint8_t* base, ShaderPropertyTracker* tracker)
{
    Tintscript::PropertySource source = Tintscript::kSourceNone;
    const void* where = nullptr;
    const int offset = int(out - base);
    if (p.rows == 1 && p.arraySize == 1)
    {
        // The common draw: an ordinary name the drawn sheet holds, nothing tracked.
        if (tracker == nullptr && sheet != nullptr && p.nameID >= 0 && uint32_t(p.nameID) <= kShaderPropBuiltinIndexMask)
        {
            if (p.columns == 1)
            {
                if (const float* local = sheet->FindFloat(p.nameID))
                {
                    const float v[4] = {*local, 0.0f, 0.0f, 0.0f};
                    std::memcpy(out, v, sizeof(v));
                    return out + sizeof(v);
                }
            }
            else if (const Vector4f* local = sheet->FindVector(p.nameID))
            {
                std::memcpy(out, local, sizeof(Vector4f));
                return out + sizeof(Vector4f);
            }
        }
        // Reached when a tracker needs the source, or when the direct lookup was ruled out or
        // found nothing. The full resolve also reports where the value was found.
        float v[4] = {0, 0, 0, 0};
        if (p.columns == 1)
        {
            v[0] = Tintscript::ResolveFloatProperty(sheet, p.nameID, &source, &where);
            if (tracker && TrackedSource(source))
                tracker->floats.push_back(ShaderPropertyTracker::Entry{p.nameID, where, offset});
        }
        else
        {
            const Vector4f vector = Tintscript::ResolveVectorProperty(sheet, p.nameID, &source, &where);
            std::memcpy(v, &vector, sizeof(v));
            if (tracker && TrackedSource(source))
                tracker->vectors.push_back(ShaderPropertyTracker::Entry{p.nameID, where, offset});
        }
        std::memcpy(out, v, sizeof(v));
        return out + sizeof(v);
    }
    // At least 16 floats are written, so a 3x3 matrix (9) is raised to 16 and takes 68 bytes. An
    // array of three 4x4 matrices gives 48 floats, or 4 + 192 = 196 bytes.
    const int count = std::max(16, int(p.rows) * p.arraySize * int(p.columns));
    const int32_t countWord = count;
    std::memcpy(out, &countWord, 4);
    std::vector<float> values(size_t(count), 0.0f);
    Tintscript::ResolveArrayProperty(sheet, p.nameID, values.data(), count, &source, &where);
    std::memcpy(out + 4, values.data(), size_t(count) * sizeof(float));
    // The recorded offset skips the count word, so it points at the first float.
    if (tracker && TrackedSource(source))
        tracker->arrays.push_back(ShaderPropertyTracker::Entry{p.nameID, where, offset + 4});
    return out + 4 + size_t(count) * sizeof(float);
}
}

// The buffer may lie inside a larger block: bufferBase is that block's start and serves only for
// the tracker's offsets.
uint8_t* GpuProgramParameters::PrepareValues(const Tintscript::PropertySheet* sheet, uint8_t* buffer, const uint8_t* bufferBase,
                                             ShaderPropertyTracker* tracker)
{
    MakeReadyIfChanged();
    uint8_t* out = buffer;
    for (const ValueParameter& p : m_ValueParams)
        out = WriteValue(p, sheet, out, bufferBase, tracker);
    for (const ConstantBuffer& cb : m_ConstantBuffers)
        for (const ValueParameter& p : cb.values)
            out = WriteValue(p, sheet, out, bufferBase, tracker);
    return PrepareTexturesAndBuffers(sheet, out, bufferBase, tracker);
}

uint8_t* GpuProgramParameters::PrepareTexturesAndBuffers(const Tintscript::PropertySheet* sheet, uint8_t* out,
                                                         const uint8_t* bufferBase, ShaderPropertyTracker* tracker)
{
    for (const TextureParameter& t : m_TextureParams)
    {
        // Built aside (the buffer need not be aligned for the record), then copied.
        TexEnvBinding binding;
        // WriteTextureValue may add no entry. Comparing sizes keeps the offset of an earlier
        // texture from being overwritten, and a new entry gets its real place in the buffer, since
        // the record was built in a local.
        const size_t tracked = tracker ? tracker->textures.size() : 0;
        WriteTextureValue(tracker, t.nameID, t.index, &binding, bufferBase, sheet);
        if (tracker && tracker->textures.size() > tracked)
            tracker->textures.back().offset = int(out - bufferBase);
        static_assert(sizeof(TexEnvBinding) == kTextureBytes, "texture records are 80 bytes");
        std::memcpy(out, &binding, sizeof(binding));
        out += sizeof(binding);
    }
    for (const BufferParameter& b : m_BufferParams)
    {
        Tintscript::PropertySource source = Tintscript::kSourceNone;
        const void* where = nullptr;
        const ComputeBufferID handle = Tintscript::ResolveBufferProperty(sheet, b.nameID, &source, &where);
        if (tracker && TrackedSource(source))
            tracker->buffers.push_back(ShaderPropertyTracker::Entry{b.nameID, where, int(out - bufferBase)});
        std::memcpy(out, &handle, sizeof(handle));
        out += sizeof(handle);
    }
    return out;
}

// Records one source per value parameter, in the order PrepareValues writes them. Arrays and
// matrices also get an entry, kUnbound with a null pointer, so that positions keep matching.
void GpuProgramParameters::Bind(const Tintscript::PropertySheet& sheet, Tintscript::ValueBinding& binding) const
{
    binding.sources.clear();
    const auto bind = [&](const ValueParameter& p) {
        Tintscript::PropertySource source;
        const void* where = nullptr;
        Tintscript::ValueBinding::Kind kind = Tintscript::ValueBinding::kUnbound;
        if (p.rows == 1 && p.arraySize == 1)
        {
            if (p.columns == 1)
            {
                Tintscript::ResolveFloatProperty(&sheet, p.nameID, &source, &where);
                kind = Tintscript::ValueBinding::kFloat;
            }
            else
            {
                Tintscript::ResolveVectorProperty(&sheet, p.nameID, &source, &where);
                kind = Tintscript::ValueBinding::kVector;
            }
        }
        binding.sources.push_back(Tintscript::ValueBinding::Source{static_cast<const float*>(where), kind});
    };
    for (const ValueParameter& p : m_ValueParams)
        bind(p);
    for (const ConstantBuffer& cb : m_ConstantBuffers)
        for (const ValueParameter& p : cb.values)
            bind(p);
    // The pointers hold only while both layouts stay as they are now; PrepareValuesBound compares
    // these stamps before using them.
    binding.sheetLayout = sheet.GetLayout();
    binding.sharedLayout = Tintscript::GetSharedPropertyLayout();
    // An empty list also yields true, and the fast path then simply copies no values.
    binding.vectorsOnly = std::all_of(binding.sources.begin(), binding.sources.end(), [](const auto& source) {
        return source.kind == Tintscript::ValueBinding::kVector && source.from != nullptr;
    });
}

uint8_t* GpuProgramParameters::PrepareValuesBound(const Tintscript::PropertySheet* sheet, uint8_t* buffer)
{
    // The binding is kept by the sheet, so without one the values must be resolved in full.
    if (sheet == nullptr)
        return PrepareValues(sheet, buffer, buffer, nullptr);
    MakeReadyIfChanged();
    // The serial must be current before this lookup, which is why MakeReadyIfChanged runs first.
    Tintscript::ValueBinding& binding = sheet->GetValueBinding(m_Serial);
    if (binding.sheetLayout != sheet->GetLayout() || binding.sharedLayout != Tintscript::GetSharedPropertyLayout())
        Bind(*sheet, binding);

    uint8_t* out = buffer;
    if (binding.vectorsOnly)
    {
        // With every source a found vector, the parameter lists need not be read: each entry is a
        // plain 16-byte copy.
        for (const Tintscript::ValueBinding::Source& bound : binding.sources)
        {
            std::memcpy(out, bound.from, 4 * sizeof(float));
            out += 4 * sizeof(float);
        }
        if (m_TextureParams.empty() && m_BufferParams.empty())
            return out;
        return PrepareTexturesAndBuffers(sheet, out, buffer, nullptr);
    }
    const Tintscript::ValueBinding::Source* source = binding.sources.data();
    const auto write = [&](const ValueParameter& p) {
        // The source advances before the early return below; otherwise every parameter after an
        // unbound one would read its neighbour's source.
        const Tintscript::ValueBinding::Source bound = *source++;
        if (bound.kind == Tintscript::ValueBinding::kUnbound)
        {
            out = WriteValue(p, sheet, out, buffer, nullptr);
            return;
        }
        float v[4] = {0, 0, 0, 0};
        // A null pointer leaves the four zeros in place, so the slot keeps its 16 bytes and later
        // values stay aligned with the layout.
        if (bound.from == nullptr)
            ;
        else if (bound.kind == Tintscript::ValueBinding::kVector)
            std::memcpy(v, bound.from, sizeof(v));
        else
            v[0] = *bound.from;
        std::memcpy(out, v, sizeof(v));
        out += sizeof(v);
    };
    for (const ValueParameter& p : m_ValueParams)
        write(p);
    for (const ConstantBuffer& cb : m_ConstantBuffers)
        for (const ValueParameter& p : cb.values)
            write(p);
    if (m_TextureParams.empty() && m_BufferParams.empty())
        return out;
    return PrepareTexturesAndBuffers(sheet, out, buffer, nullptr);
}
