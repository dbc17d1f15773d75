// The procedural tests' engine on a recording device, and materials and
// textures made the engine's way.
#pragma once

#include <gtest/gtest.h>

#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Images/Procedural/ProceduralMaterial.h"
#include "Runtime/Images/Procedural/ProceduralTexture.h"
#include "Runtime/Objects/EngineStart.h"
#include "tests/Support/RecordingGfxDevice.h"

// Runs each test against a fresh recording device, with the engine started once per suite. SetUp
// installs the device before a test creates anything, Make builds objects and lists them in made,
// and TearDown destroys those objects while the device is still installed. Tests learn what
// reached the device through TakeUploads, which also empties the record for the next check.
class ProceduralTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitializeEngine()); }
    static void TearDownTestSuite() { CleanupEngine(); }

    void SetUp() override
    {
        device = new RecordingGfxDevice();
        SetGfxDevice(device);
    }
    void TearDown() override
    {
        for (Object* object : made)
            DestroyObject(object);
        // The engine's pointer is cleared before the delete, so it doesn't point at a freed
        // device.
        SetGfxDevice(nullptr);
        delete device;
    }

    template<class T>
    T* Make()
    {
        T* object = static_cast<T*>(NewObjectForFactory<T>(kMemTexture, kCreateObjectDefault));
        AllocateAndAssignInstanceID(object);
        object->Reset();
        made.push_back(object);
        return object;
    }

    // The recorded uploads' arguments, then forgets every call.
    std::vector<std::vector<double>> TakeUploads()
    {
        std::vector<std::vector<double>> uploads;
        for (const RecordedCall& call : device->calls)
            if (call.name == "UploadTexture2D")
                uploads.push_back(call.args);
        device->calls.clear();
        return uploads;
    }

    RecordingGfxDevice* device = nullptr;
    std::vector<Object*> made;
};
