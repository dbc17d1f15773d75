// Vertex and index combining of mesh instances.
#include "Runtime/Filters/Mesh/MeshCombiner.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Filters/Mesh/Mesh.h"

namespace
{
// Builds one mesh out of many in two passes that have to agree: vertices first, then indices.
// CombineMeshes checks the whole list before it touches the target. CombineMeshVertices then
// clears the target and lays each usable source's full vertex set back to back, and
// CombineMeshIndices appends the chosen sub-meshes' triangles, rebased by the vertices that
// precede them. No table links the two passes: both walk the instances in list order and advance
// past the same vertices, so a change to the skip rule of one must be matched in the other.
constexpr uint32_t kMaxCombinedVertices = 65535;

// A mesh without vertices fails here but passes the similar test in AppendInstanceIndices. The two
// passes still agree, because such a mesh would advance the vertex count by 0.
bool IsValid(const MeshCombineInstance& instance)
{
    return instance.mesh != nullptr && instance.mesh->GetVertexCount() != 0 && instance.subMeshIndex >= 0 &&
           uint32_t(instance.subMeshIndex) < instance.mesh->GetSubMeshCount();
}

// Exact comparison is enough: 1 and 0 are representable, and a value that is merely close just
// goes through the arithmetic.
bool IsIdentityTilingOffset(const float t[4]) { return t[0] == 1.0f && t[1] == 1.0f && t[2] == 0.0f && t[3] == 0.0f; }

uint32_t Bit(int channel) { return 1u << channel; }

struct NormalTransform
{
    Matrix4x4f matrix;
    bool renormalize = false;
};

// Picks the cheapest matrix that keeps directions correct. Non-uniform scale needs the inverse
// transpose, because the plain matrix would tilt normals off their surface; otherwise dividing the
// scale out of the 3x3 part is enough and no per-vertex square root is needed.
NormalTransform MakeNormalTransform(const Matrix4x4f& m)
{
    NormalTransform result;
    float scale = 1.0f;
    const TransformType type = ComputeTransformType(m, scale, 1e-5f);
    if (type == kNonUniformScaleTransform)
    {
        Matrix4x4f inverse;
        // A matrix that cannot be inverted, such as one flattened along an axis, becomes all
        // zeros, so its directions come out as zero vectors instead of garbage.
        if (!InvertAffineMatrix4x4(m, inverse))
            std::memset(inverse.m_Data, 0, sizeof(inverse.m_Data));
        result.matrix = inverse.Transpose();
        // The inverse transpose changes lengths. Under scale (2, 1, 1) the normal (0.707, 0.707,
        // 0) becomes (0.354, 0.707, 0), of length about 0.79, and normalizing gives (0.447, 0.894,
        // 0).
        result.renormalize = true;
        return result;
    }
    result.matrix = Matrix4x4f(Matrix3x3f(m));
    // With a uniform scale of 2 the 3x3 part is a rotation times 2, and the factor 0.5 leaves the
    // bare rotation, so unit normals stay unit.
    const float inverse = 1.0f / scale;
    result.matrix.Scale(Vector3f(inverse, inverse, inverse));
    return result;
}

// Of the upper-left 3x3 part, element (r, c) at r + 4c.
double Determinant3x3(const Matrix4x4f& m)
{
    auto e = [&](int r, int c) { return double(m.m_Data[r + 4 * c]); };
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) - e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
           e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

Vector3f TransformDirection(const NormalTransform& t, const Vector3f& d)
{
    Vector3f r = t.matrix.MultiplyVector3(d);
    if (t.renormalize)
    {
        const float length = Magnitude(r);
        // A zero vector, as the zero matrix produces, is returned as it is; dividing it by its
        // length would give NaN.
        if (length > 0.0f)
            r = r / length;
    }
    return r;
}
}

