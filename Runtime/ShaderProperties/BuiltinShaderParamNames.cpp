// The builtin parameter name lists. The lists are constant data; the initialized
// flag only follows the Initialize/Cleanup life cycle of their owners.
#include "Runtime/ShaderProperties/BuiltinShaderParamNames.h"

#include <cstring>

namespace
{
// Translates between builtin parameter names and their numeric indices in both directions. An
// entry's position in a primary list is its index, so getting a name is a bounds-checked array
// read through NameAt, while finding an index is a linear string search through Lookup. Alias
// tables of this type add second spellings that lead to a primary index and are reached by the
// search alone. The indices end up in the low bits of property IDs and select the device's stored
// values, so list order is a contract with code outside these tables.
struct BuiltinAlias
{
    const char* name;
    int index;
};

// Positions are the indices used in property IDs and in the device's vector array, so moving an
// entry changes what its index means. Append at the end and raise kVectorCount with it. The
// _TexelSize names matter to property sheets, which build them from a texture name: "white" gives
// "white_TexelSize", entry 85.
const char* const kVectorNames[] = {
    "norva_LightColor0",                // 0
    "norva_LightColor1",                // 1
    "norva_LightColor2",                // 2
    "norva_LightColor3",                // 3
    "norva_LightColor4",                // 4
    "norva_LightColor5",                // 5
    "norva_LightColor6",                // 6
    "norva_LightColor7",                // 7
    "norva_LightPosition0",             // 8
    "norva_LightPosition1",             // 9
    "norva_LightPosition2",             // 10
    "norva_LightPosition3",             // 11
    "norva_LightPosition4",             // 12
    "norva_LightPosition5",             // 13
    "norva_LightPosition6",             // 14
    "norva_LightPosition7",             // 15
    "norva_SpotDirection0",             // 16
    "norva_SpotDirection1",             // 17
    "norva_SpotDirection2",             // 18
    "norva_SpotDirection3",             // 19
    "norva_SpotDirection4",             // 20
    "norva_SpotDirection5",             // 21
    "norva_SpotDirection6",             // 22
    "norva_SpotDirection7",             // 23
    "norva_LightAtten0",                // 24
    "norva_LightAtten1",                // 25
    "norva_LightAtten2",                // 26
    "norva_LightAtten3",                // 27
    "norva_LightAtten4",                // 28
    "norva_LightAtten5",                // 29
    "norva_LightAtten6",                // 30
    "norva_LightAtten7",                // 31
    "glstate_lightmodel_ambient",       // 32
    "_WorldSpaceLightPos0",             // 33
    "_LightColor0",                     // 34
    "_WorldSpaceCameraPos",             // 35
    "_ProjectionParams",                // 36
    "_ScreenParams",                    // 37
    "_ZBufferParams",                   // 38
    "_LightPositionRange",              // 39
    "norva_Ambient",                    // 40
    "norva_LightmapFade",               // 41
    "_ShadowOffsets0",                  // 42
    "_ShadowOffsets1",                  // 43
    "_ShadowOffsets2",                  // 44
    "_ShadowOffsets3",                  // 45
    "_LightShadowData",                 // 46
    "norva_LightShadowBias",            // 47
    "_LightSplitsNear",                 // 48
    "_LightSplitsFar",                  // 49
    "norva_ShadowSplitSpheres0",        // 50
    "norva_ShadowSplitSpheres1",        // 51
    "norva_ShadowSplitSpheres2",        // 52
    "norva_ShadowSplitSpheres3",        // 53
    "norva_ShadowSplitSqRadii",         // 54
    "norva_ShadowFadeCenterAndType",    // 55
    "norva_SHAr",                       // 56
    "norva_SHAg",                       // 57
    "norva_SHAb",                       // 58
    "norva_SHBr",                       // 59
    "norva_SHBg",                       // 60
    "norva_SHBb",                       // 61
    "norva_SHC",                        // 62
    "_Time",                            // 63
    "_SinTime",                         // 64
    "_CosTime",                         // 65
    "_PiTime",                          // 66
    "norva_DeltaTime",                  // 67
    "norva_4LightPosX0",                // 68
    "norva_4LightPosY0",                // 69
    "norva_4LightPosZ0",                // 70
    "norva_4LightAtten0",               // 71
    "norva_LightmapST",                 // 72
    "norva_FogStart",                   // 73
    "norva_FogEnd",                     // 74
    "norva_FogDensity",                 // 75
    "norva_FogColor",                   // 76
    "norva_ColorSpaceGrey",             // 77
    "norva_NPOTScale",                  // 78
    "norva_CameraWorldClipPlanes0",     // 79
    "norva_CameraWorldClipPlanes1",     // 80
    "norva_CameraWorldClipPlanes2",     // 81
    "norva_CameraWorldClipPlanes3",     // 82
    "norva_CameraWorldClipPlanes4",     // 83
    "norva_CameraWorldClipPlanes5",     // 84
    "white_TexelSize",                  // 85
    "black_TexelSize",                  // 86
    "red_TexelSize",                    // 87
    "gray_TexelSize",                   // 88
    "grey_TexelSize",                   // 89
    "grayscaleRamp_TexelSize",          // 90
    "greyscaleRamp_TexelSize",          // 91
    "bump_TexelSize",                   // 92
    "lightmap_TexelSize",               // 93
    "norva_Lightmap_TexelSize",         // 94
    "norva_LightmapInd_TexelSize",      // 95
    "norva_LightmapThird_TexelSize",    // 96
    "_LightTextureB0_TexelSize",        // 97
    "_GUIClipTexture_TexelSize",        // 98
    "_DitherMaskLOD_TexelSize",         // 99
    "norva_RandomRotation16_TexelSize", // 100
    "_glesFFColor",                     // 101
    "_glesTextureEnvColor0",            // 102
    "_glesTextureEnvColor1",            // 103
    "_glesTextureEnvColor2",            // 104
    "_glesTextureEnvColor3",            // 105
    "_glesTextureEnvColor4",            // 106
    "_glesTextureEnvColor5",            // 107
    "_glesTextureEnvColor6",            // 108
    "_glesTextureEnvColor7",            // 109
    "_glesFrontMaterial.emission",      // 110
    "_glesFrontMaterial.ambient",       // 111
    "_glesFrontMaterial.diffuse",       // 112
    "_glesFrontMaterial.specular",      // 113
    "_glesFrontMaterial.shininess",     // 114
    "_glesAlphaTestReference",          // 115
    "_glesFogColor",                    // 116
    "_glesFogParams",                   // 117
};

// Aliases don't survive the way back: "glstate_light0_spotDirection" is found as 16, and
// GetVectorParamName(16) then returns "norva_SpotDirection0". The numbers are written by hand, so
// an entry moved in kVectorNames has to be followed here; the asserts below compare counts alone.
const BuiltinAlias kVectorAliases[] = {
    {"glstate_light0_diffuse", 0},        {"glstate_light1_diffuse", 1},        {"glstate_light2_diffuse", 2},
    {"glstate_light3_diffuse", 3},        {"glstate_light0_position", 8},       {"glstate_light1_position", 9},
    {"glstate_light2_position", 10},      {"glstate_light3_position", 11},      {"glstate_light0_attenuation", 24},
    {"glstate_light1_attenuation", 25},   {"glstate_light2_attenuation", 26},   {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17}, {"glstate_light2_spotDirection", 18},
    {"glstate_light3_spotDirection", 19},
};

// Numbered separately from the vectors: index 5 is "_World2Shadow" here and "norva_LightColor5"
// there, and the class bits in the property ID tell them apart.
const char* const kMatrixNames[] = {
    "norva_MatrixV",             // 0
    "glstate_matrix_projection", // 1
    "norva_MatrixVP",            // 2
    "_WorldToCamera",            // 3
    "_CameraToWorld",            // 4
    "_World2Shadow",             // 5
    "_World2Shadow1",            // 6
    "_World2Shadow2",            // 7
    "_World2Shadow3",            // 8
    "norva_LightmapMatrix",      // 9
    "_Projector",                // 10
    "_ProjectorDistance",        // 11
    "_ProjectorClip",            // 12
    "_GUIClipTextureMatrix",     // 13
    "_LightMatrix0",             // 14
};

// The primary name for the first shadow matrix has no digit, so the plain and the 0 spelling both
// lead to 5.
const BuiltinAlias kMatrixAliases[] = {
    {"norva_World2Shadow", 5},  {"norva_World2Shadow0", 5}, {"norva_World2Shadow1", 6},
    {"norva_World2Shadow2", 7}, {"norva_World2Shadow3", 8},
};

// "gray" and "grey" are separate entries, 3 and 4, not aliases, so they get different IDs and
// different stored environments. Some textures have a builtin _TexelSize vector but no entry here,
// such as "_LightTextureB0"; their own names therefore get ordinary IDs.
const char* const kTexEnvNames[] = {
    "white",                  // 0
    "black",                  // 1
    "red",                    // 2
    "gray",                   // 3
    "grey",                   // 4
    "grayscaleRamp",          // 5
    "greyscaleRamp",          // 6
    "bump",                   // 7
    "lightmap",               // 8
    "norva_Lightmap",         // 9
    "norva_LightmapInd",      // 10
    "norva_LightmapThird",    // 11
    "_DitherMaskLOD",         // 12
    "norva_RandomRotation16", // 13
};

// No lookup searches this list, so a name such as "_Object2World" passed to GetFastPropertyNameID
// gets an ordinary ID; the list serves index-to-name reads alone.
const char* const kPerObjectMatrixNames[] = {
    "glstate_matrix_mvp",                  // 0
    "glstate_matrix_modelview0",           // 1
    "_Object2World",                       // 2
    "_World2Object",                       // 3
    "glstate_matrix_transpose_modelview0", // 4
    "glstate_matrix_invtrans_modelview0",  // 5
    "glstate_matrix_texture0",             // 6
    "glstate_matrix_texture1",             // 7
    "glstate_matrix_texture2",             // 8
    "glstate_matrix_texture3",             // 9
    "glstate_matrix_texture4",             // 10
    "glstate_matrix_texture5",             // 11
    "glstate_matrix_texture6",             // 12
    "glstate_matrix_texture7",             // 13
    "_glesNormalMatrix",                   // 14
};

// Kept as an array of one so that NameAt can check its index like the other lists; 0 is the valid
// index.
const char* const kScaleNames[] = {"norva_Scale"};

// Neither the getters nor the lookups read this, so both give the same answers before Initialize
// and after Cleanup.
bool s_Initialized = false;

// Takes the array by reference so that N is deduced from the list itself and the bound follows
// when entries are added.
template<int N>
const char* NameAt(const char* const (&names)[N], int index)
{
    return index >= 0 && index < N ? names[index] : nullptr;
}

// Searches the primary list first and the aliases second, so a spelling present in both would
// resolve to its primary position. A miss costs a comparison with every entry, 118 names plus 16
// aliases for vectors; GetFastPropertyNameID remembers its results and so avoids repeating the
// search for known names.
template<int N>
bool Lookup(const char* name, const char* const (&names)[N], const BuiltinAlias* aliases, int aliasCount, int& index)
{
    for (int i = 0; i < N; ++i)
    {
        // Whole strings must match: "norva_LightColor" without its digit finds nothing.
        if (std::strcmp(names[i], name) == 0)
        {
            index = i;
            return true;
        }
    }
    // With a count of 0 the body never runs, which lets the texture lookup pass a null alias
    // table.
    for (int i = 0; i < aliasCount; ++i)
    {
        if (std::strcmp(aliases[i].name, name) == 0)
        {
            index = aliases[i].index;
            return true;
        }
    }
    // index keeps its old value on a miss; ClassifyName passes an uninitialized one, so the result
    // must be tested first.
    return false;
}

// Stops the build when a list and its count in the header disagree, for instance after a name is
// added to one without the other.
static_assert(sizeof(kVectorNames) / sizeof(kVectorNames[0]) == BuiltinShaderParamNames::kVectorCount, "vector names");
static_assert(sizeof(kMatrixNames) / sizeof(kMatrixNames[0]) == BuiltinShaderParamNames::kMatrixCount, "matrix names");
static_assert(sizeof(kTexEnvNames) / sizeof(kTexEnvNames[0]) == BuiltinShaderParamNames::kTexEnvCount, "texture names");
static_assert(sizeof(kPerObjectMatrixNames) / sizeof(kPerObjectMatrixNames[0]) == BuiltinShaderParamNames::kPerObjectMatrixCount,
              "per-object names");
}

