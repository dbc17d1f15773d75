// Pause, focus, run-in-background and the target frame rate.
#include "Runtime/Player/PlayerState.h"

#include <vector>
#include "Runtime/Core/Files/StringHelpers.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ModuleInterfaces.h"

namespace
{
// Holds the player's run state, target frame rate and focus-message choice, and passes changes on
// to audio, time, the screen manager, scripts and the application layer. Run-in-background lives
// in the player settings instead, and switching it on resumes a paused player through
// SetPlayerPause. The variables are plain globals without a lock.
int g_PlayerState = kPlayerRunning;
int g_TargetFrameRate = -1;
// -1: not computed yet.
int g_SendFocusMessages = -1;
}

int GetPlayerState() { return g_PlayerState; }

void SetPlayerPause(int state)
{
    // Setting the same state again does nothing, so scripts get one message per real change.
    if (state == g_PlayerState)
        return;
    if (GetBuildSettingsPtr() == nullptr)
        return;
    if (IAudio* audio = GetIAudio())
        audio->SetPause(state != kPlayerRunning);
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetPause();
    if (state == kPlayerPaused)
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->SetHasFocus(false);
    }
    // Stored before the message goes out, so a handler that asks for the state sees the new one,
    // and one that sets it again returns early.
    g_PlayerState = state;
    MessageArgs args = MessageArgs::Bool(state == kPlayerPaused);
    SendMessageToAllGameObjects(kOnApplicationPause, args);
}

void SetPlayerFocus(bool focused)
{
    BuildSettings* build = GetBuildSettingsPtr();
    if (build == nullptr)
        return;
    // Compared once and cached until the next player starts. The test is strict: data of exactly
    // 2.6.1f3 gets no focus messages.
    if (g_SendFocusMessages < 0)
        g_SendFocusMessages = build->GetIntVersion() > GetNumericVersion("2.6.1f3") ? 1 : 0;
    if (g_SendFocusMessages == 1)
    {
        MessageArgs args = MessageArgs::Bool(focused);
        SendMessageToAllGameObjects(kOnApplicationFocus, args);
    }
}

bool GetRunInBackground()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->runInBackground;
}

void SetRunInBackground(bool value)
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr || settings->runInBackground == value)
        return;
    settings->runInBackground = value;
    // Only switching on acts at once; switching off leaves the current state alone.
    if (value)
        SetPlayerPause(kPlayerRunning);
}

int GetTargetFrameRate() { return g_TargetFrameRate; }

void SetTargetFrameRate(int fps)
{
    g_TargetFrameRate = fps;
    AppShellLoopHooks& app = AppShellLoopHooksSlot().Table();
    if (app.framerateChanged)
        app.framerateChanged(fps);
}

void ResetPlayerStateForNewPlayer()
{
    g_PlayerState = kPlayerRunning;
    g_TargetFrameRate = -1;
    g_SendFocusMessages = -1;
}
