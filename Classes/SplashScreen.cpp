// Splash screen and activity indicator.
#include "Classes/SplashScreen.h"

#include <algorithm>
#include "Classes/UI/View.h"

namespace
{
bool s_SplashShown = false;
int s_IndicatorStyle = -1;
}

std::string LaunchImageName(const SplashDevice& d, int o)
{
    std::string orientation;
    if (d.rotating)
    {
        if ((o == 1 || o == 2) && d.portraitAllowed)
            orientation = "-Portrait";
        else if ((o == 3 || o == 4) && d.landscapeAllowed)
            orientation = "-Landscape";
        else
            orientation = d.portraitAllowed ? "-Portrait" : "-Landscape";
    }
    const std::string version7 = d.osMajor >= 7 ? "-700" : "";
    if (!d.isPhone)
    {
        const float scale = std::min(d.scale, 2.0f);
        return "LaunchImage" + version7 + orientation + (scale <= 1.0f ? "" : "@2x") + "~ipad";
    }
    const float scale = std::min(d.scale, 3.0f);
    std::string scaleSuffix = scale <= 1.0f ? "" : scale <= 2.0f ? "@2x" : "@3x";
    std::string version = version7, size;
    auto is = [&](float points) { return d.screenWidth == points || d.screenHeight == points; };
    if (is(568.0f))
        size = "-568h";
    else if (is(667.0f))
    {
        version = "-800";
        size = "-667h";
        if (scale > 2.0f)
            scaleSuffix = "@2x";
    }
    else if (is(736.0f))
    {
        version = "-800";
        size = "-736h";
    }
    return "LaunchImage" + version + orientation + size + scaleSuffix;
}

void ShowSplashScreen(ShellWindow*) { s_SplashShown = true; }
void HideSplashScreen() { s_SplashShown = false; }
bool IsSplashScreenShown() { return s_SplashShown; }

void ShowActivityIndicator(View*, int style)
{
    if (s_IndicatorStyle >= 0 || style < 0)
        return;
    s_IndicatorStyle = style;
}

void HideActivityIndicator() { s_IndicatorStyle = -1; }
int GetActivityIndicatorStyle() { return s_IndicatorStyle; }
