// Player-wide state: running or in background, focus, run-in-background and
// the target frame rate; scripts hear of changes through engine messages.
#pragma once

// SendMessageToAllGameObjects: the engine message to every active game object.
#include "Runtime/Scene/GameObjectQueries.h"

enum PlayerStateValue : int
{
    kPlayerRunning = 0,
    kPlayerPausing = 1, // never requested
    kPlayerPaused = 2,  // in background
};

int GetPlayerState();
// Pauses (2) or resumes (0); ignored before the build settings are loaded.
void SetPlayerPause(int state);
// "OnApplicationFocus" to every active game object when the data is newer than 2.6.1f3.
void SetPlayerFocus(bool focused);
bool GetRunInBackground();
void SetRunInBackground(bool value);
int GetTargetFrameRate();
void SetTargetFrameRate(int fps);

// Back to the state of a fresh process (tests start several players in one).
void ResetPlayerStateForNewPlayer();
