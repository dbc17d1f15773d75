// The client device's textures, texture combiners and GPU programs: combiner
// objects, texture binding and uploads (whose bytes travel in the stream),
// program creation, the per-draw program set-up and the texgen queries.
#include <algorithm>
#include <cstring>
#include <new>
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GraphicsDevices/threaded/GfxDeviceClient.h"
#include "Runtime/GraphicsDevices/threaded/GfxDeviceWorker.h"
#include "Runtime/ShaderProperties/PropertySheet.h"

namespace
{
// SetShadersMainThread asks the real device for a program variant index just for these renderers;
// with others it uses index 0.
bool IsRendererWithFogVariants(int renderer)
{
    return renderer == 0 || renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES20Alt ||
           renderer == kGfxRendererOpenGLES30;
}

// The parameters the entry draws with at a fog index; the device makes those
// of the index when they are not ready.
template<class MakeParameters>
GpuProgramParameters* ParametersFor(ProgramKindEntry& entry, int fogIndex, MakeParameters makeParameters)
{
    // There are four parameter slots, so a fog index of 5 uses slot 3 and a negative one slot 0.
    const int index = std::clamp(fogIndex, 0, 3);
    GpuProgramParameters* parameters = entry.parameters[index];
    if (parameters == nullptr || parameters->GetState() != GpuProgramParameters::kReady)
    {
        // The callback stores its result in the entry instead of returning it, so the slot is read
        // again afterwards. The direct path passes a call to the threadable device here, the
        // serialized path the client's own CreateShaderParameters, which waits for the worker.
        makeParameters();
        parameters = entry.parameters[index];
    }
    // If the wanted slot is still empty, slot 0 stands in. The result can be null when that is
    // empty too, and callers then use a value size of 0.
    if (parameters == nullptr)
        parameters = entry.parameters[0];
    if (parameters != nullptr)
        parameters->MakeReadyIfChanged();
    return parameters;
}

// A program of kind 6 serves both the vertex and the fragment stage.
void MarkShaderActive(DisplayListContext& context, int kind, int programKind)
{
    // The two tests are independent: an ordinary program marks its own stage when it sits in the
    // matching slot, while kind 6 marks vertex and fragment whatever slot it was found in.
    if (programKind == kind)
        context.shadersActive[kind] = true;
    if (programKind == 6)
        context.shadersActive[kShaderVertex] = context.shadersActive[kShaderFragment] = true;
}
}

// Keeps one bit per texture unit in two masks, which the texgen queries at the end read. For unit
// 3 with texGen 4 the bit is 8: it is set in the normal mask and cleared in the position mask.
// Modes in neither list clear both, so a unit never keeps a need from an earlier mode.
void GfxDeviceClient::UpdateTexGenMasks(int unit, int texGen)
{
    // The masks have 32 bits, and shifting by 32 or more, or by a negative amount, is undefined.
    if (unit < 0 || unit >= 32)
        return;
    const uint32_t bit = 1u << unit;
    if (texGen == 2 || texGen == 3)
        m_TexGenPositionMask |= bit;
    else
        m_TexGenPositionMask &= ~bit;
    if (texGen == 1 || texGen == 4 || texGen == 5)
        m_TexGenNormalMask |= bit;
    else
        m_TexGenNormalMask &= ~bit;
}