// GetFastPropertyNameID calls this when it creates its name map; CleanupFastPropertyNames undoes
// it.
void BuiltinShaderParamNames::Initialize() { s_Initialized = true; }

void BuiltinShaderParamNames::Cleanup() { s_Initialized = false; }

bool BuiltinShaderParamNames::IsInitialized() { return s_Initialized; }

const char* BuiltinShaderParamNames::GetVectorParamName(int index) { return NameAt(kVectorNames, index); }
const char* BuiltinShaderParamNames::GetMatrixParamName(int index) { return NameAt(kMatrixNames, index); }
const char* BuiltinShaderParamNames::GetTexEnvParamName(int index) { return NameAt(kTexEnvNames, index); }
const char* BuiltinShaderParamNames::GetPerObjectMatrixParamName(int index) { return NameAt(kPerObjectMatrixNames, index); }
const char* BuiltinShaderParamNames::GetScaleParamName(int index) { return NameAt(kScaleNames, index); }

// Both spellings succeed: "norva_LightAtten2" is entry 26 directly, and
// "glstate_light2_attenuation" reaches 26 through the alias table.
bool IsBuiltinVectorParamName(const char* name, int& index)
{
    return Lookup(name, kVectorNames, kVectorAliases, int(sizeof(kVectorAliases) / sizeof(kVectorAliases[0])), index);
}

// "norva_World2Shadow0" is not in the matrix list, so the search goes on to the aliases and yields
// 5.
bool IsBuiltinMatrixParamName(const char* name, int& index)
{
    return Lookup(name, kMatrixNames, kMatrixAliases, int(sizeof(kMatrixAliases) / sizeof(kMatrixAliases[0])), index);
}

bool IsBuiltinTexEnvParamName(const char* name, int& index) { return Lookup(name, kTexEnvNames, nullptr, 0, index); }
