// The device's builtin shader values the lighting and shadow code writes,
// addressed by names looked up once per call site:
//   static const int kColor = BuiltinVectorIndex("_LightColor0");
//   BuiltinVector(kColor) = ...;
#pragma once

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

inline int BuiltinVectorIndex(const char* name)
{
    int index = -1;
    FindBuiltinVectorParam(name, index);
    return index;
}

inline int BuiltinMatrixIndex(const char* name)
{
    int index = -1;
    FindBuiltinMatrixParam(name, index);
    return index;
}

inline Vector4f& BuiltinVector(int index) { return GetGfxDevice().GetBuiltinParamValues().GetVector(index); }
inline Matrix4x4f& BuiltinMatrix(int index) { return GetGfxDevice().GetBuiltinParamValues().GetMatrix(index); }
