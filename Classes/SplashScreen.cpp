// Splash screen and activity indicator.
#include "Classes/SplashScreen.h"

#include <GLES3/gl3.h>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdio>
#include "Classes/EngineHooks.h"
#include "Classes/InfoPlist.h"
#include "Classes/NorvaAppController.h"
#include "Classes/UI/NorvaView.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/App/Application.h"
#include "Platform/GLES/GLESContext.h"
#include "Platform/App/Device.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/GfxDevice/ImageCodecs.h"
#include "Runtime/GfxDevice/TextureFormat.h"

namespace
{
// Puts up the launch picture while the engine starts and draws a spinner over it. ShowSplashScreen
// makes the controller, whose create works out the flags, builds the splash view and has it load
// the picture for the current orientation; rotation callbacks reload or re-orient it.
// PresentSplashScreen then draws that picture through OpenGL ES into a layer. These three pointers
// are the shared state: each is null while its object does not exist, and the Hide functions
// delete the objects and clear them.
SplashScreen* s_Splash = nullptr;
SplashScreenController* s_SplashController = nullptr;
ActivityIndicator* s_Indicator = nullptr;
// The main screen's bounds and scale when the splash was made.
NorvaScreen s_SplashScreenInfo;

// Quarter turns, clockwise on screen, of a rotation transform (0-3).
int QuarterTurns(const ViewTransform& t)
{
    // The transform's b and a are the sine and cosine of its angle, so atan2 gives back the angle
    // and rounding absorbs float error: a = 0, b = 1 gives 1, and b = -1 gives -1.
    const int turns = int(std::lround(std::atan2(t.b, t.a) / (std::numbers::pi_v<float> / 2.0f)));
    // The remainder of a negative number is negative in C++, so 4 is added first: -1 becomes 3 and
    // -2 becomes 2.
    return ((turns % 4) + 4) % 4;
}

// The image turned clockwise by quarter turns (rows from the top).
ShellImage RotateImage(const ShellImage& image, int turns)
{
    // Expects turns from 0 to 3, as QuarterTurns returns; 0 makes a plain copy. The path is not
    // carried over.
    ShellImage out;
    // An odd number of quarter turns exchanges width and height; the byte count stays the same.
    const bool swap = turns % 2 == 1;
    out.width = swap ? image.height : image.width;
    out.height = swap ? image.width : image.height;
    out.rgba.resize(image.rgba.size());
    const int w = image.width, h = image.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Works out where each source pixel lands. In an image 3 wide and 2 high turned once,
            // the top left pixel (0, 0) goes to (1, 0), the top right of the result, which is 2
            // wide.
            int dx = x, dy = y;
            if (turns == 1)
                dx = h - 1 - y, dy = x;
            else if (turns == 2)
                dx = w - 1 - x, dy = h - 1 - y;
            else if (turns == 3)
                dx = y, dy = w - 1 - x;
            std::copy_n(&image.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4], 4,
                        &out.rgba[(size_t(dy) * size_t(out.width) + size_t(dx)) * 4]);
        }
    return out;
}

// The indicator at rest over rgba (rows bottom first): twelve spokes round the
// centre, the one pointing up brightest, the others fading against the turn.
void DrawActivityIndicator(std::vector<uint8_t>& rgba, int width, int height, float size, uint8_t grey)
{
    const float pi = std::numbers::pi_v<float>;
    // Spokes run from 45% of the radius to its end. A size of 37 gives radius 18.5, inner end 8.3
    // and half thickness 1.85; the floor of 0.5 keeps spokes of a tiny indicator at least a pixel
    // thick.
    const float radius = size / 2.0f, inner = radius * 0.45f, halfThickness = std::max(size / 20.0f, 0.5f);
    const float cx = float(width) / 2.0f, cy = float(height) / 2.0f;
    // The box round the indicator is clipped to the frame, so an indicator larger than the frame
    // writes nothing outside the buffer.
    const int x0 = std::max(0, int(cx - radius)), x1 = std::min(width, int(std::ceil(cx + radius)));
    const int y0 = std::max(0, int(cy - radius)), y1 = std::min(height, int(std::ceil(cy + radius)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            // Measured from the pixel's centre. As rows run bottom first, a growing y really is
            // up.
            const float dx = float(x) + 0.5f - cx, up = float(y) + 0.5f - cy;
            const float distance = std::sqrt(dx * dx + up * up);
            if (distance < inner || distance > radius)
                continue;
            // Clockwise from up, then the nearest spoke and the distance to its axis.
            const float angle = std::atan2(dx, up);
            // Spokes stand 30 degrees apart. Rounding gives -6 to 6, and adding 12 before the
            // remainder maps that to 0 to 11: straight left is -3, so spoke 9.
            const int spoke = (int(std::lround(angle / (pi / 6.0f))) + 12) % 12;
            // Distance times the sine of the angle to the spoke is the distance from its axis.
            // Sine repeats every full turn, so the renumbering of negative spokes does not change
            // the result.
            if (std::fabs(distance * std::sin(angle - float(spoke) * pi / 6.0f)) > halfThickness)
                continue;
            // Spoke 0 counts as 12 and is opaque; spoke 11, just left of it, gets about 0.93 and
            // spoke 1 about 0.22.
            const float alpha = 0.15f + 0.85f * float(spoke == 0 ? 12 : spoke) / 12.0f;
            // Only the three colour bytes are blended; the frame's alpha byte stays as it was.
            uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(std::lround(float(p[c]) * (1.0f - alpha) + float(grey) * alpha));
        }
}

bool Contains(const std::vector<std::string>& values, const char* value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}
}

