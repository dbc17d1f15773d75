// The serialized forms of the mesh's records: sub-meshes, bounds, bind-pose
// matrices (row by row), bone influences, blend shapes and the vertex data's
// channel and stream tables.
#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Serialization/TransferBase.h"

// Describes how the mesh's plain records are streamed, one traits specialization per type. Each
// gives a type name, the least number of bytes a record takes and a Transfer that visits the
// fields in stream order, the same code serving reading and writing. Bounds and matrices are
// written out by hand, the other records come from a macro, and nested records go through the
// traits of their own type. The order of the calls is the format, so moving a line changes what
// existing data means. The specializations have to be seen before code that transfers these types.
template<>
struct SerializeTraits<AABB>
{
    static const char* GetTypeString() { return "AABB"; }
    // Two vectors of three 4-byte floats: 2 * 3 * 4 = 24.
    static constexpr uint32_t kMinimumBinarySize = 24;
    template<class TransferFunction>
    static void Transfer(AABB& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_Center, "m_Center");
        transfer.Transfer(data.m_Extent, "m_Extent");
    }
};

// Memory is column by column; the stream visits row by row as e00, e01, ...
template<>
struct SerializeTraits<Matrix4x4f>
{
    static const char* GetTypeString() { return "Matrix4x4f"; }
    // Sixteen floats of 4 bytes.
    static constexpr uint32_t kMinimumBinarySize = 64;
    template<class TransferFunction>
    static void Transfer(Matrix4x4f& data, TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        // The two index formulas differ on purpose: e12 is row 1, column 2, so its value sits at
        // m_Data[1 + 4 * 2] = m_Data[9] while its name is kNames[1 * 4 + 2] = kNames[6].
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(data.m_Data[row + 4 * column], kNames[row * 4 + column]);
    }
};

// The body is taken as variadic arguments because the preprocessor splits at commas that only
// braces enclose, as in the name tables of BoneInfluence; __VA_ARGS__ puts them back together.
// Size is a hand-kept lower bound that has to follow the fields. Arrays and strings count as
// empty, with just their 4-byte length: BlendShapeData has four arrays, hence 16. Padding from
// Align counts too: MeshBlendShape has two 4-byte fields and two flags, 10 bytes, aligned to 12.
#define NORVA_MESH_RECORD_TRAITS(Type, Name, Size, ...)                          \
    template<>                                                                   \
    struct SerializeTraits<Type>                                                 \
    {                                                                            \
        static const char* GetTypeString() { return Name; }                      \
        static constexpr uint32_t kMinimumBinarySize = Size;                     \
        template<class TransferFunction>                                         \
        static void Transfer(Type& data, TransferFunction& transfer) __VA_ARGS__ \
    };

// Five 4-byte fields and the 24 bytes of the bounds: 5 * 4 + 24 = 44.
NORVA_MESH_RECORD_TRAITS(SubMesh, "SubMesh", 44, {
    transfer.SetVersion(2);
    transfer.Transfer(data.firstByte, "firstByte");
    transfer.Transfer(data.indexCount, "indexCount");
    transfer.Transfer(data.topology, "topology");
    transfer.Transfer(data.firstVertex, "firstVertex");
    transfer.Transfer(data.vertexCount, "vertexCount");
    transfer.Transfer(data.localAABB, "localAABB");
})

NORVA_MESH_RECORD_TRAITS(BoneInfluence, "BoneInfluence", 32, {
    static const char* const kWeights[4] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
    static const char* const kBones[4] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"};
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(data.weight[i], kWeights[i]);
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(data.boneIndex[i], kBones[i]);
})

NORVA_MESH_RECORD_TRAITS(BlendShapeVertex, "BlendShapeVertex", 40, {
    transfer.Transfer(data.vertex, "vertex");
    transfer.Transfer(data.normal, "normal");
    transfer.Transfer(data.tangent, "tangent");
    transfer.Transfer(data.index, "index");
})

NORVA_MESH_RECORD_TRAITS(MeshBlendShape, "MeshBlendShape", 12, {
    transfer.Transfer(data.firstVertex, "firstVertex");
    transfer.Transfer(data.vertexCount, "vertexCount");
    transfer.Transfer(data.hasNormals, "hasNormals");
    transfer.Transfer(data.hasTangents, "hasTangents");
    transfer.Align();
})

NORVA_MESH_RECORD_TRAITS(MeshBlendShapeChannel, "MeshBlendShapeChannel", 16, {
    transfer.Transfer(data.name, "name");
    transfer.Transfer(data.nameHash, "nameHash");
    transfer.Transfer(data.frameIndex, "frameIndex");
    transfer.Transfer(data.frameCount, "frameCount");
})

NORVA_MESH_RECORD_TRAITS(BlendShapeData, "BlendShapeData", 16, {
    transfer.Transfer(data.vertices, "vertices");
    transfer.Transfer(data.shapes, "shapes");
    transfer.Transfer(data.channels, "channels");
    transfer.Transfer(data.fullWeights, "fullWeights");
})

NORVA_MESH_RECORD_TRAITS(ChannelInfo, "ChannelInfo", 4, {
    transfer.Transfer(data.stream, "stream", 1);
    transfer.Transfer(data.offset, "offset", 1);
    transfer.Transfer(data.format, "format", 1);
    transfer.Transfer(data.dimension, "dimension", 1);
})

// Stream order: mask, offset, stride, divider, frequency (memory differs).
NORVA_MESH_RECORD_TRAITS(StreamInfo, "StreamInfo", 12, {
    transfer.Transfer(data.channelMask, "channelMask", 1);
    transfer.Transfer(data.offset, "offset", 1);
    transfer.Transfer(data.stride, "stride", 1);
    transfer.Transfer(data.dividerOp, "dividerOp", 1);
    transfer.Transfer(data.frequency, "frequency", 1);
})

#undef NORVA_MESH_RECORD_TRAITS
