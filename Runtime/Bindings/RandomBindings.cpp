// Internal calls of the managed Random over the shared xorshift128 generator.
#include "Runtime/Bindings/RandomBindings.h"

#include <ctime>
#include <mono/metadata/loader.h>
#include "Runtime/Core/Math/Random.h"

namespace
{
int Random_GetSeed()
{
    return int(GetScriptingRand().GetSeed());
}

void Random_SetSeed(int seed)
{
    GetScriptingRand().SetSeed(uint32_t(seed));
}

float Random_Range(float min, float max)
{
    return RangedRandom(GetScriptingRand(), min, max);
}

int Random_RandomRangeInt(int min, int max)
{
    return RangedRandom(GetScriptingRand(), min, max);
}

float Random_GetValue()
{
    return GetScriptingRand().GetFloat();
}

Vector3f Random_GetInsideUnitSphere()
{
    return RandomPointInsideUnitSphere(GetScriptingRand());
}

void Random_GetRandomUnitCircle(Vector2f* output)
{
    *output = RandomPointInsideUnitCircle(GetScriptingRand());
}

Vector3f Random_GetOnUnitSphere()
{
    return RandomUnitVector(GetScriptingRand());
}

Quaternionf Random_GetRotation()
{
    return RandomQuaternion(GetScriptingRand());
}

Quaternionf Random_GetRotationUniform()
{
    return RandomQuaternionUniformDistribution(GetScriptingRand());
}
}

Rand& GetScriptingRand()
{
    static Rand rand(uint32_t(std::time(nullptr)));
    return rand;
}

void RegisterRandomBindings()
{
    // Seeded before any script runs.
    GetScriptingRand();
    mono_add_internal_call("NorvaEngine.Random::get_seed", reinterpret_cast<const void*>(&Random_GetSeed));
    mono_add_internal_call("NorvaEngine.Random::set_seed", reinterpret_cast<const void*>(&Random_SetSeed));
    mono_add_internal_call("NorvaEngine.Random::Range", reinterpret_cast<const void*>(&Random_Range));
    mono_add_internal_call("NorvaEngine.Random::RandomRangeInt", reinterpret_cast<const void*>(&Random_RandomRangeInt));
    mono_add_internal_call("NorvaEngine.Random::get_value", reinterpret_cast<const void*>(&Random_GetValue));
    mono_add_internal_call("NorvaEngine.Random::get_insideUnitSphere", reinterpret_cast<const void*>(&Random_GetInsideUnitSphere));
    mono_add_internal_call("NorvaEngine.Random::GetRandomUnitCircle", reinterpret_cast<const void*>(&Random_GetRandomUnitCircle));
    mono_add_internal_call("NorvaEngine.Random::get_onUnitSphere", reinterpret_cast<const void*>(&Random_GetOnUnitSphere));
    mono_add_internal_call("NorvaEngine.Random::get_rotation", reinterpret_cast<const void*>(&Random_GetRotation));
    mono_add_internal_call("NorvaEngine.Random::get_rotationUniform", reinterpret_cast<const void*>(&Random_GetRotationUniform));
}
