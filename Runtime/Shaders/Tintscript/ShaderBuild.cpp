// The runtime shader from its parse tree, and the entry that parses and builds.
#include <cstring>
#include <memory>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "Runtime/Shaders/Tintscript/ChannelBindings.h"
#include "Runtime/Shaders/Tintscript/ShaderBuild.h"
#include "Runtime/Shaders/Tintscript/TintscriptParser.h"

namespace Tintscript
{
namespace
{
// The longest shader name a UsePass reference may carry; a longer one names no shader.
const size_t kMaxUsePassShaderName = 255;

void AddDefaultProperty(PropertySheet& sheet, const ParserProperty& property)
{
    const int nameID = GetFastPropertyNameID(property.name.c_str());
    const float* v = property.defaultValue;
    switch (property.type)
    {
    case kParserPropertyColor:
        // Colours and vectors are stored alike as four components; only this mark tells them apart
        // in the sheet.
        sheet.MarkColorProperty(nameID);
        sheet.SetVectorComponents(nameID, v[0], v[1], v[2], v[3]);
        break;
    case kParserPropertyVector:
        sheet.SetVectorComponents(nameID, v[0], v[1], v[2], v[3]);
        break;
    case kParserPropertyFloat:
    case kParserPropertyRange:
        // A range stores just its default: (0.5, 0, 1) sets 0.5, and the limits stay in the parse
        // tree.
        sheet.SetFloat(nameID, v[0]);
        break;
    case kParserPropertyTexture:
        sheet.AddTexEnv(nameID, new TexEnv(property.textureDefault));
        break;
    }
}

// The passes a UsePass reference names: those of the named shader's first
// sub-shader whose (upper-case) name is the pass part exactly. False when none.
bool AppendUsedPasses(RuntimeSubShader& subShader, const std::string& reference, std::vector<PPtr<Shader>>& dependencies,
                      bool baked, ShaderErrors& errors)
{
    // Splitting at the last slash lets shader names contain slashes themselves: "FX/Glow/BLUR"
    // gives shader "FX/Glow" and pass "BLUR".
    const size_t slash = reference.rfind('/');
    // A slash at position 0 would leave an empty shader name, so it is reported like a missing
    // one.
    if (slash == std::string::npos || slash == 0)
    {
        errors.AddError("UsePass: unable to separate shader/passname part in '" + reference + "'", -1, false);
        return false;
    }
    // The slash position equals the length of the shader name, so 255 characters pass and 256 do
    // not. Unlike a malformed reference, this adds no error.
    if (slash > kMaxUsePassShaderName)
        return false;
    const std::string shaderName = reference.substr(0, slash);
    const std::string passName = reference.substr(slash + 1);
    Shader* shader = FindShaderForDependency(shaderName, dependencies, baked);
    RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    // A shader that is not found, has no runtime shader or has no sub-shaders ends the lookup
    // without an error message; the caller only sees false.
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return false;
    int appended = 0;
    // The loop does not stop at the first match, so passes that share the name are all appended in
    // their order.
    for (RuntimePass* pass : runtime->GetSubShader(0).passes)
    {
        if (pass->name != passName)
            continue;
        // The pass is shared with the other shader, not copied. The extra reference keeps it alive
        // for this sub-shader independently of its first owner.
        pass->Retain();
        subShader.passes.push_back(pass);
        ++appended;
    }
    subShader.validPassCount += appended;
    return appended > 0;
}
}

// The order matters: the state is filled first because programs are attached to it, and the
// texture stages come last. State and stage properties go to both the sub-shader list and the
// pass's own use, program parameters only to the latter.
RuntimePass* BuildRuntimePass(const ParserPass& parsed, ShaderErrors& errors, std::vector<int>& subShaderPropertyIDs,
                              Shader* owner)
{
    RuntimePass* pass = new RuntimePass(kPassNormal);
    BuildPassState(pass->state, parsed.state, subShaderPropertyIDs, pass->propertyUse);
    CopyChannelBindings(pass->channels, parsed.state.channels);
    pass->tags = parsed.tags;
    pass->name = parsed.name;

    // The slot number is also the program kind given to BuildProgram. Kinds start at 1, and empty
    // slots are skipped.
    for (int kind = 0; kind < kParserProgramSlotCount; ++kind)
    {
        if (!parsed.programs[kind])
            continue;
        Program* program = BuildProgram(*parsed.programs[kind], kind, parsed.state.programSingleIndex, errors, pass->propertyUse);
        // Flags from each attached program are combined, so a later program cannot clear what an
        // earlier one asked for.
        pass->extraChannelFlags |= pass->state.AttachProgram(kind, program);
        // Drops the reference BuildProgram returned. It has to follow AttachProgram, since the
        // pass state must hold the program by itself from here on.
        program->Release();
    }

    pass->stages.resize(parsed.textureStages.size());
    for (size_t i = 0; i < parsed.textureStages.size(); ++i)
    {
        const ParserTextureStage& from = parsed.textureStages[i];
        TextureCombinerStage& stage = pass->stages[i];
        // Texture and matrix IDs may be -1 for none. They are stored as they are, and the
        // registration ignores them.
        stage.textureNameID = from.textureID;
        RegisterPropertyUse(subShaderPropertyIDs, pass->propertyUse, from.textureID, kPropertyBytesTexture);
        stage.textureNameExtra = from.matrixID;
        RegisterPropertyUse(subShaderPropertyIDs, pass->propertyUse, from.matrixID, kPropertyBytesStageMatrix);
        stage.colorCombiner = from.colorCombiner;
        stage.alphaCombiner = from.alphaCombiner;
        // A stage without a constant colour keeps the values it was constructed with. Registration
        // follows the same rule as RegisteredVector, but the value is assigned directly, so
        // constants beside property names are kept.
        if (from.hasConstantColor)
        {
            stage.constantColor = from.constantColor;
            stage.hasConstantColor = true;
            if (from.constantColor.nameID != -1)
                RegisterPropertyUse(subShaderPropertyIDs, pass->propertyUse, from.constantColor.nameID, kPropertyBytesVector);
            else
                for (const FloatValue& component : from.constantColor.components)
                    RegisterPropertyUse(subShaderPropertyIDs, pass->propertyUse, component.nameID, kPropertyBytesFloat);
        }
    }
    return pass;
}

// A grab pass takes only a name, tags and an optional texture; it has no programs and registers no
// properties.
RuntimePass* BuildGrabPass(const ParserGrabPass& parsed)
{
    RuntimePass* pass = new RuntimePass(kPassGrab);
    pass->name = parsed.name;
    pass->tags = parsed.tags;
    // With no texture name, grabTextureID keeps the value from the constructor, which stands for
    // the default grab texture.
    if (!parsed.textureName.empty())
        pass->grabTextureID = GetFastPropertyNameID(parsed.textureName.c_str());
    return pass;
}

// A sub-shader is built whole or not at all: one UsePass that yields no pass makes the result
// null, even if the other passes were built. The caller owns what is returned.
RuntimeSubShader* BuildRuntimeSubShader(const ParserSubShader& parsed, std::vector<PPtr<Shader>>& dependencies, bool baked,
                                        ShaderErrors& errors, Shader* owner)
{
    std::unique_ptr<RuntimeSubShader> subShader = std::make_unique<RuntimeSubShader>();
    // This is only a first estimate, as one UsePass may append several passes and make the vector
    // grow.
    subShader->passes.reserve(parsed.passes.size());
    for (const std::unique_ptr<ParserBasePass>& base : parsed.passes)
    {
        // The casts below are valid because each pass class sets its own kind in its constructor.
        switch (base->GetKind())
        {
        case kParserPassNormal:
            subShader->passes.push_back(
                BuildRuntimePass(static_cast<const ParserPass&>(*base), errors, subShader->propertyIDs, owner));
            // Normal and grab passes are counted here, one each; AppendUsedPasses counts its own.
            ++subShader->validPassCount;
            break;
        case kParserPassGrab:
            subShader->passes.push_back(BuildGrabPass(static_cast<const ParserGrabPass&>(*base)));
            ++subShader->validPassCount;
            break;
        case kParserPassUse:
            if (!AppendUsedPasses(*subShader, static_cast<const ParserUsePass&>(*base).reference, dependencies, baked, errors))
                return nullptr;
            break;
        }
    }
    subShader->tags = parsed.tags;
    subShader->lod = parsed.lod;
    return subShader.release();
}

// Does not return null: a shader whose sub-shaders were all dropped comes back with an empty list,
// which ParseAndBuildShader checks.
RuntimeShader* BuildRuntimeShader(const ParserShader& parsed, std::vector<PPtr<Shader>>& dependencies, bool baked,
                                  ShaderErrors& errors, Shader* owner)
{
    // An unbaked build collects its dependencies from nothing, so old entries must go before the
    // first lookup. A baked build looks shaders up with the list it was given.
    if (!baked)
        dependencies.clear();
    std::unique_ptr<RuntimeShader> shader = std::make_unique<RuntimeShader>();
    // The empty test comes first because a shader with neither name nor fallback would otherwise
    // compare equal and be reported. On a real match the fallback stays unset and the build
    // continues.
    if (parsed.fallbackName.empty() || parsed.fallbackName != parsed.name)
        shader->fallbackName = parsed.fallbackName;
    else
        errors.AddError(FormatString("can't fallback to the same shader name '%s'", parsed.name.c_str()), 0, true);
    shader->customEditorName = parsed.customEditorName;
    shader->dependencies = parsed.dependencies;

    PropertySheet& defaults = shader->GetPropertyDefaults();
    for (const ParserProperty& property : parsed.properties)
        AddDefaultProperty(defaults, property);

    // Sub-shaders that could not be built are skipped; the rest keep their source order.
    for (const std::unique_ptr<ParserSubShader>& subShader : parsed.subShaders)
        if (RuntimeSubShader* built = BuildRuntimeSubShader(*subShader, dependencies, baked, errors, owner))
            shader->subShaders.push_back(built);

    // Needs the fallback name set above. Lookups share one dependency list in this order: UsePass
    // references, the fallback, then the named dependencies.
    shader->ResolveFallback(GetCurrentShaderName(), dependencies, baked);
    shader->ResolveDependencies(GetCurrentShaderName(), dependencies, baked);
    return shader.release();
}

// parserShader is set on every path, also when the result is null, and the caller must free it
// with DestroyParserShader.
RuntimeShader* ParseAndBuildShader(const char* text, size_t length, std::vector<PPtr<Shader>>& dependencies, bool baked,
                                   ParserShader*& parserShader, ShaderErrors& errors, int platform, Shader* owner)
{
    // Messages from an earlier run would otherwise make the check after parsing fail.
    errors.Clear();
    std::unique_ptr<ParserShader> parsed = ParseShaderSource(text, length, platform, errors);
    parserShader = parsed.release();
    // A tree parsed with errors is not built, but the caller still receives it.
    if (parserShader == nullptr || errors.HasErrors())
        return nullptr;
    RuntimeShader* shader = BuildRuntimeShader(*parserShader, dependencies, baked, errors, owner);
    // Success is judged by the sub-shaders alone; errors added during the build do not discard a
    // shader that has at least one.
    if (!shader->subShaders.empty())
        return shader;
    // A source that turned its fallback off gets no message here, yet the result is still null.
    if (!parserShader->fallbackOff)
        errors.AddError("No subshaders can run on this graphics card", -1, true);
    delete shader;
    return nullptr;
}

// Accepts null, since deleting a null pointer does nothing, so it can follow a parse that produced
// no tree.
void DestroyParserShader(ParserShader* parserShader) { delete parserShader; }
}
