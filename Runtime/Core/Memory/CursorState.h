// The cursor state scripts and the player settings set: the default and the
// current cursor and a cache of cursor records by device texture ID. Nothing
// on this touch platform draws a cursor; the state is only recorded.
#pragma once

#include <cstdint>

// A texture as the cursor sees it: its instance ID and its device texture ID.
// Instance ID 0 stands for no texture.
struct CursorTexture
{
    int32_t instanceID = 0;
    uint32_t deviceTextureID = 0;
};

struct CursorRecord
{
    int32_t textureInstanceID = 0;
    float hotspotX = 0.0f;
    float hotspotY = 0.0f;
};

// Sets the current cursor; no texture restores the default cursor. The mode has no effect here.
void SetCursor(const CursorTexture& texture, float hotspotX, float hotspotY, int cursorMode);
// Sets the default and the current cursor; no texture changes nothing.
void SetDefaultCursor(const CursorTexture& texture, float hotspotX, float hotspotY);
// Frees the cache and the state (player clean-up).
void DestroyCursorState();

CursorRecord GetCurrentCursor();
CursorRecord GetDefaultCursor();
bool HasDefaultCursor();
// Cache entries held; with found, the entry of that device texture.
int GetCursorCacheSize();
bool GetCachedCursor(uint32_t deviceTextureID, CursorRecord& found);