// Runs in two steps: the first loop sizes the vertex data and decides the channels, the second
// fills it. The target must not be one of the sources, since it is cleared before they are read.
void CombineMeshVertices(const std::vector<MeshCombineInstance>& instances, const char* name, Mesh& target, bool useTransforms)
{
    uint32_t total = 0;
    uint32_t channels = Bit(kShaderChannelVertex);
    bool skinned = false;
    size_t bindPoseTotal = 0;
    for (const MeshCombineInstance& instance : instances)
    {
        if (!IsValid(instance))
            continue;
        Mesh& source = *instance.mesh;
        total += source.GetVertexCount();
        // The result carries the union of the sources' channels: one source with normals is enough
        // to give every vertex a normal, and the fill loop supplies defaults for the sources that
        // lack them.
        channels |=
            source.GetChannelMask() & (Bit(kShaderChannelNormal) | Bit(kShaderChannelColor) | Bit(kShaderChannelTexCoord0) |
                                       Bit(kShaderChannelTangent) | Bit(kShaderChannelTexCoord1));
        // A tiling or offset has to be baked into a second UV set, so one is created even when no
        // source has it.
        if (!IsIdentityTilingOffset(instance.lightmapTilingOffset))
            channels |= Bit(kShaderChannelTexCoord1);
        skinned |= !source.GetBindposes().empty() && !source.GetSkin().empty();
        // Poses are counted for every valid source, with or without a skin, exactly as the fill
        // loop copies them.
        bindPoseTotal += source.GetBindposes().size();
    }

    target.Clear(true);
    target.ResizeVertices(total, channels, target.GetStreamsLayout(), target.GetChannelsLayout());
    target.SetName(name);
    target.SetColorsInDeviceOrder(false);
    if (skinned)
    {
        // Vertices of sources without a usable skin keep these default influences, and bones
        // without a source hash keep the hash 0.
        target.GetSkin().assign(total, BoneInfluence{});
        target.GetBindposes().resize(bindPoseTotal);
        target.GetBoneNameHashes().assign(bindPoseTotal, 0u);
    }

    std::vector<NormalTransform> normalTransforms;
    if (channels & (Bit(kShaderChannelNormal) | Bit(kShaderChannelTangent)))
        for (const MeshCombineInstance& instance : instances)
            normalTransforms.push_back(MakeNormalTransform(instance.transform));

    const VertexData& out = target.GetVertexData();
    uint32_t first = 0;
    size_t bindPoseBase = 0;
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const MeshCombineInstance& instance = instances[i];
        if (!IsValid(instance))
            continue;
        Mesh& source = *instance.mesh;
        const VertexData& in = source.GetVertexData();
        const uint32_t count = source.GetVertexCount();

        const StrideIterator<Vector3f> srcP = in.MakeVector3ChannelIterator(kShaderChannelVertex);
        const StrideIterator<Vector3f> dstP = out.MakeVector3ChannelIterator(kShaderChannelVertex);
        for (uint32_t v = 0; v < count; ++v)
        {
            const Vector3f p = srcP.GetPointer() != nullptr ? srcP[v] : Vector3f(0, 0, 0);
            // Writing at first + v puts the sources back to back; first grows by each source's
            // vertex count at the end of the loop.
            dstP[first + v] = useTransforms ? instance.transform.MultiplyPoint3(p) : p;
        }
        // This tests the combined mask, not the source's. A source without normals gets (0, 1, 0),
        // which is written as it stands and not transformed.
        if (channels & Bit(kShaderChannelNormal))
        {
            const StrideIterator<Vector3f> src = in.MakeVector3ChannelIterator(kShaderChannelNormal);
            const StrideIterator<Vector3f> dst = out.MakeVector3ChannelIterator(kShaderChannelNormal);
            for (uint32_t v = 0; v < count; ++v)
                dst[first + v] = src.GetPointer() == nullptr ? Vector3f(0, 1, 0)
                                 : useTransforms             ? TransformDirection(normalTransforms[i], src[v])
                                                             : src[v];
        }
        // Only xyz is a direction and is transformed; w is carried over unchanged.
        if (channels & Bit(kShaderChannelTangent))
        {
            const StrideIterator<Vector4f> src = in.MakeVector4ChannelIterator(kShaderChannelTangent);
            const StrideIterator<Vector4f> dst = out.MakeVector4ChannelIterator(kShaderChannelTangent);
            for (uint32_t v = 0; v < count; ++v)
            {
                if (src.GetPointer() == nullptr)
                    dst[first + v] = Vector4f(1, 0, 0, 1);
                else if (useTransforms)
                    dst[first + v] =
                        Vector4f(TransformDirection(normalTransforms[i], Vector3f(src[v].x, src[v].y, src[v].z)), src[v].w);
                else
                    dst[first + v] = src[v];
            }
        }
        if (channels & Bit(kShaderChannelTexCoord0))
        {
            const StrideIterator<Vector2f> src = in.MakeVector2ChannelIterator(kShaderChannelTexCoord0);
            const StrideIterator<Vector2f> dst = out.MakeVector2ChannelIterator(kShaderChannelTexCoord0);
            for (uint32_t v = 0; v < count; ++v)
                dst[first + v] = src.GetPointer() != nullptr ? src[v] : Vector2f(0, 0);
        }
        if (channels & Bit(kShaderChannelTexCoord1))
        {
            StrideIterator<Vector2f> src = in.MakeVector2ChannelIterator(kShaderChannelTexCoord1);
            // A source without a second UV set lends its first one, and zeros are used when it has
            // neither.
            if (src.GetPointer() == nullptr)
                src = in.MakeVector2ChannelIterator(kShaderChannelTexCoord0);
            const StrideIterator<Vector2f> dst = out.MakeVector2ChannelIterator(kShaderChannelTexCoord1);
            const float* t = instance.lightmapTilingOffset;
            const bool identity = IsIdentityTilingOffset(t);
            for (uint32_t v = 0; v < count; ++v)
            {
                const Vector2f uv = src.GetPointer() != nullptr ? src[v] : Vector2f(0, 0);
                // Scale comes first, then offset: with {0.5, 0.5, 0.25, 0} the UV (1, 1) becomes
                // (0.75, 0.5).
                dst[first + v] = identity ? uv : Vector2f(uv.x * t[0] + t[2], uv.y * t[1] + t[3]);
            }
        }
        if (channels & Bit(kShaderChannelColor))
        {
            const StrideIterator<ColorRGBA32> src = in.MakeColorChannelIterator(kShaderChannelColor);
            const StrideIterator<ColorRGBA32> dst = out.MakeColorChannelIterator(kShaderChannelColor);
            for (uint32_t v = 0; v < count; ++v)
                dst[first + v] = src.GetPointer() != nullptr ? src[v] : ColorRGBA32(0xFFFFFFFFu);
        }
        if (skinned)
        {
            const MeshArray<BoneInfluence>& skin = source.GetSkin();
            // A skin whose length differs from the vertex count is ignored, but the source's bind
            // poses are still appended below.
            if (skin.size() == count)
                for (uint32_t v = 0; v < count; ++v)
                {
                    BoneInfluence record = skin[v];
                    // Bone indices count within their own source, so they move by the poses
                    // already appended: after a source with 20 poses, bone 3 becomes bone 23.
                    for (int k = 0; k < 4; ++k)
                        record.boneIndex[k] += int32_t(bindPoseBase);
                    target.GetSkin()[first + v] = record;
                }
            const MeshArray<Matrix4x4f>& poses = source.GetBindposes();
            std::copy(poses.begin(), poses.end(), target.GetBindposes().begin() + long(bindPoseBase));
            const MeshArray<uint32_t>& hashes = source.GetBoneNameHashes();
            // Hashes are copied only when they pair one to one with the poses; otherwise the zeros
            // assigned earlier stay.
            if (hashes.size() == poses.size())
                std::copy(hashes.begin(), hashes.end(), target.GetBoneNameHashes().begin() + long(bindPoseBase));
            bindPoseBase += poses.size();
        }
        first += count;
    }
    if (skinned)
        // The first entry's mesh names the root; without one no root is named.
        target.SetRootBoneNameHash(!instances.empty() && instances[0].mesh != nullptr ? instances[0].mesh->GetRootBoneNameHash()
                                                                                      : 0u);
    target.SetChannelsDirty(target.GetChannelMask(), false);
}

