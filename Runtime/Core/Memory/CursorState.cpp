// The cursor state: one instance, made on first use, released at player clean-up.
#include "Runtime/Core/Memory/CursorState.h"

#include <cmath>
#include <map>

namespace
{
// Records which cursor is current, which is the default and which hot spot each device texture was
// last used with. The setters and getters all go through State(), which makes the single instance
// on demand. Creation takes no lock, so calls must not overlap across threads.
struct CursorState
{
    CursorRecord defaultCursor;
    CursorRecord currentCursor;
    bool hasDefaultCursor = false;
    std::map<uint32_t, CursorRecord> cache;
};

CursorState* g_CursorState = nullptr;

CursorState& State()
{
    if (g_CursorState == nullptr)
        g_CursorState = new CursorState();
    return *g_CursorState;
}

// Hot spots within this distance count as the same.
const float kHotspotTolerance = 0.000001f;
}

void SetCursor(const CursorTexture& texture, float hotspotX, float hotspotY, int cursorMode)
{
    CursorState& state = State();
    if (texture.instanceID == 0)
    {
        // If no default was ever set, this copies an empty record with instance ID 0.
        state.currentCursor = state.defaultCursor;
        return;
    }
    auto found = state.cache.find(texture.deviceTextureID);
    if (found != state.cache.end())
    {
        if (std::fabs(found->second.hotspotX - hotspotX) <= kHotspotTolerance &&
            std::fabs(found->second.hotspotY - hotspotY) <= kHotspotTolerance)
        {
            state.currentCursor = found->second;
            return;
        }
        // The old entry has to go first, because emplace leaves an existing key unchanged and the
        // new hot spot would be lost.
        state.cache.erase(found);
    }
    CursorRecord record{texture.instanceID, hotspotX, hotspotY};
    state.cache.emplace(texture.deviceTextureID, record);
    state.currentCursor = record;
}

void SetDefaultCursor(const CursorTexture& texture, float hotspotX, float hotspotY)
{
    // Returning before State() means an empty texture does not even create the state.
    if (texture.instanceID == 0)
        return;
    CursorState& state = State();
    state.defaultCursor = CursorRecord{texture.instanceID, hotspotX, hotspotY};
    state.currentCursor = state.defaultCursor;
    state.hasDefaultCursor = true;
}

// May be called with no state or twice; a later call to any other function starts again from an
// empty state.
void DestroyCursorState()
{
    delete g_CursorState;
    g_CursorState = nullptr;
}

CursorRecord GetCurrentCursor() { return State().currentCursor; }
CursorRecord GetDefaultCursor() { return State().defaultCursor; }
bool HasDefaultCursor() { return State().hasDefaultCursor; }
int GetCursorCacheSize() { return (int)State().cache.size(); }

bool GetCachedCursor(uint32_t deviceTextureID, CursorRecord& found)
{
    auto entry = State().cache.find(deviceTextureID);
    if (entry == State().cache.end())
        return false;
    found = entry->second;
    return true;
}
