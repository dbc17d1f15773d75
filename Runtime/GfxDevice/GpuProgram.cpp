// Program kind headers and the program factory.
#include "Runtime/GfxDevice/GpuProgram.h"

#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderChannelBinding.h"

namespace
{
// Decides from the first characters of a program text which kind it is, whether the current
// renderer accepts it, and which registered builder turns it into a GpuProgram. The usability test
// and the factory both match the text against one header table and compare the kind with the real
// device's renderer type. Builders have to be registered before CreateGpuProgram can return a
// program. Errors and built parts gather in the caller's CreateGpuProgramOutput, whose members are
// allocated on first use.
struct KindHeader
{
    const char* header;
    GpuProgramKind kind;
};

// Tested in order, so "!!GLES3" is found before "!!GLES".
const KindHeader kHeaders[] = {
    {"!!ARBvp1.0", kGpuProgramDesktopGL},
    {"3.0-!!ARBvp1.0", kGpuProgramDesktopGL},
    {"!!ARBfp1.0", kGpuProgramDesktopGL},
    {"3.0-!!ARBfp1.0", kGpuProgramDesktopGL},
    {"!!GLSL", kGpuProgramDesktopGL},
    {"!!GLES3", kGpuProgramGLES3},
    {"!!GLES", kGpuProgramGLES},
    {"!!ATIfs1.0", kGpuProgramObsoleteATI},
    {"vs_1_1", kGpuProgramDirect3D},
    {"vs_2_0", kGpuProgramDirect3D},
    {"vs_3_0", kGpuProgramDirect3D},
    {"ps_2_0", kGpuProgramDirect3D},
    {"ps_3_0", kGpuProgramDirect3D},
    {"vs_4_0_level_9", kGpuProgramDirect3D},
    {"ps_4_0_level_9", kGpuProgramDirect3D},
    {"vs_dx11", kGpuProgramDirect3D},
    {"vs_4_0", kGpuProgramDirect3D},
    {"vs_5_0", kGpuProgramDirect3D},
    {"ps_dx11", kGpuProgramDirect3D},
    {"ps_4_0", kGpuProgramDirect3D},
    {"ps_5_0", kGpuProgramDirect3D},
    {"gs_4_0", kGpuProgramDirect3D},
    {"gs_5_0", kGpuProgramDirect3D},
    {"hs_5_0", kGpuProgramDirect3D},
    {"ds_5_0", kGpuProgramDirect3D},
    {"vs_360", kGpuProgramConsole},
    {"ps_360", kGpuProgramConsole},
    {"sce_vp_rsx", kGpuProgramConsole},
    {"sce_fp_rsx", kGpuProgramConsole},
    {"agal_vs", kGpuProgramConsole},
    {"agal_ps", kGpuProgramConsole},
    {"sce_vs", kGpuProgramConsole},
    {"sce_ps", kGpuProgramConsole},
    {"sce_hs", kGpuProgramConsole},
    {"sce_ds", kGpuProgramConsole},
    {"sce_gs", kGpuProgramConsole},
    {"metal_vs", kGpuProgramMetal},
    {"metal_fs", kGpuProgramMetal},
};

// Indexed by kind, so the size relies on kGpuProgramMetal being the last enumerator. A null entry
// means no builder is registered.
GpuProgramBuilder s_Builders[kGpuProgramMetal + 1] = {};

int CurrentRendererType()
{
    // IsGfxDevice comes first because GetRealGfxDevice dereferences the current device when no
    // real one is set. Without a device the renderer counts as null.
    GfxDevice* device = IsGfxDevice() ? &GetRealGfxDevice() : nullptr;
    return device ? device->GetRenderer() : kGfxRendererNull;
}

bool IsGLES2Renderer(int renderer) { return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES20Alt; }

GpuProgram* Build(GpuProgramKind kind, const std::string& source, CreateGpuProgramOutput& output)
{
    GpuProgramBuilder builder = s_Builders[kind];
    // A missing builder yields null without adding an error to the output.
    return builder ? builder(source, output) : nullptr;
}
}

