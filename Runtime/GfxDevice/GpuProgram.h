// GPU program kinds, the usability test and the factory behind
// GfxDevice::CreateGpuProgram, and the program base classes.
#pragma once

#include <memory>
#include <string>
#include <vector>

class GpuProgramParameters;
class ShaderChannelBinding;

enum GpuProgramKind
{
    kGpuProgramUnknown = 0,
    kGpuProgramDesktopGL,
    kGpuProgramGLES3,
    kGpuProgramGLES,
    kGpuProgramObsoleteATI,
    kGpuProgramDirect3D,
    kGpuProgramConsole,
    kGpuProgramMetal,
};

// The kind named by the program text's header (first matching prefix).
GpuProgramKind GetGpuProgramKind(const std::string& text);

struct ShaderError
{
    std::string message;
    int line;
};

// What the factory and a concrete program fill while building.
struct CreateGpuProgramOutput
{
    bool created = false;
    // 1: each program variant of the device (the GLES fog modes) discovers its own
    // parameters; 0: one parameter set serves them all.
    int parameterLayout = 0;
    std::unique_ptr<GpuProgramParameters> parameters;
    std::unique_ptr<std::vector<ShaderError>> errors;
    std::unique_ptr<ShaderChannelBinding> channelBinding;

    CreateGpuProgramOutput();
    ~CreateGpuProgramOutput();
    GpuProgramParameters& CreateParameters();
    ShaderChannelBinding& CreateChannelBinding();
    void AddError(const std::string& message, int line);
};

class GpuProgram
{
public:
    virtual ~GpuProgram() {}
    // Binds the packed parameter values and textures for a draw.
    virtual void ApplyGpuProgram(const GpuProgramParameters& params, const unsigned char* values) = 0;
    virtual bool IsSupported() const { return !m_NotSupported; }
    // A program that needs more than the device has (texture units) is kept but not used.
    void MarkNotSupported() { m_NotSupported = true; }

    int GetProgramType() const { return m_ProgramType; }

protected:
    int m_ProgramType = -1;
    bool m_NotSupported = false;
    bool m_SecondFlag = false;
    int m_ImplementationCode = 0;
};

class GpuProgramGL : public GpuProgram
{
protected:
    std::string m_SourceText;
    int m_Values[4] = {0, 0, 0, 0};
};

// Builds a device's program from the text after the kind header; registered by
// the device module that owns the kind (GLES, Metal).
typedef GpuProgram* (*GpuProgramBuilder)(const std::string& source, CreateGpuProgramOutput& output);
void SetGpuProgramBuilder(GpuProgramKind kind, GpuProgramBuilder builder);

bool IsGpuProgramUsable(const std::string& text);
GpuProgram* CreateGpuProgram(const std::string& text, CreateGpuProgramOutput& output);

// Copy with ASCII a-z turned into A-Z, other bytes unchanged.
std::string ToUpperCopy(const std::string& text);
