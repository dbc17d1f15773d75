// The client device's fixed render state: state objects, clears, matrices,
// viewport and scissor, fixed-function lighting, material, colour and fog,
// with the recorded forms whose property values display lists refresh.
#include <algorithm>
#include <cstring>
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GraphicsDevices/threaded/GfxDeviceClient.h"

namespace
{
// Recorded values go through the context's patch record; outside a recording
// (a recorded form called while writing the live stream) there is none.
ShaderPropertyTracker* PatchRecord(DisplayListContext& context, bool recording)
{
    return recording ? &context.patchInfo : nullptr;
}
}

// Setters below share this shape: keep a client copy where one is needed, then either write a
// command word and its arguments into the stream or call the real device directly. The order and
// width of the writes are the command's format, so whatever reads the stream has to change with
// them.
void GfxDeviceClient::SetMaxBufferedFrames(int frames)
{
    m_MaxBufferedFrames = frames;
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetMaxBufferedFrames);
        Write<int32_t>(frames);
    }
    else
    {
        m_RealDevice->SetMaxBufferedFrames(frames);
    }
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    // Surfaces that the flags touch are marked as cleared before the command goes out. Depth and
    // stencil share one surface, so either flag marks it; a clear with kGfxClearColor alone leaves
    // the depth surface's state as it was.
    if (m_TrackSurfaceRestore)
    {
        if (clearFlags & kGfxClearColor)
            for (ClientDeviceRenderSurface* surface : m_ActiveColorSurfaces)
                if (surface != nullptr)
                    surface->restoreState = kSurfaceRestoreCleared;
        if ((clearFlags & (kGfxClearDepth | kGfxClearStencil)) && m_ActiveDepthSurface != nullptr)
            m_ActiveDepthSurface->restoreState = kSurfaceRestoreCleared;
    }
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::Clear);
        Write<uint32_t>(clearFlags);
        // After the flags come four colour floats, the depth and the stencil; Submit follows the
        // last of them, when the command is complete.
        for (int i = 0; i < 4; ++i)
            Write<float>(color[i]);
        Write<float>(depth);
        Write<int32_t>(stencil);
        Submit();
    }
    else
    {
        m_RealDevice->Clear(clearFlags, color, depth, stencil);
    }
}

// An unchanged value returns early and costs no command. SetProjectionMatrix reads this flag while
// it builds the device projection, so the flag has to be set before the projection it is meant to
// affect.
void GfxDeviceClient::SetInvertProjectionMatrix(bool enable)
{
    if (m_InvertProjectionMatrix == enable)
        return;
    GfxDevice::SetInvertProjectionMatrix(enable);
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetInvertProjectionMatrix);
        Write<int32_t>(enable ? 1 : 0);
    }
    else
    {
        m_RealDevice->SetInvertProjectionMatrix(enable);
    }
}

// Equal descriptions share one object: Insert reports created as false for a description it
// already holds, and the object is returned without a second command. A new object gets its
// realState here on the direct path; on the serialized path the caller may hold the object before
// its realState is set.
DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state)
{
    auto [object, created] = m_BlendStates.Insert(state);
    if (!created)
        return object;
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::CreateBlendState);
        // No description is written, so the reader has nothing but this address to build from. The
        // object has to stay where it is for as long as commands refer to it.
        Write<const void*>(object);
        Submit();
    }
    else
    {
        object->realState = m_RealDevice->CreateBlendState(state);
    }
    return object;
}

// Works as CreateBlendState does, on its own set of objects: a repeated description returns the
// stored object and makes neither a command nor a call to the real device.
DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state)
{
    auto [object, created] = m_DepthStates.Insert(state);
    if (!created)
        return object;
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::CreateDepthState);
        Write<const void*>(object);
        Submit();
    }
    else
    {
        object->realState = m_RealDevice->CreateDepthState(state);
    }
    return object;
}

