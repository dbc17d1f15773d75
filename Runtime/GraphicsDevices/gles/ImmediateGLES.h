// Immediate-mode steps both GLES devices share, over their own vertex layouts:
// the flush of a long batch on a primitive boundary and the per-vertex setters.
#pragma once

#include <cstddef>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"

enum
{
    // A batch this long is drawn at the next primitive boundary.
    kImmediateFlushVertexCount = 2044,
};

// Appends the current vertex at (x, y, z). A batch of the flush length that
// ends a primitive is drawn and a new one begun first; a strip goes on from its
// last two vertices (the batch length is a multiple of four, so the winding of
// the next triangle is kept).
template<typename Data>
void AppendImmediateVertex(GfxDevice& device, Data& data, float x, float y, float z)
{
    const size_t count = data.vertices.size();
    if (count >= size_t(kImmediateFlushVertexCount) && ((data.mode == 0 && count % 3 == 0) || (data.mode != 0 && count % 4 == 0)))
    {
        const bool strip = data.mode == 1;
        typename Data::Vertex carried[2];
        if (strip)
        {
            carried[0] = data.vertices[count - 2];
            carried[1] = data.vertices[count - 1];
        }
        const int mode = data.mode;
        device.ImmediateEnd();
        device.ImmediateBegin(mode);
        if (strip)
        {
            data.vertices.push_back(carried[0]);
            data.vertices.push_back(carried[1]);
        }
    }
    data.current.position[0] = x;
    data.current.position[1] = y;
    data.current.position[2] = z;
    data.vertices.push_back(data.current);
}

template<typename Data>
void SetImmediateNormal(Data& data, float x, float y, float z)
{
    data.current.normal[0] = x;
    data.current.normal[1] = y;
    data.current.normal[2] = z;
}

// Units 0 to 7; any other is reported and changes nothing.
template<typename Data>
void SetImmediateTexCoord(Data& data, int unit, float x, float y, float z)
{
    if (unit < 0 || unit >= 8)
    {
        ErrorString("Invalid unit for texcoord");
        return;
    }
    float* uv = data.current.texCoords[unit];
    uv[0] = x;
    uv[1] = y;
    uv[2] = z;
}
