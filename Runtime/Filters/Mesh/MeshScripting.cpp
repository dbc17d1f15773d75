// The mesh operations scripts and native builders call: channel setters and
// getters with their checks, clearing, sub-mesh counts, triangle reads, bounds,
// normals, skin and the transformed copy.
#include "Runtime/Filters/Mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/MessageIdentifiers.h"

namespace
{
// Carries out edits and reads of a mesh's vertex channels, indices, skin and bounds on behalf of
// callers outside the renderer. Channel setters share one path: refuse compressed data, wait for
// the device to finish with the mesh, add the channel to the layout if it is absent, copy by
// stride, then mark the channel dirty. Getters copy out through one template that checks the
// stored format first. Changes to bounds or content are announced to the mesh's users, which is
// how a MeshRenderer learns that its bounds or pre-scaled copy are stale.
constexpr uint32_t kMaxMeshVertices = 65535;

// Used only in error messages. Channels without a case fall through to "colors", so SetVertices
// passes its own name instead of calling this.
const char* ChannelScriptName(int channel)
{
    switch (channel)
    {
    case kShaderChannelNormal:
        return "normals";
    case kShaderChannelTangent:
        return "tangents";
    case kShaderChannelTexCoord0:
        return "uv";
    case kShaderChannelTexCoord1:
        return "uv2";
    default:
        return "colors";
    }
}

// Copies one float or colour channel out, element by element; false when absent
// or not stored in the expected form.
template<class T>
bool CopyChannelOut(const VertexData& data, int channel, uint8_t format, T* out)
{
    const ChannelInfo& info = data.GetChannel(channel);
    // The stored element must be at least as large as T. For a Vector3f, three 4-byte floats give
    // 12 bytes and pass, while two give 8 and fail. On failure nothing is written to out.
    if (!info.IsValid() || info.format != format || size_t(info.dimension) * kVertexChannelFormatSizes[format] < sizeof(T))
        return false;
    const int stride = data.GetStream(info.stream).stride;
    const uint8_t* p = data.GetChannelPointer(channel);
    if (size_t(stride) == sizeof(T))
    {
        // The channel has its stream to itself: one block.
        if (data.GetVertexCount() != 0)
            std::memcpy(out, p, size_t(data.GetVertexCount()) * sizeof(T));
        return true;
    }
    // Interleaved data: the source advances by the whole vertex stride while the output stays
    // tightly packed.
    for (uint32_t v = 0; v < data.GetVertexCount(); ++v, p += stride)
        std::memcpy(&out[v], p, sizeof(T));
    return true;
}
}

// True means refused, so callers return at once. They ask this first, before anything in the mesh
// has changed.
bool Mesh::RefuseCompressedStream(const char* channelName) const
{
    if (m_StreamCompression == 0)
        return false;
    // The channels are not stored as floats: writing them would corrupt the data.
    ErrorString(FormatString("Mesh.%s can't be set: the mesh's vertex channels are stored compressed.", channelName));
    return true;
}