// SetStencilState takes the reference value as an argument of its own, so draws that differ in
// that value alone can share one object from here.
DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state)
{
    auto [object, created] = m_StencilStates.Insert(state);
    if (!created)
        return object;
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::CreateStencilState);
        Write<const void*>(object);
        Submit();
    }
    else
    {
        object->realState = m_RealDevice->CreateStencilState(state);
    }
    return object;
}

DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state)
{
    auto [object, created] = m_RasterStates.Insert(state);
    if (!created)
        return object;
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::CreateRasterState);
        Write<const void*>(object);
        Submit();
    }
    else
    {
        object->realState = m_RealDevice->CreateRasterState(state);
    }
    return object;
}

// Writes the same command and layout as SetBlendState, but reserves the float in the stream and
// lets WriteFloatValue fill it from the sheet. During a recording the patch record is passed too,
// so that the value can be refreshed later. There is no direct path: this form writes to the
// stream whatever m_Serialize says.
void GfxDeviceClient::RecordSetBlendState(const DeviceBlendState* state, const ShaderFloatValue& alphaRef,
                                          const Tintscript::PropertySheet* sheet)
{
    WriteCommand(WorkerCommand::SetBlendState);
    Write<const void*>(state);
    float* value = CommandStream::Reserve<float>(*m_CurrentStream);
    // GetBuffer is read after Reserve, so value and base belong to the same buffer even if
    // reserving moved it.
    if (value != nullptr)
        WriteFloatValue(PatchRecord(*m_CurrentContext, m_IsRecording), alphaRef, value, m_CurrentStream->GetBuffer(), sheet);
}

// The state must come from CreateBlendState, because the downcast is unchecked. The serialized
// path writes the client object rather than its realState, which may not be set yet when the
// command is written.
void GfxDeviceClient::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    const auto* object = static_cast<const ClientDeviceBlendState*>(state);
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetBlendState);
        Write<const void*>(object);
        Write<float>(alphaRef);
    }
    else
    {
        // A null state is allowed and reaches the real device as null.
        m_RealDevice->SetBlendState(object ? object->realState : nullptr, alphaRef);
    }
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    const auto* object = static_cast<const ClientDeviceRasterState*>(state);
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetRasterState);
        Write<const void*>(object);
    }
    else
    {
        m_RealDevice->SetRasterState(object ? object->realState : nullptr);
    }
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    const auto* object = static_cast<const ClientDeviceDepthState*>(state);
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetDepthState);
        Write<const void*>(object);
    }
    else
    {
        m_RealDevice->SetDepthState(object ? object->realState : nullptr);
    }
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    const auto* object = static_cast<const ClientDeviceStencilState*>(state);
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetStencilState);
        Write<const void*>(object);
        Write<int32_t>(stencilRef);
    }
    else
    {
        m_RealDevice->SetStencilState(object ? object->realState : nullptr, stencilRef);
    }
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetSRGBWrite);
        // A bool is written as a 32-bit 1 or 0, so its size in the stream does not depend on the
        // compiler's bool.
        Write<int32_t>(enable ? 1 : 0);
    }
    else
    {
        m_RealDevice->SetSRGBWrite(enable);
    }
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetUserBackfaceMode);
        Write<int32_t>(enable ? 1 : 0);
    }
    else
    {
        m_RealDevice->SetUserBackfaceMode(enable);
    }
}

void GfxDeviceClient::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetWireframe);
        Write<int32_t>(wire ? 1 : 0);
    }
    else
    {
        m_RealDevice->SetWireframe(wire);
    }
}

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    // m_TransformDirty gets 1 for a new world matrix, 3 for a new view and 4 for a new projection.
    // GetWorldViewMatrix tests the two low bits, so nothing is multiplied until the product is
    // asked for.
    m_TransformDirty |= 1;
    m_WorldMatrix = matrix;
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetWorldMatrix);
        Write(matrix);
    }
    else
    {
        m_RealDevice->SetWorldMatrix(matrix);
    }
}

