// Test support: a runtime shader written out as text (sub-shaders, passes with
// their tags, render state, programs, texture stages and channel masks), so
// that small fixtures compare their whole build with an expected text.
#pragma once

#include <cstdio>
#include <string>
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShaderTags.h"

// Renders a built runtime shader as plain text, line by line. DumpRuntimeShader writes the
// shader's own fields, then goes through the sub-shaders in order and calls DumpPass for each
// pass. DumpPass relies on the small helpers above it for values, vectors, tags and masks. A value
// driven by a property appears as the property's name in brackets and a constant as its number, so
// the text shows which of the two the build chose.
inline std::string DumpValue(const ShaderFloatValue& value)
{
    // A nameID of -1 marks a constant. With any other id the constant stored beside it is left out
    // of the text.
    if (value.nameID != -1)
        return std::string("[") + FastPropertyName::GetName(value.nameID) + "]";
    char text[32];
    // %g keeps six significant digits and drops trailing zeros, so 0.5 prints as 0.5 and 15 as 15.
    // Values that differ further down look equal in a dump.
    std::snprintf(text, sizeof(text), "%g", value.constant);
    return text;
}

inline std::string DumpVector(const ShaderVectorValue& value)
{
    // One property can drive the whole vector, and then the components are not shown. Otherwise
    // each component decides for itself, as in (1 [_X] 0 1).
    if (value.nameID != -1)
        return std::string("[") + FastPropertyName::GetName(value.nameID) + "]";
    return "(" + DumpValue(value.components[0]) + " " + DumpValue(value.components[1]) + " " + DumpValue(value.components[2]) +
           " " + DumpValue(value.components[3]) + ")";
}

inline std::string DumpValues(const ShaderFloatValue* values, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? " " : "") + DumpValue(values[i]);
    return text;
}

inline std::string DumpTags(const Tintscript::ShaderTagMap& tags)
{
    std::string text;
    // Each pair starts with a space, so the result can follow any text directly and an empty map
    // adds nothing.
    for (const Tintscript::ShaderTagMap::value_type& tag : tags)
        text += std::string(" ") + Tintscript::GetShaderTagName(tag.first) + "=" + Tintscript::GetShaderTagName(tag.second);
    return text;
}

inline std::string Hex(uint64_t value)
{
    char text[24];
    // Sixteen digits and the terminator fit the buffer. The cast makes the argument match %llx on
    // platforms where uint64_t is unsigned long.
    std::snprintf(text, sizeof(text), "%llx", static_cast<unsigned long long>(value));
    return text;
}

