// Immediate mode of the OpenGL ES 3.0 device.
#include "Runtime/GraphicsDevices/gles/ImmediateGLES30.h"

#include <GLES3/gl3.h>
#include <algorithm>
#include "Runtime/GraphicsDevices/gles/DataBufferGLES30.h"
#include "Runtime/GraphicsDevices/gles/FixedFunctionGLES.h"
#include "Runtime/GraphicsDevices/gles/GLES2VBO.h"
#include "Runtime/GraphicsDevices/gles/GLES3VBO.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES30.h"
#include "Runtime/GraphicsDevices/gles/ImmediateGLES.h"
#include "Runtime/GraphicsDevices/gles/ImmediateGLES20.h"
#include "Runtime/GraphicsDevices/gles/internal/GLESIncludes.h"

namespace
{
const int kStride = int(sizeof(ImmediateVertexGLES30));
}

GLES30ImmediateData::~GLES30ImmediateData() { Reset(); }

int GLES30ImmediateData::TexCoordSetsInUse() const { return std::clamp(GetGLESCapabilities().maxTextureImageUnits, 0, 32); }

void GLES30ImmediateData::Reset()
{
    // The pointer is nulled after the release, so the destructor's Reset can't release it a second
    // time and the next quad batch acquires a new buffer.
    if (quadIndexBuffer != nullptr)
    {
        quadIndexBuffer->Release();
        quadIndexBuffer = nullptr;
    }
    vertices.clear();
    current = ImmediateVertexGLES30{};
}

// Large batches are copied into a pooled buffer object. Small ones are read by GL from the vertex
// vector itself, which must stay unchanged until the draw call has returned.
void GfxDeviceGLES30::ImmediateEnd()
{
    GLES30ImmediateData& data = *m_Immediate;
    if (data.vertices.empty())
        return;
    const int bytes = int(data.vertices.size()) * kStride;
    const int n = bytes / kStride;
    DataBufferPoolGLES30& pool = DataBufferPoolGLES30::Get();
    DataBufferGLES30* buffer = nullptr;
    // At 412 bytes a vertex, four vertices (1648 bytes) stay in client memory and five (2060
    // bytes) go into a buffer.
    if (bytes >= GLES30ImmediateData::kBufferThresholdBytes)
    {
        buffer = pool.Acquire(bytes, DataBufferBinding::VertexDynamic);
        buffer->UploadSubData(0, bytes, data.vertices.data());
    }
    // Built by the first quad batch and kept until Reset. 512 quads take 3072 indices, or 6144
    // bytes.
    if (data.mode == 2 && data.quadIndexBuffer == nullptr)
    {
        std::vector<uint16_t> indices(size_t(GLES30ImmediateData::kQuadIndexQuads) * 6);
        FillQuadIndexListGLES2(indices.data(), GLES30ImmediateData::kQuadIndexQuads);
        data.quadIndexBuffer = pool.Acquire(int(indices.size() * sizeof(uint16_t)), DataBufferBinding::IndexStatic);
        data.quadIndexBuffer->Upload(int(indices.size() * sizeof(uint16_t)), indices.data());
    }

    // Offsets into the buffer object, or addresses of the client vertices.
    const uint8_t* base = buffer != nullptr ? nullptr : reinterpret_cast<const uint8_t*>(data.vertices.data());
    const unsigned name = buffer != nullptr ? buffer->GetName() : 0;
    // The layout is gathered here and applied after BeforeDrawCall, shortly before drawing. A
    // channel adds the bit of its attribute to the mask, so attributes 0, 1 and 2 contribute 7.
    VertexAttributeSetupGLES3 setup;
    auto channel = [&](int attribute, int format, int components, size_t offset) {
        setup.enableMask |= 1u << attribute;
        setup.attributes[attribute] = VertexAttributeGLES3{name, base + offset, format, components, kStride};
    };
    channel(0, kVertexFormatFloatGLES3, 3, 0);
    channel(1, kVertexFormatColorGLES3, 4, 24);
    channel(2, kVertexFormatFloatGLES3, 3, 12);
    const int attributes = GetGLESCapabilities().maxVertexAttribs;
    // A vertex stores 32 coordinate sets, of which at most the first eight are passed on. With 8
    // vertex attributes the loop ends after set 4, the last one that fits.
    for (int i = 0; i < 8 && 3 + i < attributes; ++i)
        channel(3 + i, kVertexFormatFloatGLES3, 3, size_t(28 + 12 * i));

    // Immediate vertices always carry a colour.
    SetVertexColorFlag(true);
    SetLastPrimitiveTopology(data.mode);
    BeforeDrawCall();
    ApplyVertexAttributesGLES3(setup);
    GfxDeviceStats& stats = GetFrameStats();
    switch (data.mode)
    {
    case 0:
        GLES_CALL_RECORDED(glDrawArrays, GLenum(GL_TRIANGLES), GLint(0), GLsizei(n));
        stats.AddDrawCall(n / 3, n, 0);
        break;
    case 1:
        GLES_CALL_RECORDED(glDrawArrays, GLenum(GL_TRIANGLE_STRIP), GLint(0), GLsizei(n));
        stats.AddDrawCall(n - 2, n, 0);
        break;
    case 2:
        GLES_CALL_RECORDED(glBindBuffer, GLenum(GL_ELEMENT_ARRAY_BUFFER), GLuint(data.quadIndexBuffer->GetName()));
        // Dividing first drops an unfinished quad: 10 vertices give 2 quads and 12 indices. The
        // null pointer is offset 0 of the index buffer bound above.
        GLES_CALL_RECORDED(glDrawElements, GLenum(GL_TRIANGLES), GLsizei(n / 4 * 6), GLenum(GL_UNSIGNED_SHORT),
                           static_cast<const void*>(nullptr));
        // Unbound again, so that a later draw with client indices doesn't have its pointer taken
        // as an offset.
        GLES_CALL_RECORDED(glBindBuffer, GLenum(GL_ELEMENT_ARRAY_BUFFER), GLuint(0));
        stats.AddDrawCall(n / 2, n, 0);
        data.quadIndexBuffer->RecordRender();
        break;
    case 3:
        GLES_CALL_RECORDED(glDrawArrays, GLenum(GL_LINES), GLint(0), GLsizei(n));
        stats.AddDrawCall(n / 2, n, 0);
        break;
    default:
        break;
    }
    if (buffer != nullptr)
    {
        // The buffer goes back to the pool after the draw that reads from it, not before.
        buffer->RecordRender();
        buffer->Release();
    }
    data.vertices.clear();
}
