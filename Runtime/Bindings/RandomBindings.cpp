// Internal calls of the managed Random over the shared xorshift128 generator.
#include "Runtime/Bindings/RandomBindings.h"

#include <ctime>
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Objects/ModuleRegistry.h"

namespace
{
// Each function draws from, or reseeds, the one generator that GetScriptingRand returns, so all
// scripts share a single sequence. A draw made by one script shifts what the next one gets, and
// setting the seed affects every later caller. The shapes, ranges and rotations are computed by
// the maths helpers, which take that generator as their first argument.
int Random_GetSeed() { return int(GetScriptingRand().GetSeed()); }

// The cast keeps the bit pattern, so a negative seed is accepted: -1 goes in as 4294967295.
void Random_SetSeed(int seed) { GetScriptingRand().SetSeed(uint32_t(seed)); }

float Random_Range(float min, float max) { return RangedRandom(GetScriptingRand(), min, max); }

// The int arguments select the integer form of RangedRandom, so its treatment of the two ends need
// not match the float one.
int Random_RandomRangeInt(int min, int max) { return RangedRandom(GetScriptingRand(), min, max); }

float Random_GetValue() { return GetScriptingRand().GetFloat(); }

Vector3f Random_GetInsideUnitSphere() { return RandomPointInsideUnitSphere(GetScriptingRand()); }

// The result is written through the pointer, which must be valid, instead of being returned like
// the other vectors.
void Random_GetRandomUnitCircle(Vector2f* output) { *output = RandomPointInsideUnitCircle(GetScriptingRand()); }

Vector3f Random_GetOnUnitSphere() { return RandomUnitVector(GetScriptingRand()); }

Quaternionf Random_GetRotation() { return RandomQuaternion(GetScriptingRand()); }

Quaternionf Random_GetRotationUniform() { return RandomQuaternionUniformDistribution(GetScriptingRand()); }
}

namespace
{
// The entry macro is undefined right after this table, so new entries have to stay inside it.
const InternalCallEntry kRandomInternalCalls[] = {
    NORVA_ICALL("NorvaEngine.Random::get_seed", Random_GetSeed),
    NORVA_ICALL("NorvaEngine.Random::set_seed", Random_SetSeed),
    NORVA_ICALL("NorvaEngine.Random::Range", Random_Range),
    NORVA_ICALL("NorvaEngine.Random::RandomRangeInt", Random_RandomRangeInt),
    NORVA_ICALL("NorvaEngine.Random::get_value", Random_GetValue),
    NORVA_ICALL("NorvaEngine.Random::get_insideUnitSphere", Random_GetInsideUnitSphere),
    NORVA_ICALL("NorvaEngine.Random::GetRandomUnitCircle", Random_GetRandomUnitCircle),
    NORVA_ICALL("NorvaEngine.Random::get_onUnitSphere", Random_GetOnUnitSphere),
    NORVA_ICALL("NorvaEngine.Random::get_rotation", Random_GetRotation),
    NORVA_ICALL("NorvaEngine.Random::get_rotationUniform", Random_GetRotationUniform),
};

#undef NORVA_ICALL

// Seeds the generator at engine start, before any script runs.
void InitializeRandomBindings() { GetScriptingRand(); }

// The initialize hook settles when the seed is taken; without it the generator would be built at
// the first random call.
const ModuleDescription kRandomBindingsModule = {
    .name = "randombindings",
    .internalCalls = kRandomInternalCalls,
    .initialize = InitializeRandomBindings,
};
}

NORVA_REGISTER_MODULE(NorvaBindingsRandom, kRandomBindingsModule)

Rand& GetScriptingRand()
{
    // Built once, on the first call; later calls return the same object in whatever state the
    // draws have left it. Two runs started within the same second get the same seed.
    static Rand rand(uint32_t(std::time(nullptr)));
    return rand;
}