// Replaces the view, rebuilds the view-projection product from the stored device projection and
// resets the client's world matrix. Callers therefore set the projection first, then the view,
// then the world matrix: a world matrix set earlier is lost on this side.
void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    // 3 marks world and view together, because the world matrix is reset below as well.
    m_TransformDirty |= 3;
    m_BuiltinParamValues.GetMatrix(kShaderMatView) = matrix;
    // A copy is multiplied, so the stored projection stays as it is; the product is projection
    // times view.
    Matrix4x4f viewProjection = m_BuiltinParamValues.GetMatrix(kShaderMatProj);
    viewProjection *= matrix;
    m_BuiltinParamValues.GetMatrix(kShaderMatViewProj) = viewProjection;
    m_WorldMatrix.SetIdentity();
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetViewMatrix);
        Write(matrix);
    }
    else
    {
        m_RealDevice->SetViewMatrix(matrix);
    }
}

// Keeps two versions: the matrix as given in m_ProjectionMatrix, and the device form among the
// built-in values. The command and the real device get the matrix as given, not the converted one.
// The view-projection product is not rebuilt here but in SetViewMatrix.
void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_TransformDirty |= 4;
    m_ProjectionMatrix = matrix;
    // A reference into the built-in values, so the assignment and the conversion work on the
    // stored matrix itself.
    Matrix4x4f& device = m_BuiltinParamValues.GetMatrix(kShaderMatProj);
    device = matrix;
    CalculateDeviceProjectionMatrix(device, m_UsesOpenGLTextureCoords, m_InvertProjectionMatrix);
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetProjectionMatrix);
        Write(matrix);
    }
    else
    {
        m_RealDevice->SetProjectionMatrix(matrix);
    }
}

// Computes the product on demand and caches it. A const method can do that because the cached
// matrix and the dirty bits are mutable members.
void GfxDeviceClient::GetWorldViewMatrix(Matrix4x4f& out) const
{
    if (m_TransformDirty & 3)
    {
        m_WorldViewMatrix = m_BuiltinParamValues.GetMatrix(kShaderMatView);
        m_WorldViewMatrix *= m_WorldMatrix;
        // Clears the world and view bits and leaves the projection bit: after SetViewMatrix and
        // SetProjectionMatrix the value is 7, and once this has run it is 4.
        m_TransformDirty &= ~3u;
    }
    out = m_WorldViewMatrix;
}

void GfxDeviceClient::SetInverseScale(float invScale)
{
    GfxDevice::SetInverseScale(invScale);
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetInverseScale);
        Write<float>(invScale);
    }
    else
    {
        m_RealDevice->SetInverseScale(invScale);
    }
}

void GfxDeviceClient::SetNormalizationBackface(int mode, bool backface)
{
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetNormalizationBackface);
        Write<int32_t>(mode);
        Write<int32_t>(backface ? 1 : 0);
    }
    else
    {
        m_RealDevice->SetNormalizationBackface(mode, backface);
    }
}

void GfxDeviceClient::SetFixedFunctionLighting(bool on, bool separateSpecular, int colorMaterial)
{
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetFixedFunctionLighting);
        // Both flags share one word, on in bit 0 and separateSpecular in bit 8, so with both set
        // the word is 257.
        Write<int32_t>((on ? 1 : 0) | (separateSpecular ? 1 << 8 : 0));
        Write<int32_t>(colorMaterial);
    }
    else
    {
        m_RealDevice->SetFixedFunctionLighting(on, separateSpecular, colorMaterial);
    }
}