GpuProgramKind GetGpuProgramKind(const std::string& text)
{
    for (const KindHeader& h : kHeaders)
        if (text.compare(0, std::strlen(h.header), h.header) == 0)
            return h.kind;
    // The handheld console's kinds: "sce_vp_" or "sce_fp_" and a 4-character code.
    if (text.size() >= 11 && (text.compare(0, 7, "sce_vp_") == 0 || text.compare(0, 7, "sce_fp_") == 0))
        return kGpuProgramConsole;
    // Empty text and "!!error" also end here; CreateGpuProgram tells them apart.
    return kGpuProgramUnknown;
}

// Defined here, where the parameter and binding types are complete; the header only
// forward-declares them, and unique_ptr needs the full type to delete them.
CreateGpuProgramOutput::CreateGpuProgramOutput() = default;
CreateGpuProgramOutput::~CreateGpuProgramOutput() = default;

GpuProgramParameters& CreateGpuProgramOutput::CreateParameters()
{
    // Later calls return the same object, which the output owns.
    if (!parameters)
        parameters.reset(new GpuProgramParameters());
    return *parameters;
}

ShaderChannelBinding& CreateGpuProgramOutput::CreateChannelBinding()
{
    if (!channelBinding)
        channelBinding.reset(new ShaderChannelBinding());
    return *channelBinding;
}

void CreateGpuProgramOutput::AddError(const std::string& message, int line)
{
    // The list stays null until the first error is added.
    if (!errors)
        errors.reset(new std::vector<ShaderError>());
    errors->push_back(ShaderError{message, line});
}

void SetGpuProgramBuilder(GpuProgramKind kind, GpuProgramBuilder builder) { s_Builders[kind] = builder; }

bool IsGpuProgramUsable(const std::string& text)
{
    const int renderer = CurrentRendererType();
    // Tested before the kind, so without a real renderer even obsolete or foreign programs count
    // as usable.
    if (renderer == kGfxRendererNull)
        return true;
    switch (GetGpuProgramKind(text))
    {
    case kGpuProgramGLES3:
        return renderer == kGfxRendererOpenGLES30;
    case kGpuProgramGLES:
        return IsGLES2Renderer(renderer);
    case kGpuProgramMetal:
        return renderer == kGfxRendererMetal;
    case kGpuProgramObsoleteATI:
        PrintConsole("@TODO: found ATIfs1.0 shader; those are not supported anymore\n");
        return false;
    case kGpuProgramUnknown:
        // Unrecognized text passes here, while CreateGpuProgram returns null for it.
        return true;
    default:
        return false;
    }
}

GpuProgram* CreateGpuProgram(const std::string& text, CreateGpuProgramOutput& output)
{
    const int renderer = CurrentRendererType();
    switch (GetGpuProgramKind(text))
    {
    case kGpuProgramGLES3:
        // Skips the 7 characters of "!!GLES3"; the GLES case below skips the 6 of "!!GLES". A
        // renderer mismatch returns null with no error recorded.
        return renderer == kGfxRendererOpenGLES30 ? Build(kGpuProgramGLES3, text.substr(7), output) : nullptr;
    case kGpuProgramGLES:
        return IsGLES2Renderer(renderer) ? Build(kGpuProgramGLES, text.substr(6), output) : nullptr;
    case kGpuProgramMetal:
        // Metal text is handed over whole, its header included.
        return renderer == kGfxRendererMetal ? Build(kGpuProgramMetal, text, output) : nullptr;
    case kGpuProgramObsoleteATI:
        PrintConsole("@TODO: found ATIfs1.0 shader; those are not supported anymore\n");
        return nullptr;
    case kGpuProgramUnknown:
        break;
    default:
        return nullptr;
    }
    // Must equal the marker exactly; it is reported on the console only, and the output gets no
    // error.
    if (text == "!!error")
    {
        PrintConsole("Shader had programs with errors, disabling subshader\n");
        return nullptr;
    }
    if (text.empty())
    {
        output.AddError("Empty program string", -1);
        return nullptr;
    }
    // Quotes at most 10 characters; substr stops at the end of a shorter text. Line -1 stands for
    // no particular line.
    output.AddError("Unrecognized program string: " + text.substr(0, 10) + " ...", -1);
    return nullptr;
}

std::string ToUpperCopy(const std::string& text)
{
    std::string result(text);
    // The explicit range test keeps the result independent of the locale.
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}
