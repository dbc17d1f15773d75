// How the platform layer reaches scripts once per frame: the delivery of the
// queued native-to-script messages (Platform/Services/ScriptMessageQueue.h) to
// the game objects they name, and the pending callbacks that application
// callbacks raise (any thread) and the frame turns into managed static calls.
#pragma once

#include "Platform/Services/ScriptMessageQueue.h"

// Delivers every queued message, each as the one argument of the named method of
// every script component of the named game object (found as GameObject.Find
// finds it); misses are console lines. Main thread, from the player loop.
void DispatchScriptMessages();
// The same delivery for one message (tests, the benchmark's receiver).
void DeliverScriptMessage(const QueuedScriptMessage& message, void* userData);

// The five flags of the pending script callbacks, each set from any thread.
void MarkDisplaysUpdated();
void MarkBannerClicked();
void MarkBannerLoaded();
void MarkInterstitialLoaded();
void MarkAuthorizationFinished();
// Once per frame, after the input update: for each flag set, in the order above,
// the managed static "FireDisplaysUpdated" of NorvaEngine.Display,
// "FireBannerWasClicked" and "FireBannerWasLoaded" of NorvaEngine.ADBannerView,
// "FireInterstitialWasLoaded" of NorvaEngine.ADInterstitialAd, and the
// completion of the user-authorization request; each flag is cleared.
void DispatchPendingScriptCallbacks();

// Sets the displays-updated flag and hands the scripts the available screens'
// handles (NorvaEngine.Display "RecreateDisplayList"), the main screen first.
void UpdateDisplayList();
