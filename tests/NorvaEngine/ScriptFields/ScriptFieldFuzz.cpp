// The script component field block read from any bytes into real objects.
#include "tests/NorvaEngine/ScriptFields/ScriptFieldFuzz.h"

#include <cstdlib>
#include <cstdio>
#include <string>
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/NorvaEngine/ScriptFields/ScriptFieldWorld.h"

namespace
{
// Feeds arbitrary bytes to the field reader of ten fixture classes. Initialization makes one
// component per class on a shared game object, and it must come before the other two functions,
// which index gTargets. An input picks a component by its first byte, and the rest stands in for
// that component's field block. The order of names here is the selector order.
const char* const kClasses[] = {"AllKinds",  "InPlace",     "Links",       "NineDeep",     "Cyclic",
                                "Callbacks", "StringArray", "MatrixField", "BuiltinKinds", "StyleArray"};
const size_t kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);
// gTargets[i] is an instance of kClasses[i]. Being non-empty also marks initialization as done.
std::vector<MonoBehaviour*> gTargets;
std::vector<uint8_t> gOwnFields;
}

void FuzzScriptFieldsInitialize(const char* managedDir)
{
    if (!gTargets.empty())
        return;
    std::string error;
    if (managedDir != nullptr && !StartScriptFieldWorld(managedDir, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    // Objects the references of the seeds point to.
    GameObject* holder = NewGameObject("holder");
    NewGameObject("child", holder);
    for (const char* name : kClasses)
        gTargets.push_back(AddFieldScript(holder, name));
    SerializeObjectToBytes(*gTargets[0], gOwnFields, 0);
    gOwnFields.resize(OwnFieldsSize());
}

void FuzzScriptFieldsOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    // The modulo makes any selector byte valid: 23 % 10 = 3 picks "NineDeep".
    MonoBehaviour& target = *gTargets[data[0] % kClassCount];
    std::vector<uint8_t> bytes;
    SerializeObjectToBytes(target, bytes, 0);
    // Keeps the component's own bytes valid, so the input reaches the script field reader. Targets
    // are reused, so a later input reads into whatever an earlier one left.
    bytes.resize(OwnFieldsSize());
    bytes.insert(bytes.end(), data + 1, data + size);
    DeserializeObjectFromBytes(target, bytes, 0);
    FieldLog().Clear();
}

std::vector<std::vector<uint8_t>> ScriptFieldFuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    for (size_t i = 0; i < kClassCount; ++i)
    {
        // The index is below kClassCount, so the modulo in the reader maps it back to the same
        // class.
        std::vector<uint8_t> seed(1, static_cast<uint8_t>(i));
        std::vector<uint8_t> fields = FieldBytes(*gTargets[i]);
        seed.insert(seed.end(), fields.begin(), fields.end());
        seeds.push_back(seed);
    }
    return seeds;
}
