// The player settings' serialized fields and their load-time normalisation.
#include "Runtime/Settings/PlayerSettings.h"

#include <algorithm>
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialization/TransferImplementation.h"
#include "Runtime/Serialization/FieldNameConversion.h"

namespace
{
const uint32_t kHotspotMetaFlag = 0x200000;
}

PlayerSettings::PlayerSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
}

// Forces both values into range after the base class check: a rendering path of 5 becomes 2, and a
// colour space of -1 becomes 0.
void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, 0, 2);
    m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
}

// Transfer stores these values as they were read, so the clamping has to follow every load before
// other code uses them.
void PlayerSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    CheckConsistency();
}

// The numbers are the caller's contract: 0 is portrait, 1 upside down, 2 landscape right and 3
// landscape left. Each case reads just its own switch and ignores useOSAutorotation.
bool PlayerSettings::GetAutoRotationAllowed(int orientation) const
{
    switch (orientation)
    {
    case 0:
        return allowedAutorotateToPortrait;
    case 1:
        return allowedAutorotateToPortraitUpsideDown;
    case 2:
        return allowedAutorotateToLandscapeRight;
    case 3:
        return allowedAutorotateToLandscapeLeft;
    default:
        ErrorString("orientation out of range");
        return false;
    }
}

// One body serves every transfer type, so the order of the fields and the places of the Align
// calls are the data layout. Moving, adding or dropping a line changes what existing data loads
// as.
template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // A remap pass is concerned with object references only, and defaultCursor is the one such
    // field here. A new PPtr member must be added to this branch as well as to the full list
    // below.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        transfer.Transfer(defaultCursor, "defaultCursor");
        return;
    }
    else
    {
        TRANSFER(AndroidProfiler);
        // Closes the lone bool before the ints that follow. The later Align calls do the same
        // after their runs of bools.
        transfer.Align();
        TRANSFER(defaultScreenOrientation);
        TRANSFER(targetDevice);
        TRANSFER(targetGlesGraphics);
        TRANSFER(targetIOSGraphics);
        // Replaces a loaded 9000 by 4 after the transfer, so the rest of the program meets only
        // the new value; other values pass unchanged.
        if (targetIOSGraphics == 9000)
            targetIOSGraphics = 4;
        TRANSFER(targetResolution);
        // Converts two loaded values: 2 becomes 0 and 1 becomes 6. Neither result is itself
        // converted, so transferring the settings again leaves them as they are.
        if (targetResolution == 2)
            targetResolution = 0;
        else if (targetResolution == 1)
            targetResolution = 6;
        TRANSFER(accelerometerFrequency);
        transfer.Align();
        TRANSFER(companyName);
        TRANSFER(productName);
        TRANSFER(defaultCursor);
        // Written out in full because this field carries a meta flag.
        transfer.Transfer(cursorHotspot, "cursorHotspot", kHotspotMetaFlag);
        TRANSFER(defaultScreenWidth);
        TRANSFER(defaultScreenHeight);
        TRANSFER(defaultScreenWidthWeb);
        TRANSFER(defaultScreenHeightWeb);
        // Taken as read, even out of range; CheckConsistency clamps this one and
        // m_ActiveColorSpace after loading.
        TRANSFER(m_RenderingPath);
        TRANSFER(m_MobileRenderingPath);
        TRANSFER(m_ActiveColorSpace);
        TRANSFER(m_MTRendering);
        TRANSFER(m_MobileMTRendering);
        TRANSFER(m_UseDX11);
        TRANSFER(m_Stereoscopic3D);
        transfer.Align();
        TRANSFER(iosShowActivityIndicatorOnLoading);
        TRANSFER(androidShowActivityIndicatorOnLoading);
        TRANSFER(displayResolutionDialog);
        TRANSFER(allowedAutorotateToPortrait);
        TRANSFER(allowedAutorotateToPortraitUpsideDown);
        TRANSFER(allowedAutorotateToLandscapeRight);
        TRANSFER(allowedAutorotateToLandscapeLeft);
        TRANSFER(useOSAutorotation);
        TRANSFER(use32BitDisplayBuffer);
        TRANSFER(use24BitDepthBuffer);
        transfer.Align();
        TRANSFER(defaultIsFullScreen);
        TRANSFER(defaultIsNativeResolution);
        TRANSFER(runInBackground);
        TRANSFER(captureSingleScreen);
        // The serialized names of this field and the next contain spaces and differ from the
        // member names, so they are spelled out as strings.
        transfer.Transfer(overrideIPodMusic, "Override IPod Music");
        transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
        TRANSFER(enableHWStatistics);
        TRANSFER(usePlayerLog);
        TRANSFER(stripPhysics);
        TRANSFER(forceSingleInstance);
        TRANSFER(resizableWindow);
        // Keeps its place in the run of bools: without it, each bool up to the next Align would be
        // read from the wrong position.
        transfer.Transfer(reserved, "reserved");
        TRANSFER(gpuSkinning);
        TRANSFER(xboxPIXTextureCapture);
        TRANSFER(xboxEnableAvatar);
        TRANSFER(xboxEnableKinect);
        TRANSFER(xboxEnableKinectAutoTracking);
        TRANSFER(xboxEnableFitness);
        TRANSFER(visibleInBackground);
        transfer.Align();
        TRANSFER(macFullscreenMode);
        TRANSFER(d3d9FullscreenMode);
        TRANSFER(d3d11ForceExclusiveMode);
        transfer.Align();
        TRANSFER(xboxSpeechDB);
        TRANSFER(xboxEnableHeadOrientation);
        TRANSFER(xboxEnableGuest);
        transfer.Align();
        TRANSFER(videoMemoryForVertexBuffers);
        // AspectRatios ends its own five bools with an Align, so none is needed here.
        TRANSFER(m_SupportedAspectRatios);
        TRANSFER(iPhoneBundleIdentifier);
        transfer.Align();
        TRANSFER(metroEnableIndependentInputSource);
        TRANSFER(metroEnableLowLatencyPresentationAPI);
        transfer.Align();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)
IMPLEMENT_ENGINE_CLASS(PlayerSettings)

void InitializePlayerSettingsClass()
{
    // Must run before settings saved under the old names are loaded. The conversion names the
    // field type as well as the old and new names.
    RegisterFieldNameConversion("int", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterFieldNameConversion("int", "defaultWebScreenHeight", "defaultScreenHeightWeb");
}

// The cast is unchecked and relies on this slot holding a PlayerSettings; an empty slot gives
// null.
PlayerSettings* GetPlayerSettingsPtr() { return static_cast<PlayerSettings*>(GetManagerFromContext(kPlayerSettings)); }

// Dereferences without a test, so it may be called only once the manager exists; otherwise use the
// pointer form.
PlayerSettings& GetPlayerSettings() { return *GetPlayerSettingsPtr(); }
