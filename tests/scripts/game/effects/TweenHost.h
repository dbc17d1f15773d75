// The game's scripts in the engine with frames stepped by hand: the object-model
// host on a folder of assemblies, the player loop's time manager on a stepped
// clock, a recording graphics device and the audio kit on a stepped sink.
// Scripts step frames and read recorded gizmo lines through the internal calls
// of NorvaEngine.Tests.TweenFrames.
#pragma once

#include <string>

// Once per process: managedDir holds NorvaEngine.dll, the game's libraries and
// the script assembly. False with the reason.
bool StartTweenHost(const char* managedDir, const char* scriptAssembly, std::string& error);
void StopTweenHost();

// The player loop's default fixed step.
constexpr float kTweenHostFixedStep = 0.02f;
// One frame of the player loop after the real-time clock moved by seconds.
void StepTweenHostFrame(double seconds);