bool LoadPNGImage(const std::string& path, ShellImage& out)
{
    // Everything that can fail runs before out is first written, which is what keeps out untouched
    // on failure.
    std::string bytes;
    if (!ReadWholeFileToString(bytes, path))
        return false;
    // Larger than any screen: refused like a damaged file before its pixels are allocated.
    const int kMaxSide = 8192;
    Image decoded;
    const bool ok = DecodePNGImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                   [&decoded](int width, int height, int format) -> ImageReference {
                                       // The decoder calls this with the size it found. Above the
                                       // limit decoded is left without storage; 8192 itself still
                                       // passes.
                                       if (width <= kMaxSide && height <= kMaxSide)
                                           decoded.SetImage(width, height, format, true);
                                       return decoded;
                                   });
    if (!ok)
        return false;
    // The glue stores rows bottom first; the shell's images are RGBA, top row first.
    FlipImageY(decoded);
    out.width = decoded.width;
    out.height = decoded.height;
    // Must come before the reference below is made, since that points straight into this buffer.
    // Rows are packed, width * 4 bytes each, and the blit converts from whatever format the PNG
    // was decoded to.
    out.rgba.resize(size_t(decoded.width) * size_t(decoded.height) * 4);
    ImageReference rgba;
    InitImageReference(rgba, decoded.width, decoded.height, decoded.width * 4, kTexFormatRGBA32, out.rgba.data());
    BlitImage(rgba, decoded);
    out.path = path;
    return true;
}

ImageView::ImageView(std::unique_ptr<ShellImage> image, float width, float height)
    : View(width, height)
    , m_Image(std::move(image))
{
}