// An unusable instance returns before the running count grows, just as the vertex pass writes
// nothing for it, so later bases stay right.
uint32_t AppendInstanceIndices(TriangleIndices32& scratch, const MeshCombineInstance& instance, bool useVertexOffset,
                               uint32_t& runningVertexCount, std::vector<uint16_t>& out)
{
    if (instance.mesh == nullptr || instance.subMeshIndex < 0 ||
        uint32_t(instance.subMeshIndex) >= instance.mesh->GetSubMeshCount())
        return 0;
    const uint32_t base = useVertexOffset ? uint32_t(instance.vertexOffset) : runningVertexCount;
    // Grows by the whole source, not just the chosen sub-mesh, because the vertex pass copies
    // every vertex. Sources of 24 and 10 vertices give the bases 0, 24 and, for a third, 34.
    runningVertexCount += instance.mesh->GetVertexCount();
    instance.mesh->GetSubMeshTriangles(scratch, uint32_t(instance.subMeshIndex));
    const double determinant = Determinant3x3(instance.transform);
    const size_t start = out.size();
    out.resize(start + scratch.size());
    // Reversed, the list 0 1 2, 3 4 5 is written as 5 4 3, 2 1 0: each triangle turns over and
    // their order is reversed too.
    for (size_t i = 0; i < scratch.size(); ++i)
    {
        // A mirroring transform flips every triangle: writing the list back to front restores the winding.
        const uint32_t index = determinant >= 0.0 ? scratch[i] : scratch[scratch.size() - 1 - i];
        // The narrowing loses nothing while index + base stays within 65535. CombineMeshes ensures
        // this by its limit on the total; a direct caller has to do so itself.
        out[start + i] = uint16_t(index + base);
    }
    return uint32_t(scratch.size());
}

