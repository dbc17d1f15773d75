// The settings managers' serialized reads under arbitrary bytes.
#include "tests/Runtime/Settings/SettingsFuzz.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Serialization/SerializeObjectBytes.h"
#include "tests/Support/SilentLog.h"

namespace
{

// Drives one settings object through produce, read, awake, use, write and destroy for each input.
// The leading byte selects the class and the remaining bytes are the object's binary form, and the
// seeds are built in that same layout. The engine has to be initialised before the first input or
// seed, because both produce real objects. The order of kClasses is part of the input format:
// seeds store an index into it, and the seed builder counts on index 2 being the build settings.
const int kClasses[] = {kClassPlayerSettings, kClassQualitySettings, kClassBuildSettings, kClassTimeManager};

void Exercise(Object& object)
{
    switch (object.GetClassID())
    {
    case kClassQualitySettings:
    {
        QualitySettings& quality = static_cast<QualitySettings&>(object);
        // If the data left the last level selected, this asks for an index one past the end.
        quality.SetCurrentIndex(quality.GetCurrentIndex() + 1, true);
        quality.GetQualitySettingsNames();
        quality.SetAntiAliasing(3);
        break;
    }
    case kClassBuildSettings:
    {
        BuildSettings& build = static_cast<BuildSettings&>(object);
        // Runs from -1 up to the count itself, so two levels are asked for -1, 0, 1 and 2, which
        // covers both out-of-range sides.
        for (int i = -1; i <= build.GetLevelCount(); ++i)
            build.GetLevelName(i), build.GetLevelFileName(i);
        build.GetLevelIndex("a");
        build.GetClassHash(114);
        break;
    }
    case kClassTimeManager:
    {
        TimeManager& time = static_cast<TimeManager&>(object);
        time.Update();
        time.Update();
        time.Update();
        // A step read from the data must still end the fixed loop.
        for (int steps = 0; steps < 100000 && time.StepFixedTime(); ++steps)
        {
        }
        break;
    }
    default:
        static_cast<PlayerSettings&>(object).GetAutoRotationAllowed(2);
        break;
    }
}
}

void FuzzSettingsInitialize()
{
    InitializeEngine();
    SilenceEngineLog();
}

void FuzzSettingsOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    // The modulo makes every byte a valid selector: 6 gives index 2, the build settings.
    const int classID = kClasses[data[0] % 4];
    Object* object = ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault);
    // An input of one byte leaves this empty, so the object is read from no data at all.
    std::vector<uint8_t> bytes(data + 1, data + size);
    DeserializeObjectFromBytes(*object, bytes, 0);
    object->AwakeFromLoad(kDidLoadFromDisk);
    Exercise(*object);
    std::vector<uint8_t> written;
    SerializeObjectToBytes(*object, written, 0);
    DestroyObject(object);
}

std::vector<std::vector<uint8_t>> SettingsFuzzSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    for (uint8_t selector = 0; selector < 4; ++selector)
    {
        Object* object = ProduceObject(kClasses[selector], 0, kMemBaseObject, kCreateObjectDefault);
        object->Reset();
        // Two paths give the mutations an element count and string lengths to damage.
        if (selector == 2)
            static_cast<BuildSettings*>(object)->levels = {"Assets/A.scene", "Assets/B.scene"};
        std::vector<uint8_t> bytes;
        SerializeObjectToBytes(*object, bytes, 0);
        DestroyObject(object);
        bytes.insert(bytes.begin(), selector);
        seeds.push_back(bytes);
    }
    return seeds;
}
