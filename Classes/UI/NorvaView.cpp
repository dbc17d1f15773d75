// The engine's view and its rendering base.
#include "Classes/UI/NorvaView.h"

#include <cmath>
#include "Classes/EngineHooks.h"
#include "Classes/MainThreadGraphics.h"
#include "Classes/NorvaAppController.h"
#include "Classes/Norva/DisplayManager.h"
#include "Classes/Norva/GlesHelper.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/Sensors.h"
#include "Classes/ShellInput.h"
#include "Classes/UI/KeyboardDelegate.h"
#include "Platform/GLES/GLESContext.h"
#include "Platform/App/NotificationCenter.h"
#include "Platform/Metal/MetalStandIn.h"
#include "Runtime/GraphicsDevices/gles/DisplayBuffersGLES.h"

namespace
{
// Set by InitializeForAPI and read when a rendering view is constructed, so that call has to come
// first. A view built while this is still 0 gets no layer, and a later change does not reach
// existing views.
int s_LayerClass = 0;
TouchForwarder s_TouchForwarder = nullptr;

void Forward(const ShellTouch* changed, int count, const ShellTouch* all, int allCount)
{
    if (s_TouchForwarder)
        s_TouchForwarder(changed, count, all, allCount);
    else
        UpdateTouchTable(changed, count, all, allCount);
}
}

void NorvaRenderingView::InitializeForAPI(int api)
{
    s_LayerClass = api == apiOpenGLES2 || api == apiOpenGLES3 ? 1 : api == apiMetal ? 2 : 0;
}

int NorvaRenderingView::layerClass() { return s_LayerClass; }

// The layer kind is settled here for the view's whole life. At most one of the two layers is
// created, which is why callers test layer() and metalLayer() for null.
NorvaRenderingView::NorvaRenderingView(float width, float height, unsigned long nativeWindow)
    : View(width, height)
{
    if (s_LayerClass == 1)
        m_Layer.reset(new GLESLayer(nativeWindow));
    else if (s_LayerClass == 2)
        m_MetalLayer = new MetalLayer();
}

NorvaRenderingView::~NorvaRenderingView()
{
    // Gives back the one reference held since construction; the GL layer goes with its unique_ptr.
    if (m_MetalLayer)
        m_MetalLayer->release();
}

MetalLayer* NorvaRenderingView::metalLayer() { return m_MetalLayer; }

void SetTouchForwarder(TouchForwarder forwarder) { s_TouchForwarder = forwarder; }

NorvaView::NorvaView(float width, float height, float scale, unsigned long nativeWindow)
    : NorvaRenderingView(width, height, nativeWindow)
{
    // The scale has to be in place before the size is reported, because onUpdateSurfaceSize
    // multiplies by it. A 375 by 667 view at scale 2 reports 750 by 1334 pixels; with the default
    // scale of 1 it would report 375 by 667.
    setContentScaleFactor(scale);
    onUpdateSurfaceSize(width, height);
    // With framebufferOnly off, the layer's drawables can be used for more than render targets,
    // for example as a source to copy from.
    if (MetalLayer* metal = metalLayer())
        metal->setFramebufferOnly(false);
}

NorvaView* NorvaView::initFromMainScreen(const NorvaScreen& screen)
{
    // Nothing here keeps the pointer, and parent views do not own their subviews, so the caller
    // has to look after the new view.
    return new NorvaView(screen.width, screen.height, GetScreenScale(screen), screen.nativeWindow);
}

// Remembers the size in points for the next layoutSubviews, then gives the engine and whichever
// layer exists the same pixel size. Fractions are cut off, not rounded: 333.5 points at scale 3 is
// 1000.5, reported as 1000.
void NorvaView::onUpdateSurfaceSize(float width, float height)
{
    _surfaceWidth = width;
    _surfaceHeight = height;
    const unsigned pixelWidth = unsigned(std::trunc(width * contentScaleFactor()));
    const unsigned pixelHeight = unsigned(std::trunc(height * contentScaleFactor()));
    SetScreenSizeAndOrientation(pixelWidth, pixelHeight, ConvertToEngineOrientation(contentOrientation()));
    if (GLESLayer* l = layer())
        l->SetDrawableSize(int(pixelWidth), int(pixelHeight));
    if (MetalLayer* metal = metalLayer())
        metal->setDrawableSize(pixelWidth, pixelHeight);
}

void NorvaView::layoutSubviews()
{
    // Compare before onUpdateSurfaceSize overwrites the remembered size. This only marks the
    // surface as stale; didRotate or recreateGLESSurfaceIfNeeded does the rebuilding.
    if (width() != _surfaceWidth || height() != _surfaceHeight)
        _recreateView = true;
    // Runs even when the size is unchanged, so that a new orientation still reaches the engine.
    onUpdateSurfaceSize(width(), height());
}

