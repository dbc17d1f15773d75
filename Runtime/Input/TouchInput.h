// The platform input layer's touch table: 128 finger slots that the engine
// view's touch events fill, the snapshot each frame takes of them (the only
// thing the queries read), the overlay views whose touches are ignored or
// measured in the engine view, and the mouse that the touches emulate. Main
// thread only; no lock, no allocation per touch.
#pragma once

#include <cstdint>
#include "Runtime/Core/Math/Vector2.h"

// The system's touch phases, as scripts see them.
enum TouchPhase
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCanceled = 4,
};

// The script's Touch record, field for field, without padding.
struct TouchRecord
{
    int32_t fingerId = 0;
    Vector2f position;      // screen pixels, origin bottom left
    Vector2f rawPosition;   // the reference view's points, origin top left
    Vector2f positionDelta; // screen pixels since the slot's first event of the input frame
    float timeDelta = 0.0f; // seconds between the events of the input frame
    int32_t tapCount = 0;
    int32_t phase = 0;
};

// One finger: the script's record first, then what follows the system touch.
struct TouchSlot
{
    TouchRecord record;                // record.fingerId is the slot's index, never changed
    const void* nativeTouch = nullptr; // the system touch followed; null when free
    uint32_t updateFrame = 0;          // input frame of the last change
    float lastTimestamp = 0.0f;        // of the last event, never negative
    int32_t pendingEndPhase = 0;       // ended or cancelled in the input frame it began in; 0 otherwise
};

const int kMaxTouchSlots = 128;

// A system touch as the view hands it over. Locations are in points from the
// top left, in the touch's own view and in the main engine view.
struct PlatformTouch
{
    const void* identity = nullptr; // the same object for the whole life of a finger
    const void* view = nullptr;     // the view the finger went down in
    int phase = kTouchBegan;
    int tapCount = 1;
    double timestamp = 0.0;
    Vector2f location, previousLocation;
    Vector2f viewSize;
    Vector2f mainLocation, mainPreviousLocation;
    Vector2f mainViewSize;
};

// Overlay views: kind 0 ignores their touches (the keyboard's bar), kind 1
// measures them in the main engine view (an ad banner); any other kind only
// removes the view from both.
void RegisterOverlayView(const void* view, int kind);
void UnregisterOverlayView(const void* view);

// x / view width x screen width, (1 - y / view height) x screen height.
Vector2f ViewToScreenPoint(const Vector2f& point, const Vector2f& viewSize, const Vector2f& screenSize);

// The four touch handlers of the view: the changed touches and every touch of the
// event; screenSize is the rendering size the positions are measured in.
void HandleTouches(const PlatformTouch* changed, int changedCount, const void* const* allTouches, int allCount,
                   const Vector2f& screenSize);

// Graphics start: the input frame counter to 1, every slot free, the acceleration
// events gone.
void ResetTouchInput();
// Player clean-up: every slot free, the acceleration events gone.
void ShutdownTouchInput();
// Before each frame: touches that ended in the frame they began in end now, the
// others that had no event stand still, the snapshot is taken, the input frame
// advances and the touches emulate the mouse (screenHeight turns the mouse
// events' y to count from the top).
void UpdateTouchSnapshot(float screenHeight);
// The input frame the next events belong to (any thread).
uint32_t GetInputFrameCounter();

// Queries of the snapshot: the touches of the frame being run, the n-th of
// them (false when there are fewer), and those neither ended nor cancelled.
int GetTouchCount();
bool GetTouch(int n, TouchRecord& out);
int GetActiveTouchCount();
