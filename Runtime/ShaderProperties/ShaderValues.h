// Render-state numbers that are either a constant or a shader property looked up
// when the state is applied (first the drawn sheet, then the global sheet, then
// the device's builtin values).
#pragma once

// A float: the constant when nameID is -1, else the property's value.
struct ShaderFloatValue
{
    float constant = 0.0f;
    int nameID = -1;

    bool IsConstant() const { return nameID == -1; }
};

// A vector: the whole-vector property when nameID is set, else each component by itself.
struct ShaderVectorValue
{
    int nameID = -1;
    ShaderFloatValue components[4];

    // No property anywhere: the four constants are the value.
    bool IsConstant() const
    {
        return nameID == -1 && components[0].nameID == -1 && components[1].nameID == -1 && components[2].nameID == -1 &&
               components[3].nameID == -1;
    }
};

namespace Tintscript
{
typedef ::ShaderFloatValue FloatValue;
typedef ::ShaderVectorValue VectorValue;
}
