// GLSL fog patching and source helpers. Inserted text always lands between whole
// statements: after a ';', right after the opening brace of main, or right before
// main's closing brace.
#include "Runtime/GraphicsDevices/gles/GLSLUtilities.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Adds fog to a vertex and fragment source pair by searching and inserting text, without parsing
// GLSL. The device stores its varying limit here, CanAddFogVaryings compares it with what a vertex
// source already declares, and the answer suits the roomForTwoVaryings flag of PatchShaderForFog.
// That function declares the fog names in both stages, computes the factor in the vertex stage and
// blends in the fragment stage. The inserted declarations, computation and blend share the _norva_
// names, so a change to one table must be carried into the others.
int s_MaxVaryingVectors = 8; // the smallest value OpenGL ES 2 allows

bool IsGLSLWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsIdentifierChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

size_t SkipWhitespace(const std::string& s, size_t pos)
{
    while (pos < s.size() && IsGLSLWhitespace(s[pos]))
        ++pos;
    return pos;
}

// First occurrence of word as a whole identifier, not as part of a longer one.
size_t FindIdentifier(const std::string& s, const char* word, size_t start = 0)
{
    const size_t length = std::strlen(word);
    for (size_t pos = s.find(word, start); pos != std::string::npos; pos = s.find(word, pos + 1))
    {
        // Searching for main in "domain(" fails here because of the o before it; the loop then
        // goes on one character further.
        const bool startsToken = pos == 0 || !IsIdentifierChar(s[pos - 1]);
        const bool endsToken = pos + length >= s.size() || !IsIdentifierChar(s[pos + length]);
        if (startsToken && endsToken)
            return pos;
    }
    return std::string::npos;
}

// Texts for one stage pair; the varyings must match in name, type and precision, or the two stages
// do not fit together.
struct FogDeclarations
{
    const char* vertex;
    const char* fragment;
};

// [vertex-colour variant][in/out declarations]
const FogDeclarations kFogDeclarations[2][2] = {
    {
        {"uniform highp vec4 _norva_FogParams;\nvarying lowp float _norva_FogVar;\n",
         "uniform lowp vec4 _norva_FogColor;\nvarying lowp float _norva_FogVar;\n"},
        {"uniform highp vec4 _norva_FogParams;\nout lowp float _norva_FogVar;\n",
         "uniform lowp vec4 _norva_FogColor;\nin lowp float _norva_FogVar;\n"},
    },
    {
        {"uniform highp vec4 _norva_FogParams;\nuniform lowp vec4 _norva_FogColor;\nvarying lowp vec4 "
         "_norva_FogColorPreMul;\nvarying lowp vec4 _norva_FogVar;\n",
         "varying lowp vec4 _norva_FogColorPreMul;\nvarying lowp vec4 _norva_FogVar;\n"},
        {"uniform highp vec4 _norva_FogParams;\nuniform lowp vec4 _norva_FogColor;\nout lowp vec4 _norva_FogColorPreMul;\nout "
         "lowp vec4 _norva_FogVar;\n",
         "in lowp vec4 _norva_FogColorPreMul;\nin lowp vec4 _norva_FogVar;\n"},
    },
};

// [vertex-colour variant][fog mode - 1]
const char* const kFogComputation[2][3] = {
    {
        "  _norva_FogVar = clamp (_norva_FogParams.z * gl_Position.z + _norva_FogParams.w, 0.0, 1.0);\n",
        "  float _patchFog = _norva_FogParams.y * gl_Position.z;\n  _norva_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n",
        "  float _patchFog = _norva_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n  _norva_FogVar = clamp "
        "(exp2(-_patchFog), 0.0, 1.0);\n",
    },
    {
        "  _norva_FogVar = vec4(clamp (_norva_FogParams.z * gl_Position.z + _norva_FogParams.w, 0.0, 1.0)); _norva_FogVar.a = "
        "1.0;\n"
        "  _norva_FogColorPreMul = _norva_FogColor * (vec4(1.0)-_norva_FogVar);\n",
        "  float _patchFog = _norva_FogParams.y * gl_Position.z;\n  _norva_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); "
        "_norva_FogVar.a = 1.0;\n"
        "  _norva_FogColorPreMul = _norva_FogColor * (vec4(1.0)-_norva_FogVar);\n",
        "  float _patchFog = _norva_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n  _norva_FogVar = "
        "vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _norva_FogVar.a = 1.0;\n"
        "  _norva_FogColorPreMul = _norva_FogColor * (vec4(1.0)-_norva_FogVar);\n",
    },
};

// Searched in this order; the first name found anywhere in the fragment source is taken as the
// colour output, and just that one is redirected.
const char* const kFragmentOutputNames[] = {"gl_FragData[0]", "gl_FragColor", "_glesFragData[0]", "_glesFragColor"};
}

int GetGLSLVersion(const std::string& source)
{
    size_t pos = SkipWhitespace(source, 0);
    if (pos >= source.size() || source[pos] != '#')
        return 0;
    pos = SkipWhitespace(source, pos + 1);
    if (source.compare(pos, 7, "version") != 0)
        return 0;
    pos = SkipWhitespace(source, pos + 7);
    // The number ends at the first non-digit, so "#version 300 es" gives 300.
    return std::atoi(source.c_str() + pos);
}

