// Compression levels' bit counts, the packing of each channel and its decoding.
#include "Runtime/Filters/Mesh/CompressedMesh.h"

#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Filters/Mesh/Mesh.h"

namespace
{
// Packs a mesh's vertex channels, indices and skin into bit vectors and rebuilds them. Compress
// picks the bits per float from these tables by level. Normals and tangents are stored without z,
// whose sign goes into a separate vector and whose size comes back through DecodeDirection.
// Decompress first checks the item counts against the vertex count taken from m_Vertices, then
// sizes the mesh, then fills its channels, bind poses and skin. The skin streams carry no vertex
// boundaries, so the way Compress rounds its weights and the way Decompress sums them must stay
// matched.
const int kPositionBits[4] = {0, 20, 16, 10};
const int kUVBits[4] = {0, 16, 10, 8};
const int kNormalBits[4] = {0, 8, 8, 6};
// A vector of 0-bit items costs no bytes whatever its count: these bound what a
// damaged file can make the decoder allocate.
const uint32_t kMaxPackedIndices = 1u << 24;
// Counted in matrices; the check in Decompress multiplies it by the 16 floats of a matrix, so
// m_BindPoses may hold at most 1,048,576 items.
const uint32_t kMaxPackedBindPoses = 1u << 16;

// x, y stored; z rebuilt from the unit length and the sign.
void DecodeDirection(float x, float y, bool positive, float out[3])
{
    // Rounding in the packed x and y can push them just outside the unit circle, which makes zz
    // negative and would turn the square root into a NaN. With x = 0.6 and y = 0, zz is 0.64 and z
    // is 0.8.
    const float zz = (1.0f - x * x) - y * y;
    float z;
    if (zz >= 0.0f)
        z = std::sqrt(zz);
    else
    {
        // For finite input x * x + y * y is above 1 here, so the length can't be zero. The
        // direction is pulled back onto the circle with z = 0: x = 0.8 and y = 0.61 have a length
        // of about 1.006 and become about 0.795 and 0.606.
        const float length = std::sqrt(x * x + y * y + 0.0f);
        x = x / length;
        y = y / length;
        z = 0.0f / length;
    }
    out[0] = x;
    out[1] = y;
    // The flag picks the half of the sphere, since x and y alone fit two directions.
    out[2] = positive ? z : -z;
}
}

