// Screen manager base behaviours and the process-wide instance.
#include "Runtime/Graphics/ScreenManager.h"

#include "Runtime/Objects/Object.h"

namespace
{
// Owns the process's single screen manager and supplies the behaviour a platform subclass can
// build on. Resolution changes take two steps: a request only stores pending values, with -1
// meaning nothing pending, and ApplyPendingResolution later passes them to the virtual
// SetResolutionImmediate. The low-resolution blit texture is made on first use through a hook and
// watched by an object event, so its pointers are cleared if something else destroys it.
// InitScreenManager must run before GetScreenManager, which dereferences the pointer untested.
ScreenManager* s_ScreenManager = nullptr;
}

NORVA_DEFINE_HOOK_SLOT(ScreenTextureHooksSlot, ScreenTextureHooks, "ScreenTextureHooks", "textures")

ScreenManager::~ScreenManager()
{
    // The player's shut-down destroys every object first (the event below then
    // forgets the texture); otherwise the texture goes with its screen manager.
    // Looked up by ID: the object may be gone without its event having reached us.
    Object* object = m_LowerResBlitTextureObject;
    if (object == nullptr || FindObjectByInstanceID(m_LowerResBlitTextureID) != object)
        return;
    // Unregistered before the destruction below, so the event does not call back into a manager
    // that is being torn down.
    RemoveObjectEvent(object, &OnLowerResBlitTextureEvent, this);
    m_LowerResBlitTexture = nullptr;
    m_LowerResBlitTextureObject = nullptr;
    DestroyObject(object);
}

LowerResBlitTexture* ScreenManager::GetLowerResBlitTexture()
{
    if (m_LowerResBlitTexture != nullptr)
        return m_LowerResBlitTexture;
    ScreenTextureHooks& hooks = ScreenTextureHooksSlot().Table();
    // An empty hook is not remembered as a failure: the next call tries again.
    if (hooks.createLowerResBlitTexture == nullptr)
        return nullptr;
    Object* object = nullptr;
    LowerResBlitTexture* texture = hooks.createLowerResBlitTexture(kMemDefault, &object);
    if (texture == nullptr || object == nullptr)
        return nullptr;
    m_LowerResBlitTexture = texture;
    m_LowerResBlitTextureObject = object;
    m_LowerResBlitTextureID = object->GetInstanceID();
    // Whoever destroys it (the shut-down's sweep of all objects) leaves no dangling pointer here.
    AddObjectEvent(object, &OnLowerResBlitTextureEvent, this);
    return m_LowerResBlitTexture;
}

void ScreenManager::OnLowerResBlitTextureEvent(void* userData, Object* object, int eventCode)
{
    ScreenManager* screen = static_cast<ScreenManager*>(userData);
    // Other events, and events of an object no longer held, leave the pointers alone.
    if (eventCode != kObjectWillBeDestroyedEvent || screen->m_LowerResBlitTextureObject != object)
        return;
    screen->m_LowerResBlitTexture = nullptr;
    screen->m_LowerResBlitTextureObject = nullptr;
}

void ScreenManager::RequestResolution(int width, int height, int fullscreen, int refreshRate)
{
    m_PendingWidth = width;
    m_PendingHeight = height;
    m_PendingFullscreen = fullscreen;
    m_PendingRefreshRate = refreshRate;
}

bool ScreenManager::ApplyPendingResolution()
{
    bool applied = false;
    if (m_PendingWidth != -1 && m_PendingHeight != -1)
    {
        // Only a pending value of 1 means full screen here; an unset -1 gives a window.
        SetResolutionImmediate(m_PendingWidth, m_PendingHeight, m_PendingFullscreen == 1, m_PendingRefreshRate);
        // Clearing all four also keeps the full-screen block below from running in the same call.
        m_PendingWidth = m_PendingHeight = m_PendingFullscreen = m_PendingRefreshRate = -1;
        applied = true;
    }
    if (m_PendingFullscreen != -1)
    {
        const bool fullscreen = m_PendingFullscreen != 0;
        if (fullscreen != GetIsFullscreen())
            SetResolutionImmediate(GetWidth(), GetHeight(), fullscreen, 0);
        m_PendingFullscreen = -1;
        // Counts as applied even when the screen was already in the wanted mode.
        applied = true;
    }
    return applied;
}

ScreenResolution ScreenManager::GetCurrentResolution() const
{
    ScreenResolution r;
    r.width = GetWidth();
    r.height = GetHeight();
    r.refreshRate = 0;
    return r;
}

void ScreenManager::SetHasFocus(bool focus)
{
    m_HasFocus = focus;
    // Setting the cursor to its present state gives a subclass's override the chance to act on the
    // new focus.
    SetShowCursor(GetShowCursor());
}

void ScreenManager::SetSizeFromFloats(float width, float height)
{
    m_Width = int(width + 0.5f);
    m_Height = int(height + 0.5f);
}

void ScreenManager::SetAllowedOrientation(int orientationBit, bool enabled)
{
    if (enabled)
        m_AllowedOrientations |= orientationBit;
    else
        m_AllowedOrientations &= ~orientationBit;
    OnAllowedOrientationsChanged();
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    // Withdrawing permission also releases a lock already held.
    if (!allow)
        SetLockCursor(false);
}

void ScreenManager::ApplyOrientationsFromSettings(bool portrait, bool portraitUpsideDown, bool landscapeRight, bool landscapeLeft)
{
    // Each switch updates its own bit and notifies the platform, so one call here gives four
    // notifications. Portrait and landscape right alone leave the mask at 1 | 8 = 9.
    SetAllowedOrientation(kAllowPortrait, portrait);
    SetAllowedOrientation(kAllowPortraitUpsideDown, portraitUpsideDown);
    SetAllowedOrientation(kAllowLandscapeRight, landscapeRight);
    SetAllowedOrientation(kAllowLandscapeLeft, landscapeLeft);
}

void ScreenManager::SetRequestedOrientationFromSettings(int code)
{
    // The last two entries are swapped against the enum: code 2 is landscape right (4), code 3
    // landscape left (3). Other codes change nothing.
    static const int kOrientations[4] = {1, 2, 4, 3};
    if (code >= 0 && code < 4)
        SetRequestedOrientation(kOrientations[code]);
}

ScreenManager& GetScreenManager() { return *s_ScreenManager; }
ScreenManager* GetScreenManagerPtr() { return s_ScreenManager; }

void InitScreenManager(ScreenManager* manager)
{
    // Ownership passes to this file: the manager is freed with delete, here or in the cleanup, so
    // it must come from new.
    delete s_ScreenManager;
    s_ScreenManager = manager ? manager : new ScreenManager();
}

void CleanupScreenManager()
{
    delete s_ScreenManager;
    s_ScreenManager = nullptr;
}
