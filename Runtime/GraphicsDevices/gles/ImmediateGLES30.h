// Immediate-mode geometry of the OpenGL ES 3.0 device: vertices collected one by
// one in a fixed 412-byte layout, drawn from client memory when the batch is
// small and from a pooled buffer object otherwise.
#pragma once

#include <cstdint>
#include <vector>

class DataBufferGLES30;

struct ImmediateVertexGLES30
{
    float position[3];
    float normal[3];
    uint32_t color; // red in the lowest byte
    float texCoords[32][3];
};
static_assert(sizeof(ImmediateVertexGLES30) == 412, "immediate vertex layout");

struct GLES30ImmediateData
{
    typedef ImmediateVertexGLES30 Vertex;
    enum
    {
        kQuadIndexQuads = 512,
        // Batches below this many bytes are drawn from client memory.
        kBufferThresholdBytes = 2048,
    };

    GLES30ImmediateData()
        : current{}
        , mode(0)
    {
    }
    ~GLES30ImmediateData();
    GLES30ImmediateData(const GLES30ImmediateData&) = delete;
    GLES30ImmediateData& operator=(const GLES30ImmediateData&) = delete;

    // Releases the quad index buffer to the pool and empties the vertices and
    // the current vertex.
    void Reset();
    // As many as the device has texture units, at most 32.
    int TexCoordSetsInUse() const;

    std::vector<ImmediateVertexGLES30> vertices;
    ImmediateVertexGLES30 current;
    int mode; // 0 triangles, 1 triangle strip, 2 quads, 3 lines
    DataBufferGLES30* quadIndexBuffer = nullptr;
};