bool Mesh::SetVertices(const Vector3f* points, uint32_t count)
{
    if (RefuseCompressedStream("vertices"))
        return false;
    // Up to 65535 vertices pass, so the highest index, 65534, fits the 16-bit index buffer.
    if (count > kMaxMeshVertices)
    {
        ErrorString("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
        return false;
    }
    const uint32_t oldCount = GetVertexCount();
    // Shrinking must not leave indices that point past the end: with a new count of 100, an index
    // of 100 refuses the call. The scan runs before any change, so a refused call leaves the mesh
    // as it was.
    if (count < oldCount)
    {
        for (size_t i = 0; i + 1 < m_IndexBuffer.size(); i += 2)
        {
            uint16_t index;
            std::memcpy(&index, m_IndexBuffer.data() + i, 2);
            if (index >= count)
            {
                ErrorString(
                    "Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the "
                    "triangles array.");
                return false;
            }
        }
    }
    // The device may still be reading this data for an earlier batch, so the wait has to precede
    // the first write.
    WaitOnCpuFence();
    const uint32_t positionBit = 1u << kShaderChannelVertex;
    if (count != oldCount)
    {
        ResizeVerticesDefault(count, GetChannelMask() | positionBit);
        // When a mesh that already has vertices grows, the other channels have no data for the new
        // ones and get defaults: from 10 to 15 vertices, entries 10 to 14 are filled.
        const uint32_t others = GetChannelMask() & ~positionBit;
        if (oldCount != 0 && count > oldCount && others != 0)
            InitChannelsToDefault(oldCount, count - oldCount, others);
    }
    else if (!m_VertexData.HasChannel(kShaderChannelVertex))
        ResizeVerticesDefault(count, GetChannelMask() | positionBit);
    // Null points still resize the mesh; only the copy is left out.
    if (count != 0 && points != nullptr)
    {
        const ChannelInfo& info = m_VertexData.GetChannel(kShaderChannelVertex);
        if (size_t(m_VertexData.GetStream(info.stream).stride) == sizeof(Vector3f))
            std::memcpy(m_VertexData.GetChannelPointer(kShaderChannelVertex), points, size_t(count) * sizeof(Vector3f));
        else
        {
            StrideIterator<Vector3f> out = m_VertexData.MakeVector3ChannelIterator(kShaderChannelVertex);
            for (uint32_t v = 0; v < count; ++v)
                out[v] = points[v];
        }
    }
    SetChannelsDirty(positionBit, false);
    // Bounds follow only a change of count, and are computed after the copy because they depend on
    // the new positions. Moving points under the same count keeps the old bounds until
    // RecalculateBounds is called.
    if (count != oldCount)
    {
        ComputeBounds();
        NotifyObjectUsers(kOnDidModifyMeshBounds);
        NotifyUsers(kMeshUserBoundsChanged);
    }
    return true;
}

// Null data or a zero count removes the channel from the layout; otherwise the count must equal
// the vertex count. Marking the channel dirty is left to the caller, which does so only on true.
bool Mesh::SetChannelData(int channel, const void* data, uint32_t count, size_t elementSize)
{
    if (RefuseCompressedStream(ChannelScriptName(channel)))
        return false;
    WaitOnCpuFence();
    const uint32_t bit = 1u << channel;
    if (data != nullptr && count != 0)
    {
        if (count != GetVertexCount())
        {
            ErrorString(
                FormatString("Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
                             ChannelScriptName(channel)));
            return false;
        }
        if (!m_VertexData.HasChannel(channel))
            ResizeVerticesDefault(count, GetChannelMask() | bit);
        // Checked again because the copy below needs a real channel, and the resize is not taken
        // on trust to have added it.
        if (!m_VertexData.HasChannel(channel))
            return false;
        // Looked up after the resize, since a new layout can change the channel's stream, stride
        // and address.
        const ChannelInfo& info = m_VertexData.GetChannel(channel);
        const int stride = m_VertexData.GetStream(info.stream).stride;
        uint8_t* out = m_VertexData.GetChannelPointer(channel);
        const uint8_t* in = static_cast<const uint8_t*>(data);
        if (size_t(stride) == elementSize)
            std::memcpy(out, in, size_t(count) * elementSize);
        else
            for (uint32_t v = 0; v < count; ++v, out += stride, in += elementSize)
                std::memcpy(out, in, elementSize);
    }
    else
        ResizeVerticesDefault(GetVertexCount(), GetChannelMask() & ~bit);
    return true;
}

void Mesh::SetNormals(const Vector3f* normals, uint32_t count)
{
    if (SetChannelData(kShaderChannelNormal, normals, count, sizeof(Vector3f)))
        SetChannelsDirty(1u << kShaderChannelNormal, false);
}

void Mesh::SetTangents(const Vector4f* tangents, uint32_t count)
{
    if (SetChannelData(kShaderChannelTangent, tangents, count, sizeof(Vector4f)))
        SetChannelsDirty(1u << kShaderChannelTangent, false);
}

void Mesh::SetUv(int set, const Vector2f* uv, uint32_t count)
{
    // Set 0 is the first texture coordinate channel; any other value selects the second.
    const int channel = set == 0 ? kShaderChannelTexCoord0 : kShaderChannelTexCoord1;
    if (SetChannelData(channel, uv, count, sizeof(Vector2f)))
        SetChannelsDirty(1u << channel, false);
}

void Mesh::SetColors(const ColorRGBAf* colors, uint32_t count)
{
    // Float colours are converted to bytes first, because the colour channel is stored as four
    // bytes per vertex.
    std::vector<ColorRGBA32> bytes;
    if (colors != nullptr)
    {
        bytes.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            bytes[i] = ColorRGBA32::FromColorRGBAf(colors[i]);
    }
    // Null is handed on as null, so SetChannelData removes the channel just as it does for the
    // other setters.
    SetColors32(colors != nullptr ? bytes.data() : nullptr, count);
}

void Mesh::SetColors32(const ColorRGBA32* colors, uint32_t count)
{
    if (SetChannelData(kShaderChannelColor, colors, count, sizeof(ColorRGBA32)))
        SetChannelsDirty(1u << kShaderChannelColor, false);
}

// The caller provides room for GetVertexCount elements; this holds for the other channel getters
// too.
bool Mesh::GetVertices(Vector3f* out) const
{
    return CopyChannelOut(m_VertexData, kShaderChannelVertex, kChannelFormatFloat, out);
}

bool Mesh::GetNormals(Vector3f* out) const
{
    return CopyChannelOut(m_VertexData, kShaderChannelNormal, kChannelFormatFloat, out);
}

bool Mesh::GetTangents(Vector4f* out) const
{
    return CopyChannelOut(m_VertexData, kShaderChannelTangent, kChannelFormatFloat, out);
}

bool Mesh::GetUV(int set, Vector2f* out) const
{
    return CopyChannelOut(m_VertexData, set == 0 ? kShaderChannelTexCoord0 : kShaderChannelTexCoord1, kChannelFormatFloat, out);
}

bool Mesh::GetColors32(ColorRGBA32* out) const
{
    return CopyChannelOut(m_VertexData, kShaderChannelColor, kChannelFormatColor, out);
}

bool Mesh::GetColors(ColorRGBAf* out) const
{
    // Read as bytes and then scaled to the range 0 to 1, so 255 gives 1.0 and 51 gives 0.2. If the
    // byte read fails, out is left untouched.
    std::vector<ColorRGBA32> bytes(GetVertexCount());
    if (!GetColors32(bytes.data()))
        return false;
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = ColorRGBAf(bytes[i].r / 255.0f, bytes[i].g / 255.0f, bytes[i].b / 255.0f, bytes[i].a / 255.0f);
    return true;
}

void Mesh::Clear(bool keepVertexLayout)
{
    WaitOnCpuFence();
    // Taken before the layout goes away, so the final SetChannelsDirty can still name the channels
    // that existed.
    const uint32_t channelsBefore = GetChannelMask();
    m_SubMeshes.clear();
    // A cleared mesh keeps one default sub-mesh, unlike SetSubMeshCount(0), which leaves none.
    m_SubMeshes.push_back(SubMesh());
    m_Shapes.Clear();
    m_IndexBuffer.clear();
    if (GetVertexCount() != 0)
    {
        if (keepVertexLayout)
            ResizeVerticesDefault(0, channelsBefore);
        else
        {
            // Swapping with an empty object drops the channel layout as well as the data, whereas
            // the branch above keeps the channels with zero vertices.
            VertexData empty;
            m_VertexData.Swap(empty);
        }
    }
    // Swapping with a temporary releases the memory, which clear() alone need not do.
    MeshArray<BoneInfluence>().swap(m_Skin);
    m_ColorsInDeviceOrder = false;
    ClearSkinCaches();
    SetChannelsDirty(channelsBefore, true);
}

void Mesh::SetSubMeshCount(uint32_t count, bool recalculateBounds)
{
    WaitOnCpuFence();
    if (count == 0)
    {
        m_IndexBuffer.clear();
        m_SubMeshes.clear();
        return;
    }
    if (count < m_SubMeshes.size())
    {
        // The indices are cut where the first removed sub-mesh begins, which relies on sub-meshes
        // lying in the buffer in order. With starts at 0, 600 and 900 bytes, a count of 2 keeps
        // 900 bytes. The minimum stops the resize from growing the buffer.
        m_IndexBuffer.resize(std::min<size_t>(m_SubMeshes[count].firstByte, m_IndexBuffer.size()));
        m_SubMeshes.resize(count);
        return;
    }
    if (count == m_SubMeshes.size())
        return;
    SubMesh added;
    // New sub-meshes all start at the end of the existing indices, so they do not overlap the old
    // ones.
    added.firstByte = uint32_t(m_IndexBuffer.size());
    m_SubMeshes.resize(count, added);
    if (recalculateBounds)
    {
        ComputeBounds();
        NotifyObjectUsers(kOnDidModifyMeshBounds);
        NotifyUsers(kMeshUserBoundsChanged);
    }
}

void Mesh::GetTriangles(TriangleIndices32& out) const
{
    out.clear();
    for (uint32_t i = 0; i < m_SubMeshes.size(); ++i)
        AppendSubMeshTriangles(out, i);
}

void Mesh::GetIndices(TriangleIndices32& out, uint32_t subMesh) const
{
    out.clear();
    if (subMesh >= m_SubMeshes.size())
    {
        ErrorString("Failed getting indices. Submesh index is out of bounds.");
        return;
    }
    const SubMesh& sub = m_SubMeshes[subMesh];
    // A start at or past the end gives an empty list without an error, and keeps the subtraction
    // below from wrapping.
    if (sub.firstByte >= m_IndexBuffer.size())
        return;
    // The count is limited to what the buffer holds: 30 indices starting at byte 600 of a 620-byte
    // buffer give 10.
    const uint32_t count = uint32_t(std::min<size_t>(sub.indexCount, (m_IndexBuffer.size() - sub.firstByte) / 2));
    out.resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint16_t index;
        std::memcpy(&index, m_IndexBuffer.data() + sub.firstByte + 2 * size_t(i), 2);
        out[i] = index;
    }
}

