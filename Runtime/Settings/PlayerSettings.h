// The player settings (class 129, global manager slot 0): the build-time
// configuration of the player, read at start-up and by the script API.
#pragma once

#include <string>
#include "Runtime/Objects/EngineClass.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialization/TransferBase.h"

// The class name a default-cursor reference carries until textures are built.
struct Texture2DReferenceTag
{
    static const char* GetClassStringStatic() { return "Texture2D"; }
};

struct CursorHotspot
{
    float x = 0.0f;
    float y = 0.0f;
    static const char* GetTypeString() { return "Vector2f"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

struct AspectRatios
{
    bool ratio4x3 = true;
    bool ratio5x4 = true;
    bool ratio16x10 = true;
    bool ratio16x9 = true;
    bool others = true;
    static const char* GetTypeString() { return "AspectRatios"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(ratio4x3, "4:3");
        transfer.Transfer(ratio5x4, "5:4");
        transfer.Transfer(ratio16x10, "16:10");
        transfer.Transfer(ratio16x9, "16:9");
        transfer.Transfer(others, "Others");
        transfer.Align();
    }
};

class PlayerSettings : public GlobalGameManager
{
    DECLARE_ENGINE_CLASS(PlayerSettings, GlobalGameManager)

public:
    PlayerSettings(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    // Rendering path to 0..2, colour space to 0..1.
    void CheckConsistency() override;
    // Loaded values are clamped as the consistency check does. The default cursor
    // is applied once textures and cursors are built.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Orientation 0..3: the matching auto-rotation switch; anything else logs
    // "orientation out of range" and answers false.
    bool GetAutoRotationAllowed(int orientation) const;
    // The colour space when the device reads and writes sRGB, else 0 (gamma).
    int GetActiveColorSpace(bool deviceSupportsSRGB) const { return deviceSupportsSRGB ? m_ActiveColorSpace : 0; }
    int GetMobileRenderingPath() const { return m_MobileRenderingPath; }

    bool AndroidProfiler = false;
    int defaultScreenOrientation = 4;
    int targetDevice = 2;
    int targetGlesGraphics = 1;
    int targetIOSGraphics = -1;
    int targetResolution = 0;
    int accelerometerFrequency = 60;
    std::string companyName;
    std::string productName;
    PPtr<Texture2DReferenceTag> defaultCursor;
    CursorHotspot cursorHotspot;
    int defaultScreenWidth = 1024;
    int defaultScreenHeight = 768;
    int defaultScreenWidthWeb = 960;
    int defaultScreenHeightWeb = 600;
    int m_RenderingPath = 1;
    int m_MobileRenderingPath = 1;
    int m_ActiveColorSpace = 0;
    bool m_MTRendering = true;
    bool m_MobileMTRendering = false;
    bool m_UseDX11 = true;
    bool m_Stereoscopic3D = false;
    int iosShowActivityIndicatorOnLoading = -1;
    int androidShowActivityIndicatorOnLoading = -1;
    int displayResolutionDialog = 1;
    bool allowedAutorotateToPortrait = true;
    bool allowedAutorotateToPortraitUpsideDown = true;
    bool allowedAutorotateToLandscapeRight = true;
    bool allowedAutorotateToLandscapeLeft = true;
    bool useOSAutorotation = true;
    bool use32BitDisplayBuffer = true;
    bool use24BitDepthBuffer = true;
    bool defaultIsFullScreen = true;
    bool defaultIsNativeResolution = true;
    bool runInBackground = false;
    bool captureSingleScreen = false;
    bool overrideIPodMusic = false;
    bool prepareIOSForRecording = false;
    bool enableHWStatistics = true;
    bool usePlayerLog = true;
    bool stripPhysics = false;
    bool forceSingleInstance = false;
    bool resizableWindow = false;
    bool reserved = false;
    bool gpuSkinning = false;
    bool xboxPIXTextureCapture = false;
    bool xboxEnableAvatar = false;
    bool xboxEnableKinect = false;
    bool xboxEnableKinectAutoTracking = false;
    bool xboxEnableFitness = false;
    bool visibleInBackground = false;
    int macFullscreenMode = 2;
    int d3d9FullscreenMode = 1;
    bool d3d11ForceExclusiveMode = false;
    uint32_t xboxSpeechDB = 0;
    bool xboxEnableHeadOrientation = false;
    bool xboxEnableGuest = false;
    int videoMemoryForVertexBuffers = 0;
    AspectRatios m_SupportedAspectRatios;
    std::string iPhoneBundleIdentifier = "com.Company.ProductName";
    bool metroEnableIndependentInputSource = false;
    bool metroEnableLowLatencyPresentationAPI = false;

    // Run-time only, never serialized.
    std::string absoluteURL;
    std::string srcValue;
};

// The old serialized names of the web screen size still load.
void InitializePlayerSettingsClass();

// The manager in slot 0 of the global manager table, or null.
PlayerSettings* GetPlayerSettingsPtr();
PlayerSettings& GetPlayerSettings();