void CombineMeshIndices(const std::vector<MeshCombineInstance>& instances, Mesh& target, bool mergeSubMeshes,
                        bool useVertexOffsets)
{
    // The scratch list grows with what is appended: converted strips and quads
    // may hold more indices than the sub-mesh records count.
    TriangleIndices32 scratch;
    std::vector<uint16_t> indices;
    uint32_t running = 0;
    if (mergeSubMeshes)
    {
        target.SetSubMeshCount(1, true);
        for (const MeshCombineInstance& instance : instances)
            if (instance.mesh != nullptr)
                AppendInstanceIndices(scratch, instance, useVertexOffsets, running, indices);
        target.SetIndices(indices.empty() ? nullptr : indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles,
                          kMeshIndices16Bit);
        return;
    }
    // One sub-mesh per instance, null ones included, so that sub-mesh j always belongs to instance
    // j.
    target.SetSubMeshCount(uint32_t(instances.size()), true);
    for (size_t j = 0; j < instances.size(); ++j)
    {
        if (instances[j].mesh == nullptr)
            continue;
        // The list is emptied per instance, but the running count is not, since all sub-meshes
        // share one vertex buffer.
        indices.clear();
        AppendInstanceIndices(scratch, instances[j], useVertexOffsets, running, indices);
        target.SetIndices(indices.empty() ? nullptr : indices.data(), uint32_t(indices.size()), uint32_t(j), kPrimitiveTriangles,
                          kMeshIndices16Bit);
    }
}

void CombineMeshes(const std::vector<MeshCombineInstance>& instances, Mesh& target, bool mergeSubMeshes, bool useTransforms)
{
    if (!target.CanAccessFromScript())
    {
        ErrorString(FormatString("Cannot combine into mesh that does not allow access: %s", target.GetName()));
        return;
    }
    // Summed in 64 bits so that a long list cannot wrap round and slip under the limit.
    uint64_t total = 0;
    // Null meshes and bad sub-mesh indices only warn, as both passes skip them; an unreadable
    // source or the target itself refuses the whole call.
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const MeshCombineInstance& instance = instances[i];
        if (instance.mesh == nullptr)
        {
            WarningString(FormatString("Combine mesh instance %zu is null.", i));
            continue;
        }
        Mesh& source = *instance.mesh;
        if (instance.subMeshIndex < 0 || uint32_t(instance.subMeshIndex) >= source.GetSubMeshCount())
        {
            WarningString(FormatString("Submesh index %d is invalid for mesh %s.", instance.subMeshIndex, source.GetName()));
            continue;
        }
        if (!source.CanAccessFromScript())
        {
            ErrorString(FormatString("Cannot combine mesh that does not allow access: %s", source.GetName()));
            return;
        }
        if (&source == &target)
        {
            ErrorString(
                FormatString("Cannot combine into a mesh that is also in the CombineInstances input: %s", target.GetName()));
            return;
        }
        total += source.GetVertexCount();
    }
    // Indices are 16-bit: a larger result could not address its vertices.
    if (total > kMaxCombinedVertices)
    {
        ErrorString(FormatString("Cannot combine meshes into %llu vertices; a mesh may not have more than 65535 vertices: %s",
                                 static_cast<unsigned long long>(total), target.GetName()));
        return;
    }
    // A copy is needed because the vertex pass clears and renames the target, whose own string
    // this was.
    const std::string name = target.GetName();
    CombineMeshVertices(instances, name.c_str(), target, useTransforms);
    // Passing false makes the bases come from the running count, which matches the packed layout
    // just written; the instances' vertexOffset is not used on this path.
    CombineMeshIndices(instances, target, mergeSubMeshes, false);
    target.RecalculateBounds();
    target.RefreshVertexLayout();
}