TextureCombiners* GfxDeviceClient::CreateTextureCombiners(int count, const TextureCombinerStage* stages,
                                                          const Tintscript::PropertySheet* sheet)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The checks down to the allocation leave nothing behind when they fail: null is returned
    // before any object or command exists.
    if (count < 0 || count > caps.maxTextureUnits || (count > 0 && stages == nullptr))
        return nullptr;
    // Without a real device, or with one that is not threadable, the combiner check is skipped and
    // the stages are accepted as they are.
    GfxThreadableDevice* threadable = m_RealDevice ? m_RealDevice->AsThreadableDevice() : nullptr;
    for (int i = 0; i < count; ++i)
    {
        if (threadable != nullptr && (!threadable->IsCombinerSupported(stages[i].colorCombiner) ||
                                      !threadable->IsCombinerSupported(stages[i].alphaCombiner)))
            return nullptr;
        int dimension = -1, texGen = -1;
        // A 3D texture is refused just when its name resolves and the hardware lacks volume
        // textures; a name that does not resolve passes.
        if (Tintscript::ResolveTextureInfo(sheet, stages[i].textureNameID, dimension, texGen) && dimension == kTexDim3D &&
            !caps.hasVolumeTextures)
            return nullptr;
    }
    ClientDeviceTextureCombiners* combiners = new ClientDeviceTextureCombiners();
    // The object owns this copy, so the caller's array may go away after the call. With a count of
    // 0 there is no array, and the copy below runs over an empty range.
    TextureCombinerStage* copy = count > 0 ? new TextureCombinerStage[size_t(count)] : nullptr;
    std::copy(stages, stages + count, copy);
    combiners->count = count;
    combiners->stages = copy;
    if (m_Serialize)
    {
        // The real object is made by the worker: a display list cannot hold it.
        m_CurrentContext->recordFailed = true;
        WriteCommand(WorkerCommand::CreateTextureCombiners);
        Write<const void*>(combiners);
        Write<int32_t>(count);
        Write<int32_t>(0);
    }
    else
    {
        // The real combiners are built from the object's own copy, which lives until
        // DeleteTextureCombiners frees it.
        combiners->realCombiners = m_RealDevice->CreateTextureCombiners(count, copy, sheet);
    }
    return combiners;
}

void GfxDeviceClient::DeleteTextureCombiners(TextureCombiners*& combiners)
{
    auto* object = static_cast<ClientDeviceTextureCombiners*>(combiners);
    // The caller's pointer is nulled on both paths, and a null one ends here without a command.
    combiners = nullptr;
    if (object == nullptr)
        return;
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::DeleteTextureCombiners);
        // Nothing is freed on this path, because commands already written may still name the
        // object. The client must not use it from here on.
        Write<const void*>(object);
        return;
    }
    // The real combiners go before the stages, since they were created from that array.
    if (object->realCombiners != nullptr)
        m_RealDevice->DeleteTextureCombiners(object->realCombiners);
    delete[] object->stages;
    delete object;
}

// Brings the texgen masks in line with the stages, then binds. The serialized form is the object's
// address, one TexEnvBinding per stage and one constant colour per stage; the count itself is not
// written, so the reader has to take it from the object.
void GfxDeviceClient::SetTextureCombiners(TextureCombiners* combiners, const Tintscript::PropertySheet* sheet)
{
    auto* object = static_cast<ClientDeviceTextureCombiners*>(combiners);
    if (object == nullptr)
        return;
    const int count = object->count;
    for (int i = 0; i < count; ++i)
    {
        int dimension = -1, texGen = -1;
        Tintscript::ResolveTextureInfo(sheet, object->stages[i].textureNameID, dimension, texGen);
        // texGen stays -1 if resolving leaves it alone, and that clears the unit's bits in both
        // masks.
        UpdateTexGenMasks(i, texGen);
    }
    // Units past the last stage are switched off: with 2 stages keep is 3, so units 0 and 1
    // survive. Above 31 the shift would be undefined for a 32-bit value, and with 32 stages there
    // is no unit left to clear anyway.
    if (count <= 31)
    {
        const uint32_t keep = (1u << count) - 1u;
        m_TexGenPositionMask &= keep;
        m_TexGenNormalMask &= keep;
    }
    if (!m_Serialize)
    {
        m_RealDevice->SetTextureCombiners(object->realCombiners, sheet);
        return;
    }
    WriteCommand(WorkerCommand::SetTextureCombiners);
    Write<const void*>(object);
    TexEnvBinding* bindings = CommandStream::Reserve<TexEnvBinding>(*m_CurrentStream, size_t(count));
    // A null result is a failure just when something was asked for; with no stages the command
    // carries on.
    if (bindings == nullptr && count > 0)
        return;
    for (int i = 0; i < count; ++i)
    {
        // Written as plain bytes: the record is filled below.
        new (&bindings[i]) TexEnvBinding();
        if (m_IsRecording)
        {
            // A texture that cannot be entered in the patch record makes the whole recording fail,
            // as its binding could not be refreshed on replay.
            if (!WriteTextureValue(&m_CurrentContext->patchInfo, object->stages[i].textureNameID, i, &bindings[i],
                                   m_CurrentStream->GetBuffer(), sheet))
                m_CurrentContext->recordFailed = true;
        }
        else
        {
            // In the live stream the texture is resolved now, so no patch record and no buffer
            // base are needed.
            WriteTextureValue(nullptr, object->stages[i].textureNameID, i, &bindings[i], nullptr, sheet);
        }
    }
    Vector4f* colors = CommandStream::Reserve<Vector4f>(*m_CurrentStream, size_t(count));
    for (int i = 0; i < count && colors != nullptr; ++i)
        WriteVectorValue(nullptr, object->stages[i].constantColor, &colors[i].x, nullptr, sheet);
    Submit();
}