// Builds the name without its extension. A phone of 320 x 568 points at scale 2 on system 8 gives
// "LaunchImage-700-568h@2x"; a rotating tablet held upright at scale 2 gives
// "LaunchImage-700-Portrait@2x~ipad".
std::string LaunchImageName(const SplashDevice& d, int o)
{
    std::string orientation;
    if (d.rotating)
    {
        // An orientation the application does not allow falls back to an allowed one: o = 3 with
        // only portrait allowed still gives "-Portrait".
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
    // Either side may match, so 568 x 320 finds the same image as 320 x 568.
    auto is = [&](float points) { return d.screenWidth == points || d.screenHeight == points; };
    if (is(568.0f))
        size = "-568h";
    else if (is(667.0f))
    {
        version = "-800";
        size = "-667h";
        // This size has no "@3x" name: at scale 3 the "@2x" image is still asked for.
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

SplashFlags ComputeSplashFlags(const std::vector<std::string>& supported, const std::string& storyboard, int idiom,
                               float screenWidth, float screenHeight, bool os80OrLater)
{
    SplashFlags f;
    f.portrait = Contains(supported, "UIInterfaceOrientationPortrait");
    f.upsideDown = Contains(supported, "UIInterfaceOrientationPortraitUpsideDown");
    f.landscapeRight = Contains(supported, "UIInterfaceOrientationLandscapeRight");
    f.landscapeLeft = Contains(supported, "UIInterfaceOrientationLandscapeLeft");
    // Phones, and devices that cannot tell their idiom, keep a fixed splash unless a side is 736
    // points long; those and other idioms turn with the device.
    f.rotating = (idiom != 0 && idiom != -1) || screenWidth == 736.0f || screenHeight == 736.0f;
    // The storyboard name must match exactly; any other name leaves the splash with launch images.
    f.interfaceFile = os80OrLater && storyboard == "LaunchScreen" && (idiom == 0 || idiom == -1);
    f.landscapeOnlyInterfaceFile = f.interfaceFile && !f.portrait && !f.upsideDown;
    return f;
}

SplashScreen::SplashScreen(float width, float height, float scale)
    : View(width, height)
{
    setContentScaleFactor(scale);
}

// freeSubviews can run twice, here and in HideSplashScreen, since resetting an empty pointer does
// nothing.
SplashScreen::~SplashScreen() { freeSubviews(); }

SplashScreen* SplashScreen::Instance() { return s_Splash; }

void SplashScreen::updateOrientation(int o)
{
    // Reads the flags through the global controller, so s_SplashController must be set, with its
    // flags worked out, before the first call.
    const SplashFlags& f = s_SplashController->flags();
    if (f.interfaceFile)
    {
        // The interface file is the same for every orientation, so it is loaded once and later
        // rotations return here.
        if (m_XibView)
            return;
        // The launch-screen interface file stands in as the bundle's LaunchScreen.png.
        std::unique_ptr<ShellImage> image(new ShellImage);
        const std::string path = GetMainBundleResourcePath("LaunchScreen", "png");
        if (path.empty() || !LoadPNGImage(path, *image))
            image.reset();
        // The view is made even when the image could not be loaded; its null image is what makes
        // PresentSplashScreen return false. This object owns the view, and the view tree gets a
        // plain pointer.
        m_XibView.reset(new ImageView(std::move(image), width(), height()));
        addSubview(m_XibView.get());
        return;
    }
    SplashDevice device;
    device.isPhone = ShellDevice::Current().userInterfaceIdiom() == 0;
    device.screenWidth = s_SplashScreenInfo.width;
    device.screenHeight = s_SplashScreenInfo.height;
    device.scale = GetScreenScale(s_SplashScreenInfo);
    device.osMajor = g_iOS80OrLater ? 8 : g_iOS70OrLater ? 7 : 6;
    device.rotating = f.rotating;
    device.portraitAllowed = f.portrait || f.upsideDown;
    device.landscapeAllowed = f.landscapeLeft || f.landscapeRight;
    const std::string path = GetMainBundleResourcePath(LaunchImageName(device, o), "png");
    // A missing launch image leaves the image view empty.
    std::unique_ptr<ShellImage> image(new ShellImage);
    if (path.empty() || !LoadPNGImage(path, *image))
        image.reset();
    // On a later rotation the existing view is kept in the tree and only its image is replaced.
    if (m_ImageView)
    {
        unloadImage();
        m_ImageView->setImage(std::move(image));
    }
    else
    {
        m_ImageView.reset(new ImageView(std::move(image), width(), height()));
        addSubview(m_ImageView.get());
    }
}

void SplashScreen::layoutSubviews()
{
    // At most one of the two is in use: the interface file's view wins, and it is stretched over
    // the whole splash like a launch image.
    View* content = m_XibView ? m_XibView.get() : m_ImageView.get();
    if (content)
    {
        content->setBounds(width(), height());
        content->setCenter(width() / 2.0f, height() / 2.0f);
    }
}

void SplashScreen::unloadImage()
{
    if (m_ImageView)
        m_ImageView->setImage(nullptr);
}

void SplashScreen::freeSubviews()
{
    // Frees the pixels of the launch image first, then both views. Afterwards imageView and
    // launchScreenView return null.
    unloadImage();
    m_ImageView.reset();
    m_XibView.reset();
}

SplashScreenController* SplashScreenController::Instance() { return s_SplashController; }

void SplashScreenController::create(ShellWindow* window)
{
    // Copied first because the flags, the splash size, the choice of image and the indicator's
    // scale all read it. Without a window or screen a default NorvaScreen stands in.
    s_SplashScreenInfo = window && window->screen() ? *window->screen() : NorvaScreen();
    m_Flags = ComputeSplashFlags(GetInfoPlistArray("UISupportedInterfaceOrientations"),
                                 GetInfoPlistString("UILaunchStoryboardName"), ShellDevice::Current().userInterfaceIdiom(),
                                 s_SplashScreenInfo.width, s_SplashScreenInfo.height, g_iOS80OrLater);
    s_Splash = new SplashScreen(s_SplashScreenInfo.width, s_SplashScreenInfo.height, GetScreenScale(s_SplashScreenInfo));
    if (m_Flags.rotating)
    {
        s_Splash->setAutoresizingMask(18);
        s_Splash->setAutoresizesSubviews(true);
    }
    else if (m_Flags.portrait || m_Flags.upsideDown)
        m_Flags.landscapeLeft = m_Flags.landscapeRight = false;
    // With an interface file only one landscape side is kept: if both are listed, right stays and
    // left goes.
    if (m_Flags.interfaceFile && m_Flags.landscapeRight)
        m_Flags.landscapeLeft = false;
    // Must precede the reading of interfaceOrientation below, which picks the first image and the
    // first transform.
    setInterfaceOrientation(ShellApplication::Shared().statusBarOrientation());
    setView(s_Splash);
    if (window)
    {
        window->addSubview(s_Splash);
        window->setRootViewController(this);
        window->bringSubviewToFront(s_Splash);
    }
    const int current = ConvertToEngineOrientation(interfaceOrientation());
    s_Splash->updateOrientation(current);
    // A rotating splash takes the current orientation; a fixed one takes 3 if the interface file
    // is landscape only, else 1. didRotateFromInterfaceOrientation repeats the fixed choice.
    OrientView(this, s_Splash, m_Flags.rotating ? current : m_Flags.landscapeOnlyInterfaceFile ? 3 : 1);
}

void SplashScreenController::willRotateToInterfaceOrientation(int orientation, double)
{
    // Runs before the turn, so the image for the new orientation is already in place when the
    // interface rotates.
    if (m_Flags.rotating && s_Splash)
        s_Splash->updateOrientation(ConvertToEngineOrientation(orientation));
}

void SplashScreenController::didRotateFromInterfaceOrientation(int)
{
    // A fixed splash is put back to its own orientation after the interface has turned under it.
    if (!m_Flags.rotating && s_Splash)
        OrientView(this, s_Splash, m_Flags.landscapeOnlyInterfaceFile ? 3 : 1);
}

int SplashScreenController::supportedInterfaceOrientations() const
{
    // Each bit is 1 shifted by the orientation's number. Portrait and both landscapes give 2 + 8 +
    // 16 = 26; a fixed splash with the same list gives 2, as create cleared the landscapes.
    return (m_Flags.portrait ? 2 : 0) | (m_Flags.upsideDown ? 4 : 0) | (m_Flags.landscapeRight ? 8 : 0) |
           (m_Flags.landscapeLeft ? 16 : 0);
}

void ShowSplashScreen(ShellWindow* window)
{
    // A second call replaces the splash that is up instead of leaking it.
    if (s_SplashController)
        HideSplashScreen();
    // Stored before create runs, because create calls updateOrientation, which reads the
    // controller through this global.
    s_SplashController = new SplashScreenController();
    s_SplashController->create(window);
}

void HideSplashScreen()
{
    if (s_Splash)
    {
        // Taken out of the window before it is deleted, so the view tree keeps no pointer to a
        // dead view.
        s_Splash->removeFromSuperview();
        s_Splash->freeSubviews();
        delete s_Splash;
        s_Splash = nullptr;
    }
    // Deleting null is harmless, so this function may be called when no splash is shown. The
    // indicator is left alone.
    delete s_SplashController;
    s_SplashController = nullptr;
}

bool IsSplashScreenShown() { return s_Splash != nullptr; }

bool PresentSplashScreen(GLESLayer* layer, GLESContext* context, std::vector<uint8_t>* pixels)
{
    // The interface file's view is held as a plain View, hence the cast. If it exists but has no
    // image, the launch image is not tried instead.
    const ImageView* content = s_Splash ? dynamic_cast<const ImageView*>(s_Splash->launchScreenView()) : nullptr;
    if (content == nullptr && s_Splash)
        content = s_Splash->imageView();
    const ShellImage* image = content ? content->image() : nullptr;
    if (image == nullptr || layer == nullptr || context == nullptr || layer->GetWidth() <= 0 || layer->GetHeight() <= 0)
        return false;
    // The layer is the screen as the device holds it. From 8.0 on, the window
    // turns with the interface and the splash's transform is relative to it;
    // before, views are placed on the screen itself.
    ViewTransform onScreen = s_Splash->transform();
    if (g_iOS80OrLater && s_SplashController)
        onScreen = ConcatTransform(
            onScreen, TransformForOrientation(ConvertToEngineOrientation(s_SplashController->interfaceOrientation())));
    // Declared outside the branch because image may point to it until the upload below. With no
    // turn the original is used without a copy.
    ShellImage turned;
    if (const int turns = QuarterTurns(onScreen))
    {
        turned = RotateImage(*image, turns);
        image = &turned;
    }
    const int width = layer->GetWidth(), height = layer->GetHeight();
    // A context of its own: the window's surface stays with it, and goes with it.
    GLESContext* splashContext = GLESContext::Create(context->GetAPI(), context);
    GLESContext* previous = GLESContext::GetCurrent();
    if (splashContext == nullptr || !GLESContext::SetCurrent(splashContext))
    {
        delete splashContext;
        return false;
    }
    // Index 0 holds the picture as loaded, index 1 the finished frame at the layer's size.
    GLuint textures[2] = {0, 0}, framebuffers[2] = {0, 0};
    glGenTextures(2, textures);
    glGenFramebuffers(2, framebuffers);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image->rgba.data());
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[0]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[0], 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[1]);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[1], 0);
    // The image's first row is its top: it goes to the top of the frame.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[0]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[1]);
    // The target's y runs from height down to 0, which flips the picture to OpenGL's bottom-first
    // rows. It is stretched to fill the layer, whatever its proportions.
    glBlitFramebuffer(0, 0, image->width, image->height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // The views are not composited: the indicator shown over the splash is drawn
    // into the frame, centred, at the splash's scale.
    if (s_Indicator && s_Indicator->superview() == s_Splash && s_SplashScreenInfo.width > 0.0f)
    {
        std::vector<uint8_t> frame(size_t(width) * size_t(height) * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[1]);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        // Converts points to layer pixels: 37 points on a screen 320 points wide and a layer of
        // 640 pixels gives 74.
        DrawActivityIndicator(frame, width, height, s_Indicator->width() * float(width) / s_SplashScreenInfo.width,
                              s_Indicator->style() == 2 ? 128 : 255);
        glBindTexture(GL_TEXTURE_2D, textures[1]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // Read after the indicator was drawn, so the caller gets the same frame that is presented. On
    // the early returns above pixels is not touched.
    if (pixels)
    {
        pixels->assign(size_t(width) * size_t(height) * 4, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[1]);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels->data());
    }
    // The result is kept rather than returned at once, so the clean-up below runs either way.
    const bool presented = layer->PresentFramebuffer(*splashContext, framebuffers[1]);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Done while the splash context is still current: the textures are shared with the caller's
    // context and would otherwise outlive this one.
    glDeleteFramebuffers(2, framebuffers);
    glDeleteTextures(2, textures);
    GLESContext::SetCurrent(previous);
    delete splashContext;
    return presented;
}

// The platform's sizes: 37 points for the large style, 20 for the others.
ActivityIndicator::ActivityIndicator(int style)
    : View(style == 0 ? 37.0f : 20.0f, style == 0 ? 37.0f : 20.0f)
    , m_Style(style)
{
}

void ActivityIndicator::show(View* parent)
{
    if (parent)
        parent->addSubview(this);
    // A null parent adds it nowhere, but it still counts as animating.
    m_Animating = true;
    layoutSubviews();
}

void ActivityIndicator::layoutSubviews()
{
    // Centres the indicator in its parent; PresentSplashScreen likewise draws it at the middle of
    // the frame.
    if (View* parent = superview())
        setCenter(parent->width() / 2.0f, parent->height() / 2.0f);
}

void ShowActivityIndicator(View* parent, int style)
{
    // A style of -1, meaning none, ends here, and so does a call while an indicator is up, even
    // with another parent or style.
    if (s_Indicator || style < 0)
        return;
    s_Indicator = new ActivityIndicator(style);
    // Uses the scale saved by the last create, so an indicator made before any splash gets that of
    // a default NorvaScreen.
    s_Indicator->setContentScaleFactor(GetScreenScale(s_SplashScreenInfo));
    s_Indicator->show(parent);
}

void HideActivityIndicator()
{
    if (s_Indicator == nullptr)
        return;
    s_Indicator->stopAnimating();
    // Leaves its parent before deletion, as the splash does, so the parent is not left with a
    // dangling child.
    s_Indicator->removeFromSuperview();
    delete s_Indicator;
    s_Indicator = nullptr;
}

ActivityIndicator* GetActivityIndicator() { return s_Indicator; }
int GetActivityIndicatorStyle() { return s_Indicator ? s_Indicator->style() : -1; }

int GetLoadingActivityIndicatorStyle()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Missing settings give -1, which ShowActivityIndicator takes as a request to show nothing.
    return settings ? settings->iosShowActivityIndicatorOnLoading : -1;
}

// The setting is read now, not when the data loaded: scripts may have changed it since.
void StartActivityIndicator() { ShowActivityIndicator(GetNorvaView(), GetLoadingActivityIndicatorStyle()); }
// Removes whichever indicator is up, including one that was shown over the splash.
void StopActivityIndicator() { HideActivityIndicator(); }