// First half of a turn. It stores the orientation that the next onUpdateSurfaceSize will report,
// but leaves the engine's screen size alone until then. didRotate must follow to finish the
// keyboard's reorientation.
void NorvaView::willRotateTo(int orientation)
{
    _curOrientation = orientation;
    SetSensorContentOrientation(orientation);
    KeyboardDelegate::StartReorientation();
    if (RenderPluginDelegate* delegate = GetRenderDelegate())
        if (delegate->RespondsTo(kRenderDelegateOnOrientationChange))
            delegate->onOrientationChange(orientation);
    NotificationCenter::Default().Post("kNorvaViewWillRotate", this);
}

void NorvaView::didRotate()
{
    // Set when a layout found a different size. A half turn that keeps width and height skips the
    // rebuild.
    if (_recreateView)
    {
        recreateGLESSurface();
        // Draws a frame into the new surface before the turn is announced as done, unless the
        // engine has not started or is in the background.
        if (g_EngineStarted && !IsEngineInBackground())
            RunOneFrame(false);
    }
    KeyboardDelegate::FinishReorientation();
    NotificationCenter::Default().Post("kNorvaViewDidRotate", this);
}

// Compares what the engine and the app settings ask for now with what the main display's surface
// was built with, and rebuilds on any difference or when a layout marked the view.
void NorvaView::recreateGLESSurfaceIfNeeded()
{
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    NorvaDisplaySurfaceBase* surface = main ? main->surface() : nullptr;
    // With no surface there is nothing to compare; a pending _recreateView stays set for a later
    // call.
    if (surface == nullptr)
        return;
    int requestedWidth = 0, requestedHeight = 0, screenWidth = 0, screenHeight = 0;
    GetRequestedRenderingSize(requestedWidth, requestedHeight);
    GetScreenSize(screenWidth, screenHeight);
    const AppDisplaySettings& settings = GetAppDisplaySettings();
    bool recreate = unsigned(requestedWidth) != surface->targetWidth || unsigned(requestedHeight) != surface->targetHeight ||
                    unsigned(screenWidth) != surface->systemWidth || unsigned(screenHeight) != surface->systemHeight ||
                    int(settings.use32BitDisplayBuffer) != surface->color32Bit ||
                    int(settings.use24BitDepthBuffer) != surface->depth24Bit || _recreateView;
    // The sample count only matters where anti-aliasing is supported; otherwise a mismatch must
    // not trigger a rebuild.
    if (g_AntiAliasingSupported && GetAntiAliasingSamples(0) != surface->sampleCount)
        recreate = true;
    if (recreate)
        recreateGLESSurface();
}

// Rebuilds the main display's surface from the current settings. The order matters: the plugin may
// adjust the parameters, the surface is recreated, the engine gets the new buffers, the plugin
// hears that it is done, and then a frame is drawn.
void NorvaView::recreateGLESSurface()
{
    if (g_RenderingInitialized)
    {
        const AppDisplaySettings& settings = GetAppDisplaySettings();
        RenderingSurfaceParams params{};
        params.sampleCount = GetAntiAliasingSamples(0);
        GetRequestedRenderingSize(params.renderWidth, params.renderHeight);
        params.color32Bit = settings.use32BitDisplayBuffer;
        params.depth24Bit = settings.use24BitDepthBuffer;
        params.useVideoCache = false;
        RenderPluginDelegate* delegate = GetRenderDelegate();
        // The plugin gets a pointer to the parameters, so changes it makes here are the ones
        // recreateSurface uses.
        if (delegate && delegate->RespondsTo(kRenderDelegateOnBeforeSurfaceRecreate))
            delegate->onBeforeMainDisplaySurfaceRecreate(&params);
        {
            // The braces end this object's life before the plugin is called again and a frame
            // runs.
            MainThreadGraphics graphics;
            DisplayConnection* main = DisplayManager::Instance().mainDisplay();
            main->recreateSurface(params);
            // The buffers are read from the surface after it was recreated, so the engine does not
            // go on using the previous ones.
            SetMainDisplayBackBuffer(main->surface()->api, main->surface()->engineColorBuffer,
                                     main->surface()->engineDepthBuffer);
        }
        if (delegate && delegate->RespondsTo(kRenderDelegateOnAfterSurfaceRecreate))
            delegate->onAfterMainDisplaySurfaceRecreate();
        if (g_EngineStarted)
            RunOneFrameWithoutPresent();
    }
    // Cleared last, so needsRecreate() still answers as before while the plugin and the frame run.
    _recreateView = false;
}

// The four touch handlers pass their arguments on identically. What happened to a finger is told
// by ShellTouch::phase, not by which handler was called.
void NorvaView::touchesBegan(const ShellTouch* changed, int count, const ShellTouch* all, int allCount)
{
    Forward(changed, count, all, allCount);
}
void NorvaView::touchesMoved(const ShellTouch* changed, int count, const ShellTouch* all, int allCount)
{
    Forward(changed, count, all, allCount);
}
void NorvaView::touchesEnded(const ShellTouch* changed, int count, const ShellTouch* all, int allCount)
{
    Forward(changed, count, all, allCount);
}
void NorvaView::touchesCancelled(const ShellTouch* changed, int count, const ShellTouch* all, int allCount)
{
    Forward(changed, count, all, allCount);
}