// Fills the same 17 floats that SetFixedFunctionMaterial writes, but from property values: ambient
// at 0, diffuse at 4, specular at 8, emissive at 12 and shininess at 16. Both forms use one
// command, so a change of layout has to be made in both.
void GfxDeviceClient::RecordSetFixedFunctionMaterial(const ShaderVectorValue& ambient, const ShaderVectorValue& diffuse,
                                                     const ShaderVectorValue& specular, const ShaderVectorValue& emissive,
                                                     const ShaderFloatValue& shininess, const Tintscript::PropertySheet* sheet)
{
    WriteCommand(WorkerCommand::SetFixedFunctionMaterial);
    float* values = CommandStream::Reserve<float>(*m_CurrentStream, 17);
    if (values == nullptr)
        return;
    ShaderPropertyTracker* patches = PatchRecord(*m_CurrentContext, m_IsRecording);
    const uint8_t* base = m_CurrentStream->GetBuffer();
    const ShaderVectorValue* colors[4] = {&ambient, &diffuse, &specular, &emissive};
    for (int i = 0; i < 4; ++i)
        WriteVectorValue(patches, *colors[i], values + 4 * i, base, sheet);
    WriteFloatValue(patches, shininess, values + 16, base, sheet);
}

void GfxDeviceClient::SetFixedFunctionMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                               const float emissive[4], float shininess)
{
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetFixedFunctionMaterial);
        float* values = CommandStream::Reserve<float>(*m_CurrentStream, 17);
        if (values == nullptr)
            return;
        // 16 bytes are four floats, so the arrays must hold at least that many. The values are
        // copied into the stream, and the caller's arrays may change once this returns.
        std::memcpy(values, ambient, 16);
        std::memcpy(values + 4, diffuse, 16);
        std::memcpy(values + 8, specular, 16);
        std::memcpy(values + 12, emissive, 16);
        values[16] = shininess;
    }
    else
    {
        m_RealDevice->SetFixedFunctionMaterial(ambient, diffuse, specular, emissive, shininess);
    }
}

// The recorded form of SetColor: same command and same four floats, with the value taken from the
// sheet and, while recording, the patch record passed along.
void GfxDeviceClient::RecordSetColor(const ShaderVectorValue& color, const Tintscript::PropertySheet* sheet)
{
    WriteCommand(WorkerCommand::SetColor);
    if (float* value = CommandStream::Reserve<float>(*m_CurrentStream, 4))
        WriteVectorValue(PatchRecord(*m_CurrentContext, m_IsRecording), color, value, m_CurrentStream->GetBuffer(), sheet);
}

void GfxDeviceClient::SetColor(const float color[4])
{
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetColor);
        if (float* value = CommandStream::Reserve<float>(*m_CurrentStream, 4))
            std::memcpy(value, color, 16);
    }
    else
    {
        m_RealDevice->SetColor(color);
    }
}

void GfxDeviceClient::SetViewport(int x, int y, int width, int height)
{
    m_Viewport = GfxRect{x, y, width, height};
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetViewport);
        Write<GfxRect>(m_Viewport);
    }
    else
    {
        m_RealDevice->SetViewport(x, y, width, height);
    }
}

void GfxDeviceClient::SetScissorRect(int x, int y, int width, int height)
{
    // Setting a rectangle also turns the scissor on in the client's state. DisableScissor clears
    // the flag and leaves the last rectangle stored.
    m_ScissorRect = GfxRect{x, y, width, height};
    m_ScissorEnabled = 1;
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetScissorRect);
        Write<GfxRect>(m_ScissorRect);
    }
    else
    {
        m_RealDevice->SetScissorRect(x, y, width, height);
    }
}

void GfxDeviceClient::DisableScissor()
{
    m_ScissorEnabled = 0;
    if (m_Serialize)
        WriteCommand(WorkerCommand::DisableScissor);
    else
        m_RealDevice->DisableScissor();
}

void GfxDeviceClient::DisableLights(int startLight)
{
    // A negative start counts as 0, and a start at or past kMaxSupportedVertexLights clears
    // nothing. The index arithmetic relies on the lights' diffuse values being numbered
    // consecutively from kShaderVecLight0Diffuse.
    for (int light = std::max(startLight, 0); light < kMaxSupportedVertexLights; ++light)
        m_BuiltinParamValues.GetVector(kShaderVecLight0Diffuse + light) = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::DisableLights);
        Write<int32_t>(startLight);
    }
    else
    {
        m_RealDevice->DisableLights(startLight);
    }
}

