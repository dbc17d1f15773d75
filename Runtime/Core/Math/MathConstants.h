// Engine-wide float constants shared by the math types, rotations and curves.
#pragma once

// Tolerance for length and identity tests across the engine (float bits 0x3727C5AC).
constexpr float kEpsilon = 0.00001f;
constexpr float kPI = 3.14159265358979323846f;
constexpr float k2PI = 6.2831855f;
constexpr float k1OverSqrt2 = 0.70710677f;
constexpr float kInfinity = __builtin_huge_valf();
