// Immediate-mode geometry of the OpenGL ES 2.0 device: vertices collected one by
// one in a fixed 124-byte layout and drawn from the streaming buffer's scratch.
#pragma once

#include <cstdint>
#include <vector>

struct ImmediateVertexGLES20
{
    float position[3];
    float normal[3];
    uint32_t color; // red in the lowest byte
    float texCoords[8][3];
};
static_assert(sizeof(ImmediateVertexGLES20) == 124, "immediate vertex layout");

struct GLES20ImmediateData
{
    typedef ImmediateVertexGLES20 Vertex;
    enum
    {
        kQuadIndexQuads = 2048
    };

    GLES20ImmediateData();
    ~GLES20ImmediateData();
    GLES20ImmediateData(const GLES20ImmediateData&) = delete;
    GLES20ImmediateData& operator=(const GLES20ImmediateData&) = delete;

    // Deletes the quad index buffer and empties the vertices and the current vertex.
    void Reset();
    int TexCoordSetsInUse() const { return 8; }

    std::vector<ImmediateVertexGLES20> vertices;
    ImmediateVertexGLES20 current;
    int mode;              // 0 triangles, 1 triangle strip, 2 quads, 3 lines
    uint16_t* quadIndices; // v+1, v+2, v, v+2, v+3, v for the quad at vertex v
    unsigned quadIndexBuffer;
};
