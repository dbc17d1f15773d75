// Splash screen and activity indicator shown while the engine starts: which
// launch image fits the screen and orientation, and whether it is shown.
#pragma once

#include <string>

class ShellWindow;
class View;

struct SplashDevice
{
    bool isPhone = true;
    float screenWidth = 320.0f;     // points
    float screenHeight = 480.0f;
    float scale = 1.0f;
    int osMajor = 8;
    bool rotating = false;          // the splash follows the device's orientation
    bool portraitAllowed = true;    // portrait or upside down
    bool landscapeAllowed = false;
};

// The launch image's name for an interface orientation (1-4).
std::string LaunchImageName(const SplashDevice& device, int orientation);

void ShowSplashScreen(ShellWindow* window);
void HideSplashScreen();
bool IsSplashScreenShown();
// Shows the indicator over parent with style (negative: nothing); a second show keeps the first.
void ShowActivityIndicator(View* parent, int style);
void HideActivityIndicator();
// -1 when none is shown.
int GetActivityIndicatorStyle();
