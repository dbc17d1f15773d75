// Splash screen and activity indicator shown while the engine starts: the
// launch image (or launch-screen view) that fits the device and orientation,
// the splash's own controller, and the spinning indicator over it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "Classes/UI/View.h"
#include "Classes/UI/ViewController.h"

class GLESContext;
class GLESLayer;

// A decoded image: RGBA rows from the top.
struct ShellImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    std::string path;
};
// Decodes a PNG file; false (out untouched) when it is missing or not a PNG.
bool LoadPNGImage(const std::string& path, ShellImage& out);

class ImageView : public View
{
public:
    ImageView(std::unique_ptr<ShellImage> image, float width, float height);
    const ShellImage* image() const { return m_Image.get(); }
    void setImage(std::unique_ptr<ShellImage> image) { m_Image = std::move(image); }

private:
    std::unique_ptr<ShellImage> m_Image;
};

struct SplashDevice
{
    bool isPhone = true;
    float screenWidth = 320.0f; // points
    float screenHeight = 480.0f;
    float scale = 1.0f;
    int osMajor = 8;
    bool rotating = false;       // the splash follows the device's orientation
    bool portraitAllowed = true; // portrait or upside down
    bool landscapeAllowed = false;
};

// The launch image's name for an interface orientation (1-4).
std::string LaunchImageName(const SplashDevice& device, int orientation);

// What create: works out from the Info.plist and the device.
struct SplashFlags
{
    bool portrait = false;
    bool upsideDown = false;
    bool landscapeRight = false;
    bool landscapeLeft = false;
    bool rotating = false;
    bool interfaceFile = false;
    bool landscapeOnlyInterfaceFile = false;
};
// idiom 0 phone (-1: the device cannot tell); screen bounds in points.
SplashFlags ComputeSplashFlags(const std::vector<std::string>& supportedOrientations, const std::string& launchStoryboardName,
                               int idiom, float screenWidth, float screenHeight, bool os80OrLater);

class SplashScreen : public View
{
public:
    SplashScreen(float width, float height, float scale);
    ~SplashScreen() override;
    static SplashScreen* Instance();

    // Loads the launch image (or the launch-screen view) for interface orientation o.
    void updateOrientation(int orientation);
    void layoutSubviews() override;
    void unloadImage();
    void freeSubviews();

    ImageView* imageView() const { return m_ImageView.get(); }
    View* launchScreenView() const { return m_XibView.get(); }

private:
    std::unique_ptr<ImageView> m_ImageView;
    std::unique_ptr<View> m_XibView;
};

class SplashScreenController : public ViewController
{
public:
    static SplashScreenController* Instance();

    void create(ShellWindow* window);
    void willRotateToInterfaceOrientation(int orientation, double duration) override;
    void didRotateFromInterfaceOrientation(int previous) override;
    bool shouldAutorotate() const override { return true; }
    int supportedInterfaceOrientations() const override;
    const SplashFlags& flags() const { return m_Flags; }

private:
    SplashFlags m_Flags;
};

void ShowSplashScreen(ShellWindow* window);
void HideSplashScreen();
bool IsSplashScreenShown();
// The shell composites no views: the splash reaches the screen by drawing its
// image, scaled, into layer (in a context sharing context's objects) and
// presenting it once, with the activity indicator shown over it drawn at rest
// in its centre. False when there is nothing to draw (no splash, no
// image, no layer size). pixels, when given, gets the presented frame (RGBA,
// bottom row first).
bool PresentSplashScreen(GLESLayer* layer, GLESContext* context, std::vector<uint8_t>* pixels = nullptr);

class ActivityIndicator : public View
{
public:
    explicit ActivityIndicator(int style);
    void show(View* parent);
    void layoutSubviews() override;
    int style() const { return m_Style; }
    bool isAnimating() const { return m_Animating; }
    void stopAnimating() { m_Animating = false; }

private:
    int m_Style;
    bool m_Animating = false;
};

// Shows the indicator over parent with style (negative: nothing); a second show keeps the first.
void ShowActivityIndicator(View* parent, int style);
void HideActivityIndicator();
ActivityIndicator* GetActivityIndicator();
// -1 when none is shown.
int GetActivityIndicatorStyle();
// The player setting scripts choose the indicator's style with; -1 (none) without player settings.
int GetLoadingActivityIndicatorStyle();
// Scripts' start and stop: over the engine view, in the style of the player setting.
void StartActivityIndicator();
void StopActivityIndicator();