inline std::string DumpPass(const Tintscript::RuntimePass& pass)
{
    using namespace Tintscript;
    // Indexed by pass.kind, so the order must follow the kind values and a new kind needs its name
    // here.
    static const char* const kKinds[] = {"Pass", "UsePass", "GrabPass"};
    std::string text = std::string("  ") + kKinds[pass.kind] + " \"" + pass.name + "\"" + DumpTags(pass.tags) + "\n";
    // A grab pass ends after its texture line, with "-" when no texture is named; the state below
    // is not printed for it.
    if (pass.kind == kPassGrab)
    {
        text += "    grab " + std::string(pass.grabTextureID == -1 ? "-" : FastPropertyName::GetName(pass.grabTextureID)) + "\n";
        return text;
    }
    const PassState& s = pass.state;
    text += "    blend " + DumpValues(s.blend, kBlendValueCount) + " ref " + DumpValue(s.alphaTestReference) + "\n";
    text += "    depth " + DumpValues(s.depth, kDepthValueCount) + " raster " + DumpValues(s.raster, kRasterValueCount) + "\n";
    text += "    stencil ref " + DumpValue(s.stencilReference) + " masks " + DumpValues(s.stencilMasks, kStencilMaskCount);
    // One group per face after the shared reference and masks, each led by a slash.
    for (int face = 0; face < kStencilFaceCount; ++face)
        text += " / " + DumpValues(s.stencil[face], kStencilOpCount);
    text += "\n";
    text += "    lighting " + std::to_string(s.lightingOn) + " specular " + std::to_string(s.separateSpecular) +
            " colormaterial " + std::to_string(s.colorMaterialMode) + " color " + DumpVector(s.constantColor) + "\n";
    text += "    material " + DumpVector(s.ambient) + " " + DumpVector(s.diffuse) + " " + DumpVector(s.specular) + " " +
            DumpVector(s.emission) + " " + DumpValue(s.shininess) + "\n";
    text += "    fog " + std::to_string(s.fogMode) + " " + DumpValue(s.fogStart) + " " + DumpValue(s.fogEnd) + " " +
            DumpValue(s.fogDensity) + " " + DumpVector(s.fogColor) + "\n";
    text += "    channels slots " + Hex(pass.channels.GetTargetMap()) + " sources " + Hex(pass.channels.GetSourceMap()) +
            " extra " + Hex(pass.extraChannelFlags) + " missing " + std::to_string(s.IsProgramMissing()) + "\n";
    for (int slot = 0; slot < kProgramSlotCount; ++slot)
    {
        Program* program = s.GetProgram(slot);
        // Empty slots leave no line, which is why the slot number is printed with each program.
        if (program == nullptr)
            continue;
        text += "    program " + std::to_string(slot) + " single " + std::to_string(program->GetSingleIndex()) + " masks";
        // One mask per variant in stored order, so the dump fixes both their number and their
        // order.
        for (int i = 0; i < program->GetSubProgramCount(); ++i)
            text += " " + Hex(program->GetKeywordMask(i));
        text += "\n";
    }
    for (const TextureCombinerStage& stage : pass.stages)
    {
        // The constant colour is printed only when the stage has one. Its other branch is an empty
        // std::string because both branches need a common type.
        text += std::string("    stage ") + FastPropertyName::GetName(stage.textureNameID) + " matrix " +
                (stage.textureNameExtra == -1 ? "-" : FastPropertyName::GetName(stage.textureNameExtra)) + " combine " +
                Hex(stage.colorCombiner) + " " + Hex(stage.alphaCombiner) +
                (stage.hasConstantColor ? " constant " + DumpVector(stage.constantColor) : std::string()) + "\n";
    }
    text += "    uses";
    for (int id : pass.propertyUse.ids)
        text += std::string(" ") + FastPropertyName::GetName(id);
    text += " (" + std::to_string(pass.propertyUse.byteTotal) + " bytes)\n";
    return text;
}

inline std::string DumpRuntimeShader(const Tintscript::RuntimeShader& shader)
{
    using namespace Tintscript;
    std::string text = "fallback \"" + shader.fallbackName + "\" editor \"" + shader.customEditorName + "\"\n";
    for (const std::pair<std::string, std::string>& dependency : shader.dependencies)
        text += "dependency \"" + dependency.first + "\" = \"" + dependency.second + "\"\n";
    for (const RuntimeSubShader* subShader : shader.subShaders)
    {
        // Passes read as valid/listed: 1/2 is a sub-shader that keeps a pass it does not count.
        text += "SubShader lod " + std::to_string(subShader->lod) + " passes " + std::to_string(subShader->validPassCount) + "/" +
                std::to_string(subShader->GetPassCount()) + " channels " + Hex(subShader->vertexChannels) +
                DumpTags(subShader->tags) + "\n";
        text += "  properties";
        for (int id : subShader->propertyIDs)
            text += std::string(" ") + FastPropertyName::GetName(id);
        text += "\n";
        for (const RuntimePass* pass : subShader->passes)
            text += DumpPass(*pass);
    }
    text += "state properties";
    for (int id : shader.GetStatePropertyIDs())
        text += std::string(" ") + FastPropertyName::GetName(id);
    text += "\n";
    return text;
}
