// Immediate mode of the OpenGL ES 2.0 device.
#include "Runtime/GraphicsDevices/gles/ImmediateGLES20.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/ExternalAllocations.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GraphicsDevices/gles/DynamicGLES2VBO.h"
#include "Runtime/GraphicsDevices/gles/FixedFunctionGLES.h"
#include "Runtime/GraphicsDevices/gles/GLES2VBO.h"
#include "Runtime/GraphicsDevices/gles/GLESCapabilities.h"
#include "Runtime/GraphicsDevices/gles/GfxDeviceGLES20.h"
#include "Runtime/GraphicsDevices/gles/ImmediateGLES.h"
#include "Runtime/GraphicsDevices/gles/internal/GLESIncludes.h"

namespace
{
const int kStride = int(sizeof(ImmediateVertexGLES20));
// The index buffer holds the first 1024 quads: a batch flushes at 511.
const int kQuadIndexUploadBytes = 12288;

// Clamping comes before the cast, because a float outside the range of uint32_t has no defined
// conversion. The cast truncates: 0.5 gives 127.5 and so 127.
uint32_t PackComponent(float c, int shift)
{
    const uint32_t value = c < 0.0f ? 0u : c > 1.0f ? 255u : uint32_t(c * 255.0f);
    return value << shift;
}
}

// Red lands in the lowest byte, so a little-endian device stores r, g, b, a in that order, as
// ImmediateEnd hands them over as four unsigned bytes. Opaque red (1, 0, 0, 1) packs to
// 0xFF0000FF.
uint32_t PackImmediateColor(float r, float g, float b, float a)
{
    return PackComponent(r, 0) | PackComponent(g, 8) | PackComponent(b, 16) | PackComponent(a, 24);
}

GLES20ImmediateData::GLES20ImmediateData()
    : current{}
    , mode(0)
    , quadIndexBuffer(0)
{
    // 2048 quads of six 16-bit indices take 24576 bytes, and the highest vertex index, 8191, still
    // fits. The list lives as long as the object, so a new buffer object can be filled from it
    // after a Reset.
    quadIndices = static_cast<uint16_t*>(NORVA_MALLOC_ALIGNED(kMemImmediateGeometry, kQuadIndexQuads * 6 * sizeof(uint16_t), 16));
    FillQuadIndexListGLES2(quadIndices, kQuadIndexQuads);
}

GLES20ImmediateData::~GLES20ImmediateData()
{
    Reset();
    NORVA_FREE(kMemImmediateGeometry, quadIndices);
}

void GLES20ImmediateData::Reset()
{
    if (quadIndexBuffer != 0)
    {
        // The accounting key is built from the buffer name, so it is used before the name is
        // deleted and zeroed.
        UnregisterExternalAllocation(GLBufferMemoryKey(quadIndexBuffer), __FILE__, __LINE__);
        DeleteBuffersGLES2(1, &quadIndexBuffer);
        quadIndexBuffer = 0;
    }
    vertices.clear();
    current = ImmediateVertexGLES20{};
}

void GfxDeviceGLES20::ImmediateEnd()
{
    GLES20ImmediateData& data = *m_Immediate;
    if (data.vertices.empty())
        return;
    const int n = int(data.vertices.size());
    DisableAllVertexAttributesGLES2();
    const int bytes = n * kStride;
    uint8_t* scratch = static_cast<uint8_t*>(LockSharedBufferGLES2(GL_ARRAY_BUFFER, bytes, false));
    if (scratch == nullptr)
    {
        // Without scratch memory the batch is dropped, so that its vertices don't end up in the
        // next one.
        data.vertices.clear();
        return;
    }
    std::memcpy(scratch, data.vertices.data(), size_t(bytes));
    const GLuint buffer = UnlockSharedBufferGLES2(bytes, false);
    // Client memory is addressed directly, a buffer from offset 0.
    const uint8_t* base = buffer != 0 ? nullptr : scratch;

    const bool quads = data.mode == 2;
    // Created by the first quad batch and kept until Reset; the other modes draw without indices.
    if (quads && data.quadIndexBuffer == 0)
    {
        GLES_CALL(glGenBuffers(1, &data.quadIndexBuffer));
        BindBufferGLES2(GL_ELEMENT_ARRAY_BUFFER, data.quadIndexBuffer);
        GLES_CALL_RECORDED(glBufferData, GLenum(GL_ELEMENT_ARRAY_BUFFER), GLsizeiptr(kQuadIndexUploadBytes),
                           static_cast<const void*>(data.quadIndices), GLenum(GL_STATIC_DRAW));
        RegisterExternalAllocation(GLBufferMemoryKey(data.quadIndexBuffer), size_t(kQuadIndexUploadBytes), &data, __FILE__,
                                   __LINE__);
        BindBufferGLES2(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    BindBufferGLES2(GL_ARRAY_BUFFER, buffer);
    BindBufferGLES2(GL_ELEMENT_ARRAY_BUFFER, quads ? data.quadIndexBuffer : 0);

    const GfxCapabilitiesGLES& caps = GetGLESCapabilities();
    // With an array buffer bound, GL reads the pointer as an offset into it, so the bind above has
    // to come first.
    auto point = [&](GLuint attribute, GLint size, GLenum type, GLboolean normalized, size_t offset) {
        GLES_CALL_RECORDED(glEnableVertexAttribArray, attribute);
        PointVertexAttributeGLES2(attribute, size, type, normalized != GL_FALSE, kStride, base + offset);
    };
    point(0, 3, GL_FLOAT, GL_FALSE, 0);
    point(2, 3, GL_FLOAT, GL_FALSE, 12);
    point(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24);
    // Sets follow the 28 bytes of position, normal and colour, 12 bytes apart: set 7 starts at 112
    // and ends at 124, the stride. A device with 8 vertex attributes gets at most sets 0 to 4.
    const int units = std::min(caps.maxTextureUnits, 8);
    for (int i = 0; i < units; ++i)
        if (3 + i < caps.maxVertexAttribs)
            point(GLuint(3 + i), 3, GL_FLOAT, GL_FALSE, size_t(28 + 12 * i));

    // Immediate vertices always carry a colour.
    SetVertexColorFlag(true);
    SetLastPrimitiveTopology(data.mode);
    BeforeDrawCall();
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
        // Four vertices make two triangles and six indices, so n = 8 draws 12. The null pointer is
        // offset 0 of the bound index buffer.
        GLES_CALL_RECORDED(glDrawElements, GLenum(GL_TRIANGLES), GLsizei(3 * (n / 2)), GLenum(GL_UNSIGNED_SHORT),
                           static_cast<const void*>(nullptr));
        stats.AddDrawCall(n / 2, n, 0);
        break;
    case 3:
        GLES_CALL_RECORDED(glDrawArrays, GLenum(GL_LINES), GLint(0), GLsizei(n));
        stats.AddDrawCall(n / 2, n, 0);
        break;
    default:
        break;
    }
    // Left bound, these buffers would turn the client pointers of later draws into offsets.
    BindBufferGLES2(GL_ARRAY_BUFFER, 0);
    BindBufferGLES2(GL_ELEMENT_ARRAY_BUFFER, 0);
    DisableAllVertexAttributesGLES2();
    data.vertices.clear();
}
