// The touch table, its per-frame snapshot and the mouse the touches emulate.
#include "Runtime/Input/TouchInput.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputSensors.h"
#include "Runtime/Input/KeyNames.h"

namespace
{
// The registered overlay views of one kind; a handful at most.
struct ViewSet
{
    // A view beyond the sixteenth is not stored, so its touches are handled like those of an
    // unregistered view.
    static const int kCapacity = 16;
    const void* views[kCapacity] = {};
    int count = 0;

    // A null view is never contained, so a touch without a view is neither ignored nor measured in
    // the engine view.
    bool Contains(const void* view) const { return view != nullptr && std::find(views, views + count, view) != views + count; }
    // std::remove moves the later views down and returns the new end, which gives the new count; a
    // view that is not held leaves the set as it was.
    void Remove(const void* view)
    {
        const void** end = std::remove(views, views + count, view);
        count = int(end - views);
    }
    void Add(const void* view)
    {
        if (count < kCapacity && !Contains(view))
            views[count++] = view;
    }
};

struct TouchState
{
    TouchSlot live[kMaxTouchSlots];
    int liveCount = 0; // one more than the highest slot holding a touch
    TouchSlot snapshot[kMaxTouchSlots];
    int snapshotCount = 0;
    // A view is in at most one of the two sets, because RegisterOverlayView removes it from both
    // before adding it.
    ViewSet ignored, engineCoordinates;
    // What EmulateMouse saw in the previous frame: it is compared with the new snapshot to find
    // released buttons, movement and button changes.
    int previousActiveCount = 0;
    Vector2f previousAverage;
    bool previousPressed[2] = {false, false};
};

TouchState s_Touches;
// Read by the accelerometer's thread when it stamps a sample.
std::atomic<uint32_t> s_InputFrame{1};

// A pendingEndPhase of 0 equals kTouchBegan and so counts as not ended, which lets the same test
// serve both phase fields.
bool HasEnded(int phase) { return phase == kTouchEnded || phase == kTouchCanceled; }

// Also the emulated mouse: a fresh table has no finger down.
void ResetSlots()
{
    s_Touches.liveCount = 0;
    s_Touches.snapshotCount = 0;
    s_Touches.previousActiveCount = 0;
    s_Touches.previousAverage = Vector2f();
    s_Touches.previousPressed[0] = s_Touches.previousPressed[1] = false;
    for (int i = 0; i < kMaxTouchSlots; ++i)
    {
        TouchSlot& slot = s_Touches.live[i];
        // The slot index becomes the fingerId here and taking a slot does not set it again, so
        // ResetTouchInput has to run before the first touch.
        slot.record.fingerId = i;
        slot.nativeTouch = nullptr;
        slot.updateFrame = 0;
        slot.record.phase = kTouchCanceled;
        slot.pendingEndPhase = 0;
    }
}

// Trims free slots from the top only; holes below stay. With slots 0 and 2 taken the count is 3,
// and once slot 2 is freed it drops to 1.
void LowerLiveCount()
{
    int count = s_Touches.liveCount;
    while (count > 0 && s_Touches.live[count - 1].nativeTouch == nullptr)
        --count;
    s_Touches.liveCount = count;
}

// The slot following the touch, or a new one (null when all 128 are taken).
TouchSlot* FindOrTakeSlot(const void* identity, uint32_t frame)
{
    for (int i = 0; i < s_Touches.liveCount; ++i)
    {
        TouchSlot& slot = s_Touches.live[i];
        if (slot.nativeTouch != identity)
            continue;
        // The system may use one identity again for a new finger. A slot whose end is recorded or
        // pending is therefore passed over, and the new touch gets its own slot while the old one
        // still reports its end. For a slot last changed in an earlier frame only the pending end
        // matters, as HandleTouches has already freed those whose phase had ended.
        const bool going = slot.updateFrame == frame ? !HasEnded(slot.record.phase) && !HasEnded(slot.pendingEndPhase)
                                                     : !HasEnded(slot.pendingEndPhase);
        if (going)
            return &slot;
    }
    // The lowest free slot is taken, so finger IDs stay small: with 0 and 2 in use, the next
    // finger is 1.
    for (int i = 0; i < kMaxTouchSlots; ++i)
    {
        TouchSlot& slot = s_Touches.live[i];
        if (slot.nativeTouch != nullptr)
            continue;
        slot.nativeTouch = identity;
        s_Touches.liveCount = std::max(s_Touches.liveCount, i + 1);
        return &slot;
    }
    return nullptr;
}

void MeasureTouch(TouchSlot& slot, const PlatformTouch& touch, uint32_t frame, const Vector2f& screenSize)
{
    const bool inEngineView = s_Touches.engineCoordinates.Contains(touch.view);
    // Location, previous location and view size must come from the same view, or the division in
    // ViewToScreenPoint would mix two scales.
    const Vector2f& location = inEngineView ? touch.mainLocation : touch.location;
    const Vector2f& previous = inEngineView ? touch.mainPreviousLocation : touch.previousLocation;
    const Vector2f& viewSize = inEngineView ? touch.mainViewSize : touch.viewSize;
    TouchRecord& record = slot.record;
    record.rawPosition = location;
    record.position = ViewToScreenPoint(location, viewSize, screenSize);
    const Vector2f before = ViewToScreenPoint(previous, viewSize, screenSize);
    // Deltas add up over the events of one input frame, and HandleTouch zeroes them at the first.
    // Moves from 100 to 110 and from 110 to 125 give 25.
    record.positionDelta.x += record.position.x - before.x;
    record.positionDelta.y += record.position.y - before.y;
    record.tapCount = touch.tapCount;
    // A timestamp earlier than the stored one adds nothing, so timeDelta never goes negative.
    record.timeDelta += float(std::max(0.0, touch.timestamp - double(slot.lastTimestamp)));
    record.timeDelta = std::max(0.0f, record.timeDelta);
    slot.updateFrame = frame;
    slot.lastTimestamp = float(std::max(0.0, touch.timestamp));
}

// Finds the slot, decides whether the event opens a new record or adds to the one of this input
// frame, then measures. A touch from an ignored view, or one that finds the table full, changes
// nothing.
void HandleTouch(const PlatformTouch& touch, uint32_t frame, const Vector2f& screenSize)
{
    if (s_Touches.ignored.Contains(touch.view))
        return;
    TouchSlot* found = FindOrTakeSlot(touch.identity, frame);
    if (found == nullptr)
        return;
    TouchSlot& slot = *found;
    const int phase = touch.phase;
    bool startRecord = true;
    // With the previous time set to the touch's own, MeasureTouch gets a time step of about zero
    // for a new finger.
    if (phase == kTouchBegan)
        slot.lastTimestamp = float(touch.timestamp);
    else if (slot.updateFrame >= frame)
    {
        // The slot already changed in this input frame.
        startRecord = false;
        // A move after a beginning leaves the phase at Began, so the frame still sees the finger
        // go down; only Stationary is raised to Moved.
        if (phase == kTouchMoved && slot.record.phase == kTouchStationary)
            slot.record.phase = kTouchMoved;
        else if (HasEnded(phase))
        {
            // A frame can show one phase per finger. The beginning is kept for this frame, and
            // UpdateTouchSnapshot turns the pending end into the phase one frame later.
            if (slot.record.phase == kTouchBegan)
                slot.pendingEndPhase = phase;
            else
                slot.record.phase = phase;
        }
    }
    if (startRecord)
    {
        slot.record.positionDelta = Vector2f();
        slot.record.timeDelta = 0.0f;
        slot.record.tapCount = 0;
        slot.record.phase = phase;
        slot.pendingEndPhase = 0;
    }
    MeasureTouch(slot, touch, frame, screenSize);
}

// Queues one mouse event of the emulated mouse at the input manager's position.
void QueueMouseEvent(InputManager& input, int type, int button, const Vector2f& position, int clickCount)
{
    // The delta is taken from the input manager, so EmulateMouse has to set it before it queues
    // events.
    InputEvent event;
    event.type = type;
    event.mousePosition = position;
    event.mouseDelta = input.GetMouseDelta();
    event.button = button;
    event.pressure = 1.0f;
    event.clickCount = clickCount;
    GetInputEventQueue().Push(event);
}

void EmulateMouse(float screenHeight)
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    TouchState& s = s_Touches;
    // Button i is down while more than i fingers are: two active fingers hold buttons 0 and 1, key
    // codes 323 and 324.
    const int active = GetActiveTouchCount();
    bool pressed[3];
    for (int i = 0; i < 3; ++i)
    {
        // This is filled even when the simulation is off, because the mouse events further down
        // depend on it too.
        pressed[i] = i < active;
        if (!input->GetSimulateMouseWithTouches())
            continue;
        // Only a button that the touches held in the previous frame is released. Going from three
        // fingers to one clears buttons 1 and 2; a key state set elsewhere is left alone.
        if (pressed[i])
            input->SetKeyState(kMouseButtonKeyBase + i, 1);
        else if (i < s.previousActiveCount)
            input->SetKeyState(kMouseButtonKeyBase + i, 0);
    }
    s.previousActiveCount = active;