bool CompressedMesh::Compress(Mesh& mesh, int level)
{
    // The bit tables are indexed by level further down, so this check has to come first. A refused
    // level leaves the record untouched.
    if (level < 1 || level > 3)
    {
        ErrorString(FormatString("Mesh compression level %d is not supported (1 to 3).", level));
        return false;
    }
    const VertexData& data = mesh.GetVertexData();
    const int V = int(data.GetVertexCount());

    const StrideIterator<Vector3f> positions = data.MakeVector3ChannelIterator(kShaderChannelVertex);
    if (positions.GetPointer() != nullptr)
        m_Vertices.PackFloats(reinterpret_cast<const float*>(positions.GetPointer()), 3, positions.GetStride(), V,
                              kPositionBits[level], false);

    const MeshIndexBuffer& indices = mesh.GetIndexBuffer();
    // The index buffer is an array of bytes holding 16-bit indices, hence half its size in items.
    std::vector<uint16_t> index16(indices.size() / 2);
    // An empty vector may give a null data pointer, which memcpy must not receive even for zero
    // bytes.
    if (!index16.empty())
        std::memcpy(index16.data(), indices.data(), index16.size() * 2);
    m_Triangles.PackUInt16(index16.data(), int(index16.size()));

    const StrideIterator<Vector2f> uv0 = data.MakeVector2ChannelIterator(kShaderChannelTexCoord0);
    const StrideIterator<Vector2f> uv1 = data.MakeVector2ChannelIterator(kShaderChannelTexCoord1);
    // Both sets share m_UV, the whole of UV0 before UV1. Decompress tells the cases apart by the
    // count alone: 2 floats per vertex mean one set, 4 mean two. With V = 100, UV1 starts at float
    // 200. UV1 without UV0 has no encoding, so m_UV gets nothing, and the rest of the mesh is
    // still compressed.
    if (uv0.GetPointer() != nullptr && uv1.GetPointer() != nullptr)
    {
        std::vector<Vector2f> both(size_t(V) * 2);
        for (int v = 0; v < V; ++v)
        {
            both[size_t(v)] = uv0[size_t(v)];
            both[size_t(V + v)] = uv1[size_t(v)];
        }
        m_UV.PackFloats(&both[0].x, 2, 8, 2 * V, kUVBits[level], true);
    }
    else if (uv0.GetPointer() != nullptr)
        m_UV.PackFloats(reinterpret_cast<const float*>(uv0.GetPointer()), 2, uv0.GetStride(), V, kUVBits[level], true);
    else if (uv1.GetPointer() != nullptr)
        ErrorString(
            "Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs will be dropped.");

    const StrideIterator<Vector3f> normals = data.MakeVector3ChannelIterator(kShaderChannelNormal);
    if (normals.GetPointer() != nullptr)
    {
        // x and y are gathered into tight pairs, 8 bytes apart, so that z stays out of the packed
        // vector.
        std::vector<float> pairs(size_t(V) * 2);
        std::vector<uint32_t> signs(static_cast<size_t>(V));
        for (int v = 0; v < V; ++v)
        {
            const Vector3f n = normals[size_t(v)];
            pairs[size_t(v) * 2] = n.x;
            pairs[size_t(v) * 2 + 1] = n.y;
            // A z of exactly 0 counts as not positive and decodes to -0, which compares equal to
            // 0.
            signs[size_t(v)] = n.z > 0.0f ? 1u : 0u;
        }
        m_Normals.PackFloats(pairs.data(), 2, 8, V, kNormalBits[level], false);
        m_NormalSigns.PackUInt32(signs.data(), V);
    }

    const StrideIterator<Vector4f> tangents = data.MakeVector4ChannelIterator(kShaderChannelTangent);
    if (tangents.GetPointer() != nullptr)
    {
        std::vector<float> pairs(size_t(V) * 2);
        // Two flags per tangent, z at the even place and w at the odd one; Decompress reads them
        // in the same order. Of w just the sign survives, so it comes back as 1 or -1.
        std::vector<uint32_t> signs(size_t(V) * 2);
        for (int v = 0; v < V; ++v)
        {
            const Vector4f t = tangents[size_t(v)];
            pairs[size_t(v) * 2] = t.x;
            pairs[size_t(v) * 2 + 1] = t.y;
            signs[size_t(v) * 2] = t.z > 0.0f ? 1u : 0u;
            signs[size_t(v) * 2 + 1] = t.w > 0.0f ? 1u : 0u;
        }
        m_Tangents.PackFloats(pairs.data(), 2, 8, V, kNormalBits[level], false);
        m_TangentSigns.PackUInt32(signs.data(), 2 * V);
    }

    const StrideIterator<ColorRGBA32> colors = data.MakeColorChannelIterator(kShaderChannelColor);
    if (colors.GetPointer() != nullptr)
    {
        std::vector<uint32_t> packed(static_cast<size_t>(V));
        for (int v = 0; v < V; ++v)
            packed[size_t(v)] = colors[size_t(v)].GetPacked();
        m_Colors.PackUInt32(packed.data(), V);
    }

    const MeshArray<BoneInfluence>& skin = mesh.GetSkin();
    if (!skin.empty())
    {
        std::vector<uint32_t> weights, bones;
        for (const BoneInfluence& influence : skin)
        {
            // The highest slot with a non-zero weight. It stays 0 for a vertex without weights,
            // which therefore still stores one weight, raised to 31 below, and one bone, and so
            // keeps the streams in step.
            int last = 0;
            for (int j = 3; j >= 1; --j)
                if (influence.weight[j] != 0.0f)
                {
                    last = j;
                    break;
                }
            uint32_t sum = 0;
            int stored = 0;
            // At most three weights are written, and writing stops once the sum reaches 31, the
            // decoder's mark for the end of a vertex.
            for (int j = 0; j < 3 && j <= last && sum <= 30; ++j, ++stored)
            {
                // The cast cuts towards zero, so the sum can fall short of 31: 0.5, 0.3 and 0.2
                // give 15, 9 and 6, together 30.
                const uint32_t w = uint32_t(influence.weight[j] * 31.0f);
                weights.push_back(w);
                bones.push_back(uint32_t(influence.boneIndex[j]));
                sum += w;
            }
            // A fourth bone is stored without its weight, which the decoder takes as 31 minus the
            // sum: 0.4, 0.3, 0.2 and 0.1 store 12, 9 and 6 and leave 4. With fewer bones the
            // shortfall is added to the last stored weight, so 15, 9, 6 becomes 15, 9, 7. Without
            // that the decoder would miss the end of the vertex.
            if (last == 3 && stored == 3 && sum <= 30)
                bones.push_back(uint32_t(influence.boneIndex[3]));
            else if (sum <= 30)
                weights.back() += 31 - sum;
        }
        m_Weights.PackUInt32(weights.data(), int(weights.size()));
        m_BoneIndices.PackUInt32(bones.data(), int(bones.size()));
    }
    return true;
}

