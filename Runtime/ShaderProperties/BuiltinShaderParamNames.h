// Names of the builtin shader parameters whose values the graphics device keeps:
// vectors, matrices and texture environments (with their aliases), plus the
// per-object matrices and the scale vector the device binds itself.
#pragma once

class BuiltinShaderParamNames
{
public:
    enum
    {
        kVectorCount = 118,
        kMatrixCount = 15,
        kTexEnvCount = 14,
        kPerObjectMatrixCount = 15,
        kScaleCount = 1,
    };

    // Makes the lists available; later calls do nothing until Cleanup.
    static void Initialize();
    static void Cleanup();
    static bool IsInitialized();

    // Name at an index of a primary list; null when the index is outside it.
    static const char* GetVectorParamName(int index);
    static const char* GetMatrixParamName(int index);
    static const char* GetTexEnvParamName(int index);
    static const char* GetPerObjectMatrixParamName(int index);
    static const char* GetScaleParamName(int index);
};

// Exact, case-sensitive lookups; an alias gives the index of the entry it stands for.
bool IsBuiltinVectorParamName(const char* name, int& index);
bool IsBuiltinMatrixParamName(const char* name, int& index);
bool IsBuiltinTexEnvParamName(const char* name, int& index);