    int clickCount = 1;
    // This count includes touches that end in this frame, so the pointer still reaches the place
    // where the finger was lifted.
    const int count = GetTouchCount();
    if (count > 0)
    {
        Vector2f sum;
        TouchRecord touch;
        for (int i = 0; i < count && GetTouch(i, touch); ++i)
        {
            sum.x += touch.position.x;
            sum.y += touch.position.y;
        }
        // The pointer sits midway between the fingers: touches at (100, 200) and (300, 400) put it
        // at (200, 300).
        const Vector2f average(sum.x / float(count), sum.y / float(count));
        input->SetMousePosition(average);
        input->SetMouseDelta(Vector2f(average.x - s.previousAverage.x, average.y - s.previousAverage.y));
        input->SetMouseScrollDelta(Vector2f());
        s.previousAverage = average;
    }
    for (int i = 0; i < s.snapshotCount; ++i)
    {
        const TouchSlot& slot = s.snapshot[i];
        if (slot.nativeTouch != nullptr && !HasEnded(slot.record.phase))
            clickCount = std::max(clickCount, int(slot.record.tapCount));
    }

    const Vector2f& mouse = input->GetMousePosition();
    // Mouse events count y from the top: with a height of 1080, a y of 300 becomes 780.
    const Vector2f fromTop(mouse.x, screenHeight - mouse.y);
    const Vector2f& delta = input->GetMouseDelta();
    const Vector2f& scroll = input->GetMouseScrollDelta();
    // The squared lengths are compared, so mouse and scroll together must exceed about 0.001
    // before a motion event is queued.
    if (delta.x * delta.x + delta.y * delta.y + scroll.x * scroll.x + scroll.y * scroll.y > 1e-6f)
    {
        int type = InputEvent::kMouseMove, button = 0;
        // A drag needs a button held in both frames, and button 0 wins over button 1. In the frame
        // of the press the motion is still a plain move, queued ahead of the button's down event.
        for (int b = 0; b < 2 && type == InputEvent::kMouseMove; ++b)
            if (pressed[b] && s.previousPressed[b])
            {
                type = InputEvent::kMouseDrag;
                button = b;
            }
        QueueMouseEvent(*input, type, button, fromTop, clickCount);
    }
    for (int b = 0; b < 2; ++b)
    {
        if (pressed[b] == s.previousPressed[b])
            continue;
        QueueMouseEvent(*input, pressed[b] ? InputEvent::kMouseDown : InputEvent::kMouseUp, b, fromTop, clickCount);
        // A release is followed by one far outside the screen: the pointer is gone.
        if (!pressed[b])
            QueueMouseEvent(*input, InputEvent::kMouseUp, b, Vector2f(3.4028235e38f, 3.4028235e38f), clickCount);
        s.previousPressed[b] = pressed[b];
    }
}
}

