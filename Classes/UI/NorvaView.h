// The engine's view: reports its pixel size and orientation to the engine,
// rebuilds the main display's surface when the engine's wishes change, and
// forwards touches. Its base chooses the layer for the rendering interface.
#pragma once

#include <memory>
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/View.h"

class NorvaRenderingView : public View
{
public:
    // Picks the layer every rendering view gets: GL for 2 and 3, Metal for 4, none otherwise.
    static void InitializeForAPI(int api);
    // 1 GL layer, 2 Metal layer, 0 none (before InitializeForAPI).
    static int layerClass();

    NorvaRenderingView(float width, float height, unsigned long nativeWindow);
    ~NorvaRenderingView() override;
    GLESLayer* layer() override { return m_Layer.get(); }
    MetalLayer* metalLayer() override;

private:
    std::unique_ptr<GLESLayer> m_Layer;
    MetalLayer* m_MetalLayer = nullptr; // owned (one reference)
};

// One finger as the view's touch handlers see it: its touch object, the view it
// went down in, and its location now and before in the engine view's points
// from the top left.
struct ShellTouch
{
    const void* identity = nullptr;
    View* view = nullptr;
    int phase = 0; // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled
    float x = 0.0f, y = 0.0f;
    float previousX = 0.0f, previousY = 0.0f;
    double timestamp = 0.0;
    int tapCount = 1;
};

// The engine's touch entries: the view hands every event's changed touches and
// all of its touches straight on, to the engine's touch table (UpdateTouchTable)
// unless a forwarder was set.
typedef void (*TouchForwarder)(const ShellTouch* changed, int count, const ShellTouch* all, int allCount);
void SetTouchForwarder(TouchForwarder forwarder);

class NorvaView : public NorvaRenderingView
{
public:
    NorvaView(float width, float height, float scale, unsigned long nativeWindow);
    static NorvaView* initFromMainScreen(const NorvaScreen& screen);

    void onUpdateSurfaceSize(float width, float height);
    void layoutSubviews() override;
    void willRotateTo(int orientation);
    void didRotate();
    int contentOrientation() const { return _curOrientation; }
    void recreateGLESSurfaceIfNeeded();
    void recreateGLESSurface();
    bool needsRecreate() const { return _recreateView; }

    void touchesBegan(const ShellTouch* changed, int count, const ShellTouch* all, int allCount);
    void touchesMoved(const ShellTouch* changed, int count, const ShellTouch* all, int allCount);
    void touchesEnded(const ShellTouch* changed, int count, const ShellTouch* all, int allCount);
    void touchesCancelled(const ShellTouch* changed, int count, const ShellTouch* all, int allCount);
    // Off: only the first finger down reaches the engine.
    bool multipleTouchEnabled() const { return _multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool enabled) { _multipleTouchEnabled = enabled; }

private:
    float _surfaceWidth = 0.0f, _surfaceHeight = 0.0f;
    int _curOrientation = 1;
    bool _recreateView = false;
    bool _multipleTouchEnabled = true;
};
