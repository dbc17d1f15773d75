// A mesh's blend shapes: per-vertex position, normal and tangent deltas grouped
// into frames (shapes) and named channels of frames, with the channel lookups by
// position, name and name hash, and the application of weighted channels to a
// vertex stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/LabelAllocator.h"

struct BlendShapeVertex
{
    Vector3f vertex; // position delta
    Vector3f normal;
    Vector3f tangent;
    uint32_t index = 0; // the vertex the deltas apply to
};

// One frame: a range of `vertices`.
struct MeshBlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;
};

// A named channel: a range of frames.
struct MeshBlendShapeChannel
{
    std::string name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;
};

template<class T>
using BlendShapeArray = std::vector<T, LabelAllocator<T, kMemDynamicArray>>;

struct BlendShapeData
{
    BlendShapeArray<BlendShapeVertex> vertices;
    BlendShapeArray<MeshBlendShape> shapes;
    BlendShapeArray<MeshBlendShapeChannel> channels;
    BlendShapeArray<float> fullWeights; // per frame: the channel weight at which it applies in full

    // The name of the channel, "" outside 0..count-1.
    const char* GetChannelName(int index) const;
    // The first channel of that name (byte for byte), -1 when none.
    int GetChannelIndex(const char* name) const;
    // The first channel whose stored hash is the given one, -1 when none.
    int GetChannelIndexByHash(uint32_t hash) const;
    int GetChannelCount() const { return int(channels.size()); }
    // Frees all four arrays.
    void Clear();
    // True when every channel's frames, every frame's delta range and every delta's
    // vertex lie inside their arrays (and the vertex count); the weights array
    // matches the frames.
    bool IsValid(uint32_t vertexCount) const;
};

// The standard reflected CRC-32 (polynomial 0x04C11DB7, initial value and final
// complement 0xFFFFFFFF) of a channel name: the hash blend-shape bindings match.
uint32_t ComputeBlendShapeNameHash(const char* name);

// Where the deformed stream's channels lie: the record of one deformation.
struct BlendShapeTarget
{
    uint8_t* vertices = nullptr; // the stream's first vertex
    int stride = 0;
    int vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;
    int normalOffset = 0;
    int tangentOffset = 0;
};

// Weights at or below this leave a channel (or frame) out.
constexpr float kBlendShapeWeightEpsilon = 0.0001f;

// Adds the deltas of channels 0..weightCount-1 (those with weight above the
// epsilon) to the target, which holds the undeformed vertices. A channel past
// the data's list, a frame or delta range past its array and a delta whose vertex
// lies past the target are skipped.
void ApplyBlendShapes(const BlendShapeData& data, const float* weights, int weightCount, const BlendShapeTarget& target);