void RegisterOverlayView(const void* view, int kind)
{
    s_Touches.ignored.Remove(view);
    s_Touches.engineCoordinates.Remove(view);
    if (kind == 0)
        s_Touches.ignored.Add(view);
    else if (kind == 1)
        s_Touches.engineCoordinates.Add(view);
}

// Kind -1 matches neither set, so the view is only removed.
void UnregisterOverlayView(const void* view) { RegisterOverlayView(view, -1); }

// The view size divides, so neither side may be zero. A point (100, 200) in a 400 x 800 view on an
// 800 x 1600 screen becomes (200, 1200).
Vector2f ViewToScreenPoint(const Vector2f& point, const Vector2f& viewSize, const Vector2f& screenSize)
{
    return Vector2f(point.x / viewSize.x * screenSize.x, (1.0f - point.y / viewSize.y) * screenSize.y);
}

void HandleTouches(const PlatformTouch* changed, int changedCount, const void* const* allTouches, int allCount,
                   const Vector2f& screenSize)
{
    const uint32_t frame = s_InputFrame.load(std::memory_order_relaxed);
    // 1. Slots whose touch ended in an earlier input frame are free again.
    for (int i = 0; i < s_Touches.liveCount; ++i)
    {
        TouchSlot& slot = s_Touches.live[i];
        // A slot that ended in the current input frame is kept, because the next snapshot has yet
        // to show its end.
        if (slot.updateFrame < frame && HasEnded(slot.record.phase))
            slot.nativeTouch = nullptr;
    }
    LowerLiveCount();
    // 2. The changed touches.
    for (int i = 0; i < changedCount; ++i)
        HandleTouch(changed[i], frame, screenSize);
    // 3. A touch still going that the system no longer lists was lost on the way.
    for (int i = 0; i < s_Touches.liveCount; ++i)
    {
        TouchSlot& slot = s_Touches.live[i];
        // A finger with a pending end is skipped: the system has rightly stopped listing it, and
        // its end is still to be reported.
        if (slot.nativeTouch == nullptr || HasEnded(slot.record.phase) || HasEnded(slot.pendingEndPhase))
            continue;
        if (std::find(allTouches, allTouches + allCount, slot.nativeTouch) != allTouches + allCount)
            continue;
        slot.record.phase = kTouchCanceled;
        LogError("Stale touch detected!", 345);
    }
}

