// The screen: size, resolution requests, full-screen state, cursor, sleep timeout
// and orientation. The base keeps the state and gives defaults; the platform
// shell's subclass answers what needs the real window.
#pragma once

#include <cstdint>
#include <vector>
#include "Runtime/Core/Memory/MemLabel.h"
#include "Runtime/Objects/ModuleRegistry.h"

class LowerResBlitTexture;
class Object;

struct ScreenResolution
{
    int width = 0;
    int height = 0;
    int refreshRate = 0;
};

enum ScreenOrientation
{
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
};

// Bits of the allowed-orientations mask.
enum ScreenOrientationBit
{
    kAllowPortrait = 1,
    kAllowPortraitUpsideDown = 2,
    kAllowLandscapeLeft = 4,
    kAllowLandscapeRight = 8,
};

// Provider "textures": makes the screen's lower-resolution blit texture, which
// needs the graphics device this module does not link.
struct ScreenTextureHooks
{
    // A new blit texture under the label: registered as an object, reset, awoken
    // with mode 4, hide flags 13. The same object as an engine object in *object.
    LowerResBlitTexture* (*createLowerResBlitTexture)(MemLabelId label, Object** object) = nullptr;
};
HookSlot<ScreenTextureHooks>& ScreenTextureHooksSlot();

class ScreenManager
{
public:
    ScreenManager() = default;
    // Destroys the blit texture when the object system has not done so already.
    virtual ~ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    virtual void RequestResolution(int width, int height, int fullscreen, int refreshRate);
    // Applies a pending size (with its full-screen value), or a full-screen change
    // alone; true when something was applied.
    virtual bool ApplyPendingResolution();
    virtual bool SetResolutionImmediate(int, int, bool, int) { return false; }
    virtual std::vector<ScreenResolution> GetResolutions() const { return {}; }
    virtual ScreenResolution GetCurrentResolution() const;
    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool) {}
    virtual bool GetLockCursor() const { return false; }
    virtual void SetLockCursor(bool) {}
    virtual bool GetReservedFlagA() const { return true; }
    virtual void SetReservedFlagA(bool) {}
    virtual int GetScreenTimeout() const { return -1; }
    virtual void SetScreenTimeout(int) {}
    virtual bool GetReservedFlagB() const { return true; }
    virtual void SetReservedFlagB(bool) {}
    virtual bool GetHasFocus() const { return m_HasFocus; }
    virtual void SetHasFocus(bool focus);
    virtual int GetWidth() const { return m_Width; }
    virtual int GetHeight() const { return m_Height; }
    virtual float GetDPI() const { return 0.0f; }
    virtual bool GetIsFullscreen() const { return m_IsFullscreen; }
    virtual bool IsStereoscopic() const { return false; }
    virtual bool GetReservedFlagC() const { return false; }
    virtual void SetRequestedOrientation(int orientation) { m_RequestedOrientation = orientation; }
    virtual int GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int orientation) { m_ScreenOrientation = orientation; }
    // Rounds each size to the nearest whole pixel (x + 0.5, truncated).
    virtual void SetSizeFromFloats(float width, float height);
    // Sets or clears one bit of the allowed-orientations mask, then tells the platform.
    virtual void SetAllowedOrientation(int orientationBit, bool enabled);

    void SetPendingFullscreen(int value) { m_PendingFullscreen = value; }
    void SetAllowCursorLock(bool allow);
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }
    int GetRequestedOrientation() const { return m_RequestedOrientation; }
    int GetAllowedOrientations() const { return m_AllowedOrientations; }
    // Enables the allowed orientations from the four autorotation switches
    // (portrait, upside down, landscape right, landscape left).
    void ApplyOrientationsFromSettings(bool portrait, bool portraitUpsideDown, bool landscapeRight, bool landscapeLeft);
    // Default-orientation code of the settings: 0 -> 1, 1 -> 2, 2 -> 4, 3 -> 3.
    void SetRequestedOrientationFromSettings(int code);
    // Made on the first call through the textures module, then kept; null when
    // that module is not built.
    LowerResBlitTexture* GetLowerResBlitTexture();

protected:
    // The platform hears of a changed allowed-orientations mask; the base has none.
    virtual void OnAllowedOrientationsChanged() {}

    int m_PendingWidth = -1;
    int m_PendingHeight = -1;
    int m_PendingFullscreen = -1;
    int m_PendingRefreshRate = -1;
    bool m_ReservedByte = true;
    bool m_AllowCursorLock = true;
    bool m_HasFocus = false;
    bool m_IsFullscreen = false;
    int m_Width = 0;
    int m_Height = 0;
    int m_AllowedOrientations = 0;
    int m_ScreenOrientation = kPortrait;
    int m_RequestedOrientation = 0;

private:
    static void OnLowerResBlitTextureEvent(void* userData, Object* object, int eventCode);

    LowerResBlitTexture* m_LowerResBlitTexture = nullptr;
    Object* m_LowerResBlitTextureObject = nullptr;
    int32_t m_LowerResBlitTextureID = 0; // its InstanceID
};

ScreenManager& GetScreenManager();
ScreenManager* GetScreenManagerPtr();
// The shell passes its own subclass; null makes a base screen manager.
void InitScreenManager(ScreenManager* manager = nullptr);
void CleanupScreenManager();
