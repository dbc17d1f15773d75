// Blend-shape channel lookups and the weighted application of channels to a
// stream of vertices.
#include "Runtime/Filters/Mesh/BlendShapeData.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

// The pointer refers to the channel's own string, so it is good only until that name or the
// channel array changes.
const char* BlendShapeData::GetChannelName(int index) const
{
    if (index < 0 || index >= int(channels.size()))
        return "";
    return channels[size_t(index)].name.c_str();
}

int BlendShapeData::GetChannelIndex(const char* name) const
{
    for (size_t i = 0; i < channels.size(); ++i)
        if (std::strcmp(channels[i].name.c_str(), name) == 0)
            return int(i);
    return -1;
}

// Compares the stored nameHash and never computes it from the name, so whoever fills or renames a
// channel must keep the two in step.
int BlendShapeData::GetChannelIndexByHash(uint32_t hash) const
{
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i].nameHash == hash)
            return int(i);
    return -1;
}

void BlendShapeData::Clear()
{
    // Swapping with an empty temporary frees the storage, whereas clear() would keep the capacity.
    BlendShapeArray<BlendShapeVertex>().swap(vertices);
    BlendShapeArray<MeshBlendShape>().swap(shapes);
    BlendShapeArray<MeshBlendShapeChannel>().swap(channels);
    BlendShapeArray<float>().swap(fullWeights);
}

bool BlendShapeData::IsValid(uint32_t vertexCount) const
{
    if (fullWeights.size() != shapes.size())
        return false;
    for (const MeshBlendShapeChannel& channel : channels)
    {
        // The signs are tested before the sum because a negative value turns into a huge unsigned
        // one: index -1 with count 1 would wrap to 0 and pass.
        if (channel.frameIndex < 0 || channel.frameCount < 0 ||
            uint64_t(channel.frameIndex) + uint64_t(channel.frameCount) > shapes.size())
            return false;
    }
    // The sum is widened to 64 bits, since in 32 bits a first vertex of 4294967295 plus a count of
    // 1 would wrap to 0.
    for (const MeshBlendShape& shape : shapes)
        if (uint64_t(shape.firstVertex) + shape.vertexCount > vertices.size())
            return false;
    for (const BlendShapeVertex& delta : vertices)
        if (delta.index >= vertexCount)
            return false;
    return true;
}

uint32_t ComputeBlendShapeNameHash(const char* name)
{
    return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name))));
}

namespace
{
// Copies through memcpy because the stream is raw bytes and its stride or offsets need not align a
// float.
void AddScaled(uint8_t* p, const Vector3f& delta, float weight)
{
    float v[3];
    std::memcpy(v, p, sizeof(v));
    v[0] += weight * delta.x;
    v[1] += weight * delta.y;
    v[2] += weight * delta.z;
    std::memcpy(p, v, sizeof(v));
}

void ApplyFrame(const BlendShapeData& data, size_t frame, float weight, const BlendShapeTarget& target)
{
    if (weight <= kBlendShapeWeightEpsilon || frame >= data.shapes.size())
        return;
    weight = std::min(weight, 1.0f);
    const MeshBlendShape& shape = data.shapes[frame];
    const bool normals = target.hasNormals && shape.hasNormals;
    // Tangents are moved only when normals are too, so a shape with tangents but no normals
    // changes positions alone.
    const bool tangents = normals && target.hasTangents && shape.hasTangents;
    const size_t end = std::min<uint64_t>(uint64_t(shape.firstVertex) + shape.vertexCount, data.vertices.size());
    for (size_t i = shape.firstVertex; i < end; ++i)
    {
        const BlendShapeVertex& delta = data.vertices[i];
        // An index past the target is skipped before the address is formed, which keeps writes
        // within the stream's vertices.
        if (delta.index >= uint32_t(target.vertexCount))
            continue;
        uint8_t* vertex = target.vertices + size_t(delta.index) * size_t(target.stride);
        // Positions have no offset field in the target: they must sit at the start of each vertex.
        AddScaled(vertex, delta.vertex, weight);
        if (normals)
            AddScaled(vertex + target.normalOffset, delta.normal, weight);
        if (tangents)
            AddScaled(vertex + target.tangentOffset, delta.tangent, weight);
    }
}
}

void ApplyBlendShapes(const BlendShapeData& data, const float* weights, int weightCount, const BlendShapeTarget& target)
{
    // The deformation reads only channels the mesh still has, whatever count the
    // renderer kept.
    const int count = std::min(weightCount, int(data.channels.size()));
    for (int c = 0; c < count; ++c)
    {
        const float w = weights[c];
        // Written as a negated comparison so that a NaN weight is skipped along with small and
        // negative ones.
        if (!(w > kBlendShapeWeightEpsilon))
            continue;
        const MeshBlendShapeChannel& channel = data.channels[size_t(c)];
        // Repeats the range checks of IsValid, so data that was not validated first does not lead
        // to reads past the frame or weight arrays.
        if (channel.frameCount <= 0 || channel.frameIndex < 0 ||
            uint64_t(channel.frameIndex) + uint64_t(channel.frameCount) > data.shapes.size() ||
            data.fullWeights.size() < data.shapes.size())
            continue;
        const size_t first = size_t(channel.frameIndex);
        const size_t frames = size_t(channel.frameCount);
        const float* full = data.fullWeights.data() + first;
        // Below the first full weight the first frame is scaled down: 25 against a full weight of
        // 100 applies it at 0.25. A single frame also takes larger weights here, and ApplyFrame
        // limits the ratio to 1.
        if (w < full[0] || frames == 1)
        {
            ApplyFrame(data, first, w / full[0], target);
            continue;
        }
        size_t k = 0;
        // Finds the pair of frames around w, which relies on full weights in ascending order. With
        // {50, 100}, w = 75 stops at k = 0 and t becomes 0.5; w = 120 runs k up to 1, the last
        // frame.
        while (k + 1 < frames && !(full[k + 1] >= w))
            ++k;
        if (k + 1 >= frames)
        {
            // Past the last full weight the last frame applies alone.
            ApplyFrame(data, first + frames - 1, 1.0f, target);
            continue;
        }
        const float t = (w - full[k]) / (full[k + 1] - full[k]);
        // The two shares add up to 1. When w equals the upper full weight, t is 1 and ApplyFrame
        // drops the lower frame for its zero share.
        ApplyFrame(data, first + k, 1.0f - t, target);
        ApplyFrame(data, first + k + 1, t, target);
    }
}
