// A kit SDK and scene for the kit's tests, with helpers that make actors.
#pragma once

#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Platform/PhysicsKit/NxController.h"
#include "Platform/PhysicsKit/NxPhysicsSDK.h"

// Collects the kit's error reports.
class RecordingOutputStream : public NxUserOutputStream
{
public:
    void reportError(NxErrorCode code, const char* message, const char*, int) override
    {
        errors.push_back(message);
        (void)code;
    }
    bool reportAssertViolation(const char* message, const char*, int) override
    {
        errors.push_back(message);
        return true;
    }
    void print(const char*) override {}
    std::vector<std::string> errors;
};

class KitScene : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // One step: simulate, flush, fetch.
    void Step(float dt);
    void Run(float seconds, float dt);

    NxActor* MakeStaticBox(const Vector3f& position, const Vector3f& halfExtents);
    NxActor* MakeBox(const Vector3f& position, const Vector3f& halfExtents, float mass);
    NxActor* MakeSphere(const Vector3f& position, float radius, float mass);

    RecordingOutputStream output;
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
};
