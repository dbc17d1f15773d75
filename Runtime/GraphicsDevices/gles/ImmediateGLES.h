// Immediate mode as both GLES devices answer it, over their own vertex layouts:
// the flush of a long batch on a primitive boundary and the per-vertex calls.
// Only the draw at the end of a batch is each device's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES.h"

// Colour components clamped to 0..1, scaled by 255 and truncated, red lowest.
uint32_t PackImmediateColor(float r, float g, float b, float a);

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

// The base of a GLES device whose immediate geometry is Data: its vertices,
// the current vertex, the mode and TexCoordSetsInUse(), the texture
// coordinate sets a "set all" call fills.
template<typename Data>
class GfxDeviceGLESImmediate : public GfxDeviceGLES
{
public:
    using GfxDeviceGLES::GfxDeviceGLES;

    void ImmediateVertex(float x, float y, float z) override { AppendImmediateVertex(*this, *m_Immediate, x, y, z); }
    void ImmediateNormal(float x, float y, float z) override { SetImmediateNormal(*m_Immediate, x, y, z); }
    void ImmediateColor(float r, float g, float b, float a) override
    {
        m_Immediate->current.color = PackImmediateColor(r, g, b, a);
    }
    void ImmediateTexCoordAll(float x, float y, float z) override
    {
        const int sets = m_Immediate->TexCoordSetsInUse();
        for (int i = 0; i < sets; ++i)
        {
            float* uv = m_Immediate->current.texCoords[i];
            uv[0] = x;
            uv[1] = y;
            uv[2] = z;
        }
    }
    void ImmediateTexCoord(int unit, float x, float y, float z) override { SetImmediateTexCoord(*m_Immediate, unit, x, y, z); }
    void ImmediateBegin(int mode) override
    {
        m_Immediate->mode = mode;
        m_Immediate->vertices.clear();
    }

protected:
    std::unique_ptr<Data> m_Immediate;
};