// The number counts through the triangles of all sub-meshes in order. The full list is rebuilt on
// each call, so a loop over many triangles is better served by GetTriangles.
bool Mesh::GetTriangle(uint32_t triangle, uint32_t out[3]) const
{
    TriangleIndices32 all;
    GetTriangles(all);
    // Computed in 64 bits, since triangle 1431655765 would otherwise wrap to 2 and pass the test.
    if (uint64_t(triangle) * 3 + 3 > all.size())
        return false;
    for (int k = 0; k < 3; ++k)
        out[k] = all[size_t(triangle) * 3 + size_t(k)];
    return true;
}

// The given box is taken as it is, without comparing it with the vertices. Both kinds of users are
// told, and a MeshRenderer reacts by marking its scene node dirty.
void Mesh::SetBounds(const AABB& aabb)
{
    m_LocalAABB = aabb;
    NotifyObjectUsers(kOnDidModifyMeshBounds);
    NotifyUsers(kMeshUserBoundsChanged);
}

void Mesh::RecalculateBounds()
{
    ComputeBounds();
    NotifyObjectUsers(kOnDidModifyMeshBounds);
    NotifyUsers(kMeshUserBoundsChanged);
}

void Mesh::RecalculateNormals()
{
    if (RefuseCompressedStream("normals"))
        return;
    WaitOnCpuFence();
    const uint32_t vertexCount = GetVertexCount();
    if (vertexCount != 0 && m_VertexData.HasChannel(kShaderChannelVertex))
    {
        // The channel is added before the iterators are made, because a resize can move the vertex
        // data they point into.
        if (!m_VertexData.HasChannel(kShaderChannelNormal))
            ResizeVerticesDefault(vertexCount, GetChannelMask() | (1u << kShaderChannelNormal));
        TriangleIndices32 triangles;
        GetTriangles(triangles);
        const StrideIterator<Vector3f> positions = m_VertexData.MakeVector3ChannelIterator(kShaderChannelVertex);
        const StrideIterator<Vector3f> normals = m_VertexData.MakeVector3ChannelIterator(kShaderChannelNormal);
        // The loop below adds to the normals, so old values must be cleared first.
        for (uint32_t v = 0; v < vertexCount; ++v)
            normals[v] = Vector3f(0, 0, 0);
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            const uint32_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
            // A triangle with an index out of range is left out as a whole, so it neither reads
            // nor writes beyond the vertices.
            if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
                continue;
            // Not normalized: larger triangles weigh more.
            const Vector3f n = Cross(positions[i1] - positions[i0], positions[i2] - positions[i0]);
            normals[i0] += n;
            normals[i1] += n;
            normals[i2] += n;
        }
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            const float s = SqrMagnitude(normals[v]);
            // A zero sum, as on a vertex no triangle uses, stays zero instead of dividing by zero.
            // For the points (0,0,0), (2,0,0) and (0,2,0) the cross product is (0,0,4), twice the
            // area, and becomes (0,0,1).
            if (s != 0.0f)
                normals[v] *= 1.0f / std::sqrt(s);
        }
    }
    m_VerticesDirty = true;
    // A MeshRenderer answers this message with MeshChanged, so a pre-scaled copy picks up the new
    // normals at its next draw.
    NotifyObjectUsers(kOnDidModifyMesh);
}