void ResetTouchInput()
{
    // Starting at 1 makes the updateFrame of 0 in a reset slot older than any input frame.
    s_InputFrame.store(1, std::memory_order_relaxed);
    ResetSlots();
    ClearAccelerationEvents();
}

void ShutdownTouchInput()
{
    ResetSlots();
    ClearAccelerationEvents();
}

void UpdateTouchSnapshot(float screenHeight)
{
    const uint32_t frame = s_InputFrame.load(std::memory_order_relaxed);
    for (int i = 0; i < s_Touches.liveCount; ++i)
    {
        TouchSlot& slot = s_Touches.live[i];
        // Slots that had an event in this frame already carry the right record, and ended ones
        // must not come back as stationary.
        if (slot.nativeTouch == nullptr || slot.updateFrame >= frame || HasEnded(slot.record.phase))
            continue;
        // A touch that ended in the input frame it began in ends now.
        if (HasEnded(slot.pendingEndPhase))
        {
            // Traced: a finger begins and ends in frame 7, and that frame's snapshot shows Began.
            // The update of frame 8 sets Ended and stamps 8, and HandleTouches frees the slot in
            // frame 9.
            slot.record.phase = slot.pendingEndPhase;
            slot.pendingEndPhase = 0;
        }
        else
            slot.record.phase = kTouchStationary;
        slot.record.positionDelta = Vector2f();
        // Without this stamp a resting finger would drop out of GetTouchCount and GetTouch, which
        // accept only slots changed in the snapshot's frame.
        slot.updateFrame = frame;
    }
    s_Touches.snapshotCount = s_Touches.liveCount;
    // Free slots between taken ones are copied along and skipped by the queries; entries past
    // snapshotCount are old and not read.
    std::memcpy(static_cast<void*>(s_Touches.snapshot), s_Touches.live, sizeof(TouchSlot) * size_t(s_Touches.liveCount));
    // The frame about to run reads the events of the frame that just ended.
    DropAccelerationEventsBefore(frame);
    // The counter moves on before EmulateMouse, whose queries look for the frame just before it.
    s_InputFrame.store(frame + 1, std::memory_order_relaxed);
    EmulateMouse(screenHeight);
}

uint32_t GetInputFrameCounter() { return s_InputFrame.load(std::memory_order_relaxed); }

int GetTouchCount()
{
    const uint32_t frame = s_InputFrame.load(std::memory_order_relaxed) - 1;
    int count = 0;
    for (int i = 0; i < s_Touches.snapshotCount; ++i)
        if (s_Touches.snapshot[i].nativeTouch != nullptr && s_Touches.snapshot[i].updateFrame == frame)
            ++count;
    return count;
}

// Counts with the same filter as GetTouchCount, so 0 up to that count less one succeeds. Any other
// n, negative included, returns false and leaves out unchanged.
bool GetTouch(int n, TouchRecord& out)
{
    const uint32_t frame = s_InputFrame.load(std::memory_order_relaxed) - 1;
    for (int i = 0; i < s_Touches.snapshotCount; ++i)
    {
        const TouchSlot& slot = s_Touches.snapshot[i];
        if (slot.nativeTouch == nullptr || slot.updateFrame != frame)
            continue;
        if (n-- == 0)
        {
            out = slot.record;
            return true;
        }
    }
    return false;
}

int GetActiveTouchCount()
{
    int count = 0;
    for (int i = 0; i < s_Touches.snapshotCount; ++i)
        if (s_Touches.snapshot[i].nativeTouch != nullptr && !HasEnded(s_Touches.snapshot[i].record.phase))
            ++count;
    return count;
}