void GfxDeviceClient::SetTexture(ShaderType stage, int unit, int samplerUnit, TextureID texture, int dimension, float bias)
{
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetTexture);
        // The integers go as one block in this order, followed by the bias on its own because it
        // is a float.
        const int32_t words[5] = {int32_t(stage), unit, samplerUnit, texture, dimension};
        Write(words);
        Write<float>(bias);
    }
    else
    {
        m_RealDevice->SetTexture(stage, unit, samplerUnit, texture, dimension, bias);
    }
}

void GfxDeviceClient::SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, bool hasMipMaps,
                                       int colorSpace)
{
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetTextureParams);
        // The flag is the low byte of its word, three bytes of padding after it.
        const int32_t words[7] = {texture, dimension, filter, wrap, anisoLevel, hasMipMaps ? 1 : 0, colorSpace};
        Write(words);
        Submit();
    }
    else
    {
        m_RealDevice->SetTextureParams(texture, dimension, filter, wrap, anisoLevel, hasMipMaps, colorSpace);
    }
}

void GfxDeviceClient::SetTextureTransform(int unit, int dimension, int texGen, bool identity, const float matrix[16])
{
    // The masks are kept on the client on both paths, so the texgen queries can answer without
    // asking the real device.
    UpdateTexGenMasks(unit, texGen);
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetTextureTransform);
        const int32_t words[4] = {unit, dimension, texGen, identity ? 1 : 0};
        Write(words);
        // 64 bytes are the matrix's 16 floats; they are copied, so the caller's matrix need not
        // outlive the call.
        if (float* to = CommandStream::Reserve<float>(*m_CurrentStream, 16))
            std::memcpy(to, matrix, 64);
    }
    else
    {
        m_RealDevice->SetTextureTransform(unit, dimension, texGen, identity, matrix);
    }
}

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    if (name == nullptr)
        name = "";
    if (m_Serialize)
    {
        // The length counts the terminating zero, so the bytes in the stream form a complete C
        // string: "abc" is written as length 4 and four bytes.
        const size_t length = std::strlen(name) + 1;
        WriteCommand(WorkerCommand::SetTextureName);
        Write<int32_t>(texture);
        Write<int32_t>(int32_t(length));
        CommandStream::WriteBytes(*m_CurrentStream, name, length);
    }
    else
    {
        m_RealDevice->SetTextureName(texture, name);
    }
}

// Flattens the three arrays into the stream, so the properties need not outlive the call. The
// entry and value counts come first, then those two arrays, then the texture count and the
// textures; the reader needs each count before it can step over the matching array.
void GfxDeviceClient::SetMaterialProperties(const GfxMaterialProperties& properties)
{
    if (!m_Serialize)
    {
        m_RealDevice->SetMaterialProperties(properties);
        return;
    }
    WriteCommand(WorkerCommand::SetMaterialProperties);
    Write<int32_t>(int32_t(properties.entries.size()));
    Write<int32_t>(int32_t(properties.values.size()));
    if (auto* entries = CommandStream::Reserve<GfxMaterialProperties::Entry>(*m_CurrentStream, properties.entries.size()))
        std::copy(properties.entries.begin(), properties.entries.end(), entries);
    if (auto* values = CommandStream::Reserve<uint32_t>(*m_CurrentStream, properties.values.size()))
        std::copy(properties.values.begin(), properties.values.end(), values);
    Write<int32_t>(int32_t(properties.textures.size()));
    if (auto* textures = CommandStream::Reserve<TextureID>(*m_CurrentStream, properties.textures.size()))
        std::copy(properties.textures.begin(), properties.textures.end(), textures);
}

