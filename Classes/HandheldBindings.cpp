// Handheld's internal calls: player settings, the splash screen's indicator and
// the program binary cache.
#include "Classes/HandheldBindings.h"

#include "Classes/SplashScreen.h"
#include "Runtime/GraphicsDevices/gles/ProgramBinaryCacheGLES.h"
#include "Runtime/Settings/PlayerSettings.h"

bool Handheld_Get_Custom_PropUse32BitDisplayBuffer()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Without player settings, the setting's default.
    return settings ? settings->use32BitDisplayBuffer : true;
}

void Handheld_Set_Custom_PropUse32BitDisplayBuffer(bool value)
{
    // Stored only: the display surfaces read it when they are next made.
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->use32BitDisplayBuffer = value;
}

void Handheld_CUSTOM_SetActivityIndicatorStyleImpl(int style)
{
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->iosShowActivityIndicatorOnLoading = style;
}

int Handheld_CUSTOM_GetActivityIndicatorStyle() { return GetLoadingActivityIndicatorStyle(); }
void Handheld_CUSTOM_StartActivityIndicator() { StartActivityIndicator(); }
void Handheld_CUSTOM_StopActivityIndicator() { StopActivityIndicator(); }
void Handheld_CUSTOM_ClearShaderCache() { ClearProgramBinaryCache(); }
