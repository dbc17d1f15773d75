// Test support: a headless player on a data folder written by the data writer,
// with a recording graphics device, recording hooks in every loop slot, a
// stepped real-time clock and stand-ins for the global managers of modules not
// built. Script messages to game objects are recorded through their transforms.
#pragma once

#include <string>
#include <vector>
#include "tests/Runtime/Player/SteppedClock.h"
#include "tests/Support/RecordingGfxDevice.h"

class Object;

// Starts the engine as the harness does (a second start does nothing, so every
// test of the program starts it this way).
bool InitializeHarnessEngine();

// Everything the hooks, the device and the message handlers saw, in order.
std::vector<std::string>& PlayerLog();

// The device's frame calls join the shared log; validity is scripted.
class HarnessGfxDevice : public RecordingGfxDevice
{
public:
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() const override { return valid; }
    bool HandleInvalidState() override;

    bool valid = true;
    // What the invalid-state handler answers; it restores validity when recoverAfter reaches 0.
    bool handlerAnswer = true;
    int recoverAfter = 0;
    int handlerCalls = 0;
    // fixedStepCount as the present path saw it, one entry per present.
    std::vector<int> presentedFixedSteps;
};

// Options of the data folder the harness writes.
struct HarnessData
{
    // The build settings' data version.
    std::string engineVersion = "4.6.3f1";
    float timeScale = 1.0f;
    // Without it the time manager is created from code.
    bool writeTimeManager = true;
    // Extra description lines of "mainData" (after the managers and the level-0 objects).
    std::string extraMainData;
};

class PlayerHarness
{
public:
    PlayerHarness();
    ~PlayerHarness();

    // Starts the engine, writes the data folder, starts the player and loads level 0.
    bool Start(const HarnessData& data = HarnessData());
    // Fills every hook of the loop with a recorder (and an audio module stand-in).
    void FillRecordingHooks();
    // One frame after the clock moved by realSeconds; answers PlayerLoop's result.
    bool Frame(double realSeconds);
    // The game object of that name in memory, or null.
    Object* Find(const std::string& name) const;
    // Entries of the log that start with the prefix, in order.
    std::vector<std::string> LogWith(const std::string& prefix) const;

    std::string folder;
    SteppedClock clock;
    HarnessGfxDevice* device = nullptr;
    bool started = false;
};