// Needs an answer, so it either asks the real device directly or waits for the worker. The command
// goes to the live stream rather than the current one: inside a recording it would be kept for
// replay, when the addresses it holds are long dead.
GpuProgram* GfxDeviceClient::CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    if (!WaitsThroughWorker())
        return m_RealDevice->CreateGpuProgram(source, output);
    GpuProgram* result = nullptr;
    WriteLiveCommand(WorkerCommand::CreateGpuProgram);
    // The command carries addresses of the caller's source and output and of a local. They stay
    // valid because this method does not return before SubmitLiveAndWait does.
    WriteLive<const void*>(source.c_str());
    WriteLive<const void*>(&output);
    WriteLive<const void*>(&result);
    SubmitLiveAndWait();
    return result;
}

// Fills the entry's parameters for one fog mode and is finished when it returns, which
// ParametersFor relies on when it reads the slot again. A real device that is not threadable
// leaves the entry as it is.
void GfxDeviceClient::CreateShaderParameters(ProgramKindEntry& entry, int fogMode)
{
    if (!WaitsThroughWorker())
    {
        if (GfxThreadableDevice* threadable = m_RealDevice->AsThreadableDevice())
            threadable->CreateShaderParameters(entry, fogMode);
        return;
    }
    WriteLiveCommand(WorkerCommand::CreateShaderParameters);
    WriteLive<const void*>(&entry);
    WriteLive<int32_t>(fogMode);
    SubmitLiveAndWait();
}

