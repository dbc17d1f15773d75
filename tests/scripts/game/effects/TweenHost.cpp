// The game scripts' frame-stepping host, shared by the tween tests and the
// tween benchmark.
#include "tests/scripts/game/effects/TweenHost.h"

#include <cstring>
#include <mono/metadata/object.h>
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Bindings/BindingUtilities.h"
#include "Runtime/Bindings/GizmoBindings.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/ModuleRegistry.h"
#include "Runtime/Objects/ObjectModelServices.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scene/DelayedCallManager.h"
#include "tests/NorvaEngine/ObjectModel/ObjectModelHost.h"
#include "tests/Runtime/Player/SteppedClock.h"
#include "tests/Support/RecordingGfxDevice.h"

namespace
{
// Runs the engine one frame at a time. Starting installs a stepped clock and audio sink, brings up
// the object-model host, then creates the managers and the recording device that frames use. Each
// step, asked for by C++ or by a script, moves the clock and runs one player loop. A successful
// start has to come before the first step.
SteppedClock gClock;
DelayedCallManager* gCalls = nullptr;
TimeManager* gTime = nullptr;
RecordingGfxDevice* gDevice = nullptr;

void TweenFrames_Step(float seconds) { StepTweenHostFrame(seconds); }

void TweenFrames_RecordGizmoLines(bool on) { SetGizmoLineRecording(on); }

int TweenFrames_GizmoLineCount() { return int(GetRecordedGizmoLines().size()); }

// from, to and colour of line i, as 10 floats.
void TweenFrames_GizmoLine(int index, ScriptingArrayPtr values)
{
    // A negative index wraps to a huge size_t, so at rejects it just like an index past the end.
    const RecordedGizmoLine& line = GetRecordedGizmoLines().at(size_t(index));
    const float copied[10] = {line.from.x, line.from.y,  line.from.z,  line.to.x,    line.to.y,
                              line.to.z,   line.color.r, line.color.g, line.color.b, line.color.a};
    // The script's array needs room for 10 floats, 40 bytes, from element 0.
    std::memcpy(GetScriptingArrayElementAddressSized(values, 0, sizeof(float)), copied, sizeof(copied));
}

const InternalCallEntry kTweenHostCalls[] = {
    NORVA_BINDING("NorvaEngine.Tests.TweenFrames::Step", TweenFrames_Step),
    NORVA_BINDING("NorvaEngine.Tests.TweenFrames::RecordGizmoLines", TweenFrames_RecordGizmoLines),
    NORVA_BINDING("NorvaEngine.Tests.TweenFrames::GizmoLineCount", TweenFrames_GizmoLineCount),
    NORVA_BINDING("NorvaEngine.Tests.TweenFrames::GizmoLine", TweenFrames_GizmoLine),
};

const ModuleDescription kTweenHostModule = {
    .name = "tween-host",
    .internalCalls = kTweenHostCalls,
};
}

bool StartTweenHost(const char* managedDir, const char* scriptAssembly, std::string& error)
{
    AudioKit::OutputSettings audio;
    audio.kind = AudioKit::OutputKind::SteppedSink;
    AudioKit::SetOutputSettings(audio);
    SetRealTimeClock(&gClock);
    // Stopping leaves the module registered, so a second registration under the same name is
    // avoided here.
    if (FindRegisteredModule(kTweenHostModule.name) == nullptr)
        RegisterStandInModule(kTweenHostModule);
    // On failure no manager or device is created and gDevice stays null, so no frame may be
    // stepped; the clock and audio settings stay installed.
    if (!StartObjectModelHost(managedDir, scriptAssembly, error))
        return false;
    gCalls = static_cast<DelayedCallManager*>(ProduceObject(kClassDelayedCallManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerInContext(kDelayedCallManager, gCalls);
    gTime = static_cast<TimeManager*>(ProduceObject(kClassTimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerInContext(kTimeManager, gTime);
    gTime->SetFixedDeltaTime(kTweenHostFixedStep);
    gTime->ResetTime();
    ConnectTimeManagerClocks();
    // The device has to exist before the warm-up frames below, because each step clears its call
    // list.
    gDevice = new RecordingGfxDevice();
    SetGfxDevice(gDevice);
    // The first frames after a reset move time by their own rules.
    for (int i = 0; i < 3; ++i)
        StepTweenHostFrame(1.0 / 30.0);
    return true;
}

void StopTweenHost()
{
    DisconnectTimeManagerClocks();
    // The engine lets go of the device, and below of each manager, before it is destroyed, so no
    // freed pointer stays registered.
    SetGfxDevice(nullptr);
    delete gDevice;
    gDevice = nullptr;
    SetManagerInContext(kTimeManager, nullptr);
    DestroyObject(gTime);
    SetManagerInContext(kDelayedCallManager, nullptr);
    DestroyObject(gCalls);
    StopObjectModelHost();
    SetRealTimeClock(nullptr);
    AudioKit::SetOutputSettings(AudioKit::OutputSettings());
}

void StepTweenHostFrame(double seconds)
{
    // The clock moves first so that this frame, not the next, sees the seconds that passed.
    gClock.Step(seconds);
    PlayerLoop();
    // The device keeps what each frame did; the frames of a long run need none of it.
    gDevice->calls.clear();
}
