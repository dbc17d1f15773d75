/*
 * Draws a zero-area triangle through the normal passes of the loaded shaders, so that the device
 * meets each pass and keyword variant before real rendering needs it. One chunk of the dynamic
 * vertex buffer is filled at the start and reused for all the draws, so nothing else may request a
 * chunk in between. Variants are selected through the global keyword set, which is saved and put
 * back around each shader. Two small queries stand beside this: the soft-vegetation switch of the
 * current quality level feeds a mask of available options, and a pass is refused when it requires
 * an option outside that mask.
 */
#include "Runtime/Camera/ShaderWarmup.h"

#include <chrono>
#include <cstring>
#include <set>
#include <vector>
#include "Runtime/Camera/CameraUtility.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/BatchingHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PassState.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderProgram.h"

namespace
{
constexpr uint32_t kAllChannels = 63;
constexpr uint32_t kSoftVegetationOption = 1;

uint32_t AvailableOptions() { return GetSoftVegetationEnabled() ? kSoftVegetationOption : 0u; }
}

bool GetSoftVegetationEnabled()
{
    // Without quality settings the switch counts as off, so passes that require it are not drawn.
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && quality->GetCurrent().softVegetation;
}

// Refuses a pass only when its requirements are known and unmet; a material without a runtime
// shader or an index out of range gives true.
bool CheckShouldRenderPass(int passIndex, Material& material)
{
    Shader* shader = material.GetShader();
    Tintscript::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return true;
    const Tintscript::RuntimeSubShader& sub = runtime->GetActiveSubShader();
    if (passIndex < 0 || passIndex >= sub.GetPassCount())
        return true;
    const uint32_t required = sub.GetPass(passIndex).lightMode & 0xFFFFu;
    // The low 16 bits of the light mode are the required options. Required 1 with soft vegetation
    // off leaves 1 & ~0 = 1 and the pass is refused; with it on, 1 & ~1 = 0 and the pass is drawn.
    return (required & ~AvailableOptions() & 0xFFFFu) == 0;
}

void WarmupAllShaders()
{
    const auto start = std::chrono::steady_clock::now();
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    // Without a chunk there is nothing to draw with; this returns before keywords or matrices are
    // touched.
    if (!vbo.GetChunk(kAllChannels, 3, 0, kDrawTriangles, &vertices, &indices))
        return;
    // All three vertices are zero and so coincide; the triangle covers no pixel, yet the draw
    // still goes through the device. The buffer is laid out for all channels, so one chunk serves
    // passes with different inputs.
    std::memset(vertices, 0, size_t(GetBatchVertexStride(kAllChannels)) * 3);
    vbo.ReleaseChunk(3, 0);

    DeviceMatricesState matrices;
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, device);
    std::vector<Object*> shaders;
    FindAllDerivedObjects(kClassShader, &shaders, false);
    // Both sets span all shaders: a pass or program reached again through another shader is not
    // drawn a second time.
    std::set<const Tintscript::RuntimePass*> warmedPasses;
    std::set<const Tintscript::Program*> warmedPrograms;
    int shaderCount = 0;
    int combinations = 0;
    for (Object* object : shaders)
    {
        Shader* shader = static_cast<Shader*>(object);
        Tintscript::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr)
            continue;
        // A copy, not a reference, since the variant loop overwrites the global set.
        const ShaderKeywordSet savedKeywords = GetGlobalShaderKeywords();
        const Tintscript::PropertySheet* defaults = &runtime->GetPropertyDefaults();
        for (int s = 0; s < runtime->GetSubShaderCount(); ++s)
        {
            const Tintscript::RuntimeSubShader& sub = runtime->GetSubShader(s);
            for (int p = 0; p < sub.GetPassCount(); ++p)
            {
                Tintscript::RuntimePass& pass = const_cast<Tintscript::RuntimePass&>(sub.GetPass(p));
                // The kind is tested first, so passes of other kinds do not enter the set.
                if (pass.kind != Tintscript::kPassNormal || !warmedPasses.insert(&pass).second)
                    continue;
                const Tintscript::Program* vertex = pass.state.GetProgram(Tintscript::kVertexProgramSlot);
                const Tintscript::Program* fragment = pass.state.GetProgram(Tintscript::kFragmentProgramSlot);
                // The program with more variants drives the loop, so the longer list of keyword
                // masks is walked: vertex 8 and fragment 4 give 8 draws from the vertex program.
                // On a tie the fragment program is taken.
                const Tintscript::Program* program =
                    vertex == nullptr     ? fragment
                    : fragment == nullptr ? vertex
                                          : (vertex->GetSubProgramCount() > fragment->GetSubProgramCount() ? vertex : fragment);
                // A pass without programs has no variants, so one draw with the current keywords
                // is enough.
                if (program == nullptr)
                {
                    if (const ChannelAssigns* channels = pass.ApplyPass(0, defaults, shader))
                        vbo.DrawChunk(*channels);
                    ++combinations;
                    continue;
                }
                if (!warmedPrograms.insert(program).second)
                    continue;
                for (int v = 0; v < program->GetSubProgramCount(); ++v)
                {
                    // Replaces the whole mask before the pass is applied, because applying it is
                    // what picks the variant for the current keywords.
                    GetGlobalShaderKeywords().SetMask(program->GetKeywordMask(v));
                    if (const ChannelAssigns* channels = pass.ApplyPass(0, defaults, shader))
                        vbo.DrawChunk(*channels);
                    ++combinations;
                }
            }
        }
        // Restored before the next shader, so one shader's last variant does not leak into passes
        // without programs or into later rendering.
        GetGlobalShaderKeywords() = savedKeywords;
        ++shaderCount;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PrintConsole("Shader warmup: %i shaders %i combinations %.3fs\n", shaderCount, combinations, seconds);
}