// Picks parameters for the programs, works out their values from the property sheet and binds
// them. The direct path builds the values in temporary buffers and hands them to the threadable
// device; the serialized path builds them inside the stream itself, so that a recording can patch
// them in place.
void GfxDeviceClient::SetShadersMainThread(ProgramKindEntry* const programs[kShaderTypeCount],
                                           const Tintscript::PropertySheet* properties)
{
    // The flags describe the latest call alone, so they are cleared before the programs are looked
    // at. IsShaderActive and the texgen queries read them from the current context.
    DisplayListContext& context = *m_CurrentContext;
    for (bool& active : context.shadersActive)
        active = false;
    context.hasSetShaders = true;

    if (!m_Serialize)
    {
        GfxThreadableDevice* threadable = m_RealDevice->AsThreadableDevice();
        // A device that is not threadable takes the programs and the sheet and does the whole work
        // itself.
        if (threadable == nullptr)
        {
            m_RealDevice->SetShadersMainThread(programs, properties);
            return;
        }
        const int fogMode = IsRendererWithFogVariants(m_RealDevice->GetRenderer()) ? m_RealDevice->GetProgramVariantIndex() : 0;
        GpuProgram* gpuPrograms[kShaderTypeCount] = {};
        GpuProgramParameters* parameters[kShaderTypeCount] = {};
        uint8_t* values[kShaderTypeCount] = {};
        for (int kind = 0; kind < kShaderTypeCount; ++kind)
        {
            ProgramKindEntry* entry = programs[kind];
            if (entry == nullptr || entry->program == nullptr)
                continue;
            gpuPrograms[kind] = entry->program;
            parameters[kind] =
                ParametersFor(*entry, std::max(fogMode, 0), [&] { threadable->CreateShaderParameters(*entry, fogMode); });
            MarkShaderActive(context, kind, entry->program->GetProgramType());
            const int size = parameters[kind] ? parameters[kind]->GetValuesSize() : 0;
            if (size >= 1)
            {
                // Buffers exist just for programs with values; the others keep a null pointer,
                // which the freeing loop skips.
                values[kind] = static_cast<uint8_t*>(NORVA_MALLOC_ALIGNED(kMemTempAlloc, size_t(size), 16));
                parameters[kind]->PrepareValuesBound(properties, values[kind]);
            }
        }
        // An array of mutable pointers does not convert to one of const pointers, so the pointers
        // are copied over.
        const uint8_t* constValues[kShaderTypeCount];
        std::copy(values, values + kShaderTypeCount, constValues);
        threadable->SetShadersThreadable(gpuPrograms, parameters, constValues);
        // The buffers are freed straight after the call, so the device must be done with the
        // values when SetShadersThreadable returns.
        for (uint8_t* buffer : values)
            if (buffer != nullptr)
                NORVA_FREE(kMemTempAlloc, buffer);
        return;
    }

    // The fog mode comes from the client's own copy, kept by EnableFog, RecordEnableFog and
    // DisableFog, because the stream may hold fog commands the real device has not run yet.
    const int fogIndex = std::max(m_Fog.mode, 0);
    GpuProgram* gpuPrograms[kShaderTypeCount] = {};
    GpuProgramParameters* parameters[kShaderTypeCount] = {};
    int32_t sizes[kShaderTypeCount] = {};
    for (int kind = 0; kind < kShaderTypeCount; ++kind)
    {
        ProgramKindEntry* entry = programs[kind];
        if (entry == nullptr || entry->program == nullptr)
            continue;
        gpuPrograms[kind] = entry->program;
        // This may write a command of its own and wait for the worker. It therefore has to happen
        // before WriteCommand below, or that command could land in the middle of this one.
        parameters[kind] = ParametersFor(*entry, fogIndex, [&] { CreateShaderParameters(*entry, fogIndex); });
        sizes[kind] = parameters[kind] ? parameters[kind]->GetValuesSize() : 0;
        MarkShaderActive(context, kind, entry->program->GetProgramType());
    }
    // The format is three arrays with one element per stage, for programs, parameters and sizes,
    // followed by the value blocks in stage order. Stages with a size below 1 have no block, and
    // the sizes tell the reader which those are.
    WriteCommand(WorkerCommand::SetShadersMainThread);
    Write(gpuPrograms);
    Write(parameters);
    Write(sizes);
    for (int kind = 0; kind < kShaderTypeCount; ++kind)
    {
        if (sizes[kind] < 1)
            continue;
        uint8_t* buffer = CommandStream::ReserveBytes(*m_CurrentStream, size_t(sizes[kind]));
        if (buffer == nullptr)
            continue;
        // While recording, the values are also entered in the patch record, with the buffer base
        // to locate them, so a replay can refresh them. In the live stream they are resolved once,
        // now. The pointer cannot be null here, because null parameters gave a size of 0.
        if (m_IsRecording)
            parameters[kind]->PrepareValues(properties, buffer, m_CurrentStream->GetBuffer(), &context.patchInfo);
        else
            parameters[kind]->PrepareValuesBound(properties, buffer);
    }
}

// Answers from the flags of the last SetShadersMainThread on the current context; a stage out of
// range is reported as not active.
bool GfxDeviceClient::IsShaderActive(ShaderType stage) const
{
    return stage >= 0 && stage < kShaderTypeCount && m_CurrentContext->shadersActive[stage];
}

void GfxDeviceClient::DestroyShaderParameters(GpuProgramParameters* parameters)
{
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::DestroyShaderParameters);
        Write<const void*>(parameters);
    }
    else
    {
        m_RealDevice->DestroyShaderParameters(parameters);
    }
}

void GfxDeviceClient::SetConstantBufferInfo(int id, int size)
{
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::SetConstantBufferInfo);
        Write<int32_t>(id);
        Write<int32_t>(size);
    }
    else
    {
        m_RealDevice->SetConstantBufferInfo(id, size);
    }
}