bool Mesh::SetBoneWeights(const BoneInfluence* weights, uint32_t count)
{
    WaitOnCpuFence();
    // Runs before the checks, so the skin caches are dropped even when the weights are then
    // refused.
    ClearSkinCaches();
    if (count != 0)
    {
        if (count != GetVertexCount() || weights == nullptr)
        {
            ErrorString(
                "Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.");
            return false;
        }
        // All weights are checked before any are stored, so a bad index leaves the previous skin
        // in place.
        for (uint32_t v = 0; v < count; ++v)
        {
            for (int k = 0; k < 4; ++k)
            {
                if (weights[v].boneIndex[k] < 0)
                {
                    ErrorString(FormatString("Mesh.boneWeights has a negative bone index (%d) at vertex %u.",
                                             int(weights[v].boneIndex[k]), v));
                    return false;
                }
            }
        }
        m_Skin.assign(weights, weights + count);
        NotifyObjectUsers(kOnDidModifyMesh);
    }
    else
        MeshArray<BoneInfluence>().swap(m_Skin);
    // The count and channels stay the same; the layout is requested again because m_Skin has
    // changed. Colours are then brought into the expected order, the same pair of steps as in
    // RefreshVertexLayout.
    ResizeVerticesDefault(GetVertexCount(), GetChannelMask());
    SwizzleColorsIfNeeded();
    return true;
}