void GfxDeviceClient::SetLight(int light, const GfxVertexLight& data)
{
    // An index outside the supported range is dropped whole: neither the built-in values nor the
    // stream nor the real device sees it.
    if (light < 0 || light >= kMaxSupportedVertexLights)
        return;
    SetLightBuiltinValues(*this, light, data);
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetLight);
        Write<int32_t>(light);
        Write(data);
    }
    else
    {
        m_RealDevice->SetLight(light, data);
    }
}

void GfxDeviceClient::SetAmbient(const float ambient[4])
{
    // The name is looked up on the first call and its index kept in the static. -1 stands for not
    // found; the built-in copy is then skipped while the command or call still goes out.
    static const int kAmbient = [] {
        int index = -1;
        return FindBuiltinVectorParam("glstate_lightmodel_ambient", index) ? index : -1;
    }();
    if (kAmbient >= 0)
        m_BuiltinParamValues.GetVector(kAmbient) = Vector4f(ambient[0], ambient[1], ambient[2], ambient[3]);
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetAmbient);
        if (float* value = CommandStream::Reserve<float>(*m_CurrentStream, 4))
            std::memcpy(value, ambient, 16);
    }
    else
    {
        m_RealDevice->SetAmbient(ambient);
    }
}

void GfxDeviceClient::WriteFogRecord(const GfxFogParams& fog)
{
    // Taken after the command word and before the record, so the offset is the position of the
    // GfxFogParams themselves. A later fog command in the same recording replaces it.
    if (m_IsRecording)
        m_CurrentContext->fogParamsOffset = int32_t(m_CurrentStream->GetCurrentSize());
    Write(fog);
}

void GfxDeviceClient::RecordEnableFog(int fogMode, const ShaderFloatValue& start, const ShaderFloatValue& end,
                                      const ShaderFloatValue& density, const ShaderVectorValue& color,
                                      const Tintscript::PropertySheet* sheet)
{
    WriteCommand(WorkerCommand::EnableFog);
    if (m_IsRecording)
        m_CurrentContext->fogParamsOffset = int32_t(m_CurrentStream->GetCurrentSize());
    GfxFogParams* fog = CommandStream::Reserve<GfxFogParams>(*m_CurrentStream);
    if (fog == nullptr)
        return;
    // Zeroing has to come before the writes below: it keeps old stream bytes out of padding and
    // out of fields that are not filled here.
    std::memset(static_cast<void*>(fog), 0, sizeof(GfxFogParams));
    ShaderPropertyTracker* patches = PatchRecord(*m_CurrentContext, m_IsRecording);
    const uint8_t* base = m_CurrentStream->GetBuffer();
    fog->mode = fogMode;
    // The address of color.x serves as the start of four floats, so the colour's components must
    // lie next to each other.
    WriteVectorValue(patches, color, &fog->color.x, base, sheet);
    WriteFloatValue(patches, start, &fog->start, base, sheet);
    WriteFloatValue(patches, end, &fog->end, base, sheet);
    WriteFloatValue(patches, density, &fog->density, base, sheet);
    // Read back from the record, so the client's copy holds the values as resolved now. Its mode
    // picks the fog index in SetShadersMainThread.
    m_Fog = *fog;
}

void GfxDeviceClient::EnableFog(const GfxFogParams& fog)
{
    m_Fog = fog;
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::EnableFog);
        WriteFogRecord(fog);
    }
    else
    {
        m_RealDevice->EnableFog(fog);
    }
}

void GfxDeviceClient::DisableFog()
{
    // The mode alone changes; the other fog parameters keep their last values.
    m_Fog.mode = kFogDisabled;
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::DisableFog);
        // -2 takes the place of a record's offset; being negative, it cannot be confused with a
        // position in the stream.
        if (m_IsRecording)
            m_CurrentContext->fogParamsOffset = -2;
    }
    else
    {
        m_RealDevice->DisableFog();
    }
}