TextureID GfxDeviceClient::RegisterNativeTexture(TextureID native) const
{
    // Queries like this one take thread ownership instead of writing a command, because the caller
    // needs the answer at once. The answer is held in a local so that ownership is released before
    // the return; the cast is there because the method is const.
    GfxDeviceClient& self = const_cast<GfxDeviceClient&>(*this);
    self.AcquireThreadOwnership();
    const TextureID answer = m_RealDevice->RegisterNativeTexture(native);
    self.ReleaseThreadOwnership();
    return answer;
}

void GfxDeviceClient::UpdateExternalTexture(TextureID texture, NativeTextureHandle native)
{
    // Runs on the real device during the call and is not written to the stream, so it cannot
    // become part of a display list.
    AcquireThreadOwnership();
    m_RealDevice->UpdateExternalTexture(texture, native);
    ReleaseThreadOwnership();
}

void* GfxDeviceClient::GetNativeTexturePointer(TextureID texture)
{
    AcquireThreadOwnership();
    void* answer = m_RealDevice->GetNativeTexturePointer(texture);
    ReleaseThreadOwnership();
    return answer;
}

NativeTextureHandle GfxDeviceClient::GetNativeTextureID(TextureID texture) const
{
    GfxDeviceClient& self = const_cast<GfxDeviceClient&>(*this);
    self.AcquireThreadOwnership();
    const NativeTextureHandle answer = m_RealDevice->GetNativeTextureID(texture);
    self.ReleaseThreadOwnership();
    return answer;
}

int64_t GfxDeviceClient::GetTextureMemoryBytes() const
{
    // The real device keeps its total under its own lock.
    return m_RealDevice->GetTextureMemoryBytes();
}

void* GfxDeviceClient::GetNativeDevicePointer()
{
    AcquireThreadOwnership();
    void* answer = m_RealDevice->GetNativeDevicePointer();
    ReleaseThreadOwnership();
    return answer;
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    if (m_Serialize)
    {
        WriteCommand(WorkerCommand::DeleteTexture);
        Write<int32_t>(texture);
    }
    else
    {
        m_RealDevice->DeleteTexture(texture);
    }
}

namespace
{
// Uploads without data still send their size's worth of bytes (zeros), so the
// worker reads what the command announces.
void WriteUploadBlock(GfxDeviceClient& client, const uint8_t* data, int dataSize)
{
    // A size of 0 takes this path even without data, so no empty buffer of zeros is made. Null
    // data with a size of 64 goes on and sends 64 zero bytes.
    if (data != nullptr || dataSize <= 0)
    {
        client.WriteBufferData(data, dataSize);
        return;
    }
    // The zeros live until this function ends, so WriteBufferData has to have copied them by the
    // time it returns.
    const std::vector<uint8_t> zeros(size_t(dataSize), 0);
    client.WriteBufferData(zeros.data(), dataSize);
}
}

// The serialized form is eleven words and then the pixel bytes. On the direct path the arguments
// are passed on untouched, including a negative size or null data.
void GfxDeviceClient::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height,
                                      int format, int mipCount, uint32_t uploadFlags, int skipMipLevels, int usageMode,
                                      int colorSpace)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount, uploadFlags,
                                      skipMipLevels, usageMode, colorSpace);
        return;
    }
    // An upload makes a display list recorded in this context unusable, as its data is a one-time
    // transfer and not something to replay.
    m_CurrentContext->recordFailed = true;
    // The same clamped value is announced in the words and used for the block; if the two
    // differed, the reader would lose its place in the stream.
    const int size = std::max(dataSize, 0);
    WriteCommand(WorkerCommand::UploadTexture2D);
    const int32_t words[11] = {texture,       dimension, size,      width, height, format, mipCount, int32_t(uploadFlags),
                               skipMipLevels, usageMode, colorSpace};
    Write(words);
    WriteUploadBlock(*this, data, size);
    Submit();
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                             int width, int height, int format, int colorSpace)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format, colorSpace);
        return;
    }
    m_CurrentContext->recordFailed = true;
    const int size = std::max(dataSize, 0);
    WriteCommand(WorkerCommand::UploadTextureSubData2D);
    // The byte count comes second here, not third as in UploadTexture2D, since this command has no
    // dimension.
    const int32_t words[9] = {texture, size, mipLevel, x, y, width, height, format, colorSpace};
    Write(words);
    WriteUploadBlock(*this, data, size);
    Submit();
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                                        int format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace);
        return;
    }
    m_CurrentContext->recordFailed = true;
    // bytes is the length of the data block; the parameter named size is a separate value and
    // travels as its own word.
    const int bytes = std::max(dataSize, 0);
    WriteCommand(WorkerCommand::UploadTextureCube);
    const int32_t words[8] = {texture, bytes, faceDataSize, size, format, mipCount, int32_t(uploadFlags), colorSpace};
    Write(words);
    WriteUploadBlock(*this, data, bytes);
    Submit();
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                                      int format, int mipCount, uint32_t uploadFlags)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount, uploadFlags);
        return;
    }
    m_CurrentContext->recordFailed = true;
    const int bytes = std::max(dataSize, 0);
    WriteCommand(WorkerCommand::UploadTexture3D);
    // The byte count is again the second word and must match the block that follows.
    const int32_t words[8] = {texture, bytes, width, height, depth, format, mipCount, int32_t(uploadFlags)};
    Write(words);
    WriteUploadBlock(*this, data, bytes);
    Submit();
}