bool CompressedMesh::Decompress(Mesh& mesh) const
{
    // Three floats per vertex. The products 2 * V and 4 * V below are 32-bit and could wrap for a
    // huge V, but the V <= 65535 term refuses such a record as well.
    const uint32_t V = m_Vertices.m_NumItems / 3;
    // Every vector must describe the V vertices; a hostile one would otherwise
    // write past the channels it fills.
    const bool consistent = m_Vertices.m_NumItems % 3 == 0 && m_Vertices.m_BitSize <= 32 &&
                            m_Vertices.m_Data.size() * 8 >= uint64_t(m_Vertices.m_NumItems) * m_Vertices.m_BitSize &&
                            (m_UV.IsEmpty() || m_UV.m_NumItems == 2 * V || m_UV.m_NumItems == 4 * V) &&
                            (m_Normals.IsEmpty() || (m_Normals.m_NumItems == 2 * V && m_NormalSigns.m_NumItems == V)) &&
                            (m_Tangents.IsEmpty() || (m_Tangents.m_NumItems == 2 * V && m_TangentSigns.m_NumItems == 2 * V)) &&
                            (m_Colors.IsEmpty() || m_Colors.m_NumItems == V) && m_BindPoses.m_NumItems % 16 == 0 &&
                            m_Triangles.IsConsistent() && m_NormalSigns.IsConsistent() && m_TangentSigns.IsConsistent() &&
                            m_Colors.IsConsistent() && m_Weights.IsConsistent() && m_BoneIndices.IsConsistent() &&
                            m_Weights.m_NumItems <= 4 * V && m_BoneIndices.m_NumItems <= 4 * V && V <= 65535 &&
                            m_Triangles.m_NumItems <= kMaxPackedIndices && m_BindPoses.m_NumItems <= 16 * kMaxPackedBindPoses;
    // The product is taken in 64 bits so that it can't wrap: 200 items of 10 bits need at least
    // 250 bytes of data.
    for (const PackedBitVectorFloat* f : {&m_UV, &m_Normals, &m_Tangents, &m_BindPoses})
        if (f->m_BitSize > 32 || f->m_Data.size() * 8 < uint64_t(f->m_NumItems) * f->m_BitSize)
            return false;
    // Up to here the mesh has not been changed; from the next step on it is.
    if (!consistent)
        return false;

    MeshIndexBuffer& indices = mesh.GetIndexBuffer();
    indices.resize(size_t(m_Triangles.m_NumItems) * 2);
    std::vector<uint16_t> index16(m_Triangles.m_NumItems);
    m_Triangles.UnpackUInt16(index16.data());
    if (!index16.empty())
        std::memcpy(indices.data(), index16.data(), indices.size());

    // The mask has to be complete before the resize, because the iterators further down write
    // straight into the storage laid out for it.
    uint32_t mask = 0;
    if (!m_Vertices.IsEmpty())
        mask |= 1u << kShaderChannelVertex;
    if (!m_Normals.IsEmpty())
        mask |= 1u << kShaderChannelNormal;
    if (!m_UV.IsEmpty())
        mask |= 1u << kShaderChannelTexCoord0;
    if (!m_UV.IsEmpty() && m_UV.m_NumItems == 4 * V)
        mask |= 1u << kShaderChannelTexCoord1;
    if (!m_Tangents.IsEmpty())
        mask |= 1u << kShaderChannelTangent;
    if (!m_Colors.IsEmpty())
        mask |= 1u << kShaderChannelColor;
    // Decoded channels are floats: the compressed channel formats are chosen at upload.
    mesh.ResizeVertices(V, mask, mesh.GetStreamsLayout(), kChannelsFloat);
    VertexData& data = mesh.GetVertexData();
    // The return value of ResizeVertices can't serve as the test: it is 0 both when the resize
    // fails and when nothing had to change. The vertex count shows which it was.
    if (data.GetVertexCount() != V)
        return false;

    if (mask & (1u << kShaderChannelVertex))
    {
        const StrideIterator<Vector3f> p = data.MakeVector3ChannelIterator(kShaderChannelVertex);
        m_Vertices.UnpackFloats(reinterpret_cast<float*>(p.GetPointer()), 3, p.GetStride(), 0, int(V));
    }
    if (!m_UV.IsEmpty())
    {
        const StrideIterator<Vector2f> uv0 = data.MakeVector2ChannelIterator(kShaderChannelTexCoord0);
        m_UV.UnpackFloats(reinterpret_cast<float*>(uv0.GetPointer()), 2, uv0.GetStride(), 0, int(V));
        if (m_UV.m_NumItems == 4 * V)
        {
            const StrideIterator<Vector2f> uv1 = data.MakeVector2ChannelIterator(kShaderChannelTexCoord1);
            // The start is counted in floats and the length in vertices: UV1 follows the 2 * V
            // floats of UV0.
            m_UV.UnpackFloats(reinterpret_cast<float*>(uv1.GetPointer()), 2, uv1.GetStride(), int(2 * V), int(V));
        }
    }
    if (!m_BindPoses.IsEmpty())
    {
        MeshArray<Matrix4x4f>& poses = mesh.GetBindposes();
        poses.resize(m_BindPoses.m_NumItems / 16);
        // A matrix is 16 floats, 64 bytes apart. The number of poses comes from the vector itself
        // and doesn't depend on V.
        m_BindPoses.UnpackFloats(poses.data()->m_Data, 16, 64, 0, int(poses.size()));
    }
    if (!m_Normals.IsEmpty())
    {
        std::vector<float> pairs(size_t(V) * 2);
        std::vector<uint32_t> signs(V);
        m_Normals.UnpackFloats(pairs.data(), 2, 8, 0, -1);
        m_NormalSigns.UnpackUInt32(signs.data());
        const StrideIterator<Vector3f> n = data.MakeVector3ChannelIterator(kShaderChannelNormal);
        for (uint32_t v = 0; v < V; ++v)
        {
            float out[3];
            DecodeDirection(pairs[v * 2], pairs[v * 2 + 1], signs[v] != 0, out);
            n[v] = Vector3f(out[0], out[1], out[2]);
        }
    }
    if (!m_Tangents.IsEmpty())
    {
        std::vector<float> pairs(size_t(V) * 2);
        std::vector<uint32_t> signs(size_t(V) * 2);
        m_Tangents.UnpackFloats(pairs.data(), 2, 8, 0, -1);
        m_TangentSigns.UnpackUInt32(signs.data());
        const StrideIterator<Vector4f> t = data.MakeVector4ChannelIterator(kShaderChannelTangent);
        for (uint32_t v = 0; v < V; ++v)
        {
            float out[3];
            DecodeDirection(pairs[v * 2], pairs[v * 2 + 1], signs[v * 2] != 0, out);
            t[v] = Vector4f(out[0], out[1], out[2], signs[v * 2 + 1] != 0 ? 1.0f : -1.0f);
        }
    }
    if (!m_Colors.IsEmpty())
    {
        std::vector<uint32_t> colors(m_Colors.m_NumItems);
        m_Colors.UnpackUInt32(colors.data());
        const StrideIterator<ColorRGBA32> c = data.MakeColorChannelIterator(kShaderChannelColor);
        for (uint32_t v = 0; v < V; ++v)
            c[v] = ColorRGBA32(colors[v]);
    }
    MeshArray<BoneInfluence>& skin = mesh.GetSkin();
    if (!m_Weights.IsEmpty())
    {
        std::vector<uint32_t> weights(m_Weights.m_NumItems), bones(m_BoneIndices.m_NumItems);
        m_Weights.UnpackUInt32(weights.data());
        m_BoneIndices.UnpackUInt32(bones.data());
        // A vertex that the weights run out before reaching keeps this default entry.
        skin.assign(V, BoneInfluence{});
        // These three are the decoding state: where one vertex ends and the next begins is found
        // from the running sum.
        uint32_t vertex = 0, slot = 0, sum = 0;
        size_t bone = 0;
        // Bones advance with the weights, plus one for an implied fourth weight. Once they run
        // out, bone 0 is used instead of reading past the end.
        auto nextBone = [&]() { return bone < bones.size() ? int32_t(bones[bone++]) : 0; };
        for (uint32_t w : weights)
        {
            if (vertex >= V)
                break;
            BoneInfluence& influence = skin[vertex];
            influence.weight[slot] = float(double(w) / 31.0);
            influence.boneIndex[slot] = nextBone();
            sum += w;
            // A sum of 31 closes the vertex and the slots after this one are cleared. A vertex
            // bound to one bone is a lone 31, so it costs one weight and one bone.
            if (sum >= 31)
            {
                for (uint32_t s = slot + 1; s < 4; ++s)
                {
                    influence.weight[s] = 0.0f;
                    influence.boneIndex[s] = 0;
                }
                ++vertex;
                slot = 0;
                sum = 0;
            }
            else if (slot == 2)
            {
                // The sum is at most 30 here, so the subtraction can't go below zero: stored 12, 9
                // and 6 leave 4, and the fourth weight becomes 4 / 31, about 0.129.
                influence.weight[3] = float(double(31 - sum) / 31.0);
                influence.boneIndex[3] = nextBone();
                ++vertex;
                slot = 0;
                sum = 0;
            }
            else
                ++slot;
        }
    }
    return true;
}
