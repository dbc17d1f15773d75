// One frame of the player loop with every hook empty, against a plain loop
// calling as many empty function pointers as the frame has call sites; and the
// activation of 10,000 game objects, against a loop that only flips a flag.
#include <benchmark/benchmark.h>

#include <vector>
#include "Runtime/Input/InputManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/EngineStart.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Scene/DelayedCallManager.h"
#include "tests/Support/ObjectDescriptions.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
// The frame's call sites with a recording hook in every slot (steps, hooks, device calls).
const int kFrameCallSites = 45;

// Presents count nothing: the device does no work at all.
class SilentGfxDevice : public RecordingGfxDevice
{
public:
    // Only the inherited flag is kept up to date, so that a frame costs the device next to
    // nothing.
    void BeginFrame() override { m_InsideFrame = true; }
    void EndFrame() override { m_InsideFrame = false; }
    void PresentFrame() override {}
};

void StartEngineOnce()
{
    // Both the frame benchmark and the level objects call this, in whichever order the chosen
    // benchmarks run; the engine is set up by the first call alone.
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    InitializeEngine();
    InitScreenManager();
    // The device is handed over by address, so it is static and outlives the benchmarks that use
    // it.
    static SilentGfxDevice s_Device;
    SetGfxDevice(&s_Device);
    SetManagerInContext(kTimeManager, ProduceDefault<TimeManager>());
    InputManager* input = ProduceDefault<InputManager>();
    input->Reset();
    SetManagerInContext(kInputManager, input);
    SetManagerInContext(kDelayedCallManager, ProduceDefault<DelayedCallManager>());
    SetManagerInContext(kBuildSettings, ProduceDefault<BuildSettings>());
    ConnectTimeManagerClocks();
}

void BM_PlayerLoopEmptyHooks(benchmark::State& state)
{
    // Start-up happens before the timed loop and stays out of the frame's time.
    StartEngineOnce();
    for (auto _ : state)
        benchmark::DoNotOptimize(PlayerLoop());
}
BENCHMARK(BM_PlayerLoopEmptyHooks);

// Without noinline and the clobber, the compiler could drop the call altogether.
__attribute__((noinline)) void EmptyStep() { benchmark::ClobberMemory(); }

void BM_PlainFunctionPointerLoop(benchmark::State& state)
{
    std::vector<void (*)()> calls(kFrameCallSites, &EmptyStep);
    for (auto _ : state)
    {
        for (void (*call)() : calls)
        {
            // Hides the pointer's value, so the compiler cannot turn the indirect call into a
            // direct one to EmptyStep.
            benchmark::DoNotOptimize(call);
            call();
        }
    }
}
BENCHMARK(BM_PlainFunctionPointerLoop);

const int kGameObjectCount = 10000;

std::vector<GameObject*>& LevelObjects()
{
    static std::vector<GameObject*> s_Objects;
    // The library may call a benchmark function several times while it settles the iteration
    // count; the objects are built once and reused.
    if (s_Objects.empty())
    {
        StartEngineOnce();
        for (int i = 0; i < kGameObjectCount; ++i)
        {
            GameObject* gameObject = ProduceDefault<GameObject>();
            Component* transform =
                static_cast<Component*>(ProduceObject(kClassTransform, 0, kMemBaseObject, kCreateObjectDefault));
            gameObject->AttachComponent(*transform);
            // Objects are left inactive, so the first timed pass already makes a real change.
            gameObject->SetActive(false);
            s_Objects.push_back(gameObject);
        }
    }
    return s_Objects;
}

void BM_ActivateLevelGameObjects(benchmark::State& state)
{
    std::vector<GameObject*>& objects = LevelObjects();
    for (auto _ : state)
    {
        for (GameObject* gameObject : objects)
            gameObject->SetActive(true);
        // Switching the objects off again is untimed; it gives the next pass inactive objects to
        // activate.
        state.PauseTiming();
        for (GameObject* gameObject : objects)
            gameObject->SetActive(false);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kGameObjectCount);
}
BENCHMARK(BM_ActivateLevelGameObjects);

struct FlagOnly
{
    bool active = false;
    // With 4-byte ints the struct takes 64 bytes (the flag, 3 of alignment, 60 of padding), so the
    // loop strides over 640,000 bytes instead of filling a dense array of flags.
    int padding[15];
};

void BM_FlipActiveFlags(benchmark::State& state)
{
    std::vector<FlagOnly> objects(kGameObjectCount);
    for (auto _ : state)
    {
        for (FlagOnly& object : objects)
            object.active = true;
        // Makes the stores of true count as seen; otherwise the stores of false below could make
        // them dead and let the compiler remove the timed loop.
        benchmark::ClobberMemory();
        state.PauseTiming();
        for (FlagOnly& object : objects)
            object.active = false;
        state.ResumeTiming();
    }
    // Counted per object as in the activation benchmark, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * kGameObjectCount);
}
BENCHMARK(BM_FlipActiveFlags);
}

BENCHMARK_MAIN();