size_t FindDeclarationInsertPoint(const std::string& source)
{
    size_t pos = 0;
    for (;;)
    {
        pos = SkipWhitespace(source, pos);
        if (pos >= source.size() || source[pos] != '#')
            return pos;
        const size_t lineEnd = source.find('\n', pos);
        // Stops on the line break itself, which the next whitespace skip consumes. A directive
        // without a line break ends the search at the end of the text.
        pos = lineEnd == std::string::npos ? source.size() : lineEnd;
    }
}

bool SkipPastStatementEnd(const std::string& source, size_t& pos)
{
    const size_t semicolon = source.find(';', pos);
    if (semicolon == std::string::npos)
    {
        pos = source.size();
        return false;
    }
    pos = semicolon + 1;
    while (pos < source.size() && (source[pos] == '\n' || source[pos] == '\r'))
        ++pos;
    return pos < source.size();
}

bool PatchShaderForFog(std::string& vertexSource, std::string& fragmentSource, int fogMode, bool roomForTwoVaryings)
{
    // Both positions are taken behind the directives, because #version and #extension lines have
    // to come before declarations.
    const size_t vertexInsert = FindDeclarationInsertPoint(vertexSource);
    const size_t fragmentInsert = FindDeclarationInsertPoint(fragmentSource);

    // One version number selects the keywords for both stages: 300 gives in and out, while 100 or
    // a source without the directive gives varying.
    const int version = GetGLSLVersion(roomForTwoVaryings ? vertexSource : fragmentSource);
    const FogDeclarations& declarations = kFogDeclarations[roomForTwoVaryings ? 1 : 0][version >= 150 ? 1 : 0];
    vertexSource.insert(vertexInsert, declarations.vertex);
    fragmentSource.insert(fragmentInsert, declarations.fragment);

    // Fog factor right after the statement that writes gl_Position.
    size_t pos = vertexSource.find("gl_Position");
    if (pos == std::string::npos)
        return false;
    // The computation reads gl_Position, so it has to follow the statement that writes it. If
    // nothing comes after that statement, main cannot be complete and patching stops.
    if (!SkipPastStatementEnd(vertexSource, pos))
        return false;
    // The range test also keeps fogMode - 1 within the three table entries.
    if (fogMode >= kGLSLFogLinear && fogMode <= kGLSLFogExp2)
        vertexSource.insert(pos, kFogComputation[roomForTwoVaryings ? 1 : 0][fogMode - 1]);

    const char* outputName = nullptr;
    for (const char* candidate : kFragmentOutputNames)
    {
        if (fragmentSource.find(candidate) != std::string::npos)
        {
            outputName = candidate;
            break;
        }
    }
    if (outputName == nullptr)
        return false;

    const size_t mainPos = FindIdentifier(fragmentSource, "main");
    if (mainPos == std::string::npos)
        return false;
    const size_t brace = fragmentSource.find('{', mainPos);
    if (brace == std::string::npos)
        return false;
    // Renaming starts inside main, so an output declared above it keeps its name and can still
    // receive the final colour.
    const size_t bodyStart = brace + 1;
    fragmentSource.insert(bodyStart, "\nlowp vec4 _patchFragColor;\n");

    // Must run before the blend is inserted, otherwise the blend's own write to the real output
    // would be renamed too.
    ReplaceAllFrom(fragmentSource, outputName, "_patchFragColor", bodyStart);

    // The blend goes right before main's closing brace, after its last statement.
    const size_t closing = fragmentSource.rfind('}');
    // The brace found is the last one in the text, so main has to be the last block of the
    // fragment source.
    if (closing == std::string::npos || closing < bodyStart)
        return false;
    std::string blend;
    // A factor of 1 keeps the shader's colour and 0 gives pure fog; 0.25 mixes a quarter of the
    // colour with three quarters of fog. Both variants keep the shader's alpha: the first has
    // factor alpha 1 and premultiplied alpha 0, the second mixes rgb alone.
    if (roomForTwoVaryings)
        blend = std::string("\n  ") + outputName + " = _patchFragColor * _norva_FogVar + _norva_FogColorPreMul;\n";
    else
        blend = std::string("\n  _patchFragColor.rgb = mix (_norva_FogColor.rgb, _patchFragColor.rgb, _norva_FogVar); ") +
                outputName + " = _patchFragColor;\n";
    fragmentSource.insert(closing, blend);
    return true;
}

bool CanAddFogVaryings(const std::string& vertexSource, int maxVaryingVectors)
{
    int count = 0;
    for (size_t pos = vertexSource.find("varying "); pos != std::string::npos; pos = vertexSource.find("varying ", pos + 1))
        ++count;
    // With a limit of 8, six declarations still leave room (6 + 2 = 8), but seven do not.
    return maxVaryingVectors >= count + 2;
}

bool CanAddFogVaryings(const std::string& vertexSource) { return CanAddFogVaryings(vertexSource, s_MaxVaryingVectors); }

// PublishGraphicsCaps calls this with the detected limit; until then the initial 8 applies.
void SetMaxVaryingVectors(int count) { s_MaxVaryingVectors = count; }

int GetMaxVaryingVectors() { return s_MaxVaryingVectors; }

// The minimum length leaves at least one character before the suffix. For "_Lights[0]", 10
// characters long, the comparison starts at index 7, and the name counts as an array even with
// arraySize 1.
bool IsArrayUniformName(const char* name, int length, int arraySize, bool* endsWithElementZero)
{
    *endsWithElementZero = length >= 4 && std::strncmp(name + length - 3, "[0]", 3) == 0;
    return arraySize > 1 || *endsWithElementZero;
}