void Mesh::SetBindposes(const Matrix4x4f* poses, uint32_t count)
{
    // A null pointer counts as an empty array, so the assign below gets an empty range and clears
    // the bind poses.
    if (poses == nullptr)
        count = 0;
    m_BindPose.assign(poses, poses + count);
}

// Replaces this mesh's contents with those of the source, with positions, normals and tangents
// passed through m. MeshRenderer uses it to refill its pre-scaled copy.
void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& m)
{
    const uint32_t vertexCount = source.GetVertexCount();
    const uint32_t channels = source.GetChannelMask();
    ResizeVerticesDefault(vertexCount, channels);
    const VertexData& in = source.m_VertexData;

    if (in.HasChannel(kShaderChannelVertex) && m_VertexData.HasChannel(kShaderChannelVertex))
    {
        const StrideIterator<Vector3f> src = in.MakeVector3ChannelIterator(kShaderChannelVertex);
        const StrideIterator<Vector3f> dst = m_VertexData.MakeVector3ChannelIterator(kShaderChannelVertex);
        for (uint32_t v = 0; v < vertexCount; ++v)
            dst[v] = m.MultiplyPoint3(src[v]);
    }
    Matrix3x3f normalMatrix(m);
    // The inverse transpose keeps normals perpendicular to a surface under non-uniform scale. With
    // a scale of (2,1,1), a normal along (1,1,0) turns to (0.5,1,0) before it is normalized.
    normalMatrix.InvertTranspose();
    auto transformDirection = [&](const Vector3f& d) {
        const Vector3f r = normalMatrix.MultiplyVector3(d);
        const float length = Magnitude(r);
        // A direction that shrinks to almost nothing becomes zero rather than being divided by a
        // tiny length.
        return length > 0.00001f ? r / length : Vector3f(0, 0, 0);
    };
    if (in.HasChannel(kShaderChannelNormal) && m_VertexData.HasChannel(kShaderChannelNormal))
    {
        const StrideIterator<Vector3f> src = in.MakeVector3ChannelIterator(kShaderChannelNormal);
        const StrideIterator<Vector3f> dst = m_VertexData.MakeVector3ChannelIterator(kShaderChannelNormal);
        for (uint32_t v = 0; v < vertexCount; ++v)
            dst[v] = transformDirection(src[v]);
    }
    if (in.HasChannel(kShaderChannelTangent) && m_VertexData.HasChannel(kShaderChannelTangent))
    {
        const StrideIterator<Vector4f> src = in.MakeVector4ChannelIterator(kShaderChannelTangent);
        const StrideIterator<Vector4f> dst = m_VertexData.MakeVector4ChannelIterator(kShaderChannelTangent);
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            const Vector3f t = transformDirection(Vector3f(src[v].x, src[v].y, src[v].z));
            // The w component is not part of the direction, so it is carried over unchanged.
            dst[v] = Vector4f(t.x, t.y, t.z, src[v].w);
        }
    }
    m_IndexBuffer = source.m_IndexBuffer;
    m_SubMeshes = source.m_SubMeshes;
    m_Skin = source.m_Skin;
    // Channels that do not depend on the transform are copied as stored; the other three were
    // written above.
    const uint32_t copied =
        channels & ((1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1) | (1u << kShaderChannelColor));
    VertexData::CopyChannels(vertexCount, copied, in, m_VertexData);
    // The colour bytes were copied without reordering, so the flag that records their order must
    // come along.
    m_ColorsInDeviceOrder = source.m_ColorsInDeviceOrder;
    // The box is the source's own and has not gone through m. MeshRenderer takes its bounds from
    // the cached mesh, not from this copy.
    m_LocalAABB = source.m_LocalAABB;
    SetChannelsDirty(channels, true);
    ClearSkinCaches();
}

void Mesh::RefreshVertexLayout()
{
    ResizeVerticesDefault(GetVertexCount(), GetChannelMask());
    SwizzleColorsIfNeeded();
}