// Returns the tile size, so it waits for the worker like CreateGpuProgram, with the address of a
// local for the answer. The recording is marked as failed because the command goes to the live
// stream and is missing from the list.
SparseTileSize GfxDeviceClient::CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount,
                                                    int colorSpace)
{
    if (!WaitsThroughWorker())
        return m_RealDevice->CreateSparseTexture(texture, width, height, format, mipCount, colorSpace);
    m_CurrentContext->recordFailed = true;
    SparseTileSize result;
    WriteLiveCommand(WorkerCommand::CreateSparseTexture);
    const int32_t words[6] = {texture, width, height, format, mipCount, colorSpace};
    WriteLive(words);
    WriteLive<const void*>(&result);
    SubmitLiveAndWait();
    return result;
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, int dataSize,
                                              int pitch)
{
    if (!m_Serialize)
    {
        m_RealDevice->UploadSparseTextureTile(texture, tileX, tileY, mip, data, dataSize, pitch);
        return;
    }
    m_CurrentContext->recordFailed = true;
    // Without data nothing follows the command, and its size says so.
    const int size = data != nullptr ? std::max(dataSize, 0) : 0;
    WriteCommand(WorkerCommand::UploadSparseTextureTile);
    const int32_t words[6] = {texture, tileX, tileY, mip, size, pitch};
    Write(words);
    // Unlike the other uploads, missing data is not replaced by zeros: the size word is 0 and the
    // reader must not expect a block.
    if (size != 0)
        WriteBufferData(data, size);
}

// With a vertex shader active the masks do not matter and the answer is false. The range test
// keeps the shift defined; for a mask of 5, units 0 and 2 need positions and unit 1 does not.
bool GfxDeviceClient::IsPositionRequiredForTexGenUnit(int unit) const
{
    if (m_CurrentContext->shadersActive[kShaderVertex] || unit < 0 || unit >= 32)
        return false;
    return (m_TexGenPositionMask >> unit) & 1;
}

// The same test on the normal mask, which UpdateTexGenMasks sets for texGen 1, 4 and 5.
bool GfxDeviceClient::IsNormalRequiredForTexGenUnit(int unit) const
{
    if (m_CurrentContext->shadersActive[kShaderVertex] || unit < 0 || unit >= 32)
        return false;
    return (m_TexGenNormalMask >> unit) & 1;
}

// Asks for any unit at all, so a nonzero mask is enough. SetTextureCombiners clears the bits of
// units past its last stage, which keeps stale units from forcing positions here.
bool GfxDeviceClient::IsPositionRequiredForTexGen() const
{
    return !m_CurrentContext->shadersActive[kShaderVertex] && m_TexGenPositionMask != 0;
}

bool GfxDeviceClient::IsNormalRequiredForTexGen() const
{
    return !m_CurrentContext->shadersActive[kShaderVertex] && m_TexGenNormalMask != 0;
}
