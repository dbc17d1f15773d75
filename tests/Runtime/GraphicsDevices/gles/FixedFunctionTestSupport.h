// Test support: combiner words built field by field and a device state of eight
// texture units from which fixed-function keys are built.
#pragma once

#include <cstdint>
#include "Runtime/GraphicsDevices/gles/FixedFunctionGLES.h"

// Two-argument form: operation in bits 8-14, A in 16-23, B in 0-7, scale from bit 24.
inline uint32_t CombinerWord(int operation, int sourceA, int operandA, int sourceB, int operandB, int scale = 1)
{
    return uint32_t(scale) << 24 | uint32_t(operandA) << 18 | uint32_t(sourceA) << 16 | uint32_t(operation) << 8 |
           uint32_t(operandB) << 2 | uint32_t(sourceB);
}

// Three-argument form: C's source in bits 8-9, its operand selector in 11-12,
// the operation selector in 13-14, scale 1.
inline uint32_t ThreeArgumentCombinerWord(int selector, int sourceA, int sourceB, int sourceC, int operandSelectorC)
{
    return 1u << 24 | uint32_t(sourceA) << 16 | 1u << 15 | uint32_t(selector) << 13 | uint32_t(operandSelectorC) << 11 |
           uint32_t(sourceC) << 8 | uint32_t(sourceB);
}

// Texture colour times the previous stage's colour.
const uint32_t kModulateTextureByPrevious = CombinerWord(1, 1, 0, 0, 0);

// Eight 2D units without texgen, all lights directional, nothing on.
struct FixedFunctionTestState
{
    TextureUnitState units[8];
    int lightTypes[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    FixedFunctionDeviceState state;
    int fogMode = 0;

    FixedFunctionTestState()
    {
        for (TextureUnitState& unit : units)
        {
            unit.Reset();
            unit.SetTexGen(0);
            unit.dimension = 2;
        }
        state.textureUnits = units;
        state.lightTypes = lightTypes;
    }
    TextureUnitState& AddStage(uint32_t color, uint32_t alpha)
    {
        TextureUnitState& unit = units[state.unitsInUse++];
        unit.colorCombiner = int(color);
        unit.alphaCombiner = int(alpha);
        return unit;
    }
    FixedFunctionState Key() const { return BuildFixedFunctionStateGLES(state, fogMode); }
    FixedFunctionState Key(int fog) const { return BuildFixedFunctionStateGLES(state, fog); }
};
