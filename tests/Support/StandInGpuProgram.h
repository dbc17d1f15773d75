// Test support: GPU programs made without a driver, so that shader builds on
// the recording device keep their variants. A text that says "unsupported"
// makes a program the device reports it cannot run.
#pragma once

#include <string>
#include "Runtime/GfxDevice/GpuProgram.h"

class StandInGpuProgram : public GpuProgram
{
public:
    void ApplyGpuProgram(const GpuProgramParameters&, const unsigned char*) override {}
};

inline GpuProgram* BuildStandInGpuProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    output.created = true;
    StandInGpuProgram* program = new StandInGpuProgram();
    if (source.find("unsupported") != std::string::npos)
        program->MarkNotSupported();
    return program;
}
