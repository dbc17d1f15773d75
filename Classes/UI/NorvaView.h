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

struct ShellTouch
{
    int phase; // 0 began, 1 moved, 3 ended, 4 cancelled
    float x, y;
    double timestamp;
    int fingerId = 0;
};

// The engine's touch entries: the shell hands every touch straight on, to the
// engine's touch table (UpdateTouchTable) unless a forwarder was set.
typedef void (*TouchForwarder)(const ShellTouch* touches, int count);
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

    void touchesBegan(const ShellTouch* touches, int count);
    void touchesMoved(const ShellTouch* touches, int count);
    void touchesEnded(const ShellTouch* touches, int count);
    void touchesCancelled(const ShellTouch* touches, int count);

private:
    float _surfaceWidth = 0.0f, _surfaceHeight = 0.0f;
    int _curOrientation = 1;
    bool _recreateView = false;
};
