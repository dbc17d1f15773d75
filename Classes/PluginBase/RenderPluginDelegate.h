// Render plug-in delegates: objects that hook into the main display's surface
// life (inited, before and after a rebuild, orientation, frame resolved), a
// base that keeps the surface and listens to the life cycle, and an array
// delegate that fans every callback out.
#pragma once

#include <vector>
#include "Classes/Norva/DisplaySurface.h"

// The optional callbacks a delegate may answer (bits).
enum RenderDelegateCallback
{
    kRenderDelegateOnBeforeSurfaceRecreate = 1 << 0,
    kRenderDelegateOnAfterSurfaceRecreate = 1 << 1,
    kRenderDelegateOnOrientationChange = 1 << 2,
    kRenderDelegateOnFrameResolved = 1 << 3,
    kRenderDelegateDidBecomeActive = 1 << 4,
    kRenderDelegateWillResignActive = 1 << 5,
    kRenderDelegateDidReceiveMemoryWarning = 1 << 6,
    kRenderDelegateWillTerminate = 1 << 7,
};

class RenderPluginDelegate
{
public:
    virtual ~RenderPluginDelegate();
    // Which optional callbacks this delegate answers.
    virtual bool RespondsTo(RenderDelegateCallback callback) const { return false; }

    // Keeps the surface and listens to the application's life-cycle notifications.
    virtual void mainDisplayInited(NorvaDisplaySurfaceBase* surface);
    virtual void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) {}
    virtual void onAfterMainDisplaySurfaceRecreate() {}
    virtual void onOrientationChange(int orientation) {}
    virtual void onFrameResolved() {}
    virtual void onDidBecomeActive() {}
    virtual void onWillResignActive() {}
    virtual void onDidReceiveMemoryWarning() {}
    virtual void onWillTerminate() {}

    // Life-cycle listener callbacks (answered when the delegate says so).
    enum LifeCycle
    {
        kDidFinishLaunching = 1 << 0,
        kDidBecomeActive = 1 << 1,
        kWillResignActive = 1 << 2,
        kDidEnterBackground = 1 << 3,
        kWillEnterForeground = 1 << 4,
        kWillTerminate = 1 << 5,
    };
    virtual int LifeCycleCallbacks() const { return 0; }
    virtual void onLifeCycle(LifeCycle event) {}

    NorvaDisplaySurfaceBase* mainDisplaySurface = nullptr;
};

class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    std::vector<RenderPluginDelegate*> delegateArray;

    bool RespondsTo(RenderDelegateCallback) const override { return true; }
    void mainDisplayInited(NorvaDisplaySurfaceBase* surface) override;
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void onAfterMainDisplaySurfaceRecreate() override;
    void onOrientationChange(int orientation) override;
    void onFrameResolved() override;
    void onDidBecomeActive() override;
    void onWillResignActive() override;
    void onDidReceiveMemoryWarning() override;
    void onWillTerminate() override;

private:
    template<class F>
    void callSelectorOnArray(RenderDelegateCallback callback, F call);
};

// Observes the life-cycle notifications listener answers; Unregister removes them all.
void RegisterLifeCycleListener(RenderPluginDelegate* listener);
void UnregisterLifeCycleListener(RenderPluginDelegate* listener);
